#include "bankfiles/BankProfile.h"

#include <QRegularExpression>

#include <algorithm>
#include <cstring>

#include "bankfiles/FileKind.h"
#include "bankfiles/Layout.h"
#include "bankfiles/TextFile.h"
#include "services/RunContext.h"
#include "store/BankChoice.h"
#include "store/ReturnCodes.h"
#include "store/Suporte.h"

namespace zav::bankfiles {

namespace {

using store::CheckDigit;
using store::CheckPolicy;

const QStringList kReadsAll = {QStringLiteral("04"), QStringLiteral("05"), QStringLiteral("06")};
const QStringList kRet = {QStringLiteral("*.ret")};

store::AccountRule rule(CheckDigit digit, CheckPolicy policy, bool hasCheckDigit = true) {
    store::AccountRule r;
    r.digit = digit;
    r.policy = policy;
    r.agencyRequired = true;
    r.hasCheckDigit = hasCheckDigit;
    r.maxSignificant = 14;
    r.form = store::AccountForm::Significant;
    return r;
}

BankProfile bank(const char* code, const char* name, const char* headerName, const char* version,
                 store::AccountRule account, AccountField field, HolderField holder) {
    BankProfile p;
    p.code = QLatin1String(code);
    p.name = QString::fromUtf8(name);
    p.headerName = QLatin1String(headerName);
    p.version = QLatin1String(version);
    p.returnVersions = kReadsAll;
    p.account = account;
    p.accountField = field;
    p.holder = holder;
    p.returnPatterns = kRet;
    p.panelText = p.code + QStringLiteral(" - ") + p.headerName.trimmed();
    return p;
}

// The table. Sources (the interbank manual version 04 in full, Caixa's SIACC manual in full,
// banks' and libraries' files, real files we hold) are named in each row; where they disagree
// the row says what it took.
QList<BankProfile> makeProfiles() {
    QList<BankProfile> list;

    // 857: the bank the program was written for, exactly as it always was.
    {
        BankProfile p;
        p.code = QStringLiteral("857");
        p.name = QStringLiteral("CORVELTA");
        p.headerName = QLatin1String(kBankName);
        p.version = QLatin1String(kLayoutVersion);
        p.checksReturnBank = false;  // the header's bank and version were never checked
        p.agreementLength = 6;
        p.agreementDigitsOnly = true;
        p.agreementCheck = AgreementCheck::FirstFour;
        p.account = store::corveltaAccountRule();
        p.accountField = {10, Align::Left, ' '};
        p.holder = HolderField::Corvelta;
        p.resultMatch = ResultMatch::EchoedRow;
        p.records = RecordSet::Corvelta;
        p.checksClientFields = false;
        p.codeStored = false;  // the bank of every database made before profiles
        p.panelText = QStringLiteral("CORVELTA S/A - Banco Corvelta");
        p.writtenFor = true;
        p.formShowsRowBank = true;
        list.append(p);
    }

    // 001 Banco do Brasil. Version 05 and the name as in a real BB header (a public file's
    // comment); returns of 04 (the manual BB distributes) read too. Account left-aligned as in a
    // remittance BB accepted (agency 1487, "105327"); two libraries zero-fill it right-aligned
    // instead, which the field below can be set to ({14, Right, '0'}). Check digit mod 11 with
    // "X": it matches every BB account of a public payee list we checked it on, but not the
    // accepted file's "105327" read as account + digit, so it warns and does not refuse.
    {
        BankProfile p = bank("001", "Banco do Brasil", "BANCO DO BRASIL", "05",
                             rule(CheckDigit::BancoDoBrasil, CheckPolicy::Warn),
                             {0, Align::Left, ' '}, HolderField::Standard05);
        // Both account forms are real (the accepted file's and the public header's E line).
        p.otherAccountFields = {{14, Align::Right, '0'}};
        // "Banco do Brasil S.A." and "BB" in two libraries; version 04 in the manual BB
        // distributes and two libraries.
        p.otherNames = {QStringLiteral("BANCO DO BRASIL S.A."), QStringLiteral("BANCO DO BRASIL SA"),
                        QStringLiteral("BB")};
        p.otherVersions = {QStringLiteral("04")};
        list.append(p);
    }

    // 033 Santander. Version 04 (a library for this bank writes 04); name as that library.
    // Account left-aligned as in a real return ("0001", "010458466"). The published check
    // digit (agency + 8 digits) matches real accounts of a payee list but gives 7 for that
    // return's 01045846-6: it warns.
    {
        BankProfile p = bank("033", "Santander", "SANTANDER", "04",
                             rule(CheckDigit::Santander, CheckPolicy::Warn),
                             {0, Align::Left, ' '}, HolderField::Blank);
        p.otherNames = {QStringLiteral("BANCO SANTANDER S.A."), QStringLiteral("BANCO SANTANDER")};
        list.append(p);
    }

    // 041 Banrisul. Version 05 (its own manual, version 05 of 01.05.2007; the section on its
    // account code was not readable). Account as the manual's alphanumeric field: left-aligned.
    // Check digit (9 digits, weights 3,2,4,7,6,5,4,3,2) agrees with every Banrisul account we
    // know of: it refuses.
    {
        BankProfile p = bank("041", "Banrisul", "BANRISUL", "05",
                             rule(CheckDigit::Banrisul, CheckPolicy::Refuse),
                             {0, Align::Left, ' '}, HolderField::Standard05);
        list.append(p);
    }

    // 047 Banese (Banco do Estado de Sergipe). No manual found; version 04, the one published
    // in full. Account as a real return writes it: 14 digits zero-filled, its check digit
    // included; no published check-digit rule, so none is applied.
    {
        BankProfile p = bank("047", "Banese", "BANESE", "04",
                             rule(CheckDigit::None, CheckPolicy::None, false),
                             {14, Align::Right, '0'}, HolderField::Blank);
        list.append(p);
    }

    // 104 Caixa (SIACC manual, read in full). Version 04, bank name as Caixa's own headers
    // write it. The agreement in three parts (code, commitment type 11, number), "DEB AUTOMAT",
    // the company's commitment account and environments at 99-116. 31-44: operation (3),
    // account (8), digit (1), two blanks; 144-149 number every record; the B movement sits at
    // 149; E 130-135 carries the debit's scheduling number (lots/LotCreation.h), which a
    // cancellation names again. Its own return codes (store/ReturnCodes.h). The check digit over agency +
    // operation + account matches real accounts only when their operation is known, and new
    // 9-digit accounts do not fit it: it warns.
    {
        BankProfile p = bank("104", "Caixa Econômica Federal", "CAIXA ECON. FEDERAL", "04",
                             rule(CheckDigit::Caixa, CheckPolicy::Warn),
                             {12, Align::Left, ' '}, HolderField::Blank);
        p.recordSequence = true;
        p.optionKindPosition = 149;
        p.agreementLength = 12;  // 003-008 agreement, 009-010 commitment type, 011-014 number
        p.agreementDigitsOnly = true;
        p.commitment = true;
        p.services = {QStringLiteral("DEB AUTOMAT")};  // the manual's text for type-11 commitments
        p.otherNames = {QStringLiteral("CAIXA"), QStringLiteral("CAIXA ECONOMICA FEDERAL")};
        list.append(p);
    }

    // 237 Bradesco. No debit manual found: version 04 and the manual's alphanumeric account
    // field (left-aligned). Check digit (7 digits, "P" for remainder 1, also taken as "0")
    // agrees with every Bradesco account we know of: it refuses.
    {
        BankProfile p = bank("237", "Bradesco", "BRADESCO", "04",
                             rule(CheckDigit::Bradesco, CheckPolicy::Refuse),
                             {0, Align::Left, ' '}, HolderField::Blank);
        list.append(p);
    }

    // 341 Itaú (SISDEB, its version 4.0 of the interbank layout). Agreement 13 characters at
    // 3-15; 31-38 blanks, 39-43 account (5), 44 its check digit; E 95-109 interest (zeros),
    // 110-135 blanks, 136-149 CPF/CNPJ. Check digit mod 10 over agency + account agrees with
    // every Itaú account we know of: it refuses.
    {
        BankProfile p = bank("341", "Itaú Unibanco", "BANCO ITAU", "04",
                             rule(CheckDigit::Itau, CheckPolicy::Refuse),
                             {6, Align::Right, ' '}, HolderField::Itau);
        p.agreementLength = 13;
        p.companyUseLength = 25;
        list.append(p);
    }

    // 748 Sicredi. Version 05 and "SICREDI" as in a real return and two libraries. Account
    // left-aligned as the real return writes it (6 digits, 8 blanks); one library zero-pads it
    // to 6 first, which padTo 6 would do. No published check digit.
    {
        BankProfile p = bank("748", "Sicredi", "SICREDI", "05",
                             rule(CheckDigit::None, CheckPolicy::None, false),
                             {0, Align::Left, ' '}, HolderField::Standard05);
        // Version 04 and "SICREDI CENTRAL" as another library writes them; nothing says the
        // bank refuses either.
        p.otherNames = {QStringLiteral("SICREDI CENTRAL")};
        p.otherVersions = {QStringLiteral("04")};
        list.append(p);
    }

    // 756 Sicoob. Version 04, name and account as the one library for it writes them: 14 digits
    // zero-filled right-aligned. No published check digit.
    {
        BankProfile p = bank("756", "Sicoob", "SICOOB", "04",
                             rule(CheckDigit::None, CheckPolicy::None, false),
                             {14, Align::Right, '0'}, HolderField::Blank);
        list.append(p);
    }
    return list;
}

bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Agreement codes compared whole: letters and digits only, upper-cased, leading zeros dropped
// (a bank may zero-fill the field, another blank-fill it).
QString agreementKey(QStringView text) { return store::accountKey(text); }

}  // namespace

const QList<BankProfile>& bankProfiles() {
    static const QList<BankProfile> list = makeProfiles();
    return list;
}

const BankProfile* findProfile(QStringView code) {
    const QString trimmed = code.trimmed().toString();
    for (const BankProfile& p : bankProfiles()) {
        if (p.code == trimmed) return &p;
    }
    return nullptr;
}

const BankProfile& corveltaProfile() { return bankProfiles().front(); }

const BankProfile& folderProfile(store::Database& db) {
    const BankProfile* p = findProfile(store::storedBankCode(db));
    return p ? *p : corveltaProfile();
}

void useFolderProfile(RunContext& context) {
    const BankProfile& profile = folderProfile(context.db);
    context.setBank(profile);
    // The reports' queries join ZAV_Cod_Retorno: it holds the bank's own table. A table that
    // cannot be written keeps the one it has (the next start tries again).
    store::keepReturnCodes(context.db, profile);
}

const BankProfile& profileOf(const RunContext& context) {
    const QList<BankProfile>& table = bankProfiles();
    const auto* bank = &context.bank();
    for (const BankProfile& p : table) {
        if (static_cast<const store::FolderBank*>(&p) == bank) return p;
    }
    qFatal("run context with a bank outside the profile table");
}

bool BankProfile::namesReturn(const QString& fileName) const {
    if (isRecordFile(fileKind(fileName))) return true;
    for (const QString& pattern : returnPatterns) {
        const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(pattern),
                                    QRegularExpression::CaseInsensitiveOption);
        if (re.match(fileName).hasMatch()) return true;
    }
    return false;
}

