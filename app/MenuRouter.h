#pragma once

#include <QList>
#include <QString>

#include "app/WindowHost.h"

namespace zav {

class Dialogs;
struct RunContext;
namespace store { struct FolderBank; }

// What a node of the main menu does when it is run.
enum class MenuAction {
    Group,  // a node that only holds others
    Companies,
    Clients,
    NewLot,
    ConsultLot,
    DeleteLot,
    GenerateRemittance,
    ProcessReturn,
    ViewRemittance,
    ViewReturn,
    Bordero,
    Critique,
    ClientsReport,
    TotalsPerClientReport,
    CritiqueReprint,
    DebitSummary,
    ImportClients,
    StartEdi,
    Parameters,
    Backup,
    RestoreBackup,
    Help,
    Exit,
};

// One node of the main menu's tree: its position is the order in which it was added.
struct MenuNode {
    int position;
    QString key;
    QString text;
    QString parentKey;  // empty: a top-level node
    MenuAction action;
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
    // A node's text in a folder with this bank: the EDI node names a real bank ("EDI Banco do
    // Brasil"); every other text, and every text for the bank the program was written for, is
    // the node's own.
    static QString nodeText(const MenuNode& node, const store::FolderBank& bank);
    // The action of a node's key; Group when unknown.
    static MenuAction actionOf(const QString& key);

    Outcome run(MenuAction action);
    Outcome runKey(const QString& key) { return run(actionOf(key)); }

    static QString noConvenioMessage();

private:
    Outcome open(const Opening& window, const QString& caption = {},
                 const QList<QPair<int, QString>>& buttons = {});
    Outcome openList(const Opening& list);
    Outcome openChooser(bankfiles::ChooserMode mode);
    Outcome openIncoming(bankfiles::IncomingFile file);
    Outcome runChecked(MenuAction action);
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
