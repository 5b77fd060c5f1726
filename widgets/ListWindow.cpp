/*
 * Builds a list window around a paged ListModel and keeps grid, count label and column widths in
 * step with it. A subclass configures buttons, keys and query first; activate() then fills the
 * grid through refill() and moves it to the requested row. The order and that row come from the
 * shared state(), which headerClicked() also writes and done() resets. After a fill or reload the
 * same sequence follows: count, columns, current row. Keys take a separate path, through a filter
 * on the whole application that turns a bound key into a click on its button.
 */
#include "widgets/ListWindow.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "services/Dialogs.h"
#include "services/State.h"
#include "widgets/GridPaging.h"
#include "widgets/TableSave.h"

namespace zav::ui {

// Rounds to the nearest pixel for widths of zero or more: 2000 twips give 2007 / 15 = 133, and 8
// give 1. A width of 1 to 7 gives 0.
int twipsToPixels(int twips) { return (twips + 7) / 15; }

QTableView* newListGrid(ListModel* model, QWidget* parent) {
    auto* grid = new QTableView(parent);
    grid->setObjectName(QStringLiteral("DbGrid1"));
    grid->setModel(model);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    pageBothWays(grid, model);
    return grid;
}

// The model gets this window as parent and no register, so building the window reads nothing; the
// first read comes with refill().
ListWindow::ListWindow(QWidget* parent) : ZavDialog(parent) {
    auto* layout = new QVBoxLayout(this);

    m_bar = new QWidget(this);
    m_bar->setObjectName(QStringLiteral("picButtons"));
    m_barLayout = new QHBoxLayout(m_bar);
    m_barLayout->setContentsMargins(0, 0, 0, 0);
    // This stretch stays the last item of the bar. addButton() inserts just before it, which keeps
    // the buttons at the left in call order.
    m_barLayout->addStretch();
    layout->addWidget(m_bar);

    m_model = new ListModel(this);
    m_grid = newListGrid(m_model, this);
    m_grid->setTabKeyNavigation(false);
    m_grid->setWordWrap(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->horizontalHeader()->setSectionsClickable(true);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_grid->setMinimumHeight(320);
    layout->addWidget(m_grid, 1);

    auto* foot = new QHBoxLayout;
    m_hint = new QLabel(QStringLiteral("Ordenar: Clique sobre o título da coluna."), this);
    m_hint->setObjectName(QStringLiteral("Label1"));
    foot->addWidget(m_hint);
    foot->addStretch();
    m_totalCaption = new QLabel(this);
    m_totalCaption->setObjectName(QStringLiteral("Label3"));
    foot->addWidget(m_totalCaption);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("Label4"));
    // Room for eight digits and the blank, so the footer does not shift as the count grows.
    m_count->setMinimumWidth(m_count->fontMetrics().horizontalAdvance(QStringLiteral("00000000 ")));
    m_count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    foot->addWidget(m_count);
    m_foot = foot;
    layout->addLayout(foot);

    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &ListWindow::headerClicked);

    // Installed on the application, so that bound keys arrive here before the focused widget gets
    // them. The filter therefore sees the events of other windows too and must sort them out
    // itself.
    qApp->installEventFilter(this);
}

QPushButton* ListWindow::addButton(int index, const QString& caption,
                                   std::function<void()> action) {
    auto* b = new QPushButton(caption, m_bar);
    b->setObjectName(QStringLiteral("Bt%1").arg(index));
    // In a dialog, push buttons are auto-default otherwise, and Enter could click one of them.
    b->setAutoDefault(false);
    b->setMinimumHeight(2 * b->fontMetrics().height() + 10);
    b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("&Pesquisa(F4)")) + 16);
    m_barLayout->insertWidget(m_barLayout->count() - 1, b);
    if (action) connect(b, &QPushButton::clicked, this, [action] { action(); });
    return b;
}

QPushButton* ListWindow::addExitButton(int index, const QString& caption) {
    m_exitIndex = index;
    return addButton(index, caption, [this] { reject(); });
}

