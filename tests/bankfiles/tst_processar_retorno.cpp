/*
 * Tests the window for incoming files as a user meets it: openWindow builds one for a given mode,
 * and the tests find its widgets by object name, send keys and clicks, and read back lists, labels
 * and the last dialog text. Folders, parameters and dialog answers have to be in place before
 * openWindow, because the window picks its folder and may put its question while it opens. Each
 * test has a TestEnv of its own.
 */
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

#include <memory>

#include "ReturnFixture.h"
#include "bankfiles/WindowModes.h"
#include "bankfiles/ui/FolderList.h"
#include "widgets/WindowCatalog.h"
#include "widgets/ZavDialog.h"

using namespace zav;
using namespace zav::test;

namespace {

std::unique_ptr<ui::ZavDialog> openWindow(
    TestEnv& env, bankfiles::IncomingFile file = bankfiles::IncomingFile::Return) {
    // The unique_ptr owns the window although it also gets a parent from env, so env must outlive
    // it; the tests declare env first, and locals are destroyed in reverse order.
    std::unique_ptr<ui::ZavDialog> window(ui::WindowCatalog::create(file, env.windowParent()));
    window->show();
    QCoreApplication::processEvents();  // the first activation runs after the window is shown
    QCoreApplication::processEvents();
    return window;
}

QStringList listed(QListWidget* list) {
    QStringList names;
    for (int i = 0; i < list->count(); ++i) names << list->item(i)->text();
    return names;
}

}  // namespace

class TestProcessarRetorno : public QObject {
    Q_OBJECT
private slots:
    void opensOnTheReturnFolderAndProcesses();
    void refusedFolderClosesTheWindow();
    void clientImportOpensOnTheDataFolder();
};

void TestProcessarRetorno::opensOnTheReturnFolderAndProcesses() {
    TestEnv env;
    returnFixture(env);
    const QString folder = env.context().params.retorno;
    writeFile(folder + QStringLiteral("/RET1.Dbt"),
              joinLines({returnHeader(), resultRecord("1"), trailer(3)}));
    writeFile(folder + QStringLiteral("/other.txt"), "x");
    writeFile(folder + QStringLiteral("/b.REL"), "report");
    QDir().mkpath(folder + QStringLiteral("/sub"));

    auto window = openWindow(env);
    QCOMPARE(window->windowTitle(), QStringLiteral("PROCESSAR RETORNO"));
    auto* folders = window->findChild<ui::FolderList*>(QStringLiteral("lista_diretorios"));
    auto* files = window->findChild<QListWidget*>(QStringLiteral("File1"));
    QVERIFY(folders && files);
    QCOMPARE(folders->path(), QDir(folder).absolutePath());
    // The order ignores case: b.REL precedes RET1.Dbt, where plain character codes would put the
    // capital R first. other.txt is left out.
    QCOMPARE(listed(files), (QStringList{"b.REL", "RET1.Dbt"}));

    // The first file is chosen on opening and the file list has the keys: Down chooses the
    // return, F10 processes it.
    QCOMPARE(window->focusWidget(), files);
    QCOMPARE(files->selectedItems(), QList<QListWidgetItem*>{files->item(0)});
    QTest::keyClick(files, Qt::Key_Down);
    QListWidgetItem* item = files->findItems(QStringLiteral("RET1.Dbt"), Qt::MatchExactly).first();
    QCOMPARE(files->selectedItems(), QList<QListWidgetItem*>{item});
    QTest::keyClick(window.get(), Qt::Key_F10);
    QCOMPARE(env.dialogs().lastText(), QStringLiteral("Fim do processamento do arquivo: RET1.Dbt\r\r"
                                                          "1 débito(s) efetuado(s);\r0 registro(s) não aplicado(s)."));
    auto* bar = window->findChild<QProgressBar*>(QStringLiteral("Pgr"));
    // One step for each line of RET1.Dbt: header, one result record, trailer.
    QCOMPARE(bar->maximum(), 3);
    QCOMPARE(bar->value(), 3);
    QCOMPARE(window->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
             QStringLiteral(" Contador: 3 de 3 "));
    // A processed return leaves the list because its file now lies in Ret_Proc, as the next check
    // confirms.
    QCOMPARE(listed(files), QStringList{"b.REL"});
    QVERIFY(QFile::exists(env.path(QStringLiteral("Ret_Proc/RET1.Dbt"))));

    // A double click on a subfolder opens it; Esc closes the window.
    QListWidgetItem* sub = folders->findItems(QStringLiteral("sub"), Qt::MatchEndsWith).first();
    // visualItemRect gives viewport coordinates, so the item has to be scrolled into view for the
    // clicks below to land on it.
    folders->scrollToItem(sub);
    const QPoint at = folders->visualItemRect(sub).center();
    QTest::mouseClick(folders->viewport(), Qt::LeftButton, {},
                      at);  // a double click follows a click
    QTest::mouseDClick(folders->viewport(), Qt::LeftButton, {}, at);
    // Retries while running the event loop, so the folder may change some time after the double
    // click.
    QTRY_COMPARE(folders->path(),
                 QDir(folder + QStringLiteral("/sub")).absolutePath());
    QVERIFY(listed(files).isEmpty());
    // F10 with no file to choose.
    QTest::keyClick(window.get(), Qt::Key_F10);
    QCOMPARE(env.dialogs().lastText(), QStringLiteral("Não há arquivo selecionado."));
    QTest::keyClick(window.get(), Qt::Key_Escape);
    QVERIFY(!window->isVisible());
}

void TestProcessarRetorno::refusedFolderClosesTheWindow() {
    TestEnv env;
    returnFixture(env);
    env.context().params.retorno = env.path(QStringLiteral("missing"));
    // The answer is set before the window opens because the question about the missing folder
    // comes up inside openWindow, where nothing else could reply.
    env.dialogs().answer(Answer::No);
    auto window = openWindow(env);
    QVERIFY(!window->isVisible());
    QCOMPARE(window->result(), int(QDialog::Rejected));
    QVERIFY(env.dialogs().lastText().startsWith(
        QStringLiteral("O Processo de retorno dos arquivos não poderá ser feito")));
}

// Mode 2 lists the data folder's client lists, wherever the run was started.
void TestProcessarRetorno::clientImportOpensOnTheDataFolder() {
    TestEnv env;
    returnFixture(env);
    writeFile(env.path(QStringLiteral("CLIENTES.Cad")), "x");
    writeFile(env.path(QStringLiteral("elsewhere/OTHER.Cad")), "x");
    const QString started = QDir::currentPath();
    QVERIFY(QDir::setCurrent(env.path(QStringLiteral("elsewhere"))));
    auto window = openWindow(env, bankfiles::IncomingFile::ClientList);
    // Put back before the first comparison: a failed QCOMPARE returns at once and would leave the
    // whole process in a temporary folder.
    QDir::setCurrent(started);
    auto* folders = window->findChild<ui::FolderList*>(QStringLiteral("lista_diretorios"));
    // The list must come from env's own folder; OTHER.Cad in the current directory would show up
    // if the window followed that instead.
    QCOMPARE(folders->path(), QDir(env.folder()).absolutePath());
    QCOMPARE(listed(window->findChild<QListWidget*>(QStringLiteral("File1"))),
             QStringList{"CLIENTES.Cad"});
}

QTEST_MAIN(TestProcessarRetorno)
#include "tst_processar_retorno.moc"
