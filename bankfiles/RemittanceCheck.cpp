/*
 * Checks a bank remittance file column by column and gathers what is wrong as FieldFault entries
 * with Portuguese messages. Records go through add() in file order, which counts them, feeds the
 * running totals and sends each one to the check for its type. finish() must follow the last
 * record, because only then can the trailer be judged against the whole file. The current line and
 * record code live in m_line and m_code, and fault() reads them, so they have to be right before a
 * check reports. Checks carry on after a fault unless the rest of the record could not be read
 * sensibly.
 */
#include "bankfiles/RemittanceCheck.h"

#include <QDate>
#include <QFile>

#include <cstring>

#include "bankfiles/Layout.h"
#include "bankfiles/TextFile.h"
#include "store/AccountRule.h"

namespace zav::bankfiles {

namespace {

// Column numbers as the banks' validators print them: three digits.
QString column(int c) { return QStringLiteral("%1").arg(c, 3, 10, QLatin1Char('0')); }

// Takes the column as the messages print it, counted from 1, while plain indexing such as r[149]
// counts from 0 and means column 150. The range must lie inside the record; add() ensures that by
// turning away records of another length first.
QByteArrayView at(QByteArrayView r, int position, int length) {
    return r.sliced(position - 1, length);
}

// An empty field is not a number, so it gives false, unlike allBlank(), where an empty field
// passes. Signs, spaces and separators fail too.
bool allDigits(QByteArrayView f) {
    if (f.isEmpty()) return false;
    for (char c : f) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Only the space character counts as blank; a tab, a NUL or a zero makes the field filled.
bool allBlank(QByteArrayView f) {
    for (char c : f) {
        if (c != ' ') return false;
    }
    return true;
}

// Tells a given account from a field of blanks or punctuation alone. Zeros are digits, so an
// account of all zeros still counts as given.
bool hasLetterOrDigit(QByteArrayView f) {
    for (char c : f) {
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    }
    return false;
}

// A field decoded into `into`, reusing its room: the check runs once a record of a remittance
// of any size, and these fields are plain ASCII nearly always.
void decode(QByteArrayView bytes, QString& into) {
    // One byte from 0x80 up sends the whole field through the Windows-1252 conversion. Below that
    // the byte and its character code are the same, so the loop further down can widen them one by
    // one.
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            into = fromWindows1252(bytes);
            return;
        }
    }
    into.resize(bytes.size());
    QChar* out = into.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) out[i] = QLatin1Char(bytes[i]);
}

// Expects YYYYMMDD. The digit and length test comes first because n() subtracts '0' from each byte
// without looking at it. "20240229" gives 2024, 2, 29 and passes; "20230229" is all digits but
// names no real day and fails.
bool validDate(QByteArrayView f) {
    if (!allDigits(f) || f.size() != 8) return false;
    const auto n = [&](int from, int len) {
        int v = 0;
        for (int i = from; i < from + len; ++i) v = v * 10 + (f[i] - '0');
        return v;
    };
    return QDate(n(0, 4), n(4, 2), n(6, 2)).isValid();
}

QString quoted(QByteArrayView f) {
    return QLatin1Char('"') + fromWindows1252(f) + QLatin1Char('"');
}

QString quoted(const QString& s) { return QLatin1Char('"') + s + QLatin1Char('"'); }

// The records a company sends to its bank (the interbank manual's list for a remittance).
bool isRemittanceRecord(char code) {
    // strchr also finds the terminating NUL of the list, so a record starting with a zero byte
    // would count as known without the second condition.
    return std::strchr("ACDEIJKLZ", code) != nullptr && code != '\0';
}

}  // namespace

