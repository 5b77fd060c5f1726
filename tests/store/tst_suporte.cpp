#include <QStringDecoder>
#include <QtTest>

#include "store/Suporte.h"

using namespace zav;

namespace {
char16_t tecla(char16_t c) {
    Filtra_Tecla(c);
    return c;
}
char16_t numero(char16_t c) {
    Filtra_Numero(c);
    return c;
}
}  // namespace

class TestSuporte : public QObject {
    Q_OBJECT
private slots:
    void validaConta_data();
    void validaConta();
    void formataConta_data();
    void formataConta();
    void normalizaData_data();
    void normalizaData();
    void removeAcentos_data();
    void removeAcentos();
    void removeAcentosSameWhateverTheFileEncoding();
    void filtraTecla_data();
    void filtraTecla();
    void filtraNumero_data();
    void filtraNumero();
};

void TestSuporte::validaConta_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("valid");
    QTest::newRow("seven digits") << "1234566" << true;
    QTest::newRow("formatted seven") << "1.234.566" << true;
    QTest::newRow("formatted seven, wrong digit") << "1.234.567" << false;
    QTest::newRow("formatted eight") << "12.345.674" << true;
    QTest::newRow("eight bare digits") << "12345674" << false;
    QTest::newRow("zeros") << "0000000" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("six digits") << "123456" << false;
    QTest::newRow("formatted eight, wrong digit") << "12.345.675" << false;
    QTest::newRow("seven with trailing blank and dots") << "1.234.566 " << true;
    // Texts of accepted length holding no real account.
    QTest::newRow("nine dots") << "........." << false;
    QTest::newRow("seven with a dot counted as zero") << "0.00000" << false;
    QTest::newRow("nine bare digits") << "123456782" << false;
    QTest::newRow("too few digits in formatted length") << "1.2.3.4.5" << false;
}

void TestSuporte::validaConta() {
    QFETCH(QString, account);
    QFETCH(bool, valid);
    QCOMPARE(Valida_Conta(account), valid);
}

void TestSuporte::formataConta_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("formatted");
    QTest::newRow("seven") << "1234566" << "1.234.566";
    QTest::newRow("eight") << "12345674" << "12.345.674";
    QTest::newRow("nine unchanged") << "123456789" << "123456789";
    QTest::newRow("formatted unchanged") << "1.234.566" << "1.234.566";
    QTest::newRow("empty") << "" << "";
}

void TestSuporte::formataConta() {
    QFETCH(QString, account);
    QFETCH(QString, formatted);
    QCOMPARE(Formata_Conta(account), formatted);
    // The formatted form of a valid account passes the check.
    if (Valida_Conta(Formata_Conta(account))) QCOMPARE(Formata_Conta(formatted), formatted);
}

void TestSuporte::normalizaData_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("message");
    const QString today = QStringLiteral("07/09/2024");
    QTest::newRow("ddmmyy") << "150313" << "15/03/2013" << "";
    QTest::newRow("ddmmyyyy") << "25122013" << "25/12/2013" << "";
    QTest::newRow("april 31st") << "310413" << today
                                << "Data inválida ( 31/04/2013 ), assimindo data de hoje.";
    QTest::newRow("empty") << "" << today << "Data inválida (  ), assimindo data de hoje.";
    QTest::newRow("leap day") << "29022024" << "29/02/2024" << "";
    QTest::newRow("no leap day") << "290223" << today
                                 << "Data inválida ( 29/02/2023 ), assimindo data de hoje.";
    QTest::newRow("eight, not a number") << "1.3.2013" << "01/03/2013" << "";
    QTest::newRow("seven digits") << "1503201" << today
                                  << "Data inválida ( 1503201 ), assimindo data de hoje.";
    QTest::newRow("month 13") << "01132013" << today
                              << "Data inválida ( 01/13/2013 ), assimindo data de hoje.";
    QTest::newRow("already a date") << "05/01/2014" << "05/01/2014" << "";
}

void TestSuporte::normalizaData() {
    QFETCH(QString, text);
    QFETCH(QString, result);
    QFETCH(QString, message);
    QString shown = QStringLiteral("left over");
    QCOMPARE(Normaliza_Data(text, QDate(2024, 9, 7), &shown), result);
    QCOMPARE(shown, message);
}

