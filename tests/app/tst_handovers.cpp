// The file chooser handing over to the real windows it opens: the borderô viewer, the critique
// window frmRetorno and, from it, the printable critique; and what happens to the file after.

#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

#include "bankfiles/ChooserWindow.h"
#include "bankfiles/ReturnFixture.h"
#include "bankfiles/ui/EditarRemessaRetorno.h"
#include "reports/Canvas.h"
#include "reports/ui/FrmRetorno.h"
#include "reports/ui/ReportViewer.h"
#include "widgets/WindowCatalog.h"

using namespace zav;
using namespace zav::test;
using reports::ui::ReportViewer;

namespace {

// Once a modal window of type T is up and ready(window), act(window) runs (it closes the
// window); a window that never comes is closed after a while, so the test fails instead of
// hanging.
template <class T>
void whenShown(std::function<bool(T*)> ready, std::function<void(T*)> act) {
    // Arm this before the action that opens the window: that action blocks in the window's own
    // event loop, and the timer fires inside it. The timer has no parent and deletes itself once
    // it has acted or given up.
    auto* timer = new QTimer;
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, ready, act] {
        // Null when no modal window is up or when the top one is of another type; both count as
        // not ready yet.
        T* window = qobject_cast<T*>(QApplication::activeModalWidget());
        const bool up = window && window->isVisible() && ready(window);
        // Polls every 10 ms, for up to 10 seconds, until the window is ready.
        if (!up && clock->elapsed() < 10000) return;
        // Stopped before act runs, because act may open another modal window whose event loop
        // would fire this timer again. deleteLater keeps the timer alive while its own signal is
        // still being handled.
        timer->stop();
        timer->deleteLater();
        if (up) {
            act(window);
        } else if (QWidget* other = QApplication::activeModalWidget()) {
            // Closing whatever modal window is up lets the blocked call return, and the test then
            // fails on its empty result.
            other->close();
        }
    });
    timer->start();
}

// The document is tested first, and a page must exist because describe paints page 1.
bool loaded(ReportViewer* v) { return v->document() && v->pageCount() > 0; }

// The report's title, the rows it read and the texts of its first page that are names.
QString describe(ReportViewer* v, const QStringList& wanted) {
    // The canvas records the texts painted on it. Only the wanted texts that are found go into the
    // result, in the order asked for, so a missing name shows up as a gap in the compared string.
    reports::RecordingCanvas page;
    v->document()->paintPage(page, 1);
    QStringList found;
    for (const QString& text : wanted)
        if (page.find(text)) found << text;
    return v->windowTitle() + QStringLiteral(": %1 rows; ").arg(v->document()->rowCount()) +
           found.join(QLatin1Char(','));
}

QListWidget* listOf(ui::EditarRemessaRetorno& w) { return w.findChild<QListWidget*>(QStringLiteral("List1")); }

// Clicks the list's first entry and presses F10.
void chooseFirstAndAct(ui::EditarRemessaRetorno& w) {
    // The list must hold at least one entry. The click goes to the viewport, which receives an
    // item view's mouse events and in whose coordinates visualItemRect answers. If F10 opens a
    // modal window, this returns only after that window has closed.
    QListWidget* list = listOf(w);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
    QTest::keyClick(&w, Qt::Key_F10);
}

// Buttons are found by object name, so index 2 is the child named Cmd2.
QPushButton* cmd(ui::FrmRetorno* w, int index) {
    return w->findChild<QPushButton*>(QStringLiteral("Cmd%1").arg(index));
}

// returnFixture's lot 37 (ANA, BETO) answered by return 77 in RET0077.Dbt.
store::Database& answeredLot(TestEnv& env) {
    // The update ties lot 37 to return 77 and its file name. The critique tests depend on this: a
    // file of return 77 has two rows to show, one of return 78 has none.
    store::Database& db = returnFixture(env, false);
    db.exec(QStringLiteral("UPDATE ZAV_Remessas SET RM_Cod_Retorno = '00', RM_NSA_Ret = 77,"
                           " RM_Nm_Arq_Ret = 'RET0077.Dbt' WHERE RM_NSA_Rem = 37"));
    return db;
}

}  // namespace

