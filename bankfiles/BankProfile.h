#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "bankfiles/Layout.h"
#include "store/AccountRule.h"
#include "store/Database.h"
#include "store/FolderBank.h"

namespace zav { struct RunContext; }

namespace zav::bankfiles {

// A bank profile: what one bank's variant of the 150-character debit layout (bankfiles/Layout.h)
// makes of the fields the interbank manual leaves to the bank. A data folder exchanges files
// with one bank; every company (agreement) of the folder is with that bank.
//
// How the rest of the program asks it:
// - the folder's bank: useFolderProfile(ctx), once the database is open and upgraded, reads the
//   code stored in it (store/BankChoice.h) and makes that profile the run context's bank; from
//   then on profileOf(ctx) is the folder's whole profile (a routine with no context takes the
//   profile as an argument);
// - the table: bankProfiles() (by code), findProfile("341") (null for an unknown code) and
//   corveltaProfile() (code 857, the bank the program was written for: its profile gives the
//   bytes the program always wrote and reads returns exactly as it always read them);
// - the writers and readers take a profile and call the helpers below for the fields that vary
//   (agreement, agency and account in E, B, C, F, the CPF/CNPJ, position 150 of A and Z, the
//   line end), and take every fixed field from Layout.h as before;
// - the client form and list, which sit below the bank files, read the part they need (the
//   header fields and store::AccountRule: stored form, check digit, agency) as the context's
//   store::FolderBank, which the profile is.
// Where sources disagree, the choice is a field here, not a branch in a writer; each row of the
// table in BankProfile.cpp says what it chose and from which source.

enum class AgreementCheck {
    FirstFour,  // return A 3-6 against the first four digits of EM_Cod_Convenio (Corvelta)
    Whole,      // return A 3-22 against the whole code, blanks, separators and leading zeros aside
};

// E 130-149: the payer's CPF/CNPJ.
enum class HolderField {
    Corvelta,       // 130 type (2 CPF, 1 other, 0 none), 131 "0", 132-145 14 digits
    Standard05,  // version 05: 130 type (1 CNPJ, 2 CPF), 131-145 15 digits: Corvelta's bytes
    Itau,        // 126-135 blanks, 136-149 14 digits (Itaú's own E)
    Blank,       // version 04: 130-149 reserved
};

enum class Align { Left, Right };

// How the results, authorisations and occurrences of a return find the rows they change.
enum class ResultMatch {
    // Corvelta: F 70-129 is the debit row's RM_Id as the remittance wrote it, trusted as it is
    // (the results are held and applied in RM_Id order); B and C name the client by the account
    // as stored (Layout.h accountFromRecord).
    EchoedRow,
    // A real bank: the client by its agency and account keys (ReturnMatch.h); an F answers the
    // row it echoes only when that row is the client's.
    ClientKeys,
};

// The record types the viewer shows.
enum class RecordSet {
    Corvelta,   // A, E, Z, F, B, C, with the boxes the program always showed
    Interbank,  // the same six with the bank's fields, then D, H, I, J, K, L, T and X
};

// E 31-44 (and what B, C, F carry back): the account's significant characters (its digits and
// check-digit letter, no separators), zero-padded on the left up to `padTo` (keeping the last
// `padTo` when longer; 0: as they are), placed in the 14 positions by `align` and filled with
// `fill`. Corvelta (857): padTo 10, left, blanks (ten digits right-aligned, four blanks).
struct AccountField {
    int padTo = 0;
    Align align = Align::Left;
    char fill = ' ';
};

// The fields every layer reads (code, name, headerName, version, agreementLength, account) are
// the store::FolderBank it is.
struct BankProfile : store::FolderBank {
    // A 80-81 a return may carry; empty: not checked. Versions 04, 05 and 06 place every field a
    // return is read by (1-69, 70-129, 150) alike, so a bank known in any of them reads all three.
    QStringList returnVersions;
    bool checksReturnBank = true;  // a return's A 43-45 must be `code`

    AgreementCheck agreementCheck = AgreementCheck::Whole;

    AccountField accountField;    // E 31-44 as written
    // Other forms of E 31-44 the bank reads too (a remittance check accepts them; a return is
    // matched on the account key, which every form gives alike).
    QList<AccountField> otherAccountFields;

