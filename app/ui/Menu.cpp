/*
 * Shows the main window with its command tree and runs the selected command, opening the program's
 * windows modally over itself. After construction, load() runs the startup steps with hooks back
 * into this class, one of which builds the tree, and the first show queues activateMenu(). A
 * double click or a character key leads to routeSelected(), which gives the node's action to the
 * router; the router holds this window as its WindowHost. The m_routing flag stops a second
 * command from starting inside a running one, and m_closing stops commands and activations once
 * closing has begun. The run context belongs to the Startup object and reaches child windows
 * through their parent.
 */
#include "app/ui/Menu.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStatusBar>
#include <QStyleFactory>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <functional>

#include "app/ui/Ajuda.h"
#include "app/ui/Artwork.h"
#include "services/Dialogs.h"
#include "services/State.h"
#include "store/Installation.h"
#include "widgets/KeyHelp.h"
#include "widgets/WindowCatalog.h"
#include "widgets/ZavDialog.h"

namespace zav::ui {

namespace {

// Data kept on each tree item beside its text: showFolderBank() uses the key to find the item's
// node again, and routeSelected() reads the action.
constexpr int kPositionRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;
constexpr int kActionRole = Qt::UserRole + 2;
const QColor kTitleBlue(0x00, 0x33, 0x99);

int twipsToPixels(int twips, int dpi) {
    // A twip is 1/1440 inch, and adding 720, half the divisor, rounds to the nearest pixel. At 96
    // dpi, 100 twips give (9600 + 720) / 1440 = 7, where plain division would give 6.
    return (twips * dpi + 720) / 1440;
}

QFrame* blueRule(QWidget* parent) {
    auto* rule = new QFrame(parent);
    rule->setFixedHeight(3);
    // A child widget does not paint its own Window colour unless this is set, and the rule would
    // not show.
    rule->setAutoFillBackground(true);
    QPalette pal = rule->palette();
    pal.setColor(QPalette::Window, kTitleBlue);
    rule->setPalette(pal);
    return rule;
}

// F1 anywhere in the program: the help of the window in front.
class HelpKey : public QObject {
public:
    HelpKey(QObject* parent, std::function<void()> show) : QObject(parent), m_show(std::move(show)) {
        // Installed on the application, the filter sees key presses before the widget they are
        // meant for, in whichever window that is.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is ignored, but F1 with Shift, Ctrl or Alt is left to the widget that
        // has the focus.
        if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier)) return false;
        // Holding the key down asks for help once; the repeats are still swallowed by the return
        // below.
        if (!key->isAutoRepeat()) m_show();
        return true;
    }

private:
    std::function<void()> m_show;
};

// Reads two bytes, low byte first: 0x34 0x12 gives 0x1234. The casts to quint8 keep bytes above
// 0x7F from turning negative. The caller must make sure that both bytes exist.
quint16 le16(const QByteArray& bytes, int at) {
    return quint16(quint8(bytes.at(at))) | quint16(quint8(bytes.at(at + 1)) << 8);
}

}  // namespace

// The router takes the context out of m_startup, so m_startup has to stay declared before m_router
// in the class: members are initialised in the order of declaration.
Menu::Menu(const Options& options, QWidget* parent)
    : QMainWindow(parent),
      m_startup(std::make_unique<Startup>(
          dialogs(), options.shortDate.isEmpty() ? Startup::programShortDate() : options.shortDate,
          options.lockPath.isEmpty() ? Startup::defaultLockPath() : options.lockPath)),
      m_router(m_startup->context(), dialogs(), *this) {
    setObjectName(QStringLiteral("Menu"));
    new HelpKey(this, [this] { showHelp(); });
    // Every window the menu opens finds the run's context here, through its parent.
    setRunContext(this, &m_startup->context());
    setWindowTitle(QStringLiteral("DÉBITO AUTOMÁTICO"));
    // No minimise button; the window opens maximised.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    buildCentral(pal);
    QStatusBar* bar = buildStatusBar();
    // The second panel shows the bank until a company is chosen, then the current company.
    // With no company chosen the panel names the folder's bank (a real bank's: its code and
    // name), once the opening has read it (showFolderBank).
    RunContext& context = m_startup->context();
    m_panels[1]->setText(context.company().isChosen() ? companyStatusText(context.company())
                                                      : context.bank().panelText);
    // The callback captures this window while the context holds it, which is why the destructor
    // clears it.
    context.onCompanyChanged = [this](const Company& company) {
        m_panels[1]->setText(companyStatusText(company));
    };
    setStatusBar(bar);
}

