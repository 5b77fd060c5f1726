#pragma once

#include <QList>
#include <QString>

namespace zav {

class Dialogs;
class WindowHost;
struct RunContext;

// One node of the main menu's tree, in the order the nodes are added (the position routes).
struct MenuNode {
    int position;
    QString key;
    QString text;
    QString parentKey;  // empty: a top-level node
};

// The commands of the tree menu: for each node its checks against the database, and the window it
// opens with its mode and captions. The windows are shown through the host.
class MenuRouter {
public:
    enum class Outcome {
        Nothing,    // a group node, a failed check, or no window of that name
        Opened,     // a window was shown modally and has closed
        Started,    // the EDI program was started
        CloseMain,  // "Sair": the closing window was shown, the main window closes
    };

    MenuRouter(RunContext& context, Dialogs& dialogs, WindowHost& host);

    static const QList<MenuNode>& nodes();
    // 1-based position of a key, 0 when unknown.
    static int positionOf(const QString& key);

    Outcome run(int position);
    Outcome runKey(const QString& key) { return run(positionOf(key)); }

    static QString noConvenioMessage();

private:
    Outcome open(const QString& window, const QString& tag = {}, const QString& caption = {},
                 const QList<QPair<int, QString>>& buttons = {});
    bool firstCompanyHasConvenio();
    bool checkNewLot();
    bool remessasHaveRow(const QString& failureText);
    Outcome startEdi();
    void showFailure(int code, const QString& description);

    RunContext& m_context;
    Dialogs& m_dialogs;
    WindowHost& m_host;
};

}  // namespace zav