// Builds the line shown to the user, for example "Linha 3, colunas 045 a 052, registro E: data de
// vencimento inválida". A single column uses the singular form, and a warning gets "aviso: "
// before the problem.
QString FieldFault::text() const {
    const QString columns = first == last
                                ? QStringLiteral("coluna ") + column(first)
                                : QStringLiteral("colunas ") + column(first) + QStringLiteral(" a ") +
                                      column(last);
    const QString where = QStringLiteral("Linha %1, ").arg(line) + columns;
    const QString told = severity == Severity::Warning ? QStringLiteral("aviso: ") + problem : problem;
    // A blank code stands for an empty file or an empty record, and also for a record that starts
    // with a space; there is no type worth naming then.
    if (record == ' ') return where + QStringLiteral(": ") + told;
    return where + QStringLiteral(", registro ") + QLatin1Char(record) + QStringLiteral(": ") + told;
}

// The reference header is built once from placeholder values. It serves only for comparing fill
// columns, from 99 on, or from 117 on for a commitment profile, so the agreement, name, date and
// NSA given here are never compared with a file.
RemittanceCheck::RemittanceCheck(const BankProfile& profile, Scope scope)
    : m_profile(profile), m_clientFields(profile.checksClientFields), m_warnings(scope == Scope::All) {
    HeaderValues values;
    values.agreementCode = QStringLiteral("1");
    values.companyName = QStringLiteral("X");
    values.generationDate = QDate(2000, 1, 1);
    values.nsa = 1;
    m_headerReference = profile.header(values);
}

// Has to be called before the header is added, since the agreement is compared there. An empty
// list still switches the comparison on, and then no agreement is known.
void RemittanceCheck::setAgreements(const QStringList& agreements) {
    m_checkAgreement = true;
    m_agreements = agreements;
}

// The single way a fault is recorded. Unwanted warnings leave before anything is counted. After
// that the counters and the sink see each fault, while the stored list stops at kKept, so a badly
// broken file cannot fill memory.
void RemittanceCheck::fault(int first, int last, const QString& problem, Severity severity) {
    if (severity == Severity::Warning && !m_warnings) return;
    ++m_count;
    if (severity == Severity::Error) ++m_errors;
    FieldFault f{m_line, first, last, m_code, problem, severity};
    // The sink must come before the append, which moves the fault away.
    if (m_sink) m_sink(f);
    if (m_faults.size() < kKept) m_faults.append(std::move(f));
}

// Compares columns first to last, both included, with the same columns of a record the profile
// wrote. A difference gives one fault for the whole range, however many bytes differ.
void RemittanceCheck::compareFill(QByteArrayView r, const QByteArray& reference, int first, int last,
                                  const QString& problem) {
    if (r.sliced(first - 1, last - first + 1) != QByteArrayView(reference).sliced(first - 1, last - first + 1))
        fault(first, last, problem);
}

// Counting and totalling come before any check, so records that are later turned away still take
// part in the trailer's comparison.
void RemittanceCheck::add(QByteArrayView record) {
    ++m_records;
    m_line = m_records;
    m_totals.add(record);
    // A trailer followed by more records was not the last one.
    if (m_trailerSeen && m_trailerLine == m_line - 1) {
        const qint64 line = m_line;
        m_line = m_trailerLine;
        m_code = 'Z';
        fault(1, 1, QStringLiteral("o trailler (Z) deve ser o último registro do arquivo"));
        m_line = line;
    }
    m_code = record.isEmpty() ? ' ' : record.front();
    // The record is copied because finish() needs the last one after the caller's view may have
    // moved on to other bytes.
    m_last.resize(record.size());  // reuses its room
    if (!record.isEmpty()) std::memcpy(m_last.data(), record.data(), size_t(record.size()));
    if (m_code == 'Z') {
        m_trailerSeen = true;
        m_trailerLine = m_line;
    }
    // The column checks below index up to column 150 without testing the length, so a shorter or
    // longer record must stop here with this one fault.
    if (record.size() != kRecordLength) {
        fault(1, kRecordLength,
              QStringLiteral("o registro tem %1 caracteres; deve ter %2").arg(record.size()).arg(kRecordLength));
        return;
    }
    // Reported in addition to the record's own checks: a file that starts with a debit still has
    // that debit examined.
    if (m_line == 1 && m_code != 'A') fault(1, 1, QStringLiteral("o primeiro registro deve ser o header (A)"));
    if (!isRemittanceRecord(m_code)) {
        fault(1, 1, QStringLiteral("registro de tipo ") + quoted(at(record, 1, 1)) +
                        QStringLiteral(" não é enviado numa remessa"));
        return;
    }
    switch (m_code) {
    case 'A':
        // A header further down is still checked field by field after this fault.
        if (m_line != 1) fault(1, 1, QStringLiteral("o header (A) deve ser o primeiro registro do arquivo"));
        checkHeader(record);
        break;
    case 'E':
        checkDebit(record);
        break;
    case 'Z':
        break;  // judged in finish(), against the whole file
    default:
        checkOther(record);
        break;
    }
}

