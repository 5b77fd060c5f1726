#include <QtTest>

#include <QBuffer>
#include <QXmlStreamReader>

#include "store/TableExport.h"
#include "store/TableWriters.h"
#include "support/TestEnv.h"

using namespace zav;
using store::CellKind;

namespace {

// Accents, an account and a CPF with leading zeros, a negative, a large and a zero amount, a
// text that a spreadsheet would run, a quote and a separator inside a text, empty cells; a name
// as a client file fills its field, with trailing blanks that are not written.
std::unique_ptr<store::MemoryTable> sampleTable() {
    auto t = std::make_unique<store::MemoryTable>(QStringLiteral("Débitos: março/2024"));
    t->addColumn(QStringLiteral("Nome"))
        .addColumn(QStringLiteral("Conta Corrente"))
        .addColumn(QStringLiteral("CPF"))
        .addColumn(QStringLiteral("Lote"), CellKind::Integer)
        .addColumn(QStringLiteral("Vencimento"), CellKind::Date)
        .addColumn(QStringLiteral("Valor do Débito"), CellKind::Amount);
    t->addRow({QStringLiteral("JOÃO CONCEIÇÃO          "), QStringLiteral("0.123.456"), QStringLiteral("01234567890"), 37,
               QDate(2024, 3, 5), qlonglong(-1234)});
    t->addRow({QStringLiteral("AÇÚCAR \"BOM\"; LTDA"), QStringLiteral("01.234.567"), QVariant(), 1,
               QStringLiteral("2024-12-31 00:00:00"), qlonglong(123456789012345)});
    t->addRow({QStringLiteral("=SOMA(A1)"), QStringLiteral("1.000.009"), QStringLiteral("-1"), QVariant(), QVariant(),
               qlonglong(0)});
    return t;
}

QByteArray unzipped(const QString& archive, const QString& member) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), archive, member});
    unzip.waitForFinished(20000);
    return unzip.readAllStandardOutput();
}

struct Cell {
    QString type;   // the cell's t attribute ("inlineStr" for text, empty for a number)
    QString style;  // its s attribute
    QString value;  // the text or the number as written
};

// The cells of a worksheet by reference ("A1"), and its frozen rows.
QHash<QString, Cell> cellsOf(const QByteArray& sheet, QString* frozen = nullptr) {
    QHash<QString, Cell> cells;
    QXmlStreamReader xml(sheet);
    QString ref;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement()) continue;
        if (xml.name() == QLatin1String("pane") && frozen) *frozen = xml.attributes().value("ySplit").toString() +
                                                                   QLatin1Char('/') +
                                                                   xml.attributes().value("state").toString();
        if (xml.name() == QLatin1String("c")) {
            ref = xml.attributes().value("r").toString();
            cells[ref] = {xml.attributes().value("t").toString(), xml.attributes().value("s").toString(), {}};
        }
        if (xml.name() == QLatin1String("t") || xml.name() == QLatin1String("v")) cells[ref].value = xml.readElementText();
    }
    return cells;
}

// The number format of each cell style (by its s index), from styles.xml.
QStringList styleFormats(const QByteArray& styles) {
    QHash<QString, QString> formats{{QStringLiteral("0"), QStringLiteral("General")}, {QStringLiteral("49"), QStringLiteral("@")}};
    QStringList byStyle;
    QXmlStreamReader xml(styles);
    bool inCellXfs = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement() && xml.name() == QLatin1String("numFmt"))
            formats[xml.attributes().value("numFmtId").toString()] = xml.attributes().value("formatCode").toString();
        if (xml.isStartElement() && xml.name() == QLatin1String("cellXfs")) inCellXfs = true;
        if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) inCellXfs = false;
        if (inCellXfs && xml.isStartElement() && xml.name() == QLatin1String("xf"))
            byStyle << formats.value(xml.attributes().value("numFmtId").toString());
    }
    return byStyle;
}

}  // namespace

class TestTableWriters : public QObject {
    Q_OBJECT
private slots:
    void csvReadsBack();
    void xlsxReadsBack();
    void xlsxWidthsFitTheLongestCell();
    void exportGuards();
    void failedWriteLeavesNoFile();
};

