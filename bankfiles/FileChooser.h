#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

#include "bankfiles/BankProfile.h"
#include "bankfiles/WindowModes.h"
#include "services/Dialogs.h"
#include "services/RunContext.h"
#include "store/Database.h"

namespace zav::bankfiles {

// The rules of the file chooser Editar_Remessa_Retorno, one mode (ChooserMode) per menu command:
//   Remittance  CONSULTAR REMESSA   company folder, every file        -> record viewer
//   Return      CONSULTAR RETORNO   Ret_Proc, *.Dbt;*.Rel;*.Rap        -> record viewer
//   Bordero     BORDERÔ             company folder, every file        -> borderô of the file's lot
//   Critique    CRÍTICA DO RETORNO  Ret_Proc, *.Dbt;*.Rel;*.Rap        -> critique, then the file
//                                                                        moves into PR_Reimpressao
//   Reprint     REIMPRESSÃO DA ...  PR_Reimpressao, *.Dbt;*.Rel;*.Rap  -> critique again
// Folders come from the run's context (its data folder, its company, its parameters); the user
// is asked and told through the dialog service only. The windows it hands over to are opened
// through ChooserWindows, each on a typed request, so these rules never see a widget.

// The folder a mode lists.
QString chooserFolder(const RunContext& context, ChooserMode mode);
// The patterns of that listing: "*" (every file) for remittances and the borderô, else the
// three return kinds. The critique's and viewer's lists of returns take the folder's bank's own
// names too.
QStringList chooserPatterns(ChooserMode mode, const BankProfile& profile = corveltaProfile());
// Bt(1)'s caption in a mode: "&Editar", "&Imprimir" or "&Reimprimir" over "< F10 >".
QString chooserButtonCaption(ChooserMode mode);

// Activation's folder check. A missing folder is offered for creation; refused, the reprint
// stays open with an empty list and every other mode closes the window.
enum class ChooserFolder { Ready, Close, Empty };
ChooserFolder prepareChooserFolder(const RunContext& context, ChooserMode mode, Dialogs& dialogs);

// One entry of the list: the file name, blanks up to one position past the longest name of the
// folder, then the file's modification time as dd/mm/yyyy hh:mm:ss. The entry keeps the real
// name beside its text, so choosing an entry always chooses the file it shows.
struct ChooserEntry {
    QString text;
    QString fileName;
};
// The folder's files under the patterns, most recent day first and, within one day, in
// descending order of their entry text (the entries are sorted behind a yyyymmdd prefix of their
// modification day).
QList<ChooserEntry> chooserEntries(const QString& folder, const QStringList& patterns);

// The lot of a remittance may be printed: every row has a valid due date and then every row a
// value; otherwise "Lote nº: ..." is shown and the answer is false.
bool verifica_remessa(store::Database& db, qint32 lot, Dialogs& dialogs);

// Positions 74-79 of a file's first line. Nothing when they are not a number (an empty file
// included) or the file cannot be read (*error then holds "number - description").
std::optional<qint32> headerNumber(const QString& path, QString* error = nullptr);

// What the chooser hands each window it opens, and what it reads back once the window closed.
//
// The record viewer (Remittance and Return): the file's name, in the company folder (a
// remittance) or in Ret_Proc (a processed return), as the mode says.
struct RecordViewRequest {
    QString fileName;
    ChooserMode mode = ChooserMode::Remittance;
};
// The borderô: the lot named by the remittance's header (74-79) and the file's name,
// which the report shows.
struct BorderoRequest {
    qint32 lot = 0;
    QString fileName;
};
// The critique (Critique and Reprint): the file's name; a debit return's number (its header's 74-79;
// 0 for a rap or rel file); sta 1 when it is a reprint, read from the reprint folder, 0 when it
// is read from Ret_Proc.
struct CritiqueRequest {
    QString fileName;
    qint32 returnNumber = 0;
    int sta = 0;
};
struct CritiqueResult {
    // False: a debit return whose rows the database does not hold; the file stays for another
    // try.
    bool hadRows = true;
};

// The windows the chooser's actions open, each shown modally; false or nothing when the program
// has no such window, and then nothing was shown. The chooser's window opens the real ones
// (bankfiles/ui/ReportWindows.h); a test stands in for them.
class ChooserWindows {
public:
    virtual ~ChooserWindows() = default;
    virtual bool viewRecords(const RecordViewRequest& request) = 0;
    virtual bool showBordero(const BorderoRequest& request) = 0;
    virtual std::optional<CritiqueResult> showCritique(const CritiqueRequest& request) = 0;
};

// Button 1 of the chooser: the mode's action on the chosen file (a name without folder; empty
// when none is chosen).
struct ChooserResult {
    bool opened = false;  // a window was shown
    bool moved = false;   // Critique: the file went into the reprint folder
};
ChooserResult performChooserAction(RunContext& context, ChooserMode mode, const QString& fileName,
                                   Dialogs& dialogs, ChooserWindows& windows);

}  // namespace zav::bankfiles