void TestSuporte::removeAcentos_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("capitals") << "JOÃO E CIA ÇÉ" << "JOAO E CIA CE";
    QTest::newRow("small letters stay") << "são paulo" << "são paulo";
    QTest::newRow("every capital")
        << "ÀÁÂÃÄÅ Ç ÈÉÊË ÌÍÎÏ Ñ ÒÓÔÕÖ ÙÚÛÜ" << "AAAAAA C EEEE IIII N OOOOO UUUU";
    QTest::newRow("outside the table") << "ÆØÝÐ×ß€" << "ÆØÝÐ×ß€";
    QTest::newRow("decomposed tilde") << QStringLiteral("JOA\u0303O") << "JOAO";
    QTest::newRow("decomposed cedilla") << QStringLiteral("C\u0327A") << "CA";
}

void TestSuporte::removeAcentos() {
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(Remove_Acentos(text), result);
}

void TestSuporte::removeAcentosSameWhateverTheFileEncoding() {
    // "JOÃO ÇÉ ÜÑ" as a Windows-1252 file holds it.
    const QByteArray single("JO\xC3O \xC7\xC9 \xDC\xD1");
    const QByteArray utf8 = QStringLiteral("JOÃO ÇÉ ÜÑ").toUtf8();
    const QString fromWindows = QStringDecoder("windows-1252").decode(single);
    const QString fromLatin1 = QStringDecoder(QStringDecoder::Latin1).decode(single);
    const QString fromUtf8 = QString::fromUtf8(utf8);
    const QString expected = QStringLiteral("JOAO CE UN");
    QCOMPARE(Remove_Acentos(fromWindows), expected);
    QCOMPARE(Remove_Acentos(fromLatin1), expected);
    QCOMPARE(Remove_Acentos(fromUtf8), expected);
    QCOMPARE(Remove_Acentos(fromUtf8.normalized(QString::NormalizationForm_D)), expected);

    // The key filter's capitals agree too, whatever the text came from.
    const QString small = QStringDecoder("windows-1252").decode(QByteArray("\xE3\xE7\xE9"));
    QString upper;
    for (QChar c : small) upper.append(QChar(tecla(c.unicode())));
    QCOMPARE(upper, QStringDecoder(QStringDecoder::Latin1).decode(QByteArray("\xC3\xC7\xC9")));
}

void TestSuporte::filtraTecla_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    QTest::newRow("a") << int(u'a') << int(u'A');
    QTest::newRow("z") << int(u'z') << int(u'Z');
    QTest::newRow("A stays") << int(u'A') << int(u'A');
    QTest::newRow("ç") << int(u'ç') << int(u'Ç');
    QTest::newRow("ã") << int(u'ã') << int(u'Ã');
    QTest::newRow("é") << int(u'é') << int(u'É');
    QTest::newRow("ü") << int(u'ü') << int(u'Ü');
    QTest::newRow("ÿ to the Windows-1252 capital") << 0xFF << 0x178;
    QTest::newRow("œ") << 0x153 << 0x152;
    QTest::newRow("µ has no capital in the files") << 0xB5 << 0xB5;
    QTest::newRow("ß stays") << 0xDF << 0xDF;
    QTest::newRow("double quote") << 34 << 0;
    QTest::newRow("apostrophe") << 39 << 0;
    QTest::newRow("Enter stays for the window") << 13 << 13;
    QTest::newRow("digit") << int(u'5') << int(u'5');
    QTest::newRow("blank") << 32 << 32;
    QTest::newRow("backspace") << 8 << 8;
}

void TestSuporte::filtraTecla() {
    QFETCH(int, key);
    QFETCH(int, result);
    QCOMPARE(int(tecla(char16_t(key))), result);
}

void TestSuporte::filtraNumero_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("kept");
    for (char16_t d = u'0'; d <= u'9'; ++d)
        QTest::addRow("digit %c", char(d)) << int(d) << true;
    QTest::newRow("backspace") << 8 << true;
    QTest::newRow("26") << 26 << true;
    QTest::newRow("Esc") << 27 << true;
    QTest::newRow("comma") << int(u',') << true;
    QTest::newRow("minus") << int(u'-') << true;
    QTest::newRow("dot") << int(u'.') << true;
    QTest::newRow("letter") << int(u'A') << false;
    QTest::newRow("slash") << int(u'/') << false;
    QTest::newRow("blank") << 32 << false;
    QTest::newRow("Enter") << 13 << false;
    QTest::newRow("colon") << int(u':') << false;
    QTest::newRow("superscript two") << 0xB2 << false;
    QTest::newRow("Arabic-Indic digit") << 0x0663 << false;
}

void TestSuporte::filtraNumero() {
    QFETCH(int, key);
    QFETCH(bool, kept);
    QCOMPARE(int(numero(char16_t(key))), kept ? key : 0);
}

QTEST_MAIN(TestSuporte)
#include "tst_suporte.moc"
