/*
 * Builds the PostgreSQL functions and triggers that keep the name keys and row counts, tells what
 * a database holds, and makes a register in an empty one. The step lists only return SQL text, in
 * the order it must run; the triggers then do their work inside the server whenever a row is
 * written. Functions come before the triggers and functions that use them, and a trigger needs its
 * table to exist.
 */
#include "store/ServerSchema.h"

#include "store/Dialect.h"
#include "store/Schema.h"
#include "store/Upgrade.h"

namespace zav::store {

namespace {

// The accented letters of the Latin-1 range and the capitals they fold to, as the file's fold
// (store/NameOrder.cpp) maps them.
const char* const kAccented = "ÀÁÂÃÄÅÇÈÉÊËÌÍÎÏÑÒÓÔÕÖÙÚÛÜÝàáâãäåçèéêëìíîïñòóôõöùúûüýÿ";
// Matched to kAccented by position, 53 letters each: translate() turns the nth letter of one into
// the nth of the other and deletes those left without a partner. Any change must be made to both
// at the same place.
const char* const kFolded = "AAAAAACEEEEIIIINOOOOOUUUUYAAAAAACEEEEIIIINOOOOOUUUUYY";

}  // namespace

QString serverNameFold(const QString& text) { return QStringLiteral("zav_dobra(%1)").arg(text); }
// The key is the folded name, chr(1) and the name as written, so José gives JOSE, chr(1), José.
// Names that fold alike are then told apart by their own spelling, and in byte order ANA comes
// before ANA MARIA. A null name gives an empty key.
QString serverNameKey(const QString& name) { return QStringLiteral("zav_nome_ordem(%1)").arg(name); }

// The three functions must stay first, in this order: createServerRegister() runs just those
// before there are tables, and the second calls the first. The update trigger also fires when a
// statement sets CL_Nome_Ordem itself, so a key written by hand is replaced by the computed one.
QStringList serverNameOrderSteps() {
    return {
        // upper() under the "C" collation folds a to z only, as the file engine's does.
        QStringLiteral("CREATE OR REPLACE FUNCTION zav_dobra(v text) RETURNS text LANGUAGE sql "
                       "IMMUTABLE AS $$ SELECT translate(upper(v COLLATE \"C\"), '%1', '%2') $$")
            .arg(QString::fromUtf8(kAccented), QString::fromLatin1(kFolded)),
        QStringLiteral("CREATE OR REPLACE FUNCTION zav_nome_ordem(v text) RETURNS text LANGUAGE sql "
                       "IMMUTABLE AS $$ SELECT coalesce(zav_dobra(v) || chr(1) || v, '') $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION zav_chave_nome() RETURNS trigger LANGUAGE plpgsql "
                       "AS $$ BEGIN NEW.CL_Nome_Ordem := zav_nome_ordem(NEW.CL_Nome); RETURN NEW; END $$"),
        QStringLiteral("DROP TRIGGER IF EXISTS TG_ZAV_Clientes_NOME_INS ON ZAV_Clientes"),
        QStringLiteral("DROP TRIGGER IF EXISTS TG_ZAV_Clientes_NOME_UPD ON ZAV_Clientes"),
        QStringLiteral("CREATE TRIGGER TG_ZAV_Clientes_NOME_INS BEFORE INSERT ON ZAV_Clientes "
                       "FOR EACH ROW EXECUTE FUNCTION zav_chave_nome()"),
        QStringLiteral("CREATE TRIGGER TG_ZAV_Clientes_NOME_UPD BEFORE UPDATE OF CL_Nome, "
                       "CL_Nome_Ordem ON ZAV_Clientes FOR EACH ROW EXECUTE FUNCTION zav_chave_nome()"),
    };
}

// One function serves all counted tables: each trigger passes its table's name, which picks the
// row of ZAV_Contagem. That row must already exist, as the function only updates it. Inserting 500
// rows in one statement adds 500 once.
QStringList serverRowCounterSteps(const QString& table) {
    // `table` is a plain name of the program's own (store/RowCount.cpp checks it).
    const QString ins = QStringLiteral("TG_%1_CONTA_INS").arg(table);
    const QString del = QStringLiteral("TG_%1_CONTA_DEL").arg(table);
    // Each trigger is dropped before it is made, so the steps can run again on a table that
    // already has them.
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION zav_conta_linhas() RETURNS trigger LANGUAGE "
                       "plpgsql AS $$ BEGIN IF TG_OP = 'INSERT' THEN UPDATE ZAV_Contagem SET Linhas "
                       "= Linhas + (SELECT count(*) FROM linhas) WHERE Tabela = TG_ARGV[0]; ELSE "
                       "UPDATE ZAV_Contagem SET Linhas = Linhas - (SELECT count(*) FROM linhas) "
                       "WHERE Tabela = TG_ARGV[0]; END IF; RETURN NULL; END $$"),
        QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(ins, table),
        QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(del, table),
        QStringLiteral("CREATE TRIGGER %1 AFTER INSERT ON %2 REFERENCING NEW TABLE AS linhas FOR "
                       "EACH STATEMENT EXECUTE FUNCTION zav_conta_linhas('%2')").arg(ins, table),
        QStringLiteral("CREATE TRIGGER %1 AFTER DELETE ON %2 REFERENCING OLD TABLE AS linhas FOR "
                       "EACH STATEMENT EXECUTE FUNCTION zav_conta_linhas('%2')").arg(del, table),
    };
}

