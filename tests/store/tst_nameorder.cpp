/*
 * Checks that clients come out in dictionary order by way of a stored column, CL_Nome_Ordem, which
 * triggers in the database fill from CL_Nome. Rows are added without that key, as an outside
 * writer would add them, then read back in order, by key or by a typed beginning. The key is the
 * name folded to plain capitals, the character 1, then the name as written, so folded text decides
 * first and accents and case break ties. The table-driven cases share one upgraded database; the
 * others build their own. The triggers come with upgradeDatabase, so it has to run before an order
 * is checked.
 */
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "store/Database.h"
#include "store/Installation.h"
#include "store/EngineSettings.h"
#include "store/NameOrder.h"
#include "store/Schema.h"
#include "store/Upgrade.h"
#include "support/TestEnv.h"

using namespace zav;
using namespace zav::store;

namespace {

// A client as any writer adds one: the key column is not named.
void addClient(Database& db, const QString& account, const QVariant& name) {
    Statement st = db.prepare(QStringLiteral(
        "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome, CL_Selecionado) VALUES (?1, ?2, 'NAO')"));
    // A null QVariant is stored as a NULL name, which the cases use for a client without one.
    QVERIFY(st.bindAll(account, name).exec());
}

// Padding to three digits makes text order agree with number order: 2 gives 1.000.002, which sorts
// before 1.000.010.
QString account(int i) { return QStringLiteral("1.000.%1").arg(i, 3, 10, QLatin1Char('0')); }

// The account settles equal keys, so the result is the same on each run. A NULL name is shown as a
// mark of its own, apart from an empty name.
QStringList namesInOrder(Database& db) {
    QStringList names;
    Statement st = db.prepare(QStringLiteral("SELECT CL_Nome FROM ZAV_Clientes ORDER BY ") +
                              kClientNameOrder + QStringLiteral(", CL_Cta_Corrente"));
    while (st.next()) names << (st.isNull(0) ? QStringLiteral("<null>") : st.text(0));
    return names;
}

// A NULL key and an empty one both come back as an empty string here; a case that must tell them
// apart asks isNull() itself.
QString keyOf(Database& db, const QString& acct) {
    return queryValue(db, QStringLiteral("SELECT CL_Nome_Ordem FROM ZAV_Clientes WHERE CL_Cta_Corrente = ?1"),
                      {acct})
        .toString();
}

// Has the database work out the key from the library's own SQL expression. A match shows that a
// trigger agrees with the expression; that the expression is right is shown by the keys written
// out in keyFollowsEveryWriter.
QString expectedKey(Database& db, const QString& name) {
    return queryValue(db, QStringLiteral("SELECT ") + nameOrderKeySql(QStringLiteral("?1")), {name})
        .toString();
}

}  // namespace

class TestNameOrder : public QObject {
    Q_OBJECT
    // The table-driven cases share one upgraded database, emptied for each row.
    QTemporaryDir m_dir;
    // Declared after m_dir and so destroyed before it: the connection goes before the folder that
    // holds its file.
    Database m_shared;
    // Empties the table on each call, so a case calls it once, before it adds its rows, and keeps
    // the reference.
    Database& shared() {
        m_shared.exec(QStringLiteral("DELETE FROM ZAV_Clientes"));
        return m_shared;
    }

private slots:
    void initTestCase();
    void pairs_data();
    void pairs();
    void wholeRegister();
    void keyFollowsEveryWriter();
    void beginnings_data();
    void beginnings();
    void upgradeFillsOldRowsOnce();
    void commandLineToolKeepsTheKey();
};

void TestNameOrder::initTestCase() {
    const QString file = m_dir.filePath(QStringLiteral("ZAV.mdb"));
    DbError error;
    QVERIFY(createDeliveredDatabase(file, QStringLiteral("pairs"), &error));
    m_shared = Database::open(file, QStringLiteral("pairs"), &error);
    // The delivered database gets the triggers here; without them the rows of addClient would have
    // no key to sort by.
    QVERIFY(upgradeDatabase(m_shared));
}

