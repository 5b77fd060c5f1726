/*
 * Holds the chooser's rules apart from its widgets: it finds the folder a mode lists, offers to
 * create a missing one, builds the sorted entries and acts on the chosen name.
 * performChooserAction branches on the mode. The viewer modes pass the name straight on, the
 * borderô first needs a lot number from the header and rows that pass verifica_remessa, and
 * critique and reprint share one routine. Nothing is remembered between calls, since folders are
 * worked out from the RunContext each time. Refusals go through Dialogs and come back as result
 * flags left false.
 */
#include "bankfiles/FileChooser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

#include "bankfiles/FileKind.h"
#include "bankfiles/FileMove.h"
#include "bankfiles/Layout.h"
#include "bankfiles/Remessa.h"
#include "bankfiles/TextFile.h"
#include "store/ErrorText.h"

namespace zav::bankfiles {

namespace {

const QString kFolderTitle = QStringLiteral("Diretório não encontrado");
const QString kInvalidNumber =
    QStringLiteral("Arquivo com numeração de remessa ou de retorno invalida");

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// The two modes that list the company folder's remittances (every file), and the two that open
// the record viewer.
bool listsRemittances(ChooserMode mode) {
    return mode == ChooserMode::Remittance || mode == ChooserMode::Bordero;
}
// Overlaps listsRemittances in Remittance alone: Bordero passes only that test, Return only this
// one, and Critique and Reprint neither.
bool viewsRecords(ChooserMode mode) {
    return mode == ChooserMode::Remittance || mode == ChooserMode::Return;
}

QString companyFolder(const RunContext& context) {
    return companyRemittanceFolder(context.folder, context.company().convenio);
}

QString processedFolder(const RunContext& context) {
    return context.path(QStringLiteral("Ret_Proc"));
}

// filePath returns an absolute name unchanged, so name has to be a bare file name for the result
// to stay inside folder.
QString joined(const QString& folder, const QString& name) {
    return QDir(folder).filePath(name);
}

// Both tests must hold: ten characters and a real calendar day, so 2023-02-30 has the right shape
// but is refused.
bool validStoredDate(const QString& text) {
    return text.size() == 10 &&
           QDate::fromString(text, QStringLiteral("yyyy-MM-dd")).isValid();
}

QString lotMessage(qint32 lot, const QString& middle) {
    return QStringLiteral("Lote nº: ") + QString::number(lot) + QLatin1Char('\r') + middle +
           QLatin1Char('\r') + QStringLiteral("Por favor, corrija o problema e tente novamente.");
}

// The lot number or sequence number of a header; the refusal shown when there is none.
std::optional<qint32> readNumber(const QString& path, Dialogs& dialogs) {
    // The text stays empty when the file could be read but its header holds no number. That is how
    // the general message is chosen over the file system's own.
    QString error;
    const std::optional<qint32> number = headerNumber(path, &error);
    if (!number)
        dialogs.plain(error.isEmpty() ? kInvalidNumber : error);
    return number;
}

}  // namespace

QString chooserFolder(const RunContext& context, ChooserMode mode) {
    switch (mode) {
        case ChooserMode::Remittance:
        case ChooserMode::Bordero:
            return companyFolder(context);
        case ChooserMode::Return:
        case ChooserMode::Critique:
            return processedFolder(context);
        case ChooserMode::Reprint:
            // The parameter is returned as stored and may be empty; prepareChooserFolder treats an
            // empty reprint folder differently from the other modes' empty folders.
            return context.params.reimpressao;
    }
    return {};
}

QStringList chooserPatterns(ChooserMode mode, const BankProfile& profile) {
    if (listsRemittances(mode))
        return {QStringLiteral("*")};
    // Name filters match without regard to case unless QDir is told otherwise, so "*.Dbt" also
    // lists RET0037.DBT.
    QStringList patterns = {QStringLiteral("*.Dbt")};
    patterns += profile.returnPatterns;
    return patterns << QStringLiteral("*.Rel") << QStringLiteral("*.Rap");
}

QString chooserButtonCaption(ChooserMode mode) {
    // Reprint is tested first, then the two viewer modes, which leaves Bordero and Critique with
    // Imprimir.
    const QString action = mode == ChooserMode::Reprint ? QStringLiteral("&Reimprimir")
                           : viewsRecords(mode)         ? QStringLiteral("&Editar")
                                                        : QStringLiteral("&Imprimir");
    return action + QStringLiteral("\r\n< F10 >");
}

ChooserFolder prepareChooserFolder(const RunContext& context, ChooserMode mode, Dialogs& dialogs) {
    const QString folder = chooserFolder(context, mode);
    const bool reprint = mode == ChooserMode::Reprint;
    // With no path there is nothing to name in the question, so the window closes without asking.
    // Reprint goes on, because its question speaks of the parameter and names no path.
    if (folder.isEmpty() && !reprint)
        return ChooserFolder::Close;
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return ChooserFolder::Ready;
    QString question, refusal;
    switch (mode) {
        case ChooserMode::Remittance:
        case ChooserMode::Bordero:
            question = QStringLiteral("Atenção, diretório remessa ") + native(folder) +
                       QStringLiteral(" foi removido ou renomeado. Quer que crie um novo ditório "
                                      "vazio?");
            refusal = QStringLiteral("Processo de leitura de remessa não poderá ser feito sem o "
                                     "diretório ") +
                      native(folder) +
                      QStringLiteral(". Retorne com o diretório. Processo de geração da remessa "
                                     "cancelado.");
            break;
        case ChooserMode::Return:
        case ChooserMode::Critique:
            question = QStringLiteral("Atenção, diretório retorno ") + native(folder) +
                       QStringLiteral(" foi removido ou renomeado. Quer que crie um novo ditório "
                                      "vazio?");
            refusal = QStringLiteral("Processo de leitura do retorno processado não poderá ser "
                                     "feito sem o diretório ") +
                      native(folder) +
                      QStringLiteral(". Retorne com o diretório. Processo de leitura do retorno "
                                     "processado foi cancelado.");
            break;
        case ChooserMode::Reprint:
            question = QStringLiteral("Atenção. O diretório de reimpressão dos arquivos definido "
                                      "na tela de Parâmetros foi removido ou renomeado. Quer que "
                                      "crie um novo ditório vazio?");
            refusal = QStringLiteral("Processo reimpressão não poderá ser feito sem o diretório "
                                     "de Reimpressão. Retorne com o diretório. Processo de "
                                     "Reimpressão cancelado.");
            break;
    }
    if (!dialogs.ask(question, kFolderTitle, true)) {
        dialogs.plain(refusal);
        return reprint ? ChooserFolder::Empty : ChooserFolder::Close;
    }
    // A folder that cannot be created lists nothing, as a folder not found would.
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    return ChooserFolder::Ready;
}

QList<ChooserEntry> chooserEntries(const QString& folder, const QStringList& patterns) {
    const QFileInfoList files =
        QDir(folder).entryInfoList(patterns, QDir::Files, QDir::NoSort);
    // The longest name has to be known before any text is built, because it sets the column where
    // all the dates start. With names of 11 and 5 characters, both are padded to 12 and the dates
    // begin at the 13th.
    qsizetype longest = 0;
    for (const QFileInfo& f : files) longest = std::max(longest, f.fileName().size());

    struct Sorted {
        QString key;
        ChooserEntry entry;
    };
    QList<Sorted> sorted;
    sorted.reserve(files.size());
    for (const QFileInfo& f : files) {
        const QDateTime modified = f.lastModified();
        ChooserEntry entry;
        entry.fileName = f.fileName();
        entry.text = entry.fileName.leftJustified(longest + 1, QLatin1Char(' ')) +
                     modified.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        // The text shows the day first, so it cannot order dates by itself. With the prefix,
        // 05/02/2024 sorts as 20240205 and comes ahead of 28/01/2024 as 20240128. Within one day
        // the name is compared before the time, since the text begins with it.
        sorted.append({modified.date().toString(QStringLiteral("yyyyMMdd")) + entry.text, entry});
    }
    std::sort(sorted.begin(), sorted.end(),
              [](const Sorted& a, const Sorted& b) { return a.key > b.key; });
    QList<ChooserEntry> entries;
    entries.reserve(sorted.size());
    for (const Sorted& s : sorted) entries.append(s.entry);
    return entries;
}

// Asks the database for the storage class of each value, not the value itself, so NULL and a
// number kept as text both count as missing. A lot without rows passes, having nothing to fault.
bool verifica_remessa(store::Database& db, qint32 lot, Dialogs& dialogs) {
    store::Statement rows = db.prepare(
        QStringLiteral("SELECT RM_Dta_Vencimento, typeof(RM_Vlr_Debito) FROM ZAV_Remessas "
                       "WHERE RM_NSA_Rem = ?1"));
    rows.bindAll(lot);
    bool missingDate = false;
    bool missingValue = false;
    // The loop does not stop at the first fault: a missing date found in a later row still takes
    // precedence over a missing value found earlier.
    while (rows.next()) {
        if (rows.isNull(0) || !validStoredDate(rows.text(0)))
            missingDate = true;
        const QString kind = rows.text(1);
        if (kind != QLatin1String("integer") && kind != QLatin1String("real"))
            missingValue = true;
    }
    // A failed query is reported before the flags are looked at, because they may then cover only
    // part of the lot.
    if (!rows.ok()) {
        dialogs.plain(rows.error().text());
        return false;
    }
    if (missingDate) {
        dialogs.critical(
            lotMessage(lot, QStringLiteral("Há um ou mais registros sem data de vencimento.")));
        return false;
    }
    if (missingValue) {
        dialogs.critical(lotMessage(lot, QStringLiteral("Há um ou mais registros sem valor.")));
        return false;
    }
    return true;
}

std::optional<qint32> headerNumber(const QString& path, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = store::fileErrorText(file);
        return std::nullopt;
    }
    LineReader reader(file);
    QString line;
    // An empty file and a failed read both end here, but only the failed read fills error, so the
    // caller can tell them apart.
    if (!reader.readLine(line)) {
        if (reader.hasError() && error)
            *error = store::errorText(int(file.error()), reader.errorString());
        return std::nullopt;
    }
    // Blanks around the number are tolerated, but a field of blanks only, or a line shorter than
    // 74 characters, gives nothing.
    const QString number = field(line, 74, 6).trimmed();
    if (number.isEmpty())
        return std::nullopt;
    // toInt would accept a leading sign, so the characters are checked first and "-00037" is
    // refused.
    for (QChar c : number) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    }
    // At most six digits get this far, so the value cannot pass 999999 and fits the type; "000037"
    // gives 37.
    return qint32(number.toInt());
}

