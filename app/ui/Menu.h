#pragma once

#include <QCursor>
#include <QList>
#include <QMainWindow>
#include <QStringList>

#include <memory>

#include "app/MenuRouter.h"
#include "app/Startup.h"
#include "app/WindowHost.h"
#include "widgets/KeyHelp.h"

class QLabel;
class QStatusBar;
class QVBoxLayout;
class QTreeWidget;
class QTreeWidgetItem;

namespace zav::ui {

class Picture;

// The main window: the tree menu, the title and pictures, the status bar. Loading runs the
// startup steps, showing it runs the activation steps, and every window the menu opens is
// looked up by its id, or its mode, in the window catalog.
class Menu : public QMainWindow, public WindowHost {
    Q_OBJECT
public:
    struct Options {
        QString shortDate;  // empty: today's date in the program's short format
        QString lockPath;   // empty: the user's instance lock for the data folder
    };

    explicit Menu(const Options& options = {}, QWidget* parent = nullptr);
    ~Menu() override;

    // The loading steps. False when the program must end (its message was shown), with the
    // status it ends with (exitStatus()).
    bool load();
    int exitStatus() const { return m_startup->exitStatus(); }

    QTreeWidget* tree() const { return m_tree; }
    // The run's context, which every window opened from here receives.
    RunContext& context() { return m_startup->context(); }
    QLabel* statusPanel(int panel) const;  // 1 or 2
    QList<Picture*> banners() const { return m_banners; }

    // Runs the command of the tree's selected node.
    void routeSelected();
    // The activation steps (first show, and each time a window opened from here closes).
    void activateMenu();

    // WindowHost
    bool has(const Opening& window) const override;
    bool open(const OpenRequest& request) override;
    bool isShown(WindowId window) const override;
    void setBusy(bool busy) override;
    // F1, and "Ajuda": the keys of the window in front (this one's own when none is), the
    // version, the data folder and its bank, the manual.
    void showHelp() override;
    static QList<KeyHelp> menuKeyHelp();
    void sizeBanners() override;

    // The tree's pointer: the cursor file when it can be read, otherwise a pointing hand.
    static QCursor cursorFromFile(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildCentral(const QPalette& white);
    QVBoxLayout* buildTreeColumn(QWidget* central);
    QVBoxLayout* buildHeadingColumn(QWidget* central);
    QStatusBar* buildStatusBar();
    void buildTree();
    // The folder's bank, known once the database is open: its name on the EDI node, and in the
    // status panel while no company is chosen.
    void showFolderBank();
    bool isCommandKey(const QKeyEvent* event) const;
    // Shows the window modally; its result (QDialog::Accepted, Rejected), kNotShown when the
    // program has no such window.
    static constexpr int kNotShown = -1;
    int showModal(const OpenRequest& request);

    std::unique_ptr<Startup> m_startup;
    MenuRouter m_router;
    QTreeWidget* m_tree = nullptr;
    QLabel* m_panels[2] = {nullptr, nullptr};
    QList<Picture*> m_banners;
    QList<WindowId> m_shown;  // windows open from here, innermost last
    bool m_routing = false;
    bool m_shownOnce = false;
    bool m_closing = false;
    bool m_leftProgram = false;  // the user switched to another program
};

}  // namespace zav::ui