// Two names, the first of which sorts before the second.
void TestNameOrder::pairs_data() {
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("acute with its letter") << "ÁLVARO" << "ALVES";
    QTest::newRow("accent second") << "ALVARO" << "ÁLVARO";
    // Both fold to ALVARO, so the part after the separator decides. There the first letters are A
    // and Á, and plain A has the lower byte, whatever follows later in the name.
    QTest::newRow("leftmost accent decides") << "ALVARÓ" << "ÁLVARO";
    QTest::newRow("accented before Z") << "ÚRSULA" << "ZULMIRA";
    QTest::newRow("circumflex") << "ÂNGELA" << "ANTONIO";
    QTest::newRow("tilde") << "JOÃO" << "JOAQUIM";
    QTest::newRow("cedilla with C") << "ÇAIO" << "CAMILA";
    QTest::newRow("cedilla inside") << "ASSUNÇÃO" << "ASSUNTA";
    QTest::newRow("e acute") << "EDUARDO" << "ÉRICA";
    QTest::newRow("after e acute") << "ÉRICA" << "FABIO";
    QTest::newRow("diaeresis") << "MÜLLER" << "MURILO";
    // Folding gives MUNOZ and MUOZ, and N comes before O.
    QTest::newRow("n tilde") << "MUÑOZ" << "MUOZ";
    QTest::newRow("small letters with capitals") << "ana" << "BIA";
    // The folded parts are equal, and in the names as written a capital A has a lower code than a
    // small one.
    QTest::newRow("capitals before small") << "ANA" << "ana";
    QTest::newRow("small accented") << "álvaro" << "ALVES";
    // Shows why the separator is so low: after ANA one key has character 1 and the other a blank,
    // 32. A separator above the blank would turn the two around.
    QTest::newRow("shorter first") << "ANA" << "ANA B";
    QTest::newRow("word before longer word") << "ANA B" << "ANABELA";
    QTest::newRow("empty before names") << "" << "A";
}

void TestNameOrder::pairs() {
    QFETCH(QString, first);
    QFETCH(QString, second);
    Database& db = shared();
    // The second name goes in first and with the lower account, so neither the order of insertion
    // nor the tie-break by account can give the expected result by chance.
    addClient(db, account(1), second);
    addClient(db, account(2), first);
    QCOMPARE(namesInOrder(db), (QStringList{first, second}));
}

// A register in no order of its own comes out in dictionary order; a client without a name
// comes first, and names alike keep the account order.
void TestNameOrder::wholeRegister() {
    test::TestEnv env;
    Database& db = env.withDatabase();
    // ÁLVARO stands at 2 and at 10 on purpose: the two have equal keys, and account 1.000.002 must
    // come before 1.000.010.
    const QStringList shuffled = {"ZULMIRA", "ÉRICA", "ÁLVARO", "BEATRIZ", "ÂNGELA", "ÚRSULA",
                                  "ALVARO", "CÉLIA", "CELSO", "ÇAFIRA", "ÁLVARO"};
    for (int i = 0; i < shuffled.size(); ++i) addClient(db, account(i), shuffled.at(i));
    addClient(db, account(99), QVariant());
    QCOMPARE(namesInOrder(db),
             (QStringList{"<null>", "ALVARO", "ÁLVARO", "ÁLVARO", "ÂNGELA", "BEATRIZ", "ÇAFIRA",
                          "CÉLIA", "CELSO", "ÉRICA", "ÚRSULA", "ZULMIRA"}));
    // Names alike: by account.
    QCOMPARE(queryValue(db, QStringLiteral("SELECT CL_Cta_Corrente FROM ZAV_Clientes WHERE CL_Nome = "
                                           "'ÁLVARO' ORDER BY CL_Nome_Ordem, CL_Cta_Corrente"))
                 .toString(),
             account(2));

    // Each name read back from its key as the clients list reads it (from the index alone),
    // a name holding the separator too; a key of another form, left by a writer without the
    // triggers, reads the row's own name.
    addClient(db, account(100), QString::fromUtf8("ANA\x01MARIA ç"));
    // The update trigger has to go first, or it would put right the odd key written below. The
    // insert trigger stays, so the new row still starts with a proper key.
    QVERIFY(db.exec(QStringLiteral("DROP TRIGGER TG_ZAV_Clientes_NOME_UPD")));
    addClient(db, account(101), QStringLiteral("SEM CHAVE"));
    // This key has no separator, so no name can be cut out of it and the read-back has to turn to
    // CL_Nome.
    Statement odd = db.prepare(QStringLiteral("UPDATE ZAV_Clientes SET CL_Nome_Ordem = 'SEM CHAVE' "
                                              "WHERE CL_Cta_Corrente = ?1"));
    QVERIFY(odd.bindAll(account(101)).exec());
    // IS and not =, because the client without a name compares NULL with NULL: = would give NULL,
    // which sum() leaves out, while IS gives 1.
    const QString readBack = QStringLiteral("SELECT count(*), sum(CL_Nome IS %1) FROM ZAV_Clientes")
                                 .arg(nameFromKeySql(QStringLiteral("ZAV_Clientes")));
    Statement both = db.prepare(readBack);
    QVERIFY(both.next());
    // The 11 shuffled names, the client without a name and the two added since make 14. The sum
    // below must reach the same number, so no row reads back wrong.
    QCOMPARE(both.integer(0), 14);
    QCOMPARE(both.integer(1), 14);
}