QStringList BankProfile::returnFilePatterns() const {
    QStringList patterns = {QStringLiteral("*.Cad"), QStringLiteral("*.Dbt")};
    patterns += returnPatterns;
    patterns << QStringLiteral("*.Rap") << QStringLiteral("*.Rel");
    return patterns;
}

QString BankProfile::headerAgreement(QStringView agreementCode) const {
    if (agreementDigitsOnly) {
        QString digits;
        for (QChar c : agreementCode) {
            if (isDigit(c)) digits.append(c);
        }
        return digits;
    }
    return agreementCode.trimmed().toString().toUpper();
}

bool BankProfile::agreementMatches(QStringView header, QStringView agreementCode) const {
    if (agreementCheck == AgreementCheck::FirstFour) {
        // The remittance header carries the agreement's digits, blank-padded: the return echoes
        // them, so its positions 3-6 are compared with the first four of those digits.
        QString digits;
        for (QChar c : agreementCode) {
            if (isDigit(c)) digits.append(c);
        }
        const QChar blank = QLatin1Char(' ');
        return !digits.isEmpty() && header.left(4).toString().leftJustified(4, blank) ==
                                        digits.left(4).leftJustified(4, blank);
    }
    const QString key = agreementKey(agreementCode);
    return !key.isEmpty() && agreementKey(header) == key;
}

