#include "store/NameOrder.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include "store/ServerSchema.h"

namespace zav::store {

namespace {

// Accented letters of the Latin-1 range and the letter each sorts with. The engine's upper()
// folds only a to z, so the small accented letters have a list of their own.
struct Fold {
    const char* letters;  // UTF-8
    char base;
};
const Fold kCapitals[] = {
    {"ÀÁÂÃÄÅ", 'A'}, {"Ç", 'C'}, {"ÈÉÊË", 'E'}, {"ÌÍÎÏ", 'I'},
    {"Ñ", 'N'},      {"ÒÓÔÕÖ", 'O'}, {"ÙÚÛÜ", 'U'}, {"Ý", 'Y'},
};
const Fold kSmall[] = {
    {"àáâãäå", 'A'}, {"ç", 'C'}, {"èéêë", 'E'}, {"ìíîï", 'I'},
    {"ñ", 'N'},      {"òóôõö", 'O'}, {"ùúûü", 'U'}, {"ýÿ", 'Y'},
};

// The engine's parser takes about thirty nested calls; each level of replacements is a
// subquery of its own, so that no level nests more than this many.
constexpr int kReplacementsPerLevel = 14;

// `text` with each letter of `folds` replaced by its letter without accent, as nested SQL.
// Each replacement yields a capital A to Z, which no later pattern matches, so the nesting is
// a character-by-character mapping; UTF-8 patterns match only whole characters.
template <std::size_t N>
QString replaced(const QString& text, const Fold (&folds)[N]) {
    QList<QPair<QString, QString>> pairs;
    for (const Fold& fold : folds) {
        for (QChar letter : QString::fromUtf8(fold.letters))
            pairs.append({QString(letter), QString(QLatin1Char(fold.base))});
    }
    QString sql = text;
    for (int first = 0; first < pairs.size(); first += kReplacementsPerLevel) {
        QString level = QStringLiteral("z");
        for (int i = first; i < qMin(first + kReplacementsPerLevel, int(pairs.size())); ++i)
            level = QStringLiteral("replace(%1, '%2', '%3')").arg(level, pairs.at(i).first,
                                                               pairs.at(i).second);
        sql = QStringLiteral("(SELECT %1 FROM (SELECT %2 AS z))").arg(level, sql);
    }
    return sql;
}

const char* const kKeyTriggers[] = {"TG_ZAV_Clientes_NOME_INS", "TG_ZAV_Clientes_NOME_UPD"};

bool triggerExists(Database& db, const QString& name) { return db.triggerExists(name); }

}  // namespace

QString nameFoldSql(const QString& text, Database::Engine engine) {
    if (engine == Database::Engine::Server) return serverNameFold(text);
    // Most names are plain capitals: upper() alone. The small accented letters are looked for
    // only in a name that has some.
    const QString capitals = replaced(QStringLiteral("upper(%1)").arg(text), kCapitals);
    const QString small = QStringLiteral(
                              "(SELECT CASE WHEN z GLOB '*[à-ÿ]*' THEN %1 ELSE z END FROM "
                              "(SELECT %2 AS z))")
                              .arg(replaced(QStringLiteral("z"), kSmall), capitals);
    return QStringLiteral("CASE WHEN %1 GLOB '*[^ -~]*' THEN %2 ELSE upper(%1) END")
        .arg(text, small);
}

QString nameOrderKeySql(const QString& name, Database::Engine engine) {
    if (engine == Database::Engine::Server) return serverNameKey(name);
    return QStringLiteral("coalesce(%1 || char(1) || %2, '')").arg(nameFoldSql(name), name);
}

QString nameFromKeySql(const QString& table) {
    const QString key = table + u'.' + kClientNameOrder;
    return QStringLiteral("CASE WHEN substr(%1, (length(%1) + 1) / 2, 1) = char(1) "
                          "THEN substr(%1, (length(%1) + 3) / 2) "
                          "ELSE (SELECT n.CL_Nome FROM ZAV_Clientes n WHERE n.rowid = %2.rowid) END")
        .arg(key, table);
}

QString foldedNameBeginning(Database& db, const QString& typed) {
    if (typed.isEmpty()) return {};
    return queryValue(db, QStringLiteral("SELECT ") + nameFoldSql(QStringLiteral("?1"), db.engine()),
                      {typed})
        .toString();
}

QString nameBeginsCondition(int position, const QString& table) {
    const QString column = table.isEmpty() ? kClientNameOrder : table + u'.' + kClientNameOrder;
    // U+10FFFF is above every character a name can hold: the keys from the text up to it are
    // those that begin with it.
    return QStringLiteral("%1 >= ?%2 AND %1 < ?%2 || char(1114111)").arg(column).arg(position);
}

bool addClientNameOrder(Database& db) {
    if (!db.tableExists(QStringLiteral("ZAV_Clientes"))) return false;
    const QString key = nameOrderKeySql(QStringLiteral("NEW.CL_Nome"));
    QStringList steps;
    QStringList serverSteps;
    if (!db.columnExists(QStringLiteral("ZAV_Clientes"), kClientNameOrder)) {
        // Filled before the index exists: one sort builds it afterwards.
        steps << QStringLiteral("ALTER TABLE ZAV_Clientes ADD COLUMN CL_Nome_Ordem TEXT")
              << QStringLiteral("UPDATE ZAV_Clientes SET CL_Nome_Ordem = ") +
                     nameOrderKeySql(QStringLiteral("CL_Nome"), db.engine());
    }
    steps << QStringLiteral("DROP INDEX IF EXISTS IX_CLIENTES_NOME")
          << QStringLiteral("CREATE INDEX IF NOT EXISTS IX_CLIENTES_NOME_ORDEM ON ZAV_Clientes "
                            "(CL_Nome_Ordem, CL_Cta_Corrente)");
    // The triggers write the key only when it is not already right, so a writer that gives it
    // (or renames nothing) costs no second write of the row. The update trigger also mends a
    // key written by hand.
    if (db.isServer())
        serverSteps = serverNameOrderSteps();
    else if (!triggerExists(db, QString::fromLatin1(kKeyTriggers[0])))
        steps << QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON ZAV_Clientes "
                                "WHEN NEW.CL_Nome_Ordem IS NOT %2 BEGIN "
                                "UPDATE ZAV_Clientes SET CL_Nome_Ordem = %2 WHERE rowid = NEW.rowid; END")
                     .arg(QString::fromLatin1(kKeyTriggers[0]), key);
    if (!db.isServer() && !triggerExists(db, QString::fromLatin1(kKeyTriggers[1])))
        steps << QStringLiteral("CREATE TRIGGER %1 AFTER UPDATE OF CL_Nome, CL_Nome_Ordem ON "
                                "ZAV_Clientes WHEN NEW.CL_Nome_Ordem IS NOT %2 BEGIN "
                                "UPDATE ZAV_Clientes SET CL_Nome_Ordem = %2 WHERE rowid = NEW.rowid; END")
                     .arg(QString::fromLatin1(kKeyTriggers[1]), key);
    Transaction tx(db);
    if (!tx.isActive()) return false;
    for (const QString& sql : serverSteps.mid(0, 2)) {  // the functions the key's fill uses
        if (!db.execServerText(sql)) return false;
    }
    for (const QString& sql : steps) {
        if (!db.exec(sql)) return false;
    }
    for (const QString& sql : serverSteps.mid(2)) {
        if (!db.execServerText(sql)) return false;
    }
    return tx.commit();
}

}  // namespace zav::store
