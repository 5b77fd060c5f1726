/*
 * Breaks console text into lines at blanks and indents them. fill() wraps one paragraph,
 * wrapText() splits the text into paragraphs when breaks are kept, and indentedText() wraps to the
 * width left after the indent.
 */
#include "services/TextWrap.h"

#include <QRegularExpression>

namespace zav {

namespace {

QStringList fill(const QString& paragraph, qsizetype width) {
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    QStringList lines;
    QString line;
    for (const QString& word : paragraph.split(blanks, Qt::SkipEmptyParts)) {
        // The 1 is the blank before the word: at width 10, "aaaa bbbb" plus "cc" would need 12, so
        // the line is closed.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) lines << std::exchange(line, QString());
        if (!line.isEmpty()) line += QLatin1Char(' ');
        line += word;
    }
    // Blank input still gives one empty line, so kept paragraph breaks survive and first() below
    // has an element.
    if (!line.isEmpty() || lines.isEmpty()) lines << line;
    return lines;
}

}  // namespace

QStringList wrapText(const QString& text, qsizetype width, bool keepBreaks) {
    if (!keepBreaks) return fill(text, width);
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) lines << fill(paragraph, width);
    return lines;
}

QString indentedText(const QString& text, qsizetype width, qsizetype indent, qsizetype hanging) {
    QStringList lines = wrapText(text, width - hanging);
    // The first line may start further left or right than the others.
    if (indent != hanging && lines.size() > 0) {
        // With width 20, indent 0 and hanging 4, the first line may take 20 characters; the
        // remaining words are joined and wrapped again at 16.
        const QStringList first = wrapText(text, width - indent);
        lines = QStringList{first.first()};
        const QString rest = QStringList(first.mid(1)).join(QLatin1Char(' '));
        if (!rest.isEmpty()) lines << wrapText(rest, width - hanging);
    }
    for (qsizetype i = 0; i < lines.size(); ++i)
        lines[i].prepend(QString(i == 0 ? indent : hanging, QLatin1Char(' ')));
    return lines.join(QLatin1Char('\n'));
}

}  // namespace zav