void RemittanceCheck::checkHeader(QByteArrayView r) {
    // Column 2, at index 1. Columns 3-22 are read next in one of two layouts: split into numeric
    // parts for a commitment profile, or as one free text code.
    if (r[1] != kRemittanceCode) fault(2, 2, QStringLiteral("código de remessa deve ser 1"));
    if (m_profile.commitment) checkCommitment(r);
    else checkAgreement(r);
    if (m_checkAgreement) {
        const QString header = fromWindows1252(at(r, 3, 20));
        bool known = false;
        for (const QString& agreement : m_agreements) known = known || m_profile.agreementMatches(header, agreement);
        // A blank agreement gets no warning, because the layout check above has already reported
        // it as an error.
        if (!known && !header.trimmed().isEmpty()) {
            warning(3, 22, m_agreements.size() == 1
                               ? QStringLiteral("convênio ") + quoted(header.trimmed()) +
                                     QStringLiteral(" não é o da empresa (") + quoted(m_agreements.front()) + QLatin1Char(')')
                               : QStringLiteral("convênio ") + quoted(header.trimmed()) +
                                     QStringLiteral(" não é o de nenhuma empresa cadastrada"));
        }
    }
    if (allBlank(at(r, 23, 20))) fault(23, 42, QStringLiteral("nome da empresa em branco"));
    checkHeaderBank(r);
    if (!validDate(at(r, 66, 8))) fault(66, 73, QStringLiteral("data de geração inválida"));
    // The NSA must be six digits from 000001 to 999999.
    if (!allDigits(at(r, 74, 6)) || at(r, 74, 6) == "000000")
        fault(74, 79, QStringLiteral("número sequencial do arquivo (NSA) inválido"));
    checkHeaderReserved(r);
}

// Surrounding blanks are padding and do not count towards the length. The length and digit rules
// are tested separately, so one code can break both. A space inside the code fails the digit rule.
void RemittanceCheck::checkAgreement(QByteArrayView r) {
    const QString code = fromWindows1252(at(r, 3, 20)).trimmed();
    if (code.isEmpty()) {
        fault(3, 22, QStringLiteral("código do convênio em branco"));
        return;
    }
    if (code.size() > m_profile.agreementLength)
        fault(3, 22, QStringLiteral("código do convênio com mais de %1 caracteres").arg(m_profile.agreementLength));
    if (m_profile.agreementDigitsOnly && !allDigits(code.toLatin1()))
        fault(3, 22, QStringLiteral("código do convênio deve ter só algarismos"));
}

