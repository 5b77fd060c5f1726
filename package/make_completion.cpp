// Writes the program's bash completion, made from its command table:
// make_completion FILE (the build's completion/zav).
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include "app/Completion.h"

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        QTextStream(stderr) << "uso: make_completion ARQUIVO\n";
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    QSaveFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly) ||
        file.write(zav::cli::bashCompletion().toUtf8()) < 0 || !file.commit()) {
        QTextStream(stderr) << "make_completion: não foi possível gravar " << path << '\n';
        return 1;
    }
    return 0;
}