// Two columns on the window's white: the menu's title and tree, and the heading with the banners.
void Menu::buildCentral(const QPalette& white) {
    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    central->setPalette(white);
    setCentralWidget(central);
    const int margin = twipsToPixels(100, logicalDpiX());
    auto* columns = new QHBoxLayout(central);
    columns->setContentsMargins(margin, margin, margin, margin);
    // The gap between the columns follows the margin: 7 pixels at 96 dpi make it 28.
    columns->setSpacing(margin * 4);
    columns->addLayout(buildTreeColumn(central));
    columns->addLayout(buildHeadingColumn(central));
    columns->addStretch(1);
}

QVBoxLayout* Menu::buildTreeColumn(QWidget* central) {
    auto* left = new QVBoxLayout;
    left->setSpacing(2);
    auto* title = new QLabel(QStringLiteral("Menu Principal"), central);
    title->setObjectName(QStringLiteral("Label1"));
    QFont titleFont = windowFont();
    titleFont.setBold(true);
    title->setFont(titleFont);
    left->addWidget(title);

    m_tree = new QTreeWidget(central);
    m_tree->setObjectName(QStringLiteral("TreeView1"));
    // Lets eventFilter() take character keys before the tree does; the tree would otherwise use
    // letters to search its items.
    m_tree->installEventFilter(this);
    // A double click runs the selected node; single clicks select and open or close groups.
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // routeSelected() works on the current item, so a double click that did not land on that
        // item runs nothing.
        if (item == m_tree->currentItem())
            routeSelected();
    });
    left->addWidget(m_tree, 1);
    return left;
}

QVBoxLayout* Menu::buildHeadingColumn(QWidget* central) {
    auto* right = new QVBoxLayout;
    right->setSpacing(10);
    auto* heading = new QHBoxLayout;
    auto* logo = new Picture(Picture::Kind::Logo, central);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setFixedSize(logo->sizeHint());
    heading->addWidget(logo);
    auto* label = new QLabel(QStringLiteral("Débito Automático"), central);
    label->setObjectName(QStringLiteral("Label2"));
    QFont big(QStringLiteral("Liberation Sans"));
    big.setPointSize(28);
    big.setBold(true);
    label->setFont(big);
    QPalette blue = label->palette();
    blue.setColor(QPalette::WindowText, kTitleBlue);
    label->setPalette(blue);
    heading->addWidget(label);
    heading->addStretch(1);
    right->addLayout(heading);
    right->addWidget(blueRule(central));
    const Picture::Kind kinds[] = {Picture::Kind::BannerClients, Picture::Kind::BannerLots,
                                   Picture::Kind::BannerFiles, Picture::Kind::BannerReports};
    // The numbering goes on from the logo's Image1, so the four banners become Image2 to Image5.
    int n = 2;
    for (Picture::Kind kind : kinds) {
        auto* banner = new Picture(kind, central);
        banner->setObjectName(QStringLiteral("Image%1").arg(n++));
        banner->setFixedSize(banner->sizeHint());
        // The list is kept for sizeBanners(); the central widget owns the banners.
        m_banners.append(banner);
        right->addWidget(banner);
    }
    right->addWidget(blueRule(central));
    right->addStretch(1);
    return right;
}

// The status bar's two panels: the version, then the bank or the current company.
QStatusBar* Menu::buildStatusBar() {
    auto* bar = new QStatusBar(this);
    bar->setObjectName(QStringLiteral("sbStatusBar"));
    bar->setSizeGripEnabled(false);
    // The array counts from 0 and the object names from 1, as statusPanel() does for its callers.
    for (int i = 0; i < 2; ++i) {
        m_panels[i] = new QLabel(bar);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        m_panels[i]->setContentsMargins(4, 1, 4, 1);
        bar->addWidget(m_panels[i], 1);
    }
    return bar;
}