class TestHandovers : public QObject {
    Q_OBJECT
private slots:
    void borderoOfTheChosenRemittance();
    void debitCritiqueViewsTheReportThenTheFileMoves();
    void debitCritiqueWithoutRowsLeavesTheFile();
    void fileCritiques_data();
    void fileCritiques();
};

void TestHandovers::borderoOfTheChosenRemittance() {
    TestEnv env;
    answeredLot(env);
    // The remittance carries lot number 000037, the lot that returnFixture stored, which is how
    // ANA and BETO come to be on the report.
    writeFile(env.path(QStringLiteral("Remessas/CV004321/DAAB0037.txt")),
              joinLines({record('A', {{74, "000037"}}), trailer(2)}));
    auto chooser = openChooser(env, bankfiles::ChooserMode::Bordero);
    QString seen;
    whenShown<ReportViewer>(loaded, [&seen](ReportViewer* v) {
        seen = describe(v, {QStringLiteral("BORDERÔ DE REMESSA PARA DÉBITO NORMAL"), QStringLiteral("DAAB0037.txt"),
                            QStringLiteral("ANA"), QStringLiteral("BETO")});
        // Escape closes the viewer; without it chooseFirstAndAct would not return.
        QTest::keyClick(v, Qt::Key_Escape);
    });
    chooseFirstAndAct(*chooser);
    QCOMPARE(seen, QStringLiteral("Borderô de Remessa: 2 rows; BORDERÔ DE REMESSA PARA DÉBITO NORMAL,"
                                  "DAAB0037.txt,ANA,BETO"));
    QVERIFY(chooser->isVisible());
    // Viewing a borderô leaves its file on the list, unlike the critique of a return.
    QCOMPARE(listOf(*chooser)->count(), 1);
}

void TestHandovers::debitCritiqueViewsTheReportThenTheFileMoves() {
    TestEnv env;
    answeredLot(env);
    writeFile(env.path(QStringLiteral("Ret_Proc/RET0077.Dbt")), joinLines({returnHeader("4321", 77), trailer(2)}));
    auto chooser = openChooser(env, bankfiles::ChooserMode::Critique);
    QStringList seen;
    // Two waits, one inside the other: the outer one handles the critique window and, before
    // clicking, arms the inner one for the viewer which that click opens.
    whenShown<ui::FrmRetorno>([](ui::FrmRetorno* w) { return w->Total_Paginas() > 0; },
                              [&seen](ui::FrmRetorno* w) {
                                  seen << w->windowTitle() + QStringLiteral(" %1").arg(w->Total_Paginas());
                                  whenShown<ReportViewer>(loaded, [&seen](ReportViewer* v) {
                                      seen << describe(v, {QStringLiteral("CRÍTICA DE RETORNO DE DÉBITO NORMAL"),
                                                           QStringLiteral("RET0077.Dbt"), QStringLiteral("ANA"),
                                                           QStringLiteral("BETO")});
                                      QTest::keyClick(v, Qt::Key_Escape);
                                  });
                                  QTest::mouseClick(cmd(w, 2), Qt::LeftButton);  // "Visualizar"
                                  // Reached once the viewer is gone, so this tells whether the
                                  // critique window closed by itself after the report.
                                  seen << (w->isVisible() ? "still open" : "closed");
                              });
    chooseFirstAndAct(*chooser);
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(seen, (QStringList{"Visualizar Retorno 1",
                                "Crítica de Retorno: 2 rows; CRÍTICA DE RETORNO DE DÉBITO NORMAL,RET0077.Dbt,ANA,BETO",
                                "closed"}));
    // Into the reprint folder once the window closed, and off the list.
    QVERIFY(!QFile::exists(env.path(QStringLiteral("Ret_Proc/RET0077.Dbt"))));
    QVERIFY(QFile::exists(env.context().params.reimpressao + QStringLiteral("/RET0077.Dbt")));
    QCOMPARE(listOf(*chooser)->count(), 0);
}