void ListWindow::addExportButtons(std::function<QString()> title) {
    m_exportTitle = std::move(title);
    QPushButton* exit = m_exitIndex >= 0 ? button(m_exitIndex) : nullptr;
    // The place of the exit button, or of the stretch when there is none. With the exit button at
    // position 4, CSV goes to 4 and XLSX to 5, and the exit button ends at 6.
    const int at = exit ? m_barLayout->indexOf(exit) : m_barLayout->count() - 1;
    const std::pair<int, store::SheetFormat> formats[] = {{8, store::SheetFormat::Csv}, {9, store::SheetFormat::Xlsx}};
    for (int i = 0; i < 2; ++i) {
        const auto [index, format] = formats[i];
        auto* b = addButton(index, format == store::SheetFormat::Csv ? twoLineCaption(QStringLiteral("CS&V"), QStringLiteral("< F7 >"))
                                                                     : twoLineCaption(QStringLiteral("&XLSX"), QStringLiteral("< F8 >")),
                            [this, format = format] { exportList(format); });
        b->setToolTip(format == store::SheetFormat::Csv ? QStringLiteral("Salvar a lista em planilha CSV")
                                                        : QStringLiteral("Salvar a lista em planilha XLSX"));
        // Narrower than the other buttons: a long bar of the lot editor still fits the screen.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("< F7 >")) + 24);
        // addButton() has put the button at the end, behind the exit button; it is taken out and
        // inserted again at its own place.
        m_barLayout->removeWidget(b);
        m_barLayout->insertWidget(at + i, b);
    }
    bindKey(Qt::Key_F7, 8);
    bindKey(Qt::Key_F8, 9);
}

QString ListWindow::exportList(store::SheetFormat format) {
    // The title function is called at each export, so the title can follow what the list shows
    // then. Without one the window title is used.
    std::unique_ptr<store::Table> table = m_model->table(m_exportTitle ? m_exportTitle() : windowTitle());
    const QString file = saveTable(this, *table, format);
    m_grid->setFocus();
    return file;
}

// Binding a key again replaces its earlier button; several keys may share one button.
void ListWindow::bindKey(int key, int buttonIndex) { m_keys.insert(key, buttonIndex); }

void ListWindow::bindStandardKeys() {
    bindKey(Qt::Key_F12, 1);
    bindKey(Qt::Key_Insert, 3);
    bindKey(Qt::Key_Delete, 2);
    bindKey(Qt::Key_F4, 4);
    bindKey(Qt::Key_Escape, 0);
}

void ListWindow::setTotalCaption(const QString& caption) { m_totalCaption->setText(caption); }

void ListWindow::addFooterWidget(QWidget* widget) { m_foot->addWidget(widget); }

bool ListWindow::refill() {
    const bool ok = m_model->setQuery(m_query, state().sortColumn);
    if (!ok) {
        dialogs().plain(m_model->lastError().text());
    }
    // Done after a failed query too, so that the label and columns follow the model's new state.
    // The columns must come after setQuery(), because the header has no sections before the model
    // has its columns.
    updateCount();
    setColumns();
    if (m_model->rowCount() > 0) setCurrentRow(0);
    m_grid->setFocus();
    return ok;
}

bool ListWindow::reload() {
    // The place is kept by row number, not by key. With ten rows and row 9 current, deleting that
    // row leaves nine, and qMin(9, 8) selects row 8. With no current row it goes to row 0.
    const int row = qMax(0, currentRow());
    const bool ok = m_model->reload();
    updateCount();
    setColumns();
    if (m_model->rowCount() > 0) setCurrentRow(qMin(row, m_model->rowCount() - 1));
    return ok;
}

void ListWindow::updateCount() {
    m_count->setText(QString::number(m_model->total()) + QLatin1Char(' '));
}

void ListWindow::setColumns() {
    int width = 0;
    for (int i = 0; i < m_query.columns.size(); ++i) {
        const int twips = m_query.columns.at(i).widthTwips;
        m_grid->setColumnHidden(i, twips <= 0);
        if (twips > 0) {
            if (i >= m_grid->horizontalHeader()->count()) {
                // Not read yet: only the width counts.
            } else if (i == m_fillColumn) {
                // The grid's minimum width below keeps the column at least at its width.
                m_grid->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Stretch);
            } else {
                // The mode is set on each pass, so a column that was the fill column before
                // becomes fixed again.
                m_grid->horizontalHeader()->setSectionResizeMode(i, QHeaderView::Fixed);
                m_grid->setColumnWidth(i, twipsToPixels(twips));
            }
            width += twipsToPixels(twips);
        }
    }
    // Columns, vertical scroll bar, both frame edges and two spare pixels. This minimum also
    // protects the stretched column, whose own width is part of the sum.
    m_grid->setMinimumWidth(width + m_grid->verticalScrollBar()->sizeHint().width() +
                            2 * m_grid->frameWidth() + 2);
    m_grid->horizontalScrollBar()->setValue(0);  // first column shown first
}