// The bank's code, name, layout version and service, each as the bank reads it.
void RemittanceCheck::checkHeaderBank(QByteArrayView r) {
    // The view refers to a temporary byte array that lives only until the end of this comparison;
    // it must not be kept in a variable.
    if (at(r, 43, 3) != QByteArrayView(m_profile.code.toLatin1()))
        fault(43, 45, QStringLiteral("código do banco ") + quoted(at(r, 43, 3)) +
                          QStringLiteral("; o banco desta pasta é ") + quoted(m_profile.code));
    if (!m_profile.readsName(fromWindows1252(at(r, 46, 20))))
        fault(46, 65, QStringLiteral("nome do banco deve ser ") + quoted(m_profile.headerName.trimmed()));
    const QString version = fromWindows1252(at(r, 80, 2));
    if (!m_profile.readsVersion(version)) {
        // The message lists the profile's own version first and then the others it reads, each in
        // quotes, with singular or plural wording to match.
        QStringList versions{m_profile.version};
        versions += m_profile.otherVersions;
        for (QString& v : versions) v = quoted(v);
        fault(80, 81, QStringLiteral("versão do layout ") + quoted(version) +
                          (versions.size() == 1 ? QStringLiteral("; o banco usa a versão ") + versions.front()
                                                : QStringLiteral("; o banco usa as versões ") + versions.join(QStringLiteral(", "))));
    }
    if (!m_profile.readsService(fromWindows1252(at(r, 82, 17))))
        fault(82, 98, QStringLiteral("identificação do serviço deve ser ") + quoted(m_profile.services.front()));
}

// Caixa: 3-8 the agreement, 9-10 the commitment type, 11-14 its number, 15-22 blanks.
void RemittanceCheck::checkCommitment(QByteArrayView r) {
    if (!allDigits(at(r, 3, 6))) fault(3, 8, QStringLiteral("código do convênio deve ter 6 algarismos"));
    if (at(r, 9, 2) != "11")
        fault(9, 10, QStringLiteral("tipo de compromisso ") + quoted(at(r, 9, 2)) +
                         QStringLiteral("; o débito automático é \"11\""));
    if (!allDigits(at(r, 11, 4))) fault(11, 14, QStringLiteral("número do compromisso deve ter 4 algarismos"));
    if (!allBlank(at(r, 15, 8))) fault(15, 22, QStringLiteral("posições reservadas devem ficar em branco"));
}

// 99-150 as the bank fills them: blanks, or TESTE at 146-150 (the interbank manual's test file);
// Caixa's commitment account, environments and record number.
void RemittanceCheck::checkHeaderReserved(QByteArrayView r) {
    const QString reserved = QStringLiteral("posições reservadas fora do preenchimento do banco");
    if (!m_profile.commitment) {
        // The test mark is accepted only when the profile does not number its records. In that
        // case the comparison ends at column 145; otherwise it runs to 150 and "TESTE" counts as a
        // difference.
        const int last = at(r, 146, 5) == "TESTE" && !m_profile.recordSequence ? 145 : 150;
        compareFill(r, m_headerReference, 99, last, reserved);
        return;
    }
    // Anything but digits is an error. Sixteen zeros are well formed and only earn a warning,
    // which is why the zero test sits in the else branch.
    if (!allDigits(at(r, 99, 16)))
        fault(99, 114, QStringLiteral("conta do compromisso deve ter 16 algarismos (agência, operação, conta e dígito)"));
    else if (at(r, 99, 16) == "0000000000000000")
        warning(99, 114, QStringLiteral("conta do compromisso em zeros (a empresa não tem a conta do compromisso cadastrada)"));
    if (r[114] != 'P' && r[114] != 'T') fault(115, 115, QStringLiteral("ambiente do cliente deve ser P (produção) ou T (teste)"));
    if (r[115] != 'P' && r[115] != 'T') fault(116, 116, QStringLiteral("ambiente da Caixa deve ser P (produção) ou T (teste)"));
    // The rest is compared in three pieces so that a wrong record number at 144-149 gets its own
    // message instead of the general one.
    compareFill(r, m_headerReference, 117, 143, reserved);
    compareFill(r, m_headerReference, 144, 149, QStringLiteral("número do registro no arquivo deve ser \"000000\""));
    compareFill(r, m_headerReference, 150, 150, reserved);
}

