/*
 * Pins down how typed amounts and due dates are read, written back and questioned. The
 * table-driven tests run once per row, so a new case usually needs just a row in the matching data
 * method. The date and amount checks return a verdict holding questions and a refusal, which lets
 * their wording and order be compared without any box being shown. The last test passes such
 * questions on to scripted answers and checks what the user's choice leads to. Dates are judged
 * against a fixed day, so results do not depend on the clock.
 */
#include <QLocale>
#include <QtTest>

#include "lots/DebitRules.h"
#include "lots/Money.h"
#include "support/TestEnv.h"

using namespace zav::lots;

// Table columns travel as QVariant, so Qt's meta-type system has to know the type before
// `addColumn` and `QFETCH` use it.
Q_DECLARE_METATYPE(std::optional<qint64>)

class TestDebitRules : public QObject {
    Q_OBJECT
private slots:
    // Qt Test pairs a slot with its `_data` slot by name and runs the latter first to fill the
    // table, so the two must be renamed together.
    void moneyParse_data();
    void moneyParse();
    void moneyFormats_data();
    void moneyFormats();
    void groupThousands_data();
    void groupThousands();
    void dueDate_data();
    void dueDate();
    void amount_data();
    void amount();
    void askingStopsAtTheFirstNo();
};

// Amounts use a decimal comma, with dots only between groups of three digits. An expected
// `nullopt` means the text must be refused, not read as zero.
void TestDebitRules::moneyParse_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<qint64>>("centavos");
    auto row = [](const char* name, const char* text, std::optional<qint64> c) {
        QTest::newRow(name) << QString::fromUtf8(text) << c;
    };
    row("whole", "150", 15000);
    row("comma", "150,00", 15000);
    row("one decimal", "6000,5", 600050);
    row("thousands", "1.234,56", 123456);
    row("millions", "12.345.678,9", 1234567890);
    row("no whole part", ",75", 75);
    row("trailing comma", "5,", 500);
    row("blanks", "  42,10 ", 4210);
    row("negative", "-5", -500);
    row("zero", "0", 0);
    // Halves round away from zero: 0,005 is half a centavo and becomes 1, and -0,015 is one and a
    // half and becomes -2.
    row("third decimal rounds up", "0,005", 1);
    // Rounding looks at the whole fraction at once: 0,49 of a centavo gives 0. Rounding digit by
    // digit from the right would turn 0,0049 into 0,005 and then into 1.
    row("third decimal rounds down", "0,0049", 0);
    row("half away from zero negative", "-0,015", -2);
    // 999,9 centavos round up to 1000, so the carry must pass from the decimals into the whole
    // part.
    row("carry into reais", "9,999", 1000);
    row("5000,005 becomes 5000,01", "5000,005", 500001);
    row("two commas", "1,2,3", std::nullopt);
    row("letter", "12a", std::nullopt);
    // A dot is never a decimal mark: "12.5" fails because the group after the dot has one digit
    // instead of three.
    row("dot decimals", "12.5", std::nullopt);
    row("dot after comma", "1,234.5", std::nullopt);
    row("bad group", "1.23,00", std::nullopt);
    row("group too long first", "1234.567", std::nullopt);
    row("lone comma", ",", std::nullopt);
    row("empty", "", std::nullopt);
    row("sign only", "-", std::nullopt);
    row("exponent", "1e3", std::nullopt);
    row("too large", "99999999999999999", std::nullopt);
    // The bound is 999999999999999 centavos on either side of zero, and it applies after rounding:
    // a final ,994 falls back to ,99 and fits, while ,995 would reach 1000000000000000 and is
    // refused.
    row("largest the field carries", "9.999.999.999.999,99", 999999999999999);
    row("largest, third decimal rounds down", "9999999999999,994", 999999999999999);
    row("rounding past the largest", "9999999999999,995", std::nullopt);
    row("negative rounding past the largest", "-9999999999999,999", std::nullopt);
    row("largest negative amount", "-9999999999999,99", -999999999999999);
    row("one real past the largest", "10.000.000.000.000", std::nullopt);
}

void TestDebitRules::moneyParse() {
    QFETCH(QString, text);
    QFETCH(std::optional<qint64>, centavos);
    const std::optional<Money> m = Money::parse(text);
    // QCOMPARE leaves the test on a mismatch, so past this line both optionals are filled or both
    // empty, and `*centavos` below is read only when it holds a value.
    QCOMPARE(m.has_value(), centavos.has_value());
    if (m) {
        QCOMPARE(m->centavos(), *centavos);
        // What is accepted writes back to itself, in both written forms.
        QCOMPARE(Money::parse(m->format()), m);
        QCOMPARE(Money::parse(m->plain()), m);
    }
}