// The callback writes to m_panels, so it is dropped before the members go and a change of company
// during the teardown cannot reach this window.
Menu::~Menu() { m_startup->context().onCompanyChanged = {}; }

QLabel* Menu::statusPanel(int panel) const {
    // A number other than 1 or 2 gives a null pointer.
    return panel >= 1 && panel <= 2 ? m_panels[panel - 1] : nullptr;
}

bool Menu::load() {
    Startup::Hooks hooks;
    hooks.buildTree = [this] { buildTree(); };
    hooks.setVersionText = [this](const QString& text) { m_panels[0]->setText(text); };
    hooks.sizeBanners = [this] { sizeBanners(); };
    hooks.restoreBackup = [this] { open(OpenRequest{BackupMode::Restore}); };
    // True only when the dialog was accepted: a cancelled window and kNotShown both count as no
    // backup made.
    hooks.makeBackup = [this] { return showModal(OpenRequest{BackupMode::Backup}) == QDialog::Accepted; };
    if (!m_startup->load(hooks)) return false;
    // Has to follow a successful load, since it rewrites items that the buildTree hook created and
    // uses the bank the startup has read.
    showFolderBank();
    return true;
}

void Menu::showFolderBank() {
    const RunContext& context = m_startup->context();
    const store::FolderBank& bank = context.bank();
    // Items and nodes are matched by key rather than by position, because the iterator walks the
    // tree while the router's nodes form a flat list.
    for (QTreeWidgetItemIterator it(m_tree); *it; ++it) {
        for (const MenuNode& node : MenuRouter::nodes())
            if (node.key == (*it)->data(0, kKeyRole).toString()) (*it)->setText(0, MenuRouter::nodeText(node, bank));
    }
    // A company already chosen keeps its text in the panel.
    if (!context.company().isChosen()) m_panels[1]->setText(bank.panelText);
}

void Menu::buildTree() {
    m_tree->clear();
    m_tree->setColumnCount(1);
    m_tree->setHeaderHidden(true);
    // Lines between nodes and at the root with plus and minus boxes: the classic style draws them.
    if (QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"))) {
        // setStyle() does not take ownership, so the tree is made the style's parent and deletes
        // it. If the style cannot be created, the tree keeps the one it has.
        classic->setParent(m_tree);
        m_tree->setStyle(classic);
    }
    m_tree->setRootIsDecorated(true);
    m_tree->setItemsExpandable(true);
    m_tree->setExpandsOnDoubleClick(true);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setFrameShape(QFrame::Box);
    m_tree->setFrameShadow(QFrame::Plain);
    m_tree->setLineWidth(1);
    m_tree->setFont(windowFont());
    m_tree->setMinimumWidth(320);
    // The selected node stays highlighted when the tree loses the focus.
    QPalette pal = m_tree->palette();
    // Copies the colours of the active state to the inactive one, which is what the tree is drawn
    // with when its window is not active.
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        pal.setColor(QPalette::Inactive, role, pal.color(QPalette::Active, role));
    m_tree->setPalette(pal);

    QHash<QString, QTreeWidgetItem*> byKey;
    for (const MenuNode& node : MenuRouter::nodes()) {
        // Parents must come before their children in the router's list: a key not met yet yields
        // null, and the node would land at the top level.
        QTreeWidgetItem* parent = node.parentKey.isEmpty() ? nullptr : byKey.value(node.parentKey);
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
        item->setText(0, node.text);
        item->setData(0, kPositionRole, node.position);
        item->setData(0, kKeyRole, node.key);
        item->setData(0, kActionRole, QVariant::fromValue(node.action));
        byKey.insert(node.key, item);
    }

    const QString cursorFile = store::programPath(QStringLiteral("Hand2.cur"));
    // Set on the viewport, the widget that actually lies under the pointer over the items.
    m_tree->viewport()->setCursor(cursorFromFile(cursorFile));

    // A current item from the start gives the first key press a command to work on.
    if (m_tree->topLevelItemCount() > 0)
        m_tree->setCurrentItem(m_tree->topLevelItem(0));
}