void BankProfile::writeAgencyAccount(char* out, QStringView agency, QStringView account,
                                     const AccountField& accountField) const {
    // Written straight into the record, character by character: this runs once per debit of
    // lots of a million rows.
    // 27-30: the agency's last four digits, zero-filled (store::formatAgency's bytes).
    if (needsAgency()) {
        int pos = 4;
        for (qsizetype i = agency.size() - 1; i >= 0 && pos > 0; --i) {
            if (isDigit(agency[i])) out[--pos] = char(agency[i].unicode());
        }
        while (pos > 0) out[--pos] = '0';
    } else {
        std::memset(out, ' ', 4);
    }
    // 31-44: the significant characters (a dotted account: digits only, Formata_Conta's dots
    // dropped), the last ones when more than fit, zero-padded to padTo, aligned and filled.
    char chars[32];
    int n = 0;
    const int limit = accountField.padTo > 0 ? std::min(accountField.padTo, 14) : 14;
    const bool letters = this->account.form == store::AccountForm::Significant;
    for (qsizetype i = account.size() - 1; i >= 0 && n < limit; --i) {
        const char16_t c = account[i].unicode();
        char b = 0;
        if (c >= u'0' && c <= u'9') b = char(c);
        else if (letters && c >= u'a' && c <= u'z') b = char(c - u'a' + 'A');
        else if (letters && c >= u'A' && c <= u'Z') b = char(c);
        if (b) chars[n++] = b;
    }
    while (n < accountField.padTo && n < 14) chars[n++] = '0';
    char* p = out + 4;
    std::memset(p, accountField.fill, 14);
    const int at = accountField.align == Align::Left ? 0 : 14 - n;
    for (int i = 0; i < n; ++i) p[at + i] = chars[n - 1 - i];
}