// The plain form has no group dots and drops trailing decimal zeros, and the comma with them for
// whole amounts: 600050 is "6.000,50" formatted but "6000,5" plain. A zero that holds a place
// stays, as in "0,05".
void TestDebitRules::moneyFormats_data() {
    QTest::addColumn<qint64>("centavos");
    QTest::addColumn<QString>("formatted");
    QTest::addColumn<QString>("plain");
    QTest::newRow("6000") << qint64(600000) << "6.000,00" << "6000";
    QTest::newRow("6000,50") << qint64(600050) << "6.000,50" << "6000,5";
    QTest::newRow("0,05") << qint64(5) << "0,05" << "0,05";
    QTest::newRow("millions") << qint64(123456789) << "1.234.567,89" << "1234567,89";
    QTest::newRow("negative") << qint64(-150) << "-1,50" << "-1,5";
    QTest::newRow("zero") << qint64(0) << "0,00" << "0";
    QTest::newRow("largest") << qint64(999999999999999) << "9.999.999.999.999,99"
                             << "9999999999999,99";
    QTest::newRow("largest negative") << qint64(-999999999999999) << "-9.999.999.999.999,99"
                                      << "-9999999999999,99";
}

void TestDebitRules::moneyFormats() {
    QFETCH(qint64, centavos);
    QFETCH(QString, formatted);
    QFETCH(QString, plain);
    const Money m = Money::fromCentavos(centavos);
    QCOMPARE(m.format(), formatted);
    QCOMPARE(m.plain(), plain);
    // The negative and the largest amounts go through the same round trip, so neither written form
    // may lose the sign or a centavo.
    QCOMPARE(Money::parse(m.format())->centavos(), centavos);
    QCOMPARE(Money::parse(m.plain())->centavos(), centavos);
    // The register's currency text is the locale's own.
    if (centavos >= 0)
        QCOMPARE(m.currency(), QLocale(QLocale::Portuguese, QLocale::Brazil)
                                   .toCurrencyString(double(centavos) / 100.0));
}

void TestDebitRules::groupThousands_data() {
    QTest::addColumn<qint64>("value");
    QTest::addColumn<QString>("grouped");
    QTest::newRow("zero") << qint64(0) << "0";
    QTest::newRow("three digits") << qint64(999) << "999";
    QTest::newRow("a thousand") << qint64(1000) << "1.000";
    QTest::newRow("millions") << qint64(1234567) << "1.234.567";
    // The sign is not a digit to be grouped: counting it as one would give "-.123".
    QTest::newRow("negative three digits") << qint64(-123) << "-123";
    QTest::newRow("negative") << qint64(-1234) << "-1.234";
    // The smallest qint64 has no positive counterpart, so grouping must not rely on negating the
    // value, which would overflow.
    QTest::newRow("smallest") << std::numeric_limits<qint64>::min() << "-9.223.372.036.854.775.808";
}

void TestDebitRules::groupThousands() {
    QFETCH(qint64, value);
    QFETCH(QString, grouped);
    QCOMPARE(zav::lots::groupThousands(value), grouped);
}

// Fixed today: Wednesday 13 March 2024.
static const QDate kToday(2024, 3, 13);

// Refused texts end in the question whether to type again; dates that are merely unusual ask for
// confirmation and are not refused. Today itself passes without a question.
void TestDebitRules::dueDate_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("refused");
    const QString r = QStringLiteral("\rDeseja redigitar?");
    const QString c = QStringLiteral("\rConfirma esta data?");
    QTest::newRow("today, a weekday") << "13/03/2024" << QStringList() << false;
    // Read day first, with a two-digit year in the 2000s, this is Friday 5 April 2024. Month first
    // it would be 4 May, a Saturday, and would raise a question.
    QTest::newRow("short form") << "5/4/24" << QStringList() << false;
    QTest::newRow("yesterday") << "12/03/2024"
        << QStringList{"Você informou uma data inferior a atual. ( 12/03/2024 )" + r} << true;
    // The last day without a question: 18 days left in March + 30 + 31 + 11 in June = 90. The next
    // row is one day over.
    QTest::newRow("90 days ahead") << "11/06/2024" << QStringList() << false;
    QTest::newRow("91 days ahead") << "12/06/2024"
        << QStringList{"Você informou uma data superior a 90 dias. ( 12/06/2024 )" + c} << false;
    QTest::newRow("saturday") << "16/03/2024"
        << QStringList{"A data informada é sábado. ( 16/03/2024 )" + c} << false;
    QTest::newRow("sunday") << "17/03/2024"
        << QStringList{"A data informada é domingo. ( 17/03/2024 )" + c} << false;
    // Both findings are reported, the distance first and the weekday second; this order is the
    // order of the boxes.
    QTest::newRow("saturday 100 days ahead") << "22/06/2024"
        << QStringList{"Você informou uma data superior a 90 dias. ( 22/06/2024 )" + c,
                       "A data informada é sábado. ( 22/06/2024 )" + c} << false;
    QTest::newRow("not a date") << "31/02/2024"
        << QStringList{"Você informou uma data inválida. ( 31/02/2024 )" + r} << true;
    // Digits without separators are not taken as a date, even where they would spell one.
    QTest::newRow("digits only") << "13032024"
        << QStringList{"Você informou uma data inválida. ( 13032024 )" + r} << true;
    QTest::newRow("empty") << ""
        << QStringList{"Você informou uma data inválida. (  )" + r} << true;
}

