#include "widgets/TableSave.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QProgressDialog>
#include <QSettings>
#include <QStandardPaths>

#include "services/Dialogs.h"
#include "services/OutputTarget.h"
#include "widgets/ZavDialog.h"

namespace zav::ui {

namespace {

TableFileChooser& fileChooser() {
    static TableFileChooser chooser;
    return chooser;
}

const QString kLastFolderKey = QStringLiteral("Planilhas/UltimaPasta");

QString suggestedName(const store::Table& table, store::SheetFormat format) {
    QString name = store::sheetName(table.title());
    for (QChar& c : name)
        if (c == QLatin1Char(' ')) c = QLatin1Char('_');
    return name + store::sheetExtension(format);
}

}  // namespace

void setTableFileChooser(TableFileChooser chooser) { fileChooser() = std::move(chooser); }

// The user's settings of the program (~/.config/ZAV/ZAV.conf): nothing of the data folder, so
// that each user of a machine finds the folder they used.
QString lastSheetFolder() {
    const QString kept = QSettings(QStringLiteral("ZAV"), QStringLiteral("ZAV")).value(kLastFolderKey).toString();
    if (!kept.isEmpty() && QFileInfo(kept).isDir()) return kept;
    // A documents folder the session names but that is not made yet: the home folder, never the
    // folder the program happened to be started in.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void rememberSheetFolder(const QString& folder) {
    QSettings(QStringLiteral("ZAV"), QStringLiteral("ZAV")).setValue(kLastFolderKey, folder);
}

QString csvButtonCaption() { return twoLineCaption(QStringLiteral("Salvar CS&V"), QStringLiteral("< F7 >")); }
QString xlsxButtonCaption() { return twoLineCaption(QStringLiteral("Salvar &XLSX"), QStringLiteral("< F8 >")); }

QString saveTable(QWidget* parent, store::Table& table, store::SheetFormat format) {
    const QString suggested = QDir(lastSheetFolder()).filePath(suggestedName(table, format));
    const bool csv = format == store::SheetFormat::Csv;
    QString file;
    if (fileChooser()) {
        file = fileChooser()(parent, suggested, format);
    } else {
        // The replacing question is ours, as every other question of the program.
        file = QFileDialog::getSaveFileName(parent, csv ? QStringLiteral("Salvar CSV") : QStringLiteral("Salvar XLSX"),
                                            suggested,
                                            csv ? QStringLiteral("Planilha CSV (*.csv)")
                                                : QStringLiteral("Planilha XLSX (*.xlsx)"),
                                            nullptr, QFileDialog::DontConfirmOverwrite);
    }
    if (file.isEmpty()) return {};
    if (store::sheetFormatOf(file) != format) file += store::sheetExtension(format);
    // The run's register: its folder parameters are refused as targets, and a relative name is
    // taken from its data folder, the folder the windows have always worked in.
    RunContext& context = runContext(parent);
    file = QFileInfo(QDir(context.folder).filePath(file)).absoluteFilePath();
    Dialogs& dialogs = Dialogs::instance();
    if (!confirmOutputTarget(file, context.db, dialogs)) return {};

    QProgressDialog progress(QStringLiteral("Gravando a planilha..."), QStringLiteral("Cancelar"), 0, 0, parent);
    progress.setWindowTitle(kAppTitle);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);
    progress.setAutoClose(false);
    progress.setAutoReset(false);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto shown = [&progress](qint64 rows) {
        progress.setLabelText(QStringLiteral("Gravando a planilha... %1 linhas").arg(rows));
        QApplication::processEvents();
        return !progress.wasCanceled();
    };
    const store::WriteOutcome done = store::exportTable(table, format, file, true, context.db, shown);
    QApplication::restoreOverrideCursor();
    if (done.status == store::WriteOutcome::Failed) {
        QString text = QStringLiteral("Não foi possível gravar o arquivo ") + QDir::toNativeSeparators(file) +
                       QLatin1Char('.');
        if (!done.error.isEmpty()) text += QStringLiteral("\r\n") + done.error;
        dialogs.critical(text);
        return {};
    }
    if (!done.ok()) return {};
    rememberSheetFolder(QFileInfo(file).absolutePath());
    dialogs.inform(QStringLiteral("Planilha gravada em ") + QDir::toNativeSeparators(file) + QStringLiteral("\r") +
                   QLocale(QLocale::Portuguese, QLocale::Brazil).toString(done.rows) + QStringLiteral(" linha(s)."));
    return file;
}

}  // namespace zav::ui