    // A remittance header as the bank reads it: the names (A 46-65), versions (A 80-81) and
    // service texts (A 82-98) some source shows the bank taking, compared as a bank reads a name
    // (bankReading: letter case, accents and trailing blanks aside). The writer puts headerName,
    // version and the first service.
    QStringList otherNames;
    QStringList otherVersions;
    QStringList services = {QLatin1String(kService)};
    HolderField holder = HolderField::Standard05;
    // E/F 70-: the company's use, where the debit row's RM_Id goes and comes back (60 positions;
    // Itaú uses 70-94 and gives 95-149 other fields).
    int companyUseLength = 60;
    int optionKindPosition = 150;  // B: exclusion (1) / inclusion (2); Caixa puts it at 149
    bool recordSequence = false;   // Caixa: 144-149 number every record (A 000000, E from 1, Z)
    char headerLast = ' ';         // A 150
    char trailerLast = ' ';        // Z 150
    QByteArray lineEnd = "\r\n";   // written after every record, the last one too
    // Every profile reads records ended by CR LF, LF or CR, the last one with or without an end
    // (LineReader), since banks' transfer programs differ and nothing else can be ended so.

    // Return files the bank names otherwise than *.Cad / *.Dbt (matched in any letter case).
    QStringList returnPatterns;

    ResultMatch resultMatch = ResultMatch::ClientKeys;
    RecordSet records = RecordSet::Interbank;
    // The remittance check refuses a debit without the client's id at the company (E 2-26) and,
    // where the bank's rule refuses, an account its check digit refuses. Corvelta's files never
    // had either checked: its accounts are checked when the client is typed.
    bool checksClientFields = true;
    // The folder's database records the bank's code (store/BankChoice.h). The bank a database
    // without a code is read as keeps none, as every folder made before profiles.
    bool codeStored = true;

    // Whether a file of this name is a debit or authorisation return for the return run: the
    // extensions Cad and Dbt, and this bank's own names (returnPatterns), in any letter case.
    bool namesReturn(const QString& fileName) const;
    // The patterns the return window and the batch run list: "*.Cad", "*.Dbt", the bank's own,
    // "*.Rap", "*.Rel".
    QStringList returnFilePatterns() const;
    bool needsAgency() const { return account.agencyRequired; }

    // ---- the fields that vary ---------------------------------------------------------------

    // A 3-22 of a remittance.
    QString headerAgreement(QStringView agreementCode) const;
    // Whether a return header's A 3-22 names the company's agreement.
    bool agreementMatches(QStringView headerAgreement, QStringView agreementCode) const;

    // E 27-44 at out (18 bytes): the agency (4) and the account as this bank writes them.
    void writeAgencyAccount(char* out, QStringView agency, QStringView account) const {
        writeAgencyAccount(out, agency, account, accountField);
    }
    // The same in another form of 31-44 (one of otherAccountFields).
    void writeAgencyAccount(char* out, QStringView agency, QStringView account, const AccountField& form) const;
    // What B, C and F records are matched to a client on. A dotted account (Corvelta):
    // Formata_Conta of 33-40 or 34-40 (Layout.h accountFromRecord), compared with the stored
    // account as it is. Others: the account key (store::accountKey) of 31-44. The agency key
    // (store::agencyKey) of 27-30 for a bank whose clients carry one, else none.
    QString recordAccount(QStringView line) const;
    QString recordAgency(QStringView line) const;
    // The key a stored client account is matched on (a dotted account: the stored text itself).
    QString storedAccountKey(QStringView account) const;
    QString storedAgencyKey(QStringView agency) const;

    // Whole records: Layout.h's headerRecord, writeDebitRecord and trailerRecord with this
    // bank's fields put in (Corvelta's fields are the ones those write). `sequence` numbers the
    // record in the file (the header is 0) for a bank that numbers records.
    QByteArray header(const HeaderValues& values) const;
    void writeDebit(char* out, const DebitValues& values, qint64 sequence) const;
    QByteArray trailer(qint64 recordCount, qint64 totalCentavos) const;

    // "857 CORVELTA 04": what `zav banco` prints.
    QString summary() const;

    // Whether a remittance header's bank name, version and service are ones the bank reads.
    bool readsName(QStringView headerName) const;
    bool readsVersion(QStringView version) const;
    bool readsService(QStringView service) const;
};

// A name as a bank's validator reads it: upper case, accents dropped, trailing blanks dropped.
QString bankReading(QStringView text);

const QList<BankProfile>& bankProfiles();
const BankProfile* findProfile(QStringView code);
const BankProfile& corveltaProfile();

// The data folder's profile: the code stored in its database (store/BankChoice.h); Corvelta
// (857) when none is stored (every database made before profiles) or the stored one is unknown.
// Read by useFolderProfile() alone: the rest of the run takes the profile from its context.
const BankProfile& folderProfile(store::Database& db);
// Reads the folder's profile from the context's database, once the database is open and
// upgraded, and makes it the context's bank.
void useFolderProfile(RunContext& context);
// The context's bank as a whole profile: a context's bank is always one of bankProfiles().
const BankProfile& profileOf(const RunContext& context);

}  // namespace zav::bankfiles