namespace {

// Critique and Reprint: the critique of a debit return (its number read from its header) or of
// a rap or rel file; then, from Critique, the file goes into the reprint folder.
ChooserResult critique(RunContext& context, ChooserMode mode, const QString& fileName,
                       Dialogs& dialogs, ChooserWindows& windows) {
    // Both flags start false, and each early return below hands back what has been reached so far.
    ChooserResult result;
    const bool first = mode == ChooserMode::Critique;
    CritiqueRequest request{fileName, 0, first ? 0 : 1};
    const QString folder = first ? processedFolder(context) : context.params.reimpressao;
    const FileKind kind = fileKind(fileName);
    const bool report = isBankReport(kind);
    // A name that is no bank report, no Dbt and not one of the bank's own return names ends the
    // action without a message.
    if (!report && kind != FileKind::Dbt && !profileOf(context).namesReturn(fileName))
        return result;
    // Bank reports skip the header read and keep returnNumber at 0. For a return, readNumber has
    // already told the user why when it gives nothing.
    if (!report) {
        const std::optional<qint32> number = readNumber(joined(folder, fileName), dialogs);
        if (!number)
            return result;
        request.returnNumber = *number;
    }
    const std::optional<CritiqueResult> shown = windows.showCritique(request);
    // Set before the rows are considered, so a critique that was shown but found no rows returns
    // opened true and moved false.
    result.opened = shown.has_value();
    // The critique found no rows for the return: the file stays for another try.
    if (!shown || !shown->hadRows)
        return result;
    // The move waits until showCritique has returned, so the file is still in its folder while the
    // critique is on screen. A reprint was read from the reprint folder already and stays there.
    if (first) {
        QString error;
        result.moved = moveFileInto(joined(processedFolder(context), fileName),
                                    context.params.reimpressao, &error);
        // A failed move is told to the user but leaves opened true, as the critique was shown.
        if (!result.moved)
            dialogs.plain(error);
    }
    return result;
}

}  // namespace