// Inserted without the key, renamed, given a wrong key by hand: the triggers keep it right.
void TestNameOrder::keyFollowsEveryWriter() {
    test::TestEnv env;
    Database& db = env.withDatabase();
    addClient(db, account(1), QStringLiteral("JOSÉ DA CONCEIÇÃO"));
    QCOMPARE(keyOf(db, account(1)), QString::fromUtf8("JOSE DA CONCEICAO\x01JOSÉ DA CONCEIÇÃO"));
    QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Clientes SET CL_Nome = 'maria joão' WHERE CL_Cta_Corrente = '1.000.001'")));
    QCOMPARE(keyOf(db, account(1)), QString::fromUtf8("MARIA JOAO\x01maria joão"));
    // Here the key itself is overwritten and the name left alone; the trigger must answer to that
    // column too.
    QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Clientes SET CL_Nome_Ordem = 'AAA' WHERE CL_Cta_Corrente = '1.000.001'")));
    QCOMPARE(keyOf(db, account(1)), expectedKey(db, QStringLiteral("maria joão")));
    QVERIFY(db.exec(QStringLiteral("UPDATE ZAV_Clientes SET CL_Nome = NULL")));
    QCOMPARE(keyOf(db, account(1)), QString());
    // A NULL name gives an empty key, not a NULL one; keyOf alone could not show the difference.
    QVERIFY(!queryValue(db, QStringLiteral("SELECT CL_Nome_Ordem FROM ZAV_Clientes")).isNull());
    // Every accented letter of the Latin range folds to its letter, small ones too.
    QCOMPARE(queryValue(db, QStringLiteral("SELECT ") +
                                nameFoldSql(QStringLiteral("'ÀÁÂÃÄÅàáâãäåÇçÈÉÊËèéêëÌÍÎÏìíîïÑñÒÓÔÕÖòóôõöÙÚÛÜùúûüÝýÿ ßø-1'")))
                 .toString(),
             QStringLiteral("AAAAAAAAAAAACCEEEEEEEEIIIIIIIINNOOOOOOOOOOUUUUUUUUYYY ßø-1"));
}

// The beginning typed by the user against the clients' names.
void TestNameOrder::beginnings_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("found");
    // AN is too short to match, and BANANA holds ANA but does not begin with it. The names found
    // are listed in key order, not in the order they are added.
    QTest::newRow("plain prefix") << "ANA" << QStringList{"ANA", "ANA BEATRIZ", "ANAÍS", "ÁNATOLE"};
    QTest::newRow("accents ignored") << "ANAI" << QStringList{"ANAÍS"};
    QTest::newRow("typed accent ignored") << "Ána" << QStringList{"ANA", "ANA BEATRIZ", "ANAÍS", "ÁNATOLE"};
    // In the key of ANA the separator follows the name, not a blank, so the typed blank leaves
    // that client out.
    QTest::newRow("blank kept") << "ANA " << QStringList{"ANA BEATRIZ"};
    QTest::newRow("whole name") << "ana beatriz" << QStringList{"ANA BEATRIZ"};
    QTest::newRow("cedilla") << "conc" << QStringList{"CONCEIÇÃO"};
    QTest::newRow("none") << "ANX" << QStringList{};
}

void TestNameOrder::beginnings() {
    QFETCH(QString, typed);
    QFETCH(QStringList, found);
    Database& db = shared();
    int i = 0;
    for (const char* name : {"ANAÍS", "ÁNATOLE", "AN", "ANA BEATRIZ", "ANA", "BANANA", "CONCEIÇÃO"})
        addClient(db, account(++i), QString::fromUtf8(name));
    QStringList names;
    Statement st = db.prepare(QStringLiteral("SELECT CL_Nome FROM ZAV_Clientes WHERE ") +
                              nameBeginsCondition(1) + QStringLiteral(" ORDER BY ") + kClientNameOrder);
    // The number bound here must be the one given to nameBeginsCondition. The typed text is folded
    // first, since it is compared with folded names.
    st.bind(1, foldedNameBeginning(db, typed));
    while (st.next()) names << st.text(0);
    QCOMPARE(names, found);
    QCOMPARE(foldedNameBeginning(db, QString()), QString());
}

