#pragma once

#include <QString>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace zav::ui {

// A text box Tx(index) (object name "Tx<index>") with its label in one row of a form's grid.
// A box that is not editable is read-only and out of the tab order.
QLineEdit* addFormBox(QWidget* form, QGridLayout* grid, int row, int index, const QString& label,
                      int maxLength, bool editable);

// The box takes the system's tooltip background while it has the focus and the window's
// background again when it loses it.
void installFocusHighlight(QLineEdit* box);

}  // namespace zav::ui