QStringList serverLotCounterSteps() {
    // Three new rows in lot 7 and two in lot 8 become two writes, adding 3 and 2; a lot's first
    // rows create its counter. Rows without a lot are not counted.
    const QString add = QStringLiteral(
        "INSERT INTO ZAV_Contagem_Lote (Lote, Linhas) SELECT RM_NSA_Rem, count(*) FROM %1 WHERE "
        "RM_NSA_Rem IS NOT NULL GROUP BY RM_NSA_Rem ON CONFLICT (Lote) DO UPDATE SET Linhas = "
        "ZAV_Contagem_Lote.Linhas + EXCLUDED.Linhas;");
    // Grouped before the join because an UPDATE changes a target row only once, however many rows
    // match it: three rows deleted from lot 7 would otherwise take off 1 instead of 3.
    const QString take = QStringLiteral(
        "UPDATE ZAV_Contagem_Lote c SET Linhas = c.Linhas - g.n FROM (SELECT RM_NSA_Rem AS lote, "
        "count(*) AS n FROM %1 WHERE RM_NSA_Rem IS NOT NULL GROUP BY RM_NSA_Rem) g WHERE c.Lote = "
        "g.lote;");
    // The insert trigger supplies only novas and the delete trigger only velhas; this works
    // because plpgsql plans a statement when it is first reached, so the other branch's missing
    // table is not looked up. Moving a row from lot 7 to 9 takes 1 from 7 and adds 1 to 9, and a
    // null on either side skips that half. IS DISTINCT FROM lets changes to or from null through.
    return {
        QStringLiteral("CREATE OR REPLACE FUNCTION zav_conta_lote_linhas() RETURNS trigger LANGUAGE "
                       "plpgsql AS $$ BEGIN IF TG_OP = 'INSERT' THEN %1 ELSE %2 END IF; RETURN NULL; "
                       "END $$").arg(add.arg(QStringLiteral("novas")), take.arg(QStringLiteral("velhas"))),
        QStringLiteral("CREATE OR REPLACE FUNCTION zav_muda_lote() RETURNS trigger LANGUAGE plpgsql AS "
                       "$$ BEGIN UPDATE ZAV_Contagem_Lote SET Linhas = Linhas - 1 WHERE "
                       "OLD.RM_NSA_Rem IS NOT NULL AND Lote = OLD.RM_NSA_Rem; IF NEW.RM_NSA_Rem IS NOT "
                       "NULL THEN INSERT INTO ZAV_Contagem_Lote (Lote, Linhas) VALUES (NEW.RM_NSA_Rem, "
                       "1) ON CONFLICT (Lote) DO UPDATE SET Linhas = ZAV_Contagem_Lote.Linhas + 1; END "
                       "IF; RETURN NULL; END $$"),
        QStringLiteral("DROP TRIGGER IF EXISTS TG_REMESSAS_LOTE_INS ON ZAV_Remessas"),
        QStringLiteral("DROP TRIGGER IF EXISTS TG_REMESSAS_LOTE_DEL ON ZAV_Remessas"),
        QStringLiteral("DROP TRIGGER IF EXISTS TG_REMESSAS_LOTE_UPD ON ZAV_Remessas"),
        QStringLiteral("CREATE TRIGGER TG_REMESSAS_LOTE_INS AFTER INSERT ON ZAV_Remessas REFERENCING "
                       "NEW TABLE AS novas FOR EACH STATEMENT EXECUTE FUNCTION zav_conta_lote_linhas()"),
        QStringLiteral("CREATE TRIGGER TG_REMESSAS_LOTE_DEL AFTER DELETE ON ZAV_Remessas REFERENCING "
                       "OLD TABLE AS velhas FOR EACH STATEMENT EXECUTE FUNCTION zav_conta_lote_linhas()"),
        QStringLiteral("CREATE TRIGGER TG_REMESSAS_LOTE_UPD AFTER UPDATE OF RM_NSA_Rem ON ZAV_Remessas "
                       "FOR EACH ROW WHEN (OLD.RM_NSA_Rem IS DISTINCT FROM NEW.RM_NSA_Rem) EXECUTE "
                       "FUNCTION zav_muda_lote()"),
    };
}

