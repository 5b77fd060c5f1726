#pragma once

#include <QHash>
#include <QVariant>

#include <functional>

#include "store/TableExport.h"
#include "widgets/ListModel.h"
#include "widgets/ZavDialog.h"

class QLabel;
class QPushButton;
class QTableView;
class QTableView;
class QHBoxLayout;

namespace zav::ui {

// The list window every register list configures (companies, clients, lot lists, the client
// selection): a button bar "picButtons" on top, the grid "DbGrid1" over a ListModel, under it
// the hint "Ordenar: Clique sobre o título da coluna.", a total caption and the count label
// "Label4" (the number of rows followed by one blank).
//
// A concrete list, in its constructor:
//
//   setWindowTitle("CLIENTES");
//   addButton(4, "&Pesquisa(F4)", [this] { pesquisa(); });
//   addButton(2, "&Excluir(Del)", [this] { excluir(); });
//   addButton(1, "&Consultar",    [this] { consultar(); });
//   addButton(3, "&Incluir(Ins)", [this] { incluir(); });
//   addExitButton(0, "Sai&r(Esc)");   // closes through reject()
//   bindStandardKeys();               // F12 -> Bt1, Ins -> Bt3, Del -> Bt2, F4 -> Bt4, Esc -> Bt0
//   setTotalCaption("Total de Clientes:");
//   setListQuery(query);              // see ListQuery
//
// and in activate() (first showing, and each time a window opened with execChild() closes):
// set its two-line captions (setButtonCaption(3, twoLineCaption("&Incluir", "< Ins >"))), then
// refill() and applyRepositionKey(). The default activate() does just those two.
//
// The list reads the window's register (context().db): the window needs its context by its
// first filling, not when it is made.
//
// Shared list state (zav::state()): refill() orders by state().sortColumn when it names one of
// the list's columns, else by ListQuery::defaultSort; a click on a column heading (when the grid
// is not empty) writes that column's field there and fills again; applyRepositionKey() moves to
// the row whose key equals state().repositionKey unless it is "0", then sets it to "0"; closing
// the window (done()) sets the sort column to empty and the key to "0".
//
// Keys bound with bindKey() act before the focused control sees them and only while this
// window is the active one (a child window opened over it keeps its own keys); a bound key
// clicks its button, so a disabled button ignores its key. reject() (Esc, the window's close
// box) does nothing while the exit button is disabled (the company list's forced mode).
//
// Large results: the model holds a window of rows; the grid reads further rows as it is
// scrolled, both ways (widgets/GridPaging.h), so the grid's row numbers are positions in the held
// window, not in the table. Use currentKey() / currentValue() to learn which row is current.
class ListWindow : public ZavDialog {
    Q_OBJECT
public:
    explicit ListWindow(QWidget* parent = nullptr);

    // ----- configuration -----
    // Adds Bt(index) to the button bar, left to right in call order.
    QPushButton* addButton(int index, const QString& caption, std::function<void()> action);
    // The exit button: closes the window through reject().
    QPushButton* addExitButton(int index, const QString& caption);
    // A key (Qt::Key_F12, Qt::Key_Insert, ...) that clicks Bt(index).
    void bindKey(int key, int buttonIndex);
    // F12 -> Bt(1), Insert -> Bt(3), Delete -> Bt(2), F4 -> Bt(4), Esc -> Bt(0).
    void bindStandardKeys();
    void setTotalCaption(const QString& caption);
    // A label of the window's own after the count (the lot's total value).
    void addFooterWidget(QWidget* widget);
    // Bt(8) "CSV" (F7) and Bt(9) "XLSX" (F8), before the exit button: the list's rows, all of
    // them in the grid's order, saved as a spreadsheet named title() (widgets/TableSave.h).
    void addExportButtons(std::function<QString()> title);
    // What they do, for a list that exports from elsewhere too.
    QString exportList(store::SheetFormat format);
    // The column that also takes the grid's width the other columns leave free (a button bar
    // wider than the columns); it is never narrower than its own width. -1: none.
    void setFillColumn(int column) { m_fillColumn = column; }
    void setListQuery(const ListQuery& query) { m_query = query; }
    const ListQuery& listQuery() const { return m_query; }

    // ----- filling and moving -----
    // Fills the grid (order from the shared sort column), sets the count label and the column
    // layout, puts the grid on its first row and gives it the focus. A failing query shows
    // "number - description" and leaves the grid empty; returns false then.
    bool refill();
    // Reads the rows again keeping the grid's place (after a delete); count and columns too.
    bool reload();
    // The count label and the column layout (AjustaTotais, AjustaColunas).
    void updateCount();
    void setColumns();
    // The repositioning step of activation (see above).
    void applyRepositionKey();
    // Moves to the first row, in grid order, whose field equals value; false (grid unmoved)
    // when none does.
    bool moveTo(const QString& field, const QVariant& value);

    bool isEmpty() const;
    int currentRow() const;
    void setCurrentRow(int row);
    QVariant currentKey() const;
    QVariant currentValue(const QString& field) const;

    QTableView* grid() const { return m_grid; }
    ListModel* model() const { return m_model; }
    QLabel* countLabel() const { return m_count; }

    void done(int result) override;
    void reject() override;

protected:
    void activate() override;
    // A click on a column heading: when the grid is not empty, order by that column (the shared
    // sort column) and fill again. A list that does more on a heading click overrides it.
    virtual void headerClicked(int section);
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:

    ListQuery m_query;
    ListModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QWidget* m_bar = nullptr;
    QHBoxLayout* m_barLayout = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_totalCaption = nullptr;
    QLabel* m_count = nullptr;
    QHBoxLayout* m_foot = nullptr;
    QHash<int, int> m_keys;  // key -> button index
    int m_exitIndex = -1;
    std::function<QString()> m_exportTitle;
    int m_fillColumn = -1;
};

// Grid width in pixels of a width in twips (15 twips per pixel on a 96-dpi screen).
int twipsToPixels(int twips);

// The grid "DbGrid1" of a list over model: read-only, whole rows selected one at a time, no row
// headings, columns of fixed width, paging both ways (pageBothWays). Every grid over a ListModel
// is made here.
QTableView* newListGrid(ListModel* model, QWidget* parent);

}  // namespace zav::ui
