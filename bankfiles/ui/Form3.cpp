/*
 * Shows a remittance or return one record at a time while the same file is loaded into a database
 * table in short slices. The first showing builds the tabs from the bank's profile; the first
 * activation starts the load and opens the file for browsing, which does not wait for the load.
 * Until the load gives the number of lines, a place reached from the last record is counted from
 * the end and converted later. A remittance is also checked against the bank's rules, with the
 * result shown when the load ends. Closing early finishes the load first.
 */
#include "bankfiles/ui/Form3.h"

#include <QDir>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "bankfiles/BankProfile.h"
#include "bankfiles/Remessa.h"
#include "bankfiles/RecordView.h"
#include "services/Dialogs.h"
#include "store/ReturnCodes.h"
#include "widgets/WindowCatalog.h"
#include "widgets/WindowKeys.h"

namespace zav::ui {

namespace {

// Width of a tab's rows of boxes; a box wider than this scrolls within it.
constexpr int kRowWidth = 900;
// Room between two boxes of a row, so each caption reads apart from the next.
constexpr int kCellGap = 16;
// The table load takes this much of the window's time per turn of the event loop.
constexpr int kSliceMs = 15;

// One tab: its boxes in index order, each under its caption, as many to a row as fit.
QWidget* tabPage(const bankfiles::ViewerTab& tab, QList<QLineEdit*>* boxes, const QFont& font) {
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    const QFontMetrics metrics(font);
    const int charWidth = metrics.horizontalAdvance(QLatin1Char('0'));
    QHBoxLayout* row = nullptr;
    // Starting at a full row makes the first box open one, so row is set before it is used.
    int used = kRowWidth;
    for (const bankfiles::ViewerBox& b : tab.boxes) {
        auto* cell = new QVBoxLayout;
        cell->setSpacing(2);
        auto* caption = new QLabel(b.caption);
        auto* edit = new QLineEdit;
        edit->setObjectName(tab.array + QLatin1Char('_') + QString::number(b.index));
        edit->setMaxLength(b.maxLength);
        // With digits 7 pixels wide, a box of 10 characters gets 7 * 10 + 16 = 86 pixels, and one
        // of 150 would get 1066 and is cut to 900. A box of one character gets the room of two.
        const int width =
            std::min(kRowWidth, std::max(charWidth * b.maxLength + 16, charWidth * 2 + 16));
        edit->setFixedWidth(width);
        caption->setBuddy(edit);
        cell->addWidget(caption);
        cell->addWidget(edit);
        // The caption may be wider than its box, so the wider of the two counts. A box cut to 900
        // counts as 916, so it always opens a row and leaves no room for another.
        const int cellWidth = std::max(width, metrics.horizontalAdvance(b.caption)) + kCellGap;
        if (used + cellWidth > kRowWidth) {
            // The stretch keeps the finished row's boxes at the left instead of spreading them
            // out.
            if (row)
                row->addStretch();
            row = new QHBoxLayout;
            row->setSpacing(kCellGap);
            rows->addLayout(row);
            used = 0;
        }
        row->addLayout(cell);
        used += cellWidth;
        // The order of this list is the order of tab.boxes; showCurrent() pairs both with the
        // texts by index.
        boxes->append(edit);
    }
    if (row)
        row->addStretch();
    rows->addStretch();
    return page;
}

}  // namespace

Form3::Form3(bankfiles::RecordViewRequest request, QWidget* parent)
    : ZavDialog(parent), m_request(std::move(request)) {
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Consulta Arquivo"));

    m_fileLabel = new QLabel;
    m_fileLabel->setObjectName(QStringLiteral("lbl_arquivo"));
    m_checkLabel = new QLabel;
    m_checkLabel->setObjectName(QStringLiteral("lbl_formato"));
    m_fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_checkLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_bankLabel = new QLabel;
    m_bankLabel->setObjectName(QStringLiteral("lbl_banco"));
    m_bankLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_bankLabel->hide();
    m_faultList = new QListWidget;
    m_faultList->setObjectName(QStringLiteral("lst_erros"));
    m_faultList->setMaximumHeight(fontMetrics().height() * 6);
    m_faultList->hide();

    m_tabs = new QTabWidget;
    m_tabs->setObjectName(QStringLiteral("SSTab1"));

    auto* buttons = new QHBoxLayout;
    const QStringList captions = {twoLineCaption(QStringLiteral("|<"), QStringLiteral("< Home >")),
                                  twoLineCaption(QStringLiteral("<"), QStringLiteral("< PgUp >")),
                                  twoLineCaption(QStringLiteral(">"), QStringLiteral("< PgDn >")),
                                  twoLineCaption(QStringLiteral(">|"), QStringLiteral("< End >")),
                                  QStringLiteral("&Sair")};
    m_positionLabel = new QLabel;
    m_positionLabel->setObjectName(QStringLiteral("lbl_registro"));
    QList<QPushButton*> commands;
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QPushButton(captions.at(i));
        b->setObjectName(QStringLiteral("Command1_%1").arg(i));
        // Otherwise Enter in a record's box would press one of these buttons.
        b->setAutoDefault(false);
        b->setMinimumSize(i == 4 ? 90 : 80, 44);
        buttons->addWidget(b);
        commands.append(b);
        // The position goes after the four movement buttons, and the stretch pushes the exit
        // button to the right edge.
        if (i == 3) {
            buttons->addSpacing(12);
            buttons->addWidget(m_positionLabel);
            buttons->addStretch();
        }
    }
    // The buttons' keys act wherever the focus is, a record's box included.
    auto* keys = new WindowKeys(this);
    keys->bind(Qt::Key_Home, [this] { first(); });
    keys->bind(Qt::Key_PageUp, [this] { previous(); });
    keys->bind(Qt::Key_PageDown, [this] { next(); });
    keys->bind(Qt::Key_End, [this] { last(); });
    connect(commands.at(0), &QPushButton::clicked, this, &Form3::first);
    connect(commands.at(1), &QPushButton::clicked, this, &Form3::previous);
    connect(commands.at(2), &QPushButton::clicked, this, &Form3::next);
    connect(commands.at(3), &QPushButton::clicked, this, &Form3::last);
    connect(commands.at(4), &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_fileLabel);
    layout->addWidget(m_checkLabel);
    layout->addWidget(m_bankLabel);
    layout->addWidget(m_faultList);
    layout->addWidget(m_tabs, 1);
    layout->addLayout(buttons);