void TestHandovers::debitCritiqueWithoutRowsLeavesTheFile() {
    TestEnv env;
    answeredLot(env);
    // Return 78 answers no lot in the register, since answeredLot recorded only 77.
    writeFile(env.path(QStringLiteral("Ret_Proc/RET0078.Dbt")), joinLines({returnHeader("4321", 78), trailer(2)}));
    auto chooser = openChooser(env, bankfiles::ChooserMode::Critique);
    // No wait is armed here: the call has to come back without any help from the test.
    chooseFirstAndAct(*chooser);
    // The critique window closed by itself.
    QVERIFY(!qobject_cast<ui::FrmRetorno*>(QApplication::activeModalWidget()));
    // Not merely hidden: no critique window may remain among the chooser's children.
    QVERIFY(chooser->findChildren<ui::FrmRetorno*>().isEmpty());
    QCOMPARE(env.dialogs().texts().size(), 1);
    QVERIFY(env.dialogs().lastText().startsWith(QStringLiteral("Não há registros que atendam")));
    QVERIFY(QFile::exists(env.path(QStringLiteral("Ret_Proc/RET0078.Dbt"))));
    QVERIFY(!QFile::exists(env.context().params.reimpressao + QStringLiteral("/RET0078.Dbt")));
    QCOMPARE(listOf(*chooser)->count(), 1);
}

void TestHandovers::fileCritiques_data() {
    QTest::addColumn<bankfiles::ChooserMode>("mode");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("moved");
    QTest::newRow("rap critique, then moved") << bankfiles::ChooserMode::Critique << "SUM0077.Rap" << true;
    QTest::newRow("rel critique, then moved") << bankfiles::ChooserMode::Critique << "REL0077.Rel" << true;
    QTest::newRow("rap reprinted where it is") << bankfiles::ChooserMode::Reprint << "SUM0077.Rap" << false;
    QTest::newRow("rel reprinted where it is") << bankfiles::ChooserMode::Reprint << "REL0077.Rel" << false;
}

void TestHandovers::fileCritiques() {
    QFETCH(bankfiles::ChooserMode, mode);
    QFETCH(QString, file);
    QFETCH(bool, moved);
    TestEnv env;
    answeredLot(env);
    // Each mode lists its own folder: Critique reads Ret_Proc, Reprint the folder where criticised
    // files are kept.
    const QString from = mode == bankfiles::ChooserMode::Critique ? env.path(QStringLiteral("Ret_Proc")) : env.context().params.reimpressao;
    writeFile(from + QLatin1Char('/') + file, "J00007720240315000045000000000012345672024031\r\nLINHA\r\n");
    auto chooser = openChooser(env, mode);
    QString seen;
    whenShown<ui::FrmRetorno>([](ui::FrmRetorno* w) { return w->Total_Paginas() > 0; },
                              [&seen](ui::FrmRetorno* w) {
                                  seen = w->windowTitle() + QLatin1Char(' ') + cmd(w, 2)->text();
                                  // Leaves without printing. In Critique mode the file moves all
                                  // the same, so closing the window is enough.
                                  QTest::mouseClick(cmd(w, 3), Qt::LeftButton);  // "&Sair"
                              });
    chooseFirstAndAct(*chooser);
    // The window read the file from the folder the mode lists (it drew a page).
    QCOMPARE(seen, QStringLiteral("Imprimir Retorno Imprimir"));
    // For a reprint both checks look at the same path, because from already is the reprint folder.
    // For a critique they show that the file left Ret_Proc and arrived there.
    QCOMPARE(QFile::exists(from + QLatin1Char('/') + file), !moved);
    QVERIFY(QFile::exists(env.context().params.reimpressao + QLatin1Char('/') + file));
    QCOMPARE(listOf(*chooser)->count(), moved ? 0 : 1);
}

QTEST_MAIN(TestHandovers)
#include "tst_handovers.moc"
