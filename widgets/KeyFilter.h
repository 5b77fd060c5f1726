#pragma once

class QWidget;
class QLineEdit;

namespace zav::ui {

// Applies Filtra_Tecla to every key typed in the window's boxes before they see it; Enter moves
// the focus to the next control in tab order and selects its whole text.
void installFormKeyFilter(QWidget* window);

// Applies Filtra_Numero to the keys typed in one box (after the form filter).
void installNumberFilter(QLineEdit* box);

}  // namespace zav::ui