void TestTableWriters::csvReadsBack() {
    auto table = sampleTable();
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const store::WriteOutcome done = store::writeCsv(*table, buffer);
    QVERIFY(done.ok());
    QCOMPARE(done.rows, 3);
    const QByteArray expected =
        "\xEF\xBB\xBF"
        "\"Nome\";\"Conta Corrente\";\"CPF\";\"Lote\";\"Vencimento\";\"Valor do Débito\"\r\n"
        "\"JOÃO CONCEIÇÃO\";\"0.123.456\";\"01234567890\";37;05/03/2024;-12,34\r\n"
        "\"AÇÚCAR \"\"BOM\"\"; LTDA\";\"01.234.567\";;1;31/12/2024;1234567890123,45\r\n"
        "\"'=SOMA(A1)\";\"1.000.009\";\"'-1\";;;0,00\r\n";
    QCOMPARE(buffer.data(), expected);
}

void TestTableWriters::xlsxReadsBack() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("saida.xlsx"));
    auto table = sampleTable();
    const store::WriteOutcome done = store::writeXlsx(*table, file);
    QVERIFY2(done.ok(), qPrintable(done.error));
    QString frozen;
    const QHash<QString, Cell> cells = cellsOf(unzipped(file, QStringLiteral("xl/worksheets/sheet1.xml")), &frozen);
    const QStringList formats = styleFormats(unzipped(file, QStringLiteral("xl/styles.xml")));
    QCOMPARE(frozen, QStringLiteral("1/frozen"));
    const QString workbook = QString::fromUtf8(unzipped(file, QStringLiteral("xl/workbook.xml")));
    QVERIFY2(workbook.contains(QStringLiteral("name=\"Débitos  março 2024\"")), qPrintable(workbook));
    auto format = [&](const QString& ref) { return formats.value(cells.value(ref).style.toInt()); };

    QCOMPARE(cells.value("A1").value, QStringLiteral("Nome"));
    QCOMPARE(cells.value("F1").value, QStringLiteral("Valor do Débito"));
    // Text stays text, with its accents and leading zeros.
    QCOMPARE(cells.value("A2").type, QStringLiteral("inlineStr"));
    QCOMPARE(cells.value("A2").value, QStringLiteral("JOÃO CONCEIÇÃO"));
    QCOMPARE(cells.value("B2").type, QStringLiteral("inlineStr"));
    QCOMPARE(cells.value("B2").value, QStringLiteral("0.123.456"));
    QCOMPARE(cells.value("C2").value, QStringLiteral("01234567890"));
    QCOMPARE(format("C2"), QStringLiteral("@"));
    QCOMPARE(cells.value("A3").value, QStringLiteral("AÇÚCAR \"BOM\"; LTDA"));
    QCOMPARE(cells.value("A4").value, QStringLiteral("=SOMA(A1)"));  // a text cell is never run
    // Numbers: a whole number, amounts in reais with the format, dates as day numbers.
    QCOMPARE(cells.value("D2").type, QString());
    QCOMPARE(cells.value("D2").value.toDouble(), 37.0);
    QCOMPARE(cells.value("F2").value.toDouble(), -12.34);
    QCOMPARE(format("F2"), QStringLiteral("#,##0.00"));
    QCOMPARE(cells.value("F3").value.toDouble(), 1234567890123.45);
    QCOMPARE(cells.value("F4").value.toDouble(), 0.0);
    QCOMPARE(format("E2"), QStringLiteral("dd/mm/yyyy"));
    QCOMPARE(cells.value("E2").value.toDouble(), double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 5))));
    QCOMPARE(cells.value("E3").value.toDouble(), double(QDate(1899, 12, 30).daysTo(QDate(2024, 12, 31))));
    // Empty cells are left out.
    QVERIFY(!cells.contains("C3"));
    QVERIFY(!cells.contains("E4"));
}