    m_loadTimer = new QTimer(this);
    // A zero interval fires whenever the event loop has nothing else waiting, so keys and painting
    // are served between slices.
    m_loadTimer->setInterval(0);
    connect(m_loadTimer, &QTimer::timeout, this, &Form3::loadSlice);
}

Form3::~Form3() = default;

// The folder's bank gives the record types and their fields: the tabs are made when the window
// is first shown, when it has its context, and before it takes its size.
void Form3::showEvent(QShowEvent* event) {
    if (!m_viewerTabs)
        addTabs();
    ZavDialog::showEvent(event);
}

void Form3::addTabs() {
    // Only a pointer is kept, so the returned tabs must outlive the window. Tabs, m_boxes and the
    // pages of m_tabs are filled in the same order, and one index serves all three.
    m_viewerTabs = &bankfiles::viewerTabs(bankfiles::profileOf(context()));
    for (const bankfiles::ViewerTab& tab : *m_viewerTabs) {
        QList<QLineEdit*> boxes;
        m_tabs->addTab(tabPage(tab, &boxes, font()), tab.caption);
        m_boxes.append(boxes);
    }
}

void Form3::activate() {
    // A later activation must not restart the load or throw the user back to the first record.
    if (m_activated)
        return;
    m_activated = true;
    RunContext& run = context();
    // Any mode but Return reads from the company's remittance folder; a return is read from
    // Ret_Proc.
    const bool remittance = m_request.mode != bankfiles::ChooserMode::Return;
    const QString& name = m_request.fileName;
    const QString folder =
        remittance ? bankfiles::companyRemittanceFolder(run.folder, run.company().convenio)
                   : run.path(QStringLiteral("Ret_Proc"));
    m_path = QDir(folder).filePath(name);
    m_fileLabel->setText(name + QStringLiteral(" - ") + QDir::toNativeSeparators(m_path));
    clearBoxes();

    m_load = std::make_unique<bankfiles::LineTableLoad>(run.db, m_path);
    if (remittance) {
        m_bankCheck = std::make_unique<bankfiles::RemittanceCheck>(bankfiles::profileOf(run));
        // The file is the company's: its header names the company's agreement, as validar's
        // --convenio.
        m_bankCheck->setAgreements({run.company().convenio});
        // The load gets a bare pointer; m_bankCheck owns the check and must live as long as the
        // load uses it.
        m_load->setBankCheck(m_bankCheck.get());
    }
    // When there is nothing to run in slices, loadEnded() is called at once and tells failure from
    // success itself.
    if (m_load->start()) {
        m_checkLabel->setText(m_load->check().text());
        m_loadTimer->start();
    } else {
        loadEnded();
    }
    // The browsing reader is separate from the load, so the first record appears while the load is
    // still running. If the file does not open or has no record, the boxes stay empty.
    if (m_records.open(m_path)) move(m_records.first(), 1, false);
}

