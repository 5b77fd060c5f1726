/*
 * Lists the lines of a return file on a drawing surface, page by page, under a repeated header.
 * The two public entry points differ only in the Kind they hand to drawFile(), which opens the
 * file, draws the first header and then moves one vertical position down the page for each line
 * read. The font state lives on the surface, so the header has to leave it ready for the lines
 * that follow.
 */
#include "reports/FileCritique.h"

#include <QFile>

#include <limits>

#include "bankfiles/TextFile.h"
#include "lots/Money.h"
#include "reports/CritiquePage.h"
#include "services/Dialogs.h"
#include "store/Installation.h"

namespace zav::reports {

namespace {

enum class Kind { Rap, Rel };

constexpr Twips kPageBreak = 15000;
constexpr Twips kLineStep = 200;

QString blanks(qsizetype count) { return QString(qMax<qsizetype>(count, 0), QLatin1Char(' ')); }

// The leading whole number of a field, blanks ignored; 0 when there is none.
qint64 leadingNumber(const QString& field) {
    qint64 value = 0;
    for (QChar c : field) {
        if (c == QLatin1Char(' ')) continue;
        // isDigit() also accepts digits of other scripts, which subtracting '0' would turn into
        // wrong values.
        if (!c.isDigit() || c.unicode() > 127) break;
        // Stops while value * 10 + 9 still fits in qint64; the 17-character total, the longest
        // field passed here, never gets that far.
        if (value > (std::numeric_limits<qint64>::max() - 9) / 10) break;
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

// yyyymmdd as dd/mm/yyyy, piece by piece, so a short field stays short.
QString fileDate(const QString& field) {
    // Without this an empty field would print as "//"; a short one such as "202612" gives
    // "/12/2026".
    if (field.isEmpty()) return QString();
    return field.mid(6, 2) + QLatin1Char('/') + field.mid(4, 2) + QLatin1Char('/') + field.left(4);
}

void drawFileHeader(DrawingSurface& s, Kind kind, const QString& name, const QImage& logo,
                    int page, const QDate& today) {
    drawPageHeaderBlock(s, logo, page, today);
    s.setFontSize(14);
    s.setBold(true);
    drawAt(s, 800, 1000, blanks(21) + QStringLiteral("CRÍTICA DE RETORNO"));
    drawHeaderPair(s, 1500, QStringLiteral("Serviço.:"), QStringLiteral("DÉBITO AUTOMÁTICO"));
    drawHeaderPair(s, 1800, QStringLiteral("Retorno.:"), name);
    s.setFontSize(10);
    s.setBold(true);
    drawRule(s, 2100);
    if (kind == Kind::Rap) {
        drawAt(s, 780, 2200,
               QStringLiteral("SEQUENCIAL   DATA GERAÇÃO   TOTAL REGISTROS   DATA PROCESSAMENTO"
                              "          VALOR TOTAL"));
        drawRule(s, 2500);
    }
    // The file's lines are drawn in the font left here, and newPage() does not restore it.
    s.setFontSize(9);
    s.setBold(false);
}

bool drawFile(Kind kind, DrawingSurface& s, const QString& name, int opc, int sta,
              const QString& reprintFolder) {
    const QString path = critiqueFilePath(name, sta, reprintFolder);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dialogs().critical(QStringLiteral("53 - Arquivo não encontrado: ") + path);
        return false;
    }
    const QImage logo = loadLogo();
    // Taken once, so all pages show the same date even when midnight passes during the listing.
    const QDate today = QDate::currentDate();
    // The first line lands one step lower: at 2600 for rap, below the column rule at 2500, and at
    // 2300 for rel. With the break at 15000 a page takes 63 rap lines or 65 rel lines.
    const Twips top = kind == Kind::Rap ? 2400 : 2100;

    startFonts(s);
    int page = 1;
    drawFileHeader(s, kind, name, logo, page, today);
    Twips y = top;
    bankfiles::LineReader reader(file);
    QString line;
    while (reader.readLine(line)) {
        // The page breaks when there is a line to put on the next one, so a listing that just
        // fills its last page ends there instead of on a page holding only the header.
        if (y >= kPageBreak) {
            s.newPage();
            ++page;
            drawFileHeader(s, kind, name, logo, page, today);
            y = top;
        }
        if (kind == Kind::Rel) {
            drawAt(s, 780, y + kLineStep, line);
        } else if (line.startsWith(QLatin1Char('J'))) {
            drawAt(s, 780, y + kLineStep, jLineText(line));
        } else if (line.startsWith(QLatin1Char('A'))) {
            // Drawn at a fixed height in the header of the page current when the line is read, so
            // after a break it goes on the new page.
            drawAt(s, 8900, 1800, line.mid(22, 20));
        }
        y += kLineStep;
    }
    file.close();
    // An empty file gets here too, with its single header page, and counts as success.
    if (opc == Printer) {
        s.endDocument();
        dialogs().inform(QStringLiteral("Fim da Impressão..."));
    }
    return true;
}

}  // namespace

QString critiqueFilePath(const QString& name, int sta, const QString& reprintFolder) {
    if (sta == 1) return reprintFolder + QLatin1Char('/') + name;
    return store::programPath(QStringLiteral("Ret_Proc/") + name);
}

QString jLineText(const QString& line) {
    const QString sequence = line.mid(1, 6);
    const QString generated = line.mid(7, 8);
    // Padding by 20 minus the field's length makes the count end in the same column after the
    // date: 6 characters get 14 blanks, 4 get 16.
    const QString count = line.mid(15, 6);
    const QString total = line.mid(21, 17);
    const QString processed = line.mid(38, 8);
    return blanks(13 - sequence.size()) + QString::number(leadingNumber(sequence)) + blanks(7) +
           fileDate(generated) + blanks(20 - count.size()) + count + blanks(13) +
           fileDate(processed) +
           padLeft(lots::Money::fromCentavos(leadingNumber(total)).format(), 23);
}

bool Imprimir_Retorno_rap(DrawingSurface& Objeto, const QString& glb_arquivo, int Opc, int Sta,
                          const QString& reprintFolder) {
    return drawFile(Kind::Rap, Objeto, glb_arquivo, Opc, Sta, reprintFolder);
}

bool Imprimir_Retorno_rel(DrawingSurface& Objeto, const QString& glb_arquivo, int Opc, int Sta,
                          const QString& reprintFolder) {
    return drawFile(Kind::Rel, Objeto, glb_arquivo, Opc, Sta, reprintFolder);
}

}  // namespace zav::reports
