#include "app/Tools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "bankfiles/Batch.h"
#include "bankfiles/Demo.h"
#include "store/Connection.h"
#include "store/FolderLock.h"
#include "store/Installation.h"
#include "store/KeyChange.h"
#include "store/Schema.h"
#include "store/Store.h"

namespace zav {

namespace {

constexpr int kDone = 0;
constexpr int kRefused = 1;
constexpr int kUsage = 2;
constexpr int kInUse = bankfiles::kExitInUse;

const QString kChangeKey = QStringLiteral("trocar-senha");
const QString kCheck = QStringLiteral("verificar");

QString consoleText(QString text) {
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The command and the --data folder; a problem with the line in *problem.
struct ToolLine {
    QString command;
    QString folder;
    QString problem;
};

ToolLine parse(const QStringList& arguments) {
    ToolLine line;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& a = arguments.at(i);
        if (a == QLatin1String("--data")) {
            if (i + 1 >= arguments.size()) {
                line.problem = QStringLiteral("falta a pasta de --data");
                return line;
            }
            line.folder = arguments.at(++i);
        } else if (a.startsWith(QLatin1String("--data="))) {
            line.folder = a.mid(7);
        } else if (a.startsWith(QLatin1Char('-'))) {
            if (line.problem.isEmpty()) line.problem = QStringLiteral("opção desconhecida: ") + a;
        } else if (line.command.isEmpty()) {
            line.command = a;
        } else if (line.problem.isEmpty()) {
            line.problem = QStringLiteral("argumento inesperado: ") + a;
        }
    }
    return line;
}

// Keeps the data folder for the command, and lets it go however the command ends.
class FolderScope {
public:
    ~FolderScope() { store::closeMainDb(); }
    // Nothing when the folder is held; otherwise the exit status, the reason printed.
    std::optional<int> claim(QTextStream& err) {
        const store::FolderClaim claim = store::claimProgramFolder();
        if (claim.status == store::FolderLock::Status::Held) return std::nullopt;
        if (claim.status == store::FolderLock::Status::Busy) {
            err << consoleText(store::folderInUseText()) << Qt::endl;
            return kInUse;
        }
        err << claim.error.code << " - " << claim.error.message << Qt::endl;
        return kRefused;
    }
};

int changeKey(QTextStream& out, QTextStream& err) {
    FolderScope scope;
    if (const auto refused = scope.claim(err)) return *refused;
    const store::KeyChangeOutcome outcome = store::changeInstallationKey();
    switch (outcome.status) {
        case store::KeyChangeOutcome::Status::Changed:
            out << "Senha do Banco de Dados trocada ( " << outcome.rekeyed.join(QStringLiteral(", "))
                << " ); a nova está em ZAV.ini." << Qt::endl;
            for (const QString& name : outcome.skipped)
                err << name << ": não abre com a senha desta instalação; ficou como estava."
                    << Qt::endl;
            return kDone;
        case store::KeyChangeOutcome::Status::Missing:
            err << QDir::toNativeSeparators(
                       store::programPath(QString::fromLatin1(store::kDatabaseFile)))
                << ": banco de dados não encontrado." << Qt::endl;
            return kRefused;
        case store::KeyChangeOutcome::Status::Busy:
            err << consoleText(store::databaseBusyText()) << Qt::endl;
            return kInUse;
        case store::KeyChangeOutcome::Status::Failed:
            break;
    }
    err << outcome.error.code << " - " << outcome.error.message << '\n'
        << "A senha não foi trocada; o banco de dados abre como antes." << Qt::endl;
    return kRefused;
}

int check(QTextStream& out, QTextStream& err) {
    FolderScope scope;
    if (const auto refused = scope.claim(err)) return *refused;
    const QString file = store::programPath(QString::fromLatin1(store::kDatabaseFile));
    if (!QFileInfo(file).isFile()) {
        err << QDir::toNativeSeparators(file) << ": banco de dados não encontrado." << Qt::endl;
        return kRefused;
    }
    const QList<store::DbError> errors = store::Repara_Banco(file);
    if (errors.isEmpty()) {
        store::recordSoundCheck(file);
        out << "Banco de Dados ( ZAV.Mdb ) verificado: nenhum problema encontrado." << Qt::endl;
        return kDone;
    }
    if (errors.size() == 1 && store::isBusyError(errors.first())) {
        err << consoleText(store::databaseBusyText()) << Qt::endl;
        return kInUse;
    }
    for (const store::DbError& e : errors)
        err << "Banco de Dados avariado...\nNúmero do erro: " << e.code << " ==> " << e.message
            << Qt::endl;
    err << "Subtitua o Banco de Dados atual,\npor sua cópia de segurança..." << Qt::endl;
    return kRefused;
}

}  // namespace

int createInstallation(bool demo, QTextStream& out, QTextStream& err) {
    QDir().mkpath(store::programFolder());
    FolderScope scope;
    if (const auto refused = scope.claim(err)) return *refused;
    const QString path = store::programPath(QString::fromLatin1(store::kDatabaseFile));
    if (QFile::exists(path)) {
        out << QDir::toNativeSeparators(path) << Qt::endl;
        return kDone;
    }
    store::DbError error;
    const std::optional<store::DatabaseKey> key = store::ensureInstallationKey(&error);
    if (!key) {
        err << error.code << " - " << error.message << Qt::endl;
        return kRefused;
    }
    if (demo) {
        const auto made = bankfiles::createDemoFolder(store::programFolder(), *key);
        if (made.status == bankfiles::DemoOutcome::Status::Failed) {
            err << made.error.code << " - " << made.error.message << Qt::endl;
            return kRefused;
        }
    } else if (!store::createDeliveredDatabase(path, *key, &error)) {
        err << error.code << " - " << error.message << Qt::endl;
        return kRefused;
    }
    out << QDir::toNativeSeparators(path) << Qt::endl;
    return kDone;
}

bool isToolRun(const QStringList& arguments) {
    const QString command = parse(arguments).command;
    return command == kChangeKey || command == kCheck;
}

std::optional<int> runTool(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    const ToolLine line = parse(arguments);
    if (line.command != kChangeKey && line.command != kCheck) return std::nullopt;
    if (!line.problem.isEmpty()) {
        err << "zav: " << line.problem << "\n\n" << toolUsage() << Qt::endl;
        return kUsage;
    }
    if (!line.folder.isEmpty()) store::setProgramFolder(line.folder);
    const int code = line.command == kChangeKey ? changeKey(out, err) : check(out, err);
    out.flush();
    err.flush();
    return code;
}

QString toolUsage() {
    return QStringLiteral(
        "Comandos da instalação (sem janelas):\n"
        "  zav [--data PASTA] trocar-senha\n"
        "      troca a senha (chave) do ZAV.mdb e do Import.Mdb por uma nova, aleatória,\n"
        "      gravada em ZAV.ini (só o dono lê). Nenhuma senha é mostrada.\n"
        "  zav [--data PASTA] verificar\n"
        "      verificação completa do ZAV.mdb (também feita pela compactação).\n"
        "  Ambos esperam a pasta do programa ficar livre; saída: 0 feito; 1 recusado ou\n"
        "  falhou; 2 uso errado; 4 pasta ou banco de dados em uso (tente de novo).");
}

}  // namespace zav
