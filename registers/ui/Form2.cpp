#include "registers/ui/Form2.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

#include "registers/Clients.h"
#include "registers/ui/NameSearch.h"
#include "services/Dialogs.h"
#include "widgets/ListModel.h"
#include "widgets/ListWindow.h"
#include "widgets/WindowCatalog.h"

namespace zav::ui {

namespace {
constexpr int kRowTwips = 261;
constexpr int kMostRowsShown = 20;  // a longer list scrolls inside the grid
constexpr int kNameTwips = 2000;
constexpr int kAccountTwips = 2300;
constexpr int kNameLength = 30;  // CL_Nome's box in the client form

// The "Nome" column: room for a whole name of the client form's 30 characters in the grid's
// font (similar names differ at their ends), never narrower than its 2000 twips, and no wider
// than the screen leaves beside the account column.
int nameColumnPixels(const QTableView* grid, int otherPixels) {
    const QFontMetrics metrics = grid->fontMetrics();
    const int cellMargins = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1) +
                            grid->style()->pixelMetric(QStyle::PM_HeaderMargin);
    int widest = 0;
    for (const QChar c : {QChar(u'W'), QChar(u'M'), QChar(0x00C3)})
        widest = qMax(widest, metrics.horizontalAdvance(QString(kNameLength, c)));
    int pixels = qMax(twipsToPixels(kNameTwips), widest + cellMargins);
    if (const QScreen* screen = grid->screen()) {
        const int room = screen->availableGeometry().width() - otherPixels - 80;
        if (room > twipsToPixels(kNameTwips)) pixels = qMin(pixels, room);
    }
    return pixels;
}
}  // namespace

Form2::Form2(qint32 lot, QWidget* parent) : ZavDialog(parent), m_lot(lot) {
    setWindowTitle(QStringLiteral("Clientes"));
    auto* layout = new QVBoxLayout(this);
    auto* caption = new QLabel(QStringLiteral("Dois cliques para selecionar"), this);
    caption->setObjectName(QStringLiteral("Label1"));
    caption->setAlignment(Qt::AlignCenter);
    layout->addWidget(caption);

    m_model = new ListModel(this);
    m_grid = newListGrid(m_model, this);
    // 261 twips a row; the header would otherwise raise it to a minimum of its own.
    m_grid->verticalHeader()->setMinimumSectionSize(qMin(twipsToPixels(kRowTwips),
                                                          m_grid->fontMetrics().height() + 2));
    m_grid->verticalHeader()->setDefaultSectionSize(twipsToPixels(kRowTwips));
    m_grid->horizontalHeader()->setSectionsClickable(false);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    layout->addWidget(m_grid);
    connect(m_grid, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { choose(index.row()); });
    m_grid->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* byName = new QPushButton(QStringLiteral("&Nome (F3)"), this);
    byName->setObjectName(QStringLiteral("Command2"));
    byName->setAutoDefault(false);
    buttons->addWidget(byName);
    connect(byName, &QPushButton::clicked, this, &Form2::searchName);
    auto* f3 = new QShortcut(Qt::Key_F3, this);
    connect(f3, &QShortcut::activated, byName, &QPushButton::click);
    auto* close = new QPushButton(QStringLiteral("&Fechar"), this);
    close->setObjectName(QStringLiteral("Command1"));
    close->setAutoDefault(false);
    buttons->addWidget(close);
    buttons->addStretch();
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
}

// The clients the picker lists: those without a row in its lot.
QVariantList Form2::outsideLotValues() const {
    return {int(context().company().code), qint64(m_lot)};
}

void Form2::searchName() {
    searchByName(
        [this](const QString& typed) {
            return registers::firstClientNamed(context().db, typed,
                                               registers::clientsOutsideLotCondition(),
                                               outsideLotValues());
        },
        [this](const QString& account) {
            const int row = m_model->locate(QStringLiteral("CL_Cta_Corrente"), account);
            if (row < 0) return false;
            m_grid->setCurrentIndex(m_model->index(row, 0));
            m_grid->scrollTo(m_grid->currentIndex());
            return true;
        });
}

void Form2::activate() {
    ListQuery q;
    // Names left-aligned, so that names alike show where they differ.
    q.columns = {{QStringLiteral("CL_Nome"), QStringLiteral("Nome"), kNameTwips,
                  Qt::AlignLeft | Qt::AlignVCenter},
                 {QStringLiteral("CL_Cta_Corrente"), QStringLiteral("Conta Corrente"),
                  kAccountTwips, Qt::AlignCenter}};
    q.from = QStringLiteral("ZAV_Clientes");
    q.where = registers::clientsOutsideLotCondition();
    q.values = outsideLotValues();
    q.keyField = QStringLiteral("CL_Cta_Corrente");
    q.defaultSort = QStringLiteral("CL_Cta_Corrente");
    m_model->setDatabase(context().db);
    if (!m_model->setQuery(q, QString())) {
        dialogs().plain(m_model->lastError().text());
    }
    const int accountPixels = twipsToPixels(kAccountTwips);
    const int namePixels = nameColumnPixels(m_grid, accountPixels);
    m_grid->setColumnWidth(0, namePixels);
    m_grid->setColumnWidth(1, accountPixels);
    const int width = namePixels + accountPixels;
    const int shown = int(qBound(qint64(1), m_model->total(), qint64(kMostRowsShown)));
    // Room for the scroll bar only when the rows do not all fit.
    const bool scrolls = m_model->total() > kMostRowsShown;
    m_grid->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setFixedWidth(width + (scrolls ? m_grid->verticalScrollBar()->sizeHint().width() : 0) +
                          2 * m_grid->frameWidth());
    m_grid->setFixedHeight(shown * m_grid->verticalHeader()->defaultSectionSize() +
                           m_grid->horizontalHeader()->sizeHint().height() +
                           2 * m_grid->frameWidth());
    // Sized for its rows, then centred again at that size.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    fixAndCentre();
    if (m_model->rowCount() > 0) m_grid->setCurrentIndex(m_model->index(0, 0));
    m_grid->setFocus();
}

// Enter on the grid chooses its current row, as a double click does, so that the picker can
// be used from the keyboard alone.
bool Form2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (m_grid->currentIndex().isValid()) choose(m_grid->currentIndex().row());
            return true;
        }
    }
    return ZavDialog::eventFilter(watched, event);
}

void Form2::choose(int row) {
    const QVariant account = m_model->value(row, QStringLiteral("CL_Cta_Corrente"));
    if (!account.isValid()) return;
    m_chosen = account.toString();
    accept();
}

ZAV_REGISTER_WINDOW(Form2, [](QWidget* parent) { return new Form2(0, parent); });

}  // namespace zav::ui