QString BankProfile::recordAccount(QStringView line) const {
    if (account.form == store::AccountForm::Dotted) return accountFromRecord(line);
    return store::accountKey(field(line, 31, 14));
}

QString BankProfile::recordAgency(QStringView line) const {
    if (!needsAgency()) return QString();
    return store::agencyKey(field(line, 27, 4));
}

QString BankProfile::storedAccountKey(QStringView stored) const {
    return account.form == store::AccountForm::Dotted ? stored.toString()
                                                      : store::accountKey(stored);
}

QString BankProfile::storedAgencyKey(QStringView agency) const {
    return needsAgency() ? store::agencyKey(agency) : QString();
}

namespace {

void putNumber(char* out, int width, qint64 value) {
    quint64 v = value < 0 ? 0 : quint64(value);
    for (int i = width - 1; i >= 0; --i) {
        out[i] = char('0' + v % 10);
        v /= 10;
    }
}

// The digits of text right-aligned in width with zeros (the last ones when more).
void putDigits(char* out, int width, QStringView text) {
    int pos = width;
    for (qsizetype i = text.size() - 1; i >= 0 && pos > 0; --i) {
        if (isDigit(text[i])) out[--pos] = char(text[i].unicode());
    }
    while (pos > 0) out[--pos] = '0';
}

}  // namespace

