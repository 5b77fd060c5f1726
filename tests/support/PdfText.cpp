/*
 * Runs the pdftotext tool, waiting up to ten seconds, and returns what it prints to standard
 * output.
 */
#include "support/PdfText.h"

#include <QProcess>

namespace zav::test {

QString pdfText(const QString& file) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    p.waitForFinished(10000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

}  // namespace zav::test