QCursor Menu::cursorFromFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QCursor(Qt::PointingHandCursor);
    QByteArray bytes = file.readAll();
    // A cursor file is an icon file of type 2 whose first entry carries the hot spot.
    if (bytes.size() < 22 || le16(bytes, 0) != 0 || le16(bytes, 2) != 2 || le16(bytes, 4) < 1)
        return QCursor(Qt::PointingHandCursor);
    // The 22 bytes checked above are the 6-byte header and the first 16-byte entry, whose hot spot
    // lies at offsets 10 and 12.
    const int hotX = le16(bytes, 10);
    const int hotY = le16(bytes, 12);
    bytes[2] = 1;  // read the images as an icon file
    const QImage image = QImage::fromData(bytes, "ICO");
    if (image.isNull())
        return QCursor(Qt::PointingHandCursor);
    // The hot spot is held inside the picture: with an image 32 pixels wide, a stored 40 becomes
    // 31.
    return QCursor(QPixmap::fromImage(image), qBound(0, hotX, image.width() - 1),
                   qBound(0, hotY, image.height() - 1));
}

bool Menu::isCommandKey(const QKeyEvent* event) const {
    // Every key that types a character (Enter and Esc included) runs the selected command;
    // arrows, Tab and the like keep their usual meaning.
    if (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab)
        return false;
    // Arrows and function keys carry no text and so fail this test. Tab does carry some, hence its
    // separate exception above.
    return !event->text().isEmpty();
}

QList<KeyHelp> Menu::menuKeyHelp() {
    // The keys isCommandKey() and the tree take.
    return {{QStringLiteral("Enter"), QStringLiteral("abre o item escolhido (uma letra também)")},
            {QStringLiteral("↑ ↓"), QStringLiteral("escolhem o item")},
            {QStringLiteral("→ ←"), QStringLiteral("abrem e fecham os grupos")},
            {QStringLiteral("F1"), QStringLiteral("Ajuda")}};
}

void Menu::showHelp() {
    QWidget* front = QApplication::activeModalWidget();
    // F1 pressed while the help is open does nothing, so help windows do not pile up; the test
    // goes by the window's object name.
    if (front && front->objectName() == QLatin1String("Ajuda")) return;
    QList<KeyHelp> keys = front ? windowKeyHelp(front) : menuKeyHelp();
    // Added for other windows only, since menuKeyHelp() already lists F1.
    if (front) keys.append({QStringLiteral("F1"), QStringLiteral("Ajuda")});
    QWidget* over = front ? front : this;
    Ajuda help(over->windowTitle(), keys, context(), over);
    help.exec();
}