ServerRegisterState serverRegisterState(Database& db) {
    ServerRegisterState state;
    Statement tables = db.prepare(QStringLiteral(
        "SELECT count(*) FROM pg_catalog.pg_tables WHERE schemaname = current_schema()"));
    // A count always answers with one row, so having none means the query failed; the kind is
    // still Failed from its default.
    if (!tables.next()) {
        state.error = tables.error();
        return state;
    }
    const qint64 count = tables.integer(0);
    if (count == 0) {
        state.kind = ServerRegisterState::Kind::Empty;
        return state;
    }
    // Tables without all three of these count as another program's, even if some are present. Only
    // the current schema was counted, so tables in other schemas do not keep a database from being
    // Empty.
    const bool ours = db.tableExists(QString::fromLatin1(kServerVersionTable)) &&
                      db.tableExists(QStringLiteral("ZAV_Empresa")) &&
                      db.tableExists(QStringLiteral("ZAV_Remessas"));
    state.kind = ours ? ServerRegisterState::Kind::Ours : ServerRegisterState::Kind::Foreign;
    if (ours) state.version = db.userVersion();
    return state;
}

// Empty and null identities stay out of the index and may repeat. On a table that already holds a
// repeated identity the index cannot be made, and prepareRegister() then does not open the
// register.
bool ensureServerKeys(Database& db) {
    return db.execServerText(QStringLiteral(
        "CREATE UNIQUE INDEX IF NOT EXISTS ID_RET_IDENTIDADE ON ZAV_Ret_Aplicado (RA_Identidade) "
        "WHERE RA_Identidade <> ''"));
}

bool createServerRegister(Database& db, DbError* error) {
    Transaction tx(db);
    bool ok = tx.isActive();
    for (const QString& sql : serverFunctions()) ok = ok && db.execServerText(sql);
    // Only the functions: the remaining steps name ZAV_Clientes, and the database has no tables
    // yet.
    for (const QString& sql : serverNameOrderSteps().mid(0, 3)) ok = ok && db.execServerText(sql);
    // After the first failure nothing more runs, so lastError() still tells of the step that
    // failed. The commit comes last, and the keys follow the upgrade because their index needs
    // ZAV_Ret_Aplicado.
    ok = ok && createDeliveredSchema(db) && upgradeDatabase(db) && ensureServerKeys(db) && tx.commit();
    if (!ok && error) *error = db.lastError();
    return ok;
}

}  // namespace zav::store