void TestDebitRules::dueDate() {
    QFETCH(QString, text);
    QFETCH(QStringList, questions);
    QFETCH(bool, refused);
    const DateVerdict v = checkDueDate(text, kToday);
    QStringList got;
    for (const DebitQuestion& q : v.questions) got << q.text;
    QCOMPARE(got, questions);
    QCOMPARE(v.refused(), refused);
    // A past date is refused yet still has a value, as it could be read; only the three unreadable
    // texts leave the value empty.
    QCOMPARE(v.value.has_value(), !text.isEmpty() && !text.contains("31/02") && text != "13032024");
}

// The upper limit is exclusive: 5000 passes in silence and 5000,01 raises a question without being
// refused. A readable amount is quoted in its plain form, so "6000,50" appears as 6000,5, while
// unreadable text is quoted as typed.
void TestDebitRules::amount_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<bool>("refused");
    const QString r = QStringLiteral("\rDeseja redigitar?");
    QTest::newRow("150,00") << "150,00" << QStringList() << false;
    QTest::newRow("5000") << "5000" << QStringList() << false;
    QTest::newRow("5.000,00") << "5.000,00" << QStringList() << false;
    QTest::newRow("5000,01") << "5000,01"
        << QStringList{"Você informou um valor superior a 5.000,00 ( 5000,01 )"} << false;
    QTest::newRow("6000,50") << "6000,50"
        << QStringList{"Você informou um valor superior a 5.000,00 ( 6000,5 )"} << false;
    QTest::newRow("0") << "0" << QStringList{"Você informou um valor menor ou igual a zero. ( 0 )" + r} << true;
    QTest::newRow("-3,5") << "-3,50"
        << QStringList{"Você informou um valor menor ou igual a zero. ( -3,5 )" + r} << true;
    // 0,4 of a centavo is rounded to 0 while parsing, and the rounded amount is what gets judged
    // and quoted.
    QTest::newRow("rounds to zero") << "0,004"
        << QStringList{"Você informou um valor menor ou igual a zero. ( 0 )" + r} << true;
    QTest::newRow("two commas") << "1,2,3"
        << QStringList{"Você informou um valor inválido. ( 1,2,3 )" + r} << true;
    QTest::newRow("letters") << "ABC" << QStringList{"Você informou um valor inválido. ( ABC )" + r} << true;
}

void TestDebitRules::amount() {
    QFETCH(QString, text);
    QFETCH(QStringList, questions);
    QFETCH(bool, refused);
    const AmountVerdict v = checkAmount(text);
    QStringList got;
    for (const DebitQuestion& q : v.questions) got << q.text;
    QCOMPARE(got, questions);
    QCOMPARE(v.refused(), refused);
}

// The same button means different things by kind of question. On a confirmation, Yes goes on to
// the next question; on a refusal, Yes asks to type again. No stops in both cases.
void TestDebitRules::askingStopsAtTheFirstNo() {
    zav::test::TestEnv env;
    const DateVerdict v = checkDueDate(QStringLiteral("22/06/2024"), kToday);
    // Yes to the 90-day question, No to the Saturday: stopped after two boxes.
    env.dialogs().answer(zav::Answer::Yes);
    env.dialogs().answer(zav::Answer::No);
    QCOMPARE(askDebitQuestions(v.questions), DebitAnswer::Stopped);
    QCOMPARE(env.dialogs().shown().size(), 2);
    const zav::Message& m = env.dialogs().shown().first().message;
    QCOMPARE(m.title, zav::kMessageTitle);
    QCOMPARE(m.icon, zav::Icon::Information);
    QCOMPARE(m.buttons, zav::Buttons::YesNo);

    env.dialogs().clear();
    env.dialogs().answer(zav::Answer::Yes);
    env.dialogs().answer(zav::Answer::Yes);
    // Accepted needs a Yes to both questions of this date, the distance and the Saturday.
    QCOMPARE(askDebitQuestions(v.questions), DebitAnswer::Accepted);

    env.dialogs().clear();
    env.dialogs().answer(zav::Answer::Yes);
    // Zero is a refused amount, so Yes can lead back to typing but not to acceptance.
    QCOMPARE(askDebitQuestions(checkAmount(QStringLiteral("0")).questions), DebitAnswer::Retype);
    env.dialogs().answer(zav::Answer::No);
    QCOMPARE(askDebitQuestions(checkAmount(QStringLiteral("0")).questions), DebitAnswer::Stopped);
}

// No windows are needed: the messages go to the scripted dialogs of the test environment.
QTEST_GUILESS_MAIN(TestDebitRules)
#include "tst_debitrules.moc"