void RemittanceCheck::checkDebit(QByteArrayView r) {
    // Corvelta's files take a debit with no client id at the company (written as blanks) and
    // leave the account's digit to the client form (BankProfile::checksClientFields).
    if (m_clientFields && allBlank(at(r, 2, 25)))
        fault(2, 26, QStringLiteral("identificação do cliente na empresa em branco"));

    checkAccount(r);
    if (!validDate(at(r, 45, 8))) fault(45, 52, QStringLiteral("data de vencimento inválida"));
    if (!allDigits(at(r, 53, 15))) fault(53, 67, QStringLiteral("valor do débito deve ter só algarismos"));
    const QByteArrayView currency = at(r, 68, 2);
    if (currency != QByteArrayView(kCurrencyCode) && currency != "01")
        fault(68, 69, QStringLiteral("código da moeda inválido (03 real, 01 UFIR)"));
    checkHolder(r);
    if (m_profile.recordSequence) {
        checkScheduling(r);
        const QByteArray expected = QByteArray::number(m_line - 1).rightJustified(6, '0');
        if (at(r, 144, 6) != QByteArrayView(expected))
            fault(144, 149, QStringLiteral("número do registro no arquivo deve ser ") + quoted(QString::fromLatin1(expected)));
    }
    // Caixa's manual adds 5, the registration of an optant.
    if (m_profile.commitment) {
        if (r[149] != '0' && r[149] != '1' && r[149] != '5')
            fault(150, 150, QStringLiteral("código de movimento inválido (0 débito, 1 cancelamento, 5 cadastro de optante)"));
    } else if (r[149] != '0' && r[149] != '1') {
        fault(150, 150, QStringLiteral("código de movimento inválido (0 débito, 1 cancelamento)"));
    }
    // A repeated debit can only give a warning, so the hashing and the table are spared when
    // warnings are not wanted.
    if (m_warnings) checkRepeated(r);
}

// 27-44 as this bank writes the agency and the account it was given, in any form it reads.
void RemittanceCheck::checkAccount(QByteArrayView r) {
    // Agency and account are decoded into members so their room is reused from one debit to the
    // next.
    decode(at(r, 27, 4), m_agency);
    decode(at(r, 31, 14), m_account);
    if (m_profile.needsAgency()) {
        const QByteArrayView a = at(r, 27, 4);
        if (!allDigits(a) || a == "0000") fault(27, 30, QStringLiteral("agência inválida"));
    } else if (!allBlank(at(r, 27, 4))) {
        fault(27, 30, QStringLiteral("agência deve ficar em branco"));
    }
    // Without an account there is nothing to format or verify, so the remaining steps are left
    // out.
    if (!hasLetterOrDigit(at(r, 31, 14))) {
        fault(31, 44, QStringLiteral("conta em branco"));
        return;
    }
    // Holds columns 27-44: 4 of agency, then 14 of account. The profile writes the account it has
    // just read, and a field already in the bank's form comes out unchanged. The comparison skips
    // the first 4 bytes, as the agency was judged above, and starts in the record at index 30,
    // column 31.
    char reference[18];
    m_profile.writeAgencyAccount(reference, m_agency, m_account);
    bool written = std::memcmp(reference + 4, r.data() + 30, 14) == 0;
    // The other forms the bank reads are tried in turn until one matches. The message still shows
    // the main form as the expected one.
    for (const AccountField& other : m_profile.otherAccountFields) {
        if (written) break;
        char alternative[18];
        m_profile.writeAgencyAccount(alternative, m_agency, m_account, other);
        written = std::memcmp(alternative + 4, r.data() + 30, 14) == 0;
    }
    if (!written) {
        fault(31, 44, QStringLiteral("conta fora do formato do banco (esperado ") +
                          quoted(QByteArrayView(reference + 4, 14)) + QLatin1Char(')'));
        return;
    }
    // The check digit is looked at only after the format has matched, and only where the profile
    // checks client fields and has a digit rule.
    const store::CheckPolicy policy = m_profile.account.policy;
    if (!m_clientFields || policy == store::CheckPolicy::None) return;
    const QString stored = store::formatAccount(m_profile.account, m_account);
    // Only a definite Invalid is reported; other outcomes of the account check pass silently.
    if (store::checkAccount(m_profile.account, m_agency, stored) != store::AccountCheck::Invalid) return;
    fault(31, 44, QStringLiteral("conta inválida (dígito verificador)"),
          policy == store::CheckPolicy::Refuse ? Severity::Error : Severity::Warning);
}