void Form3::loadSlice() {
    if (m_load->step(kSliceMs))
        loadEnded();
}

void Form3::loadEnded() {
    // Stopped before any message is shown: a message box running its own event loop would let the
    // timer call loadSlice() again.
    m_loadTimer->stop();
    if (m_load->failed()) {
        m_checkLabel->setText(QString());
        dialogs().plain(m_load->error());
    } else {
        m_checkLabel->setText(m_load->check().text());
        showBankCheck();
    }
    // The total may be known now, so a place counted from the end can become an ordinary record
    // number.
    showPosition();
}

void Form3::showBankCheck() {
    // A return has no bank check, so its label and fault list stay hidden.
    if (!m_bankCheck) return;
    const QString bank = bankfiles::profileOf(context()).summary();
    m_faultList->clear();
    m_bankLabel->setText(QStringLiteral("Regras do banco ") + bank + QStringLiteral(": ") +
                         m_bankCheck->countText() + QLatin1Char('.'));
    // The summary line is shown either way; the list appears only when it has faults to show.
    if (m_bankCheck->faultCount() == 0) {
        m_faultList->hide();
    } else {
        m_faultList->addItems(m_bankCheck->texts());
        m_faultList->show();
    }
    m_bankLabel->show();
    // The window was sized before the check ended: it grows downwards by the lines just shown,
    // so the record's boxes keep their room.
    if (layout()) layout()->activate();
    // expandedTo() takes the larger of each dimension, so the window can grow here but not shrink.
    const QSize wanted = size().expandedTo(sizeHint());
    if (wanted != size()) {
        const QScreen* s = screen();
        // The height stops 32 pixels above the bottom of the screen, but never falls below the
        // present one. With the bottom at 1039 and the top at 100, room is 907: a wanted 960
        // becomes 907, or 950 if the window is already that high.
        const int room = s ? s->availableGeometry().bottom() - geometry().top() - 32 : wanted.height();
        const QSize grown(wanted.width(), std::min(wanted.height(), std::max(room, height())));
        // Equal minimum and maximum sizes mean a fixed window, which resize() could not enlarge.
        if (minimumSize() == maximumSize()) setFixedSize(grown);
        else resize(grown);
    }
}

// Closing the dialog comes through here, so a load still running is completed in one go, under a
// wait cursor, before the window goes.
void Form3::done(int result) {
    // ZAV_Linha holds the whole file once the viewer is gone.
    if (m_load && !m_load->done()) {
        setCursor(Qt::WaitCursor);
        m_load->finish();
        unsetCursor();
        m_loadTimer->stop();
    }
    ZavDialog::done(result);
}

