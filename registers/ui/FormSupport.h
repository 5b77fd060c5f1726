#pragma once

#include <QString>

#include <functional>

class QGridLayout;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace zav::ui {

class ZavDialog;

// A text box Tx(index) (object name "Tx<index>") with its label in one row of a form's grid.
// A box that is not editable is read-only and out of the tab order. `trailing`, when given, is
// a label shown right after the box.
QLineEdit* addFormBox(QWidget* form, QGridLayout* grid, int row, int index, const QString& label,
                      int maxLength, bool editable, const QString& trailing = QString());

// The box takes the system's tooltip background while it has the focus and the window's
// background again when it loses it.
void installFocusHighlight(QLineEdit* box);

// The button bar of a register form, added to layout: Bt0 "&Sair(Esc)" closes the form, Bt1
// "&Salvar" calls save. The buttons take no focus: Enter cycles through the boxes only.
void addFormButtons(ZavDialog* form, QVBoxLayout* layout, std::function<void()> save);

// The captions of the activation: "Sai&r" over "< Esc >", "&Salvar" over "< F10 >".
void showFormButtonCaptions(ZavDialog* form);

// A refused value: text + CR LF + "Deseja Corrigir ? " (critical icon, "No" the default). Yes
// gives box the focus with its text selected; No closes the form.
void askToCorrect(ZavDialog* form, const QString& text, QLineEdit* box);

// The hourglass from the preparation of a new row until the form is on screen.
class FormWaitCursor {
public:
    void start();  // nothing without a QApplication, or when it is already shown
    void stop();

private:
    bool m_shown = false;
};

}  // namespace zav::ui