// Caixa: 130-135 the client's scheduling number, which a cancellation names (mandatory, not
// zero), 136-143 filler.
void RemittanceCheck::checkScheduling(QByteArrayView r) {
    if (!m_profile.commitment) return;
    // The repeat check runs only on a number already known to be six digits and not zero, so its
    // conversion to an integer cannot fail.
    if (!allDigits(at(r, 130, 6)) || at(r, 130, 6) == "000000")
        fault(130, 135, QStringLiteral("número do agendamento do cliente obrigatório (6 algarismos, não zero)"));
    else if (m_warnings)
        checkSchedulingRepeated(r);
    if (!allBlank(at(r, 136, 8))) fault(136, 143, QStringLiteral("posições reservadas devem ficar em branco"));
}

// A cancellation names its debit by the scheduling number, so two records of one movement with
// the same number leave the bank unable to tell which one is meant (a debit and its
// cancellation share it by design).
void RemittanceCheck::checkSchedulingRepeated(QByteArrayView r) {
    // Joins number and movement into one integer. Number 000123 with movement '0' (byte 48) gives
    // 1230 + 48 = 1278, and with '1' it gives 1279, so a debit and its cancellation stay apart.
    // The largest value fits easily in 32 bits.
    const quint32 key = quint32(QByteArrayView(at(r, 130, 6)).toUInt()) * 10u + quint32(quint8(r[149]));
    const auto it = m_schedules.constFind(key);
    // The first line seen stays in the table, so a third record with the same key is also reported
    // against the first.
    if (it == m_schedules.cend()) m_schedules.insert(key, m_line);
    else warning(130, 135, QStringLiteral("número do agendamento repetido: o mesmo da linha %1").arg(*it));
}

// The same debit twice in one file (agency, account, due date, amount and movement): the bank
// takes both, and the client is debited twice.
void RemittanceCheck::checkRepeated(QByteArrayView r) {
    // 41 columns from 27 to 67: agency 4, account 14, due date 8, amount 15. The client's
    // identification is outside the key, so two records with different ids still count as the same
    // debit.
    const QByteArrayView key = at(r, 27, 41);
    // Only the hash is stored, not the 41 bytes. The movement is mixed into the top byte, so the
    // same debit with '0' and with '1' gives two different values.
    const quint64 hash = qHashBits(key.data(), size_t(key.size()), 0x5eed) ^ (quint64(quint8(r[149])) << 56);
    const auto it = m_debits.constFind(hash);
    if (it == m_debits.cend()) m_debits.insert(hash, m_line);
    else warning(27, 67, QStringLiteral("débito repetido: mesma agência, conta, vencimento e valor da linha %1").arg(*it));
}