QByteArray BankProfile::header(const HeaderValues& values) const {
    QByteArray out = headerRecord(values);
    char* p = out.data();
    const QByteArray agreement = toWindows1252(headerAgreement(values.agreementCode));
    std::memset(p + 2, ' ', 20);
    std::memcpy(p + 2, agreement.constData(), size_t(std::min<qsizetype>(agreement.size(), 20)));
    const QByteArray bankCode = code.toLatin1(), bankName = headerName.toLatin1().left(20);
    std::memcpy(p + 42, bankCode.constData(), 3);
    std::memset(p + 45, ' ', 20);
    std::memcpy(p + 45, bankName.constData(), size_t(bankName.size()));
    std::memcpy(p + 79, version.toLatin1().constData(), 2);
    const QByteArray service = services.front().toLatin1().left(17);
    std::memset(p + 81, ' ', 17);
    std::memcpy(p + 81, service.constData(), size_t(service.size()));
    if (commitment) {
        putDigits(p + 98, 16, values.commitmentAccount);
        p[114] = values.companyEnvironment == 'T' ? 'T' : 'P';
        p[115] = values.bankEnvironment == 'T' ? 'T' : 'P';
    }
    if (recordSequence) putNumber(p + 143, 6, 0);
    p[149] = headerLast;
    return out;
}

void BankProfile::writeDebit(char* p, const DebitValues& v, qint64 sequence) const {
    writeDebitRecord(p, v);
    writeAgencyAccount(p + 26, v.agency, v.account);
    // The company's use beyond where this bank keeps it: blanks (the RM_Id is far shorter).
    if (companyUseLength < 60) std::memset(p + 69 + companyUseLength, ' ', size_t(60 - companyUseLength));
    switch (holder) {
    case HolderField::Corvelta:
    case HolderField::Standard05:
        break;
    case HolderField::Blank:
        std::memset(p + 129, ' ', 20);
        break;
    case HolderField::Itau:
        putNumber(p + 94, 15, 0);            // 95-109 interest per day of delay: none
        std::memset(p + 109, ' ', 26);       // 110-135 statement text and reserved
        if (v.cnpjCpfNull) std::memset(p + 135, '0', 14);
        else putDigits(p + 135, 14, v.cnpjCpf);  // 136-149
        break;
    }
    if (recordSequence) {
        putNumber(p + 129, 6, v.scheduling);      // 130-135 the scheduling number
        std::memset(p + 135, ' ', 8);
        putNumber(p + 143, 6, sequence);          // 144-149
    }
}

QByteArray BankProfile::trailer(qint64 recordCount, qint64 totalCentavos) const {
    QByteArray out = trailerRecord(recordCount, totalCentavos);
    if (recordSequence) putNumber(out.data() + 143, 6, recordCount - 1);
    out[149] = trailerLast;
    return out;
}

QString bankReading(QStringView text) {
    QString read = Remove_Acentos(text.toString().toUpper());
    while (read.endsWith(QLatin1Char(' '))) read.chop(1);
    return read;
}

namespace {

bool readsOneOf(QStringView given, QStringView first, const QStringList& others) {
    const QString read = bankReading(given);
    if (read == bankReading(first)) return true;
    for (const QString& other : others) {
        if (read == bankReading(other)) return true;
    }
    return false;
}

}  // namespace

bool BankProfile::readsName(QStringView given) const { return readsOneOf(given, headerName, otherNames); }

bool BankProfile::readsVersion(QStringView given) const {
    return given == version || otherVersions.contains(given.toString());
}

bool BankProfile::readsService(QStringView given) const {
    return readsOneOf(given, services.front(), services.mid(1));
}

QString BankProfile::summary() const {
    return code + QLatin1Char(' ') + headerName.trimmed() + QLatin1Char(' ') + version;
}

}  // namespace zav::bankfiles