// A register of an older version gets its keys, index and triggers at the first start; the
// plain name index goes; a second start changes nothing.
void TestNameOrder::upgradeFillsOldRowsOnce() {
    test::TestEnv env;
    const QString file = env.withDeliveredDatabase();
    DbError error;
    // Opened directly, with the upgrade called by hand further down, so that the rows go in while
    // the old schema still stands.
    Database db = Database::open(file, databasePassword(), &error);
    addClient(db, account(1), QStringLiteral("ZÉ"));
    addClient(db, account(2), QStringLiteral("ÉDEN"));
    addClient(db, account(3), QVariant());
    // Puts in place the index on the plain name, so that its removal by the upgrade can be seen.
    QVERIFY(db.exec(QStringLiteral("CREATE INDEX IX_CLIENTES_NOME ON ZAV_Clientes (CL_Nome, CL_Cta_Corrente)")));
    QVERIFY(upgradeDatabase(db));
    QCOMPARE(db.userVersion(), kSchemaVersion);
    QCOMPARE(namesInOrder(db), (QStringList{"<null>", "ÉDEN", "ZÉ"}));
    QCOMPARE(keyOf(db, account(3)), QString());
    // Lists the schema sorted by name, so two lists can be compared whole. SQLite keeps no SQL
    // text for the indexes it makes itself, and without coalesce that NULL would blank out the
    // whole line.
    auto objects = [&db] {
        QStringList out;
        Statement st = db.prepare(QStringLiteral(
            "SELECT type || ' ' || name || ' ' || coalesce(sql, '') FROM sqlite_master ORDER BY name"));
        while (st.next()) out << st.text(0);
        return out;
    };
    const QStringList after = objects();
    QVERIFY(after.filter(QStringLiteral("IX_CLIENTES_NOME_ORDEM")).size() == 1);
    // The blank at the end keeps IX_CLIENTES_NOME_ORDEM, which begins the same way, from matching.
    QVERIFY(after.filter(QStringLiteral("index IX_CLIENTES_NOME ")).isEmpty());
    QCOMPARE(after.filter(QStringLiteral("trigger TG_ZAV_Clientes_NOME_")).size(), 2);
    // The schema version is already current, so the step is also called by itself: it must bear
    // being repeated on a database that has its keys, index and triggers.
    QVERIFY(addClientNameOrder(db));
    QVERIFY(upgradeDatabase(db));
    QCOMPARE(objects(), after);
}

// Users' scripts insert and rename clients with the sqlcipher command-line tool: the triggers
// run there too.
void TestNameOrder::commandLineToolKeepsTheKey() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sqlcipher"));
    if (tool.isEmpty()) QSKIP("the sqlcipher command-line tool is not installed");
    test::TestEnv env;
    Database& db = env.withDatabase();
    QProcess run;
    run.start(tool, {QStringLiteral("-batch"), db.path()});
    QVERIFY(run.waitForStarted());
    // The order of the script counts: key and page size come before the first statement that
    // touches a table, as SQLCipher needs both to read the file's pages.
    run.write(QStringLiteral("PRAGMA key = '%1';\nPRAGMA cipher_page_size = %2;\n"
                             "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES ('1.000.001', 'ÍRIS');\n"
                             "INSERT INTO ZAV_Clientes (CL_Cta_Corrente, CL_Nome) VALUES ('1.000.002', 'IGOR');\n"
                             "UPDATE ZAV_Clientes SET CL_Nome = 'ÍTALO' WHERE CL_Cta_Corrente = '1.000.002';\n")
                  .arg(databasePassword())
                  .arg(kPageSize)
                  .toUtf8());
    // Ends the tool's input. Without it the tool would wait for more statements and
    // waitForFinished would run into its timeout.
    run.closeWriteChannel();
    QVERIFY(run.waitForFinished());
    // The tool reports a failed statement here, so an empty text shows that the key was accepted
    // and the statements ran.
    QCOMPARE(run.readAllStandardError(), QByteArray());
    QCOMPARE(keyOf(db, account(1)), expectedKey(db, QStringLiteral("ÍRIS")));
    QCOMPARE(keyOf(db, account(2)), expectedKey(db, QStringLiteral("ÍTALO")));
    // The second client came in as IGOR, which sorts before ÍRIS. Coming out second, it shows that
    // the rename made by the tool moved its key as well.
    QCOMPARE(namesInOrder(db), (QStringList{"ÍRIS", "ÍTALO"}));
}

QTEST_MAIN(TestNameOrder)
#include "tst_nameorder.moc"