void RemittanceCheck::checkHolder(QByteArrayView r) {
    // How the payer's CPF or CNPJ is laid out depends on the profile, and so does which of the
    // columns after the amount must be blank.
    switch (m_profile.holder) {
    case HolderField::Corvelta:
        if (r[129] != '0' && r[129] != '1' && r[129] != '2')
            fault(130, 130, QStringLiteral("tipo de identificação inválido (0, 1 ou 2)"));
        if (r[130] != '0') fault(131, 131, QStringLiteral("posição deve ser \"0\""));
        if (!allDigits(at(r, 132, 14))) fault(132, 145, QStringLiteral("CNPJ/CPF deve ter só algarismos"));
        if (!allBlank(at(r, 146, 4))) fault(146, 149, QStringLiteral("posições reservadas devem ficar em branco"));
        break;
    case HolderField::Standard05:
        // No CPF/CNPJ given: blanks, or the type "0" and zeros as Corvelta's writer leaves it.
        if (allBlank(at(r, 130, 16)) || (r[129] == '0' && at(r, 131, 15) == QByteArrayView("000000000000000")))
            break;
        if (r[129] != '1' && r[129] != '2')
            fault(130, 130, QStringLiteral("tipo de identificação inválido (1 CNPJ, 2 CPF)"));
        if (!allDigits(at(r, 131, 15))) fault(131, 145, QStringLiteral("CNPJ/CPF deve ter só algarismos"));
        // A profile that numbers its records uses 144-149 for that number, so 146-149 can be
        // required blank only for the others.
        if (!m_profile.recordSequence && !allBlank(at(r, 146, 4)))
            fault(146, 149, QStringLiteral("posições reservadas devem ficar em branco"));
        break;
    case HolderField::Blank:
        // Caixa's 130-149 hold its own fields (checkScheduling, the record number).
        if (!m_profile.recordSequence && !allBlank(at(r, 130, 20)))
            fault(130, 149, QStringLiteral("posições reservadas devem ficar em branco"));
        break;
    case HolderField::Itau:
        if (!allDigits(at(r, 136, 14))) fault(136, 149, QStringLiteral("CNPJ/CPF deve ter só algarismos"));
        break;
    }
}

void RemittanceCheck::checkOther(QByteArrayView r) {
    switch (m_code) {
    case 'C':
    case 'D':
        if (allBlank(at(r, 2, 25))) fault(2, 26, QStringLiteral("identificação do cliente na empresa em branco"));
        // Movement codes differ by type: a D record takes 0 or 1, a C record 1 or 2, so they
        // cannot share one test.
        if (m_code == 'D' && r[149] != '0' && r[149] != '1')
            fault(150, 150, QStringLiteral("código de movimento inválido (0 alteração, 1 exclusão)"));
        if (m_code == 'C' && r[149] != '1' && r[149] != '2')
            fault(150, 150, QStringLiteral("código de movimento inválido (1 exclusão, 2 inclusão)"));
        break;
    case 'I':
        if (allBlank(at(r, 2, 25))) fault(2, 26, QStringLiteral("identificação do cliente na empresa em branco"));
        if (r[26] != '1' && r[26] != '2') fault(27, 27, QStringLiteral("tipo de identificação inválido (1 CNPJ, 2 CPF)"));
        if (!allDigits(at(r, 28, 14))) fault(28, 41, QStringLiteral("CNPJ/CPF deve ter só algarismos"));
        break;
    case 'J':
        if (!allDigits(at(r, 2, 6))) fault(2, 7, QStringLiteral("NSA do arquivo confirmado inválido"));
        if (!validDate(at(r, 8, 8))) fault(8, 15, QStringLiteral("data de geração inválida"));
        if (!allDigits(at(r, 16, 6))) fault(16, 21, QStringLiteral("total de registros deve ter só algarismos"));
        if (!allDigits(at(r, 22, 17))) fault(22, 38, QStringLiteral("valor total deve ter só algarismos"));
        if (!validDate(at(r, 39, 8))) fault(39, 46, QStringLiteral("data do processamento inválida"));
        break;
    case 'L':
        // Four dates of 8 columns side by side: 2-9, 10-17, 18-25 and 26-33. Each bad one is
        // reported on its own.
        for (int p : {2, 10, 18, 26}) {
            if (!validDate(at(r, p, 8))) fault(p, p + 7, QStringLiteral("data inválida"));
        }
        break;
    // Of the accepted types only K ends up here; nothing beyond its length and code is checked.
    default:
        break;
    }
}