bool Menu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Keys refused here go on to the tree, which moves the selection and opens or closes
        // groups with them.
        if (isCommandKey(key)) {
            routeSelected();
            return true;  // the key itself is discarded
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void Menu::keyPressEvent(QKeyEvent* event) {
    // Serves the keys that reach the window itself, as when the focus is not on the tree; the
    // tree's own command keys are consumed in eventFilter().
    if (isCommandKey(event)) {
        event->accept();
        routeSelected();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void Menu::routeSelected() {
    // A command may open a modal window, whose event loop still delivers events while run() has
    // not returned; the flag keeps a second command from starting inside the first.
    if (m_routing || m_closing)
        return;
    QTreeWidgetItem* item = m_tree->currentItem();
    if (!item)
        return;
    m_routing = true;
    const MenuRouter::Outcome outcome = m_router.run(item->data(0, kActionRole).value<MenuAction>());
    // Cleared before the outcome is handled: the flag covers the command alone, not the activation
    // or closing that follows it.
    m_routing = false;
    switch (outcome) {
        case MenuRouter::Outcome::Opened:
            // The menu becomes the active window again.
            activateMenu();
            break;
        case MenuRouter::Outcome::CloseMain:
            close();
            break;
        case MenuRouter::Outcome::Started:
        case MenuRouter::Outcome::Nothing:
            break;
    }
}

void Menu::activateMenu() {
    // A queued activation can arrive after closing has begun, when the startup steps must not run
    // again.
    if (m_closing)
        return;
    const Startup::Activation result = m_startup->activate(*this);
    if (result == Startup::Activation::CloseMain)
        close();
}

bool Menu::has(const Opening& window) const {
    // The variant holds either a window id or a mode, and the visitor picks the catalog overload
    // for whichever it is.
    return std::visit([](auto what) { return WindowCatalog::has(what); }, window);
}

bool Menu::open(const OpenRequest& request) { return showModal(request) != kNotShown; }

// Creates the window, applies the caption changes asked for, and blocks until it closes. A request
// the catalog cannot fulfil returns kNotShown, which differs from both dialog results, so open()
// can tell a cancelled window from an absent one.
int Menu::showModal(const OpenRequest& request) {
    ZavDialog* window = std::visit(
        [this](auto what) { return WindowCatalog::create(what, this); }, request.window);
    if (!window)
        return kNotShown;
    // An empty caption leaves the title the window gave itself.
    if (!request.caption.isEmpty())
        window->setWindowTitle(request.caption);
    for (const auto& [index, caption] : request.buttonCaptions)
        window->setButtonCaption(index, caption);
    m_shown.append(std::visit([](auto what) { return WindowCatalog::windowOf(what); },
                              request.window));
    // A window may delete itself on closing.
    const QPointer<ZavDialog> guard(window);
    const int result = window->exec();
    // Modal windows close in the reverse order of opening, so the last entry is the one added
    // above, even if further windows came and went meanwhile.
    m_shown.removeLast();
    // The guard turns null if the window has already deleted itself, and deleting null does
    // nothing.
    delete guard.data();
    return result;
}

bool Menu::isShown(WindowId window) const {
    return m_shown.contains(window);
}

// Calls must come in pairs: override cursors stack, and a missing false would leave the busy
// pointer on.
void Menu::setBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void Menu::sizeBanners() {
    // At 96 dpi 8745 twips make 583 pixels. Only the width changes; the height stays as first
    // taken from the size hint.
    const int width = twipsToPixels(8745, logicalDpiX());
    for (Picture* banner : m_banners) banner->setFixedWidth(width);
}

void Menu::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The focus frame from the start, as in every window (widgets/ZavDialog.cpp).
    setAttribute(Qt::WA_KeyboardFocusChange);
    if (m_shownOnce)
        return;
    // Set on the first show, so a later one does not connect the application signal a second time,
    // which would activate the menu twice per return.
    m_shownOnce = true;
    m_tree->setFocus();
    // The first activation, once the window is on screen.
    QTimer::singleShot(0, this, [this] { activateMenu(); });
    // Coming back from another program (the EDI program, for one) activates the menu again.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        if (s != Qt::ApplicationActive) {
            m_leftProgram = true;
            return;
        }
        // Becoming active counts as a return only after the program was left, so the activation at
        // startup is ignored here.
        if (!m_leftProgram)
            return;
        m_leftProgram = false;
        // A return during a command or under a modal window is dropped, not postponed; a command
        // that ends as Opened activates the menu itself.
        if (!m_routing && !QApplication::activeModalWidget())
            activateMenu();
    });
}

// The window has no minimise box; one a window manager draws anyway brings it straight back,
// maximised as it opened.
void Menu::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    // Put off until the current state change has been handled. Only the minimised bit is removed,
    // so a maximised window comes back maximised.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] { setWindowState(windowState() & ~Qt::WindowMinimized); });
}

void Menu::closeEvent(QCloseEvent* event) {
    // Set before anything is closed, so that a command returning because its window went away does
    // not activate the menu again.
    m_closing = true;
    // Every other window first, from the last loaded back, then the database.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (auto it = windows.crbegin(); it != windows.crend(); ++it) {
        QWidget* w = *it;
        // Leaving this window out keeps the close from calling itself again.
        if (w != this && w->isVisible())
            w->close();
    }
    // Comes after the loop, so the other windows have been told to close while the database is
    // still open.
    m_startup->closeRegister();
    event->accept();
}

}  // namespace zav::ui
