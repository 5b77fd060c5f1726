#pragma once

class QWidget;
class QLineEdit;

namespace zav::ui {

// Applies Filtra_Tecla to every key typed in the window's boxes before they see it; Enter moves
// the focus to the next control in tab order and selects its whole text. Text pasted or dropped
// into a box goes through the same filter (the part that arrived, not what the box held).
void installFormKeyFilter(QWidget* window);

// Applies Filtra_Numero to the keys typed in one box (after the form filter), and to text
// pasted or dropped into it.
void installNumberFilter(QLineEdit* box);

}  // namespace zav::ui