// Needs a record of full length and totals that already cover the whole file, so it is called from
// finish() only.
void RemittanceCheck::checkTrailer(QByteArrayView r) {
    const TrailerTotals::Verdict v = m_totals.check(r);
    // A number that cannot be read is reported as such and not compared as well, so each of the
    // two totals gives at most one fault.
    if (!v.countReadable)
        fault(2, 7, QStringLiteral("total de registros deve ter só algarismos"));
    else if (!v.countMatches())
        fault(2, 7, QStringLiteral("o trailler informa %1 registros e o arquivo tem %2").arg(v.declaredCount).arg(v.records));
    if (!v.amountReadable)
        fault(8, 24, QStringLiteral("valor total deve ter só algarismos"));
    else if (!v.amountMatches())
        fault(8, 24, v.amountText());
    // The reference trailer is written from what was really counted and summed. Its columns before
    // 25 are not compared, because the two totals have already been judged with messages that show
    // the values.
    const QByteArray reference = m_profile.trailer(v.records, v.summedCentavos);
    const QString reserved = QStringLiteral("posições reservadas fora do preenchimento do banco");
    if (!m_profile.recordSequence) {
        compareFill(r, reference, 25, 150, reserved);
        return;
    }
    compareFill(r, reference, 25, 143, reserved);
    compareFill(r, reference, 144, 149, QStringLiteral("número do registro no arquivo deve ser ") +
                                            quoted(QByteArrayView(reference).sliced(143, 6)));
    compareFill(r, reference, 150, 150, reserved);
}

void RemittanceCheck::finish() {
    if (m_records == 0) {
        m_line = 1;
        m_code = ' ';
        fault(1, kRecordLength, QStringLiteral("arquivo vazio"));
        return;
    }
    m_line = m_records;
    m_code = m_last.isEmpty() ? ' ' : m_last.front();
    if (m_code != 'Z') {
        fault(1, 1, QStringLiteral("o último registro deve ser o trailler (Z)"));
        return;
    }
    // A trailer of the wrong length was already reported by add(), and its columns cannot be read.
    if (m_last.size() == kRecordLength) checkTrailer(m_last);
}

// Warnings never turn into errors here: a file with two warnings alone reads "nenhum erro, 2
// aviso(s)".
QString RemittanceCheck::countText() const {
    QString text = m_errors == 0 ? QStringLiteral("nenhum erro") : QStringLiteral("%1 erro(s)").arg(m_errors);
    if (warningCount() > 0) text += QStringLiteral(", %1 aviso(s)").arg(warningCount());
    return text;
}

QStringList RemittanceCheck::texts() const {
    QStringList out;
    out.reserve(m_faults.size() + 1);
    for (const FieldFault& f : m_faults) out.append(f.text());
    // m_count goes on after the stored list is full, so the difference is the number of faults
    // left out; the extra place reserved above is for this closing line.
    if (m_count > m_faults.size())
        out.append(QStringLiteral("... e mais %1 erro(s)").arg(m_count - m_faults.size()));
    return out;
}

// True means the file was read to its end, not that it is correct; the findings are in the check.
// Pass a new RemittanceCheck for each file, because line numbers and totals continue from whatever
// it has already received.
bool checkRemittanceFile(const QString& path, RemittanceCheck& check, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    LineReader reader(file);
    QByteArrayView line;
    while (reader.readLine(line)) check.add(line);
    // readLine() also stops on a read failure, so this must be asked before finish(). Otherwise a
    // file cut short by the failure would be reported as lacking its trailer.
    if (reader.hasError()) {
        if (error) *error = reader.errorString();
        return false;
    }
    check.finish();
    return true;
}

}  // namespace zav::bankfiles