ChooserResult performChooserAction(RunContext& context, ChooserMode mode,
                                   const QString& fileName, Dialogs& dialogs,
                                   ChooserWindows& windows) {
    ChooserResult result;
    if (fileName.isEmpty()) {
        const QString text = viewsRecords(mode) ? QStringLiteral("Selecione um arquivo para editar...")
                             : mode == ChooserMode::Reprint
                                 ? QStringLiteral("Selecione um arquivo para reimprimir...")
                                 : QStringLiteral("Selecione um arquivo para imprimir...");
        dialogs.critical(text);
        return result;
    }
    switch (mode) {
        case ChooserMode::Remittance:
        case ChooserMode::Return:
            // The mode travels with the bare name because the viewer needs it to know which folder
            // holds the file.
            result.opened = windows.viewRecords({fileName, mode});
            return result;
        case ChooserMode::Bordero: {
            const std::optional<qint32> lot =
                readNumber(joined(companyFolder(context), fileName), dialogs);
            // The order matters: the lot is read only when the header gave one, and each check
            // shows its own message, so stopping here needs no other.
            if (!lot || !verifica_remessa(context.db, *lot, dialogs))
                return result;
            result.opened = windows.showBordero({*lot, fileName});
            return result;
        }
        case ChooserMode::Critique:
        case ChooserMode::Reprint:
            return critique(context, mode, fileName, dialogs, windows);
    }
    return result;
}

}  // namespace zav::bankfiles
