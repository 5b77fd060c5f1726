// The input routines and amounts: no input makes them fail, and what they accept they give back.
#include <fuzzer/FuzzedDataProvider.h>

#include <QDate>

#include "FuzzSupport.h"
#include "lots/Money.h"
#include "store/Suporte.h"

using namespace zav;
using zav::lots::Money;

namespace {
// The largest amount the bank file's 15-digit amount field carries, in centavos.
constexpr qint64 kLargestAmount = 999'999'999'999'999LL;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    const QString text = fuzz::decode1252(data, size);

    // Keys.
    for (QChar c : text) {
        char16_t key = c.unicode();
        Filtra_Tecla(key);
        fuzz::check(key != u'\'' && key != u'"', "quotes dropped");
        char16_t digit = c.unicode();
        Filtra_Numero(digit);
        fuzz::check(digit == 0 || (digit >= u'0' && digit <= u'9') || digit == 8 || digit == 26 || digit == 27 ||
                        digit == u',' || digit == u'-' || digit == u'.',
                    "number filter lets only digits and editing keys through");
    }

    // Dates: a valid text or today, never anything else.
    QString message;
    const QDate today(2026, 12, 31);
    const QString date = Normaliza_Data(text, today, &message);
    fuzz::check(QDate::fromString(date, QStringLiteral("dd/MM/yyyy")).isValid(), "a date comes out", date);
    if (!message.isEmpty()) fuzz::check(date == QStringLiteral("31/12/2026"), "refused date becomes today", date);

    // Accounts.
    const QString formatted = Formata_Conta(text);
    fuzz::check(Formata_Conta(formatted) == formatted || formatted == text, "formatting is stable", formatted);
    if (Valida_Conta(text)) fuzz::check(Valida_Conta(Formata_Conta(text)), "a valid account stays valid", text);
    (void)Remove_Acentos(text);

    // Amounts: what is accepted fits the file and survives its own formats.
    if (const auto money = Money::parse(text)) {
        fuzz::check(money->centavos() >= -kLargestAmount && money->centavos() <= kLargestAmount,
                    "accepted amount fits the 15-digit field", QString::number(money->centavos()));
        fuzz::check(Money::parse(money->format()) == money, "parse(format(x)) == x", money->format());
        fuzz::check(Money::parse(money->plain()) == money, "parse(plain(x)) == x", money->plain());
    }
    const qint64 centavos = in.ConsumeIntegralInRange<qint64>(-kLargestAmount, kLargestAmount);
    const Money exact = Money::fromCentavos(centavos);
    fuzz::check(Money::parse(exact.format()) == exact, "every amount's format reads back", exact.format());
    return 0;
}
