#pragma once

#include <QString>
#include <QStringView>

namespace zav::store {

// How one bank numbers its current accounts: the form a client's account is stored in, its
// check digit, and whether the client needs an agency. The bank profile (bankfiles/BankProfile.h)
// holds one of these; the client form and the import reach it through the run context's bank
// (RunContext::bank().account, services/RunContext.h), since they sit below the bank files.
//
// Corvelta (857) keeps its own rule (Valida_Conta, Formata_Conta: store/Suporte.h). For a real
// bank the account is kept as its significant characters (digits and a check-digit letter such
// as BB's "X" or Bradesco's "P") with a "-" before the check digit when the bank has one, e.g.
// "10532-7"; the digits the user typed, leading zeros included, are kept, because the bank
// expects them back as it sent them.
enum class CheckDigit {
    Corvelta,          // Valida_Conta
    BancoDoBrasil,  // mod 11 over 8 digits, weights 9..2, 10 -> "X", 11 -> "0"
    Santander,      // agency (4) + account (8), weights 9731 9713 1973, units of each product
    Caixa,          // agency (4) + operation (3) + account (8), weights 8..2 9..2, (sum*10) mod 11
    Bradesco,       // 7 digits, weights 2,7,6,5,4,3,2; remainder 0 -> "0", 1 -> "P"
    Itau,           // agency (4) + account (5), mod 10 with weights 2,1 and digit sums
    Banrisul,       // 9 digits, weights 3,2,4,7,6,5,4,3,2; remainder 0 -> 0, 1 -> 6
    None,           // no published rule: not checked
};

// The form an account is stored, written and read back in.
enum class AccountForm {
    Dotted,       // Formata_Conta's digits with dots ("1.234.567"); E 31-44 takes its digits only
    Significant,  // its significant characters, "-" before a check digit ("10532-7")
};

// What a failed check does. A rule refuses only where it accepts every real account we know of;
// elsewhere the form asks and the import lets the account through.
enum class CheckPolicy { Refuse, Warn, None };

struct AccountRule {
    CheckDigit digit = CheckDigit::Corvelta;
    CheckPolicy policy = CheckPolicy::Refuse;
    bool agencyRequired = false;  // the client carries a 4-digit agency (E 27-30)
    bool hasCheckDigit = false;   // the last significant character is the check digit
    int maxSignificant = 14;      // characters of the account (check digit included) it can hold
    AccountForm form = AccountForm::Dotted;
};

// Corvelta (857): no agency, Valida_Conta, Formata_Conta.
const AccountRule& corveltaAccountRule();

enum class AccountCheck { Valid, Invalid, Unchecked };

// The significant characters of an account as typed or read: upper-cased letters and digits,
// everything else (dots, dashes, blanks) dropped. "0.010.458-466" gives "0010458466".
QString accountCharacters(QStringView text);

// What a client's account and agency are matched on in a return: the significant characters with
// leading zeros dropped, so padding and separators never decide a match ("00010532-7", "105327  "
// and "10532-7" are one account; "105327" and "105328" stay two).
QString accountKey(QStringView text);
QString agencyKey(QStringView text);

// The stored form of an account typed or imported (see above); Corvelta (857): its import rule
// and Formata_Conta. Empty when nothing significant was given.
QString formatAccount(const AccountRule& rule, QStringView text);

// The agency as stored: its digits, zero-padded to 4 ("487" -> "0487"); empty when none.
QString formatAgency(QStringView text);

// The check of an account in its stored form (and the agency, for the rules that use it).
AccountCheck checkAccount(const AccountRule& rule, QStringView agency, QStringView account);

// The check digit a rule gives for an account body (digits only) and agency; empty when the rule
// has none or the body does not fit it. The demo and the tests build valid accounts with it.
QString checkDigitOf(CheckDigit digit, QStringView agency, QStringView body);

}  // namespace zav::store
