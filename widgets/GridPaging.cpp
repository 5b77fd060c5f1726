#include "widgets/GridPaging.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>

#include "widgets/ListModel.h"

namespace zav::ui {

namespace {

class GridPager : public QObject {
public:
    GridPager(QTableView* grid, ListModel* model) : QObject(grid), m_grid(grid), m_model(model) {
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
        connect(grid->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this](int value) { scrolled(value); });
        // Rows dropped at the top while reading further down: keep the same rows on screen.
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) {
                    if (first != 0) return;
                    QScrollBar* bar = m_grid->verticalScrollBar();
                    bar->setValue(qMax(bar->minimum(), bar->value() - (last + 1)));
                });
        // The view reads on by itself only when the last row's first cell is on screen, which a
        // hidden first column never is: a grid taller than the rows held reads on here.
        connect(model, &QAbstractItemModel::modelReset, this, [this] { fillLater(); });
        connect(model, &QAbstractItemModel::rowsInserted, this, [this] { fillLater(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_model) return false;
        if (event->type() == QEvent::Wheel && watched == m_grid->viewport()) {
            // Wheel up with the held rows already at their top: read the rows before them.
            QScrollBar* bar = m_grid->verticalScrollBar();
            if (static_cast<QWheelEvent*>(event)->angleDelta().y() > 0 &&
                bar->value() == bar->minimum())
                scrolled(bar->value());
            return false;
        }
        if (event->type() == QEvent::Resize && watched == m_grid->viewport()) fillLater();
        if (event->type() == QEvent::KeyPress && watched == m_grid) {
            auto* key = static_cast<QKeyEvent*>(event);
            return handleKey(key->key(), key->modifiers() & ~Qt::KeypadModifier);
        }
        return false;
    }

private:
    int firstShownColumn() const {
        int column = 0;
        while (column < m_model->columnCount() - 1 && m_grid->isColumnHidden(column)) ++column;
        return column;
    }

    // The row becomes current in the column that was current (a list may keep its cursor on
    // "Nome"), else in the first column shown.
    void makeCurrent(int row) {
        if (row < 0 || row >= m_model->rowCount()) return;
        const QModelIndex current = m_grid->currentIndex();
        const int column = current.isValid() && !m_grid->isColumnHidden(current.column())
                               ? current.column()
                               : firstShownColumn();
        const QModelIndex index = m_model->index(row, column);
        m_grid->setCurrentIndex(index);
        m_grid->selectRow(row);
        m_grid->scrollTo(index, QAbstractItemView::EnsureVisible);
    }

    // True when the key is done with here; otherwise the grid then handles it itself, on rows
    // that now reach past where its cursor stands.
    bool handleKey(int key, Qt::KeyboardModifiers modifiers) {
        const QModelIndex current = m_grid->currentIndex();
        const int row = current.isValid() ? current.row() : -1;
        // Home / End, with Ctrl or without: the grids select whole rows, so the grid's own
        // Home (the first column of the row) would show nothing.
        const bool plainOrCtrl = modifiers == Qt::NoModifier || modifiers == Qt::ControlModifier;
        if (plainOrCtrl && key == Qt::Key_Home) {
            if (!m_model->atStart()) m_model->toStart();
            makeCurrent(0);
            return true;
        }
        if (plainOrCtrl && key == Qt::Key_End) {
            if (!m_model->atEnd()) m_model->toEnd();
            makeCurrent(m_model->rowCount() - 1);
            return true;
        }
        if (modifiers != Qt::NoModifier) return false;
        if ((key == Qt::Key_Up || key == Qt::Key_PageUp) && row == 0 && !m_model->atStart()) {
            m_model->fetchBefore();  // the current row moves down with the rows put before it
            return false;
        }
        if ((key == Qt::Key_Down || key == Qt::Key_PageDown) && row >= 0 &&
            row == m_model->rowCount() - 1 && m_model->canFetchMore())
            m_model->fetchMore();
        return false;
    }

    void fillLater() {
        if (m_fillPending) return;
        m_fillPending = true;
        QTimer::singleShot(0, this, [this] {
            m_fillPending = false;
            if (!m_model || !m_model->canFetchMore()) return;
            const int last = m_model->rowCount() - 1;
            if (last >= 0 && m_grid->rowViewportPosition(last) + m_grid->rowHeight(last) <=
                                 m_grid->viewport()->height())
                m_model->fetchMore();
        });
    }

    void scrolled(int value) {
        QScrollBar* bar = m_grid->verticalScrollBar();
        if (!m_model || value != bar->minimum() || m_model->atStart() || m_paging) return;
        // Later, so the grid is done with its own scrolling first.
        QTimer::singleShot(0, this, [this] {
            if (!m_model || m_paging || m_model->atStart()) return;
            m_paging = true;
            const int added = m_model->fetchBefore();
            QScrollBar* bar = m_grid->verticalScrollBar();
            if (added > 0) bar->setValue(bar->value() + added);
            m_paging = false;
        });
    }

    QTableView* m_grid;
    QPointer<ListModel> m_model;
    bool m_paging = false;
    bool m_fillPending = false;
};

}  // namespace

void pageBothWays(QTableView* grid, ListModel* model) {
    if (grid && model) new GridPager(grid, model);
}

}  // namespace zav::ui
