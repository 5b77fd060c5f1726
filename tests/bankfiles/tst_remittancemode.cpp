/*
 * Opens the lot register in its remittance mode inside a test environment, presses F10 and checks
 * the message shown and the files written. openRegister() hands the window its context and brings
 * it up ready for keys; dialogs are answered from a script, so an answer is set before the key
 * that needs it.
 */
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "lots/LotFixture.h"
#include "lots/WindowModes.h"
#include "support/Files.h"
#include "support/TestEnv.h"
#include "widgets/WindowCatalog.h"
#include "widgets/WindowContext.h"
#include "widgets/ZavDialog.h"

using namespace zav;

// The lot register opened by "Gerar Remessa" (its Remittance action), driven by keys.
class TestRemittanceMode : public QObject {
    Q_OBJECT
private slots:
    void f10WritesTheLotUnderTheCursor();
    void emptyRegisterRefuses();
};

namespace {

std::unique_ptr<ui::ZavDialog> openRegister(test::TestEnv& env) {
    std::unique_ptr<ui::ZavDialog> form(
        ui::WindowCatalog::create(lots::RegisterAction::Remittance, nullptr));
    // Set before show(), so that the first activation already finds it.
    ui::setRunContext(form.get(), &env.context());
    form->show();
    QCoreApplication::processEvents();  // the first activation
    return form;
}

}  // namespace

void TestRemittanceMode::f10WritesTheLotUnderTheCursor() {
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    const qint16 company = test::addCompany(env.context(), QStringLiteral("AB"), QStringLiteral("4321"));
    QVERIFY(QDir().mkpath(env.path(QStringLiteral("Remessas/CV004321"))));
    // Two lots, so that the test can tell the lot under the cursor from the first in the grid.
    for (qint32 lot : {37, 38}) {
        test::Row row{lot, company, test::validAccount(lot)};
        row.amount = qint64(1234);
        row.due = QDate(2024, 3, 20);
        test::addRow(db, row);
    }

    auto form = openRegister(env);
    QVERIFY(form->button(2)->isVisible());
    QVERIFY(form->button(1)->text().startsWith(QStringLiteral("&Gerar\r\n")));
    auto* grid = form->findChild<QTableView*>(QStringLiteral("DbGrid1"));
    QVERIFY(grid);
    QTest::keyClick(grid, Qt::Key_Down);  // lot 38 is first, 37 under it
    // The key is handled inside keyClick(), so the answer must be waiting by then.
    env.dialogs().answer(Answer::Yes);
    QTest::keyClick(grid, Qt::Key_F10);

    // The message names the file as it is in the folder it names.
    QCOMPARE(env.dialogs().lastText(), QStringLiteral("O arquivo foi gerado com sucesso...\r\rNome do Arquivo: "
                                                      "DAAB0037.Txt\r\rLocalização: ") +
                                           QDir::toNativeSeparators(env.context().params.remessa) + QDir::separator());
    const QByteArray file = zav::test::fileBytes(env.path(QStringLiteral("Remessas/CV004321/DAAB0037.txt")));
    // Header, one debit and trailer, each of 150 characters and a two-byte line end: 3 * 152 = 456
    // bytes.
    QCOMPARE(file.size(), 3 * 152);
    // Header positions 74 to 79 carry the lot's number.
    QCOMPARE(file.mid(73, 6), QByteArray("000037"));
    // A second file goes to the folder the message names, with its ending written .Txt.
    QVERIFY(QFile::exists(QDir(env.context().params.remessa).filePath(QStringLiteral("DAAB0037.Txt"))));
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Remessas/CV004321/DAAB0038.txt"))));
    QVERIFY(form->isVisible());
}

void TestRemittanceMode::emptyRegisterRefuses() {
    test::TestEnv env;
    env.withDatabase();
    test::addCompany(env.context(), QStringLiteral("AB"), QStringLiteral("4321"));
    auto form = openRegister(env);
    QTest::keyClick(form.get(), Qt::Key_F10);
    QCOMPARE(env.dialogs().texts(),
             QStringList{QStringLiteral("Não há lote para gerar remessa.\r\nCrie um lote e tente novamente...,")});
    // Looks at files directly in Remessas, not at folders below it.
    QVERIFY(QDir(env.path(QStringLiteral("Remessas"))).entryList(QDir::Files).isEmpty());
}

QTEST_MAIN(TestRemittanceMode)
#include "tst_remittancemode.moc"