void ListWindow::applyRepositionKey() {
    // A reference into the shared state: the assignment at the end resets the key there. That
    // happens even when the list is empty or no row matches, so a key serves one activation only.
    QString& key = state().repositionKey;
    if (key != QLatin1String("0") && !isEmpty()) {
        QVariant value = key;
        // The shared key is text; a list with an integer key field searches with the integer
        // instead.
        if (m_query.numericKey) value = key.toLongLong();
        const int row = m_model->locateKey(value);
        if (row >= 0) setCurrentRow(row);
    }
    key = QStringLiteral("0");
}

bool ListWindow::moveTo(const QString& field, const QVariant& value) {
    // locate() may move the held window, so the row it returns is valid for the window as it is
    // now, and is used at once.
    const int row = m_model->locate(field, value);
    if (row < 0) return false;
    setCurrentRow(row);
    return true;
}

bool ListWindow::isEmpty() const { return m_model->rowCount() == 0; }

int ListWindow::currentRow() const {
    const QModelIndex index = m_grid->currentIndex();
    return index.isValid() ? index.row() : -1;
}

void ListWindow::setCurrentRow(int row) {
    if (row < 0 || row >= m_model->rowCount()) return;
    // The current cell must be in a visible column, as the view does not scroll to a hidden one.
    // If column 0 has width 0, column 1 is taken; if all are hidden, the last one.
    int column = 0;
    while (column < m_model->columnCount() - 1 && m_grid->isColumnHidden(column)) ++column;
    const QModelIndex index = m_model->index(row, column);
    m_grid->setCurrentIndex(index);
    m_grid->selectRow(row);
    m_grid->scrollTo(index, QAbstractItemView::EnsureVisible);
}

// Without a current row this passes -1, for which the model returns an invalid QVariant.
QVariant ListWindow::currentKey() const { return m_model->key(currentRow()); }

QVariant ListWindow::currentValue(const QString& field) const {
    return m_model->value(currentRow(), field);
}

// The order matters: the key is searched in the rows just filled, and refill() would put the grid
// back on its first row. After a failed fill the list is empty and the key is only reset.
void ListWindow::activate() {
    refill();
    applyRepositionKey();
}

void ListWindow::done(int result) {
    state().sortColumn.clear();
    state().repositionKey = QStringLiteral("0");
    ZavDialog::done(result);
}

void ListWindow::reject() {
    // A window without an exit button (index -1) can always be closed this way.
    if (m_exitIndex >= 0) {
        QPushButton* exit = button(m_exitIndex);
        if (exit && !exit->isEnabled()) return;
    }
    ZavDialog::reject();
}

void ListWindow::showEvent(QShowEvent* event) {
    // The grid's width comes from its columns: known before the window is sized and centred,
    // so that the first filling does not widen the window off the centre.
    // A list that learns its columns only when it is activated grows then
    // and is centred again at that size (ZavDialog).
    setColumns();
    ZavDialog::showEvent(event);
}

bool ListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || !isVisible())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget->window() != this) return false;
    // While another modal window is active, its keys are left alone even if the event is aimed at
    // a widget of this one.
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != this) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Insert and Delete on the numeric keypad count like the main ones. Any other modifier, as in
    // Shift+F4, lets the key through.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier) {
        const auto bound = m_keys.constFind(key->key());
        if (bound != m_keys.constEnd()) {
            if (QPushButton* b = button(bound.value()); b && b->isEnabled() && b->isVisible())
                b->click();
            // The key is consumed even when its button is disabled, hidden or absent. Esc with a
            // disabled exit button thus never reaches the dialog's own handling.
            return true;
        }
    }
    return false;
}

void ListWindow::headerClicked(int section) {
    if (isEmpty() || section < 0 || section >= m_query.columns.size()) return;
    // Stored before refill(), which reads its order from there. The grid then stands on the first
    // row of the new order, not on the row that was current.
    state().sortColumn = m_query.columns.at(section).field;
    refill();
}

}  // namespace zav::ui
