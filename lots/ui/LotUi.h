#pragma once

#include <QKeySequence>
#include <QString>

#include "store/Database.h"

class QBoxLayout;
class QLabel;
class QPushButton;

namespace zav::ui {

class ZavDialog;

// Small pieces every lot window builds with.

// A button Bt<index> of the button bar.
QPushButton* addBarButton(QBoxLayout* bar, int index, const QString& caption);

// The key presses the button Bt<index>, only while the button is enabled and visible.
void bindKey(ZavDialog* window, const QKeySequence& key, int index);

// A failure shown as its number, the separator and its description (OK, the application's
// title).
void showFailure(const store::DbError& error, const QString& separator);

// A red label, in the font of the window it is put in.
void paintRed(QLabel* label);
QLabel* redLabel(const QString& text, const QString& objectName = QString());

}  // namespace zav::ui
