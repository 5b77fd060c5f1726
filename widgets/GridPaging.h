#pragma once

class QTableView;

namespace zav::ui {

class ListModel;

// Makes a grid over a ListModel page both ways: the model holds a window of rows, and the grid
// moves that window when the user would leave it, so every row of the result can be reached
// from anywhere.
// - down: scrolling to the bottom reads the next page (the view's own fetchMore);
// - up: the scroll bar or the wheel at the top of the held rows, and Up / PageUp on the first
//   held row, read the page before (ListModel::fetchBefore) and keep the same rows on screen;
// - Down / PageDown on the last held row read the next page;
// - Home / End (and Ctrl+Home / Ctrl+End) go to the first / last row of the whole result;
// - rows the model drops at the top while reading further down do not move what is on screen.
// newListGrid() attaches it to every grid it builds; the paging lives as long as the grid.
void pageBothWays(QTableView* grid, ListModel* model);

}  // namespace zav::ui