void TestTableWriters::xlsxWidthsFitTheLongestCell() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("w.xlsx"));
    store::MemoryTable table(QStringLiteral("Larguras"));
    table.addColumn(QStringLiteral("N")).addColumn(QStringLiteral("Valor"), CellKind::Amount);
    table.addRow({QString(25, QLatin1Char('X')), qlonglong(100)});
    table.addRow({QString(80, QLatin1Char('Y')), qlonglong(-123456789)});
    QVERIFY(store::writeXlsx(table, file).ok());
    const QString sheet = QString::fromUtf8(unzipped(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    // 60 characters at most, plus a margin; "-1.234.567,89" is 13.
    QVERIFY2(sheet.contains(QStringLiteral("<col min=\"1\" max=\"1\" width=\"62.")), qPrintable(sheet.left(800)));
    QVERIFY2(sheet.contains(QStringLiteral("<col min=\"2\" max=\"2\" width=\"15.")), qPrintable(sheet.left(800)));
}

void TestTableWriters::exportGuards() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("antiga.csv"));
    {
        QFile old(file);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("antes");
    }
    auto table = sampleTable();
    store::Database noRegister;
    const store::WriteOutcome refused = store::exportTable(*table, store::SheetFormat::Csv, file, false, noRegister);
    QCOMPARE(refused.status, store::WriteOutcome::Failed);
    QVERIFY(!refused.error.isEmpty());
    QFile old(file);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("antes"));
    old.close();

    const store::WriteOutcome replaced = store::exportTable(*table, store::SheetFormat::Xlsx, file, true, noRegister);
    QVERIFY2(replaced.ok(), qPrintable(replaced.error));
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.read(2), QByteArray("PK"));
    // Nothing else is left in the folder: the temporary name became the file.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The folder parameters of the register given are the program's: never a target.
    test::TestEnv env;
    store::Database& db = env.withDatabase();
    Parameters params = env.defaultParameters();
    params.retorno = dir.filePath(QStringLiteral("Recepcao"));
    QVERIFY(QDir().mkpath(params.retorno));
    env.setParameters(params);
    const QString received = params.retorno + QStringLiteral("/lista.csv");
    const store::WriteOutcome own = store::exportTable(*table, store::SheetFormat::Csv, received, true, db);
    QCOMPARE(own.status, store::WriteOutcome::Failed);
    QVERIFY2(own.error.contains(QStringLiteral("próprio programa")), qPrintable(own.error));
    QVERIFY(!QFile::exists(received));
}

void TestTableWriters::failedWriteLeavesNoFile() {
    QTemporaryDir dir;
    // A table whose rows fail half way (a statement that does not prepare reads as an error).
    class Failing : public store::Table {
    public:
        Failing() : store::Table(QStringLiteral("F")) { addColumn(QStringLiteral("A")); }
        std::unique_ptr<store::TableCursor> open() override {
            class Cursor : public store::TableCursor {
            public:
                bool next() override { return ++m_rows <= 10000; }
                bool isNull(int) const override { return false; }
                QByteArrayView text(int) const override { return "x"; }
                qint64 integer(int) const override { return 0; }
                store::DbError error() const override { return {11, QStringLiteral("database disk image is malformed")}; }
                int m_rows = 0;
            };
            return std::make_unique<Cursor>();
        }
    } failing;
    store::Database noRegister;
    for (const store::SheetFormat format : {store::SheetFormat::Csv, store::SheetFormat::Xlsx}) {
        const QString file = dir.filePath(QStringLiteral("f") + store::sheetExtension(format));
        const store::WriteOutcome done = store::exportTable(failing, format, file, false, noRegister);
        QCOMPARE(done.status, store::WriteOutcome::Failed);
        QVERIFY2(done.error.contains(QStringLiteral("malformed")), qPrintable(done.error));
        QVERIFY(!QFile::exists(file));
    }
    // A cancel leaves nothing either.
    auto table = sampleTable();
    const QString file = dir.filePath(QStringLiteral("c.csv"));
    const auto cancel = [](qint64) { return false; };
    QCOMPARE(store::exportTable(failing, store::SheetFormat::Csv, file, false, noRegister, cancel).status,
             store::WriteOutcome::Cancelled);
    QVERIFY(!QFile::exists(file));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 0);
}

QTEST_GUILESS_MAIN(TestTableWriters)
#include "tst_tablewriters.moc"
