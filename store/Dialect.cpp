/*
 * Rewrites one SQL statement from the file engine's form to the server's. tokens() cuts the text
 * into pieces, and Translation walks them once: at each stop trackOrder() first notes where an
 * ORDER BY term stands, then put() writes the piece, a replacement or nothing, and returns the
 * last token it used up. What needs the whole statement (the last order term, the rowid column,
 * the conflict clause) is done after the walk. No grammar is built: each choice rests on a few
 * neighbouring tokens, and quoted text is never matched as a keyword.
 */
#include "store/Dialect.h"

#include <QList>
#include <QRegularExpression>
#include <QStringList>

namespace zav::store {

namespace {

// The text is kept exactly as written, quotes included, so joining the tokens gives the statement
// back. Word also covers digits: 12.5 is Word, Other, Word.
struct Token {
    enum Kind { Space, Word, Literal, Quoted, Parameter, Other } kind;
    QString text;
};

// Reads up to the closing quote; a doubled quote is one character of the text.
qsizetype quotedEnd(const QString& sql, qsizetype from, QChar quote) {
    qsizetype i = from + 1;
    while (i < sql.size()) {
        if (sql.at(i) == quote) {
            // In 'a''b' the quotes at 2 and 3 are skipped as a pair, and the one at 5 ends the
            // text, giving 6. A quote that is never closed gives the size of the statement.
            if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return i;
}

QList<Token> tokens(const QString& sql) {
    QList<Token> out;
    qsizetype i = 0;
    const auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    while (i < sql.size()) {
        const QChar c = sql.at(i);
        // Starting one past i means each pass takes at least one character, so the loop ends.
        qsizetype end = i + 1;
        Token::Kind kind = Token::Other;
        if (c.isSpace()) {
            while (end < sql.size() && sql.at(end).isSpace()) ++end;
            kind = Token::Space;
        } else if (c == u'\'' || c == u'"') {
            end = quotedEnd(sql, i, c);
            kind = c == u'\'' ? Token::Literal : Token::Quoted;
        } else if (c == u'?') {
            while (end < sql.size() && sql.at(end).isDigit()) ++end;
            kind = Token::Parameter;
        } else if (isWord(c)) {
            while (end < sql.size() && isWord(sql.at(end))) ++end;
            kind = Token::Word;
        }
        out.append({kind, sql.mid(i, end - i)});
        i = end;
    }
    return out;
}

class Translation {
public:
    explicit Translation(const QString& sql) : m_tokens(tokens(sql)) {
        // Decided before the walk, since put() sends words to putDdlWord() or putWord() by it.
        // CREATE INDEX is not counted here and goes through putWord().
        m_createTable = wordAt(0, "CREATE") && wordAt(1, "TABLE");
        m_ddl = m_createTable || (wordAt(0, "ALTER") && wordAt(1, "TABLE"));
    }

    // Call it once per object: m_out and the order state carry on from where the walk left them.
    QByteArray result() {
        for (qsizetype i = 0; i < m_tokens.size(); ++i) {
            trackOrder(i);
            // put() may look ahead and use up several tokens; continuing from its answer keeps
            // them from being written twice.
            i = put(i);
        }
        // An ORDER BY that runs to the end of the statement has no token after it to close its
        // last term. This and addRowid() edit m_out, so both come before the join.
        endOrderTerm();
        if (m_createTable) addRowid();
        QString text = m_out.join(QString()).trimmed();
        while (text.endsWith(u';')) text.chop(1);
        // Added after the final semicolons are cut, or the clause would fall outside the
        // statement.
        if (m_onConflict) text += QStringLiteral(" ON CONFLICT DO NOTHING");
        return text.toUtf8();
    }

private:
    // The index of the n-th token that is not white space, from `from` on; -1 past the end.
    qsizetype significant(qsizetype from, int n = 0) const {
        for (qsizetype i = from; i < m_tokens.size(); ++i) {
            if (m_tokens.at(i).kind == Token::Space) continue;
            if (n-- == 0) return i;
        }
        return -1;
    }
    bool isWord(qsizetype i, const char* word) const {
        return i >= 0 && i < m_tokens.size() && m_tokens.at(i).kind == Token::Word &&
               m_tokens.at(i).text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }
    bool wordAt(int n, const char* word) const { return isWord(significant(0, n), word); }
    // Has no upper bound check: i must be -1 or an index within the list.
    bool isOther(qsizetype i, QChar c) const {
        return i >= 0 && m_tokens.at(i).kind == Token::Other && m_tokens.at(i).text == QString(c);
    }
    qsizetype put(qsizetype i) {
        const Token& t = m_tokens.at(i);
        switch (t.kind) {
        case Token::Parameter: {
            // A bare ? takes the number after the highest so far, as the file's engine counts:
            // "?2, ?, ?1" becomes "$2, $3, $1".
            const int number = t.text.size() > 1 ? t.text.mid(1).toInt() : m_lastParameter + 1;
            m_lastParameter = qMax(m_lastParameter, number);
            m_out << QStringLiteral("$%1").arg(number);
            return i;
        }
        case Token::Quoted: {
            static const QRegularExpression plain(QStringLiteral("^\"[A-Za-z_][A-Za-z0-9_]*\"$"));
            // Only a simple name loses its quotes; one with a space or an accent, such as "Total
            // Geral", needs them to stay a single name.
            m_out << (plain.match(t.text).hasMatch() ? t.text.mid(1, t.text.size() - 2) : t.text);
            return i;
        }
        case Token::Word:
            return m_ddl ? putDdlWord(i) : putWord(i);
        default:
            // ORDER BY +x, +y: the file's way of keeping an order off an index.
            if (isOther(i, u'+') && m_tokens.value(significant(i + 1)).kind == Token::Word &&
                (isWord(previousSignificant(i), "BY") || isOther(previousSignificant(i), u',')))
                return i;
            m_out << t.text;
            return i;
        }
    }

    qsizetype previousSignificant(qsizetype i) const {
        for (qsizetype k = i - 1; k >= 0; --k)
            if (m_tokens.at(k).kind != Token::Space) return k;
        return -1;
    }

    qsizetype putWord(qsizetype i) {
        const qsizetype next = significant(i + 1);
        if (isWord(i, "INSERT") && isWord(next, "OR") && isWord(significant(i + 1, 1), "IGNORE")) {
            m_onConflict = true;
            m_out << QStringLiteral("INSERT");
            // Returns the index of IGNORE, so the walk goes on with INTO.
            return significant(i + 1, 1);
        }
        if (isWord(i, "BEGIN") && (isWord(next, "IMMEDIATE") || isWord(next, "EXCLUSIVE") ||
                                   isWord(next, "DEFERRED"))) {
            m_out << QStringLiteral("BEGIN");
            return next;
        }
        if (isWord(i, "IFNULL") && isOther(next, u'(')) return word(i, "coalesce");
        if (isWord(i, "CHAR") && isOther(next, u'(')) return word(i, "chr");
        if (isWord(i, "AS") && isWord(next, "INTEGER")) {
            m_out << QStringLiteral("AS BIGINT");
            return next;
        }
        if (isWord(i, "IS")) return putIs(i, next);
        // The file's CROSS JOIN ... ON keeps the tables in the order written; the server plans
        // an inner join its own way.
        if (isWord(i, "CROSS") && isWord(next, "JOIN") &&
            (isWord(significant(i + 1, 2), "ON") || isWord(significant(i + 1, 3), "ON")))
            return i;
        m_out << m_tokens.at(i).text;
        return i;
    }

    qsizetype word(qsizetype i, const char* text) {
        m_out << QString::fromLatin1(text);
        return i;
    }

    // The file's IS and IS NOT compare any two values, NULL included.
    qsizetype putIs(qsizetype i, qsizetype next) {
        const auto keeps = [this](qsizetype k) {
            return isWord(k, "NULL") || isWord(k, "TRUE") || isWord(k, "FALSE") ||
                   isWord(k, "DISTINCT");
        };
        if (keeps(next)) return word(i, "IS");
        if (isWord(next, "NOT")) {
            // Only IS is written here; the walk then copies NOT by itself. So "a IS NOT NULL"
            // stays as it is, while "a IS NOT ?1" becomes "a IS DISTINCT FROM $1".
            if (keeps(significant(next + 1))) return word(i, "IS");
            m_out << QStringLiteral("IS DISTINCT FROM");
            return next;
        }
        return word(i, "IS NOT DISTINCT FROM");
    }

    qsizetype putDdlWord(qsizetype i) {
        const qsizetype next = significant(i + 1);
        if (isWord(i, "INTEGER")) {
            if (isWord(next, "PRIMARY") && isWord(significant(i + 1, 1), "KEY") &&
                isWord(significant(i + 1, 2), "AUTOINCREMENT")) {
                // The column's name stands just before its type; addRowid() uses it to make rowid
                // repeat that column.
                m_rowidOf = m_tokens.at(previousSignificant(i)).text;
                m_out << QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
                return significant(i + 1, 2);
            }
            return word(i, "BIGINT");
        }
        if (isWord(i, "TEXT") || isWord(i, "DATE") || isWord(i, "TIME")) {
            m_out << QStringLiteral("TEXT COLLATE \"C\"");
            // TEXT(n): the file's engine keeps any length, and so does the server's text.
            if (isOther(next, u'(')) {
                // Counting from the parenthesis, token 0 is "(", 1 the length and 2 the ")":
                // TEXT(40) is used up through its ")".
                const qsizetype close = significant(i + 1, 2);
                if (isOther(close, u')')) return close;
            }
            return i;
        }
        m_out << m_tokens.at(i).text;
        return i;
    }

    // The column list's closing parenthesis is the last one of the statement.
    void addRowid() {
        // Searches from the end, so the parentheses of a type or a CHECK inside the list are
        // passed over. With no ")" in the output, nothing is added.
        for (qsizetype k = m_out.size() - 1; k >= 0; --k) {
            if (m_out.at(k) != QStringLiteral(")")) continue;
            m_out.insert(k, m_rowidOf.isEmpty()
                                ? QStringLiteral(", rowid BIGINT GENERATED BY DEFAULT AS IDENTITY")
                                : QStringLiteral(", rowid BIGINT GENERATED ALWAYS AS (%1) STORED")
                                      .arg(m_rowidOf));
            return;
        }
    }

    // The file's engine orders NULL before any value (after, descending); the server the other
    // way: every term of an ORDER BY says so.
    void trackOrder(qsizetype i) {
        const Token& t = m_tokens.at(i);
        if (t.kind == Token::Other && t.text == u"(") ++m_depth;
        if (t.kind == Token::Other && t.text == u")") {
            // A ")" at the ORDER BY's own depth closes the subquery or call that holds it, so the
            // term ends before the parenthesis is written.
            if (m_orderDepth == m_depth) endOrderTerm(), m_orderDepth = -1;
            --m_depth;
        }
        // Deeper tokens are ignored: in "ORDER BY f(a, b), c" the comma inside f() is at depth 1
        // and does not end the term.
        if (m_orderDepth == m_depth) {
            if (t.kind == Token::Other && t.text == u",") endOrderTerm();
            else if (isWord(i, "LIMIT") || isWord(i, "OFFSET") || isWord(i, "ON")) endOrderTerm(), m_orderDepth = -1;
            else if (isWord(i, "DESC")) m_descending = true;
            else if (isWord(i, "NULLS")) m_termNamesNulls = true;
            else if (t.kind != Token::Space) m_termOpen = true;
        }
        // Tested after the block above, so that BY itself is not taken for the start of a term.
        if (isWord(i, "BY") && isWord(previousSignificant(i), "ORDER")) {
            m_orderDepth = m_depth;
            m_termOpen = m_descending = m_termNamesNulls = false;
        }
    }
    void endOrderTerm() {
        if (m_orderDepth < 0) return;
        // A term that already says NULLS FIRST or LAST is left alone. "ORDER BY x DESC LIMIT 1"
        // gets its addition when LIMIT is met, before the space already written: "x DESC NULLS
        // LAST LIMIT 1".
        if (m_termOpen && !m_termNamesNulls) {
            // Before the white space that ends the term.
            qsizetype at = m_out.size();
            while (at > 0 && (m_out.at(at - 1).trimmed().isEmpty() || m_out.at(at - 1) == u";")) --at;
            m_out.insert(at, m_descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST"));
        }
        m_termOpen = m_descending = m_termNamesNulls = false;
    }

    QList<Token> m_tokens;
    QStringList m_out;
    int m_depth = 0;
    // The parenthesis depth of the ORDER BY being read; -1 outside one, since 0 is the statement's
    // own level.
    int m_orderDepth = -1;
    bool m_termOpen = false, m_descending = false, m_termNamesNulls = false;
    bool m_createTable = false;
    bool m_ddl = false;
    bool m_onConflict = false;
    int m_lastParameter = 0;
    QString m_rowidOf;  // the identity column that is the table's rowid
};

}  // namespace

QByteArray serverSql(const QString& sql) { return Translation(sql).result(); }

QStringList serverFunctions() {
    // typeof tests NULL first, whatever the declared type, and counts a boolean as an integer.
    // date checks the shape of the first ten characters only: '2024-05-17 10:30:00' gives
    // '2024-05-17', and '2024-99-99' passes unchanged.
    return {
        // The file engine's type of a value, as its typeof() names it.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION typeof(v anyelement) RETURNS text LANGUAGE sql IMMUTABLE "
            "AS $$ SELECT CASE WHEN v IS NULL THEN 'null' "
            "WHEN pg_typeof(v) IN ('smallint'::regtype, 'integer'::regtype, 'bigint'::regtype, "
            "'boolean'::regtype) THEN 'integer' "
            "WHEN pg_typeof(v) IN ('real'::regtype, 'double precision'::regtype, "
            "'numeric'::regtype) THEN 'real' "
            "WHEN pg_typeof(v) = 'bytea'::regtype THEN 'blob' ELSE 'text' END $$"),
        // The day of a date or a date and time kept as text; NULL for any other text.
        QStringLiteral(
            "CREATE OR REPLACE FUNCTION date(v text) RETURNS text LANGUAGE sql IMMUTABLE "
            "AS $$ SELECT CASE WHEN v ~ '^[0-9]{4}-[0-9]{2}-[0-9]{2}' THEN substr(v, 1, 10) END $$"),
    };
}

}  // namespace zav::store