void Form3::clearBoxes() {
    for (const QList<QLineEdit*>& tab : m_boxes) {
        for (QLineEdit* box : tab) box->clear();
    }
}

void Form3::showCurrent() {
    const QString line = m_records.current();
    // When the type has no tab, the boxes keep the earlier record but move() still updates the
    // position label.
    const int tab = bankfiles::viewerTabFor(*m_viewerTabs, line);
    if (tab < 0)
        return;  // another record type: the previous record stays on screen
    const QStringList texts = bankfiles::viewerTexts(m_viewerTabs->at(tab), line);
    const QList<QLineEdit*>& boxes = m_boxes.at(tab);
    const bankfiles::ViewerTab& shown = m_viewerTabs->at(tab);
    for (int i = 0; i < boxes.size(); ++i) {
        boxes.at(i)->setText(texts.value(i));
        // setText() leaves the cursor at the end, which would scroll a long value out of sight at
        // its start.
        boxes.at(i)->setCursorPosition(0);
        // A result's code told by the folder's bank's table.
        if (shown.code == QLatin1Char('F') && shown.boxes.value(i).position == 68)
            boxes.at(i)->setToolTip(codeDescription(texts.value(i)));
    }
    // The wanted tab is made visible and current before the others are hidden; hiding the current
    // tab first would make QTabWidget choose another by itself.
    m_tabs->setTabVisible(tab, true);
    m_tabs->setCurrentIndex(tab);
    for (int i = 0; i < m_tabs->count(); ++i) {
        if (i != tab)
            m_tabs->setTabVisible(i, false);
    }
}

QString Form3::codeDescription(const QString& code) const {
    const store::ReturnCode* row = store::describeReturnCode(context().bank(), code);
    // A code without a row in the bank's table is still shown, with a note saying so.
    return row ? code.trimmed() + QStringLiteral(" - ") + row->description
               : code.trimmed() + QStringLiteral(" - código fora da tabela do banco");
}

// The reader has already tried the step when this is called, and moved tells whether it worked. A
// failed step, such as one past either end, leaves the index and the screen as they were.
void Form3::move(bool moved, qint64 index, bool fromEnd) {
    if (!moved) return;
    m_index = index;
    m_fromEnd = fromEnd;
    showCurrent();
    showPosition();
}

qint64 Form3::countedLines() const {
    // The total is -1 while the load is running and also after it has failed.
    return m_load && m_load->done() && !m_load->failed() ? m_load->lines() : -1;
}

void Form3::showPosition() {
    const qint64 total = countedLines();
    // From the end, 0 is the last record. In a file of 500 lines, going to the last and back two
    // leaves m_index at 2, which becomes 500 - 2 = 498 once the total is known.
    if (m_fromEnd && total >= 0) {
        m_index = total - m_index;
        m_fromEnd = false;
    }
    // A place still counted from the end is passed as 0, since its number is not known yet.
    m_positionLabel->setText(bankfiles::recordPositionText(m_fromEnd ? 0 : m_index, total));
}

void Form3::first() { move(m_records.first(), 1, false); }

// Counted from the end, the index runs backwards: a step back adds one and a step forward takes
// one away.
void Form3::previous() { move(m_records.previous(), m_fromEnd ? m_index + 1 : m_index - 1, m_fromEnd); }

void Form3::next() { move(m_records.next(), m_fromEnd ? m_index - 1 : m_index + 1, m_fromEnd); }

// Until the file's lines are counted, the last record is known by its place from the end.
void Form3::last() {
    const qint64 total = countedLines();
    // With 500 lines counted the index is 500 from the start; without a total it is 0 from the
    // end.
    move(m_records.last(), total >= 0 ? total : 0, total < 0);
}

}  // namespace zav::ui

// By name, as every window: a viewer of no file (the chooser opens it on its request).
ZAV_REGISTER_WINDOW(Form3, [](QWidget* parent) -> zav::ui::ZavDialog* {
    return new zav::ui::Form3({}, parent);
});
