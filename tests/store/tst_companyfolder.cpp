/*
 * Checks how a company's number becomes the name of its folder under Remessas. Blanks, dots and
 * other separators are dropped first; what is left is padded with zeros to six if it is digits
 * only, or upper-cased if it has letters.
 */
#include <QtTest>

#include "store/CompanyFolder.h"
#include "store/Installation.h"

using namespace zav::store;

class TestCompanyFolder : public QObject {
    Q_OBJECT
private slots:
    void name_data();
    void name();
    void paths();
};

void TestCompanyFolder::name_data() {
    QTest::addColumn<QString>("convenio");
    QTest::addColumn<QString>("folder");
    QTest::newRow("four digits") << "4321" << "CV004321";
    QTest::newRow("six digits") << "654321" << "CV654321";
    QTest::newRow("leading zeros") << "000077" << "CV000077";
    QTest::newRow("blanks around") << " 4321 " << "CV004321";
    // The dot goes before the padding: 12.345 becomes 12345, then 012345.
    QTest::newRow("thousands dot") << "12.345" << "CV012345";
    QTest::newRow("dash inside") << "12-34" << "CV001234";
    QTest::newRow("empty") << "" << "CV000000";
    QTest::newRow("letters kept") << "CW0" << "CVCW0";
    QTest::newRow("letters upper-cased, separators dropped") << " cw-0/.." << "CVCW0";
    QTest::newRow("letters only") << "AB" << "CVAB";
    QTest::newRow("more than six") << "1234567" << "CV1234567";
    // The length is capped, so an overlong number cannot make an overlong folder name.
    QTest::newRow("hostile length") << QString(40, QLatin1Char('9')) << "CV999999999999999999";
}

void TestCompanyFolder::name() {
    QFETCH(QString, convenio);
    QFETCH(QString, folder);
    QCOMPARE(companyFolderName(convenio), folder);
}

void TestCompanyFolder::paths() {
    QCOMPARE(companyFolderIn(QStringLiteral("/dados/zav"), QStringLiteral("12.345")),
             QStringLiteral("/dados/zav/Remessas/CV012345"));
    // The program folder is shared by the whole process, so it is put back at the end.
    const QString before = programFolder();
    setProgramFolder(QStringLiteral("/dados/zav"));
    QCOMPARE(companyFolder(QStringLiteral("4321")), QStringLiteral("/dados/zav/Remessas/CV004321"));
    setProgramFolder(before);
}

QTEST_GUILESS_MAIN(TestCompanyFolder)
#include "tst_companyfolder.moc"
