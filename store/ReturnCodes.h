#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include "store/Database.h"

namespace zav::store {

struct FolderBank;

// Which return-code table a bank answers with (F 68-69): the interbank list, or a bank's own
// where its manual gives one.
enum class CodeTable {
    Interbank,  // the interbank manual's codes (the delivered ZAV_Cod_Retorno)
    Caixa,      // Caixa's SIACC table, which replaces the interbank one (01 invalid remittance
                // number, 05 insufficient funds, ...)
};

struct ReturnCode {
    QString code;         // two characters
    QString description;  // as the critique, the borderô, the summary and the debit window show it
    bool debited = false;        // the debit was made (the interbank 00 and 31)
    bool presentsAgain = false;  // refused for a reason that lets the debit be presented again
};

// A bank's whole table, in code order.
const QList<ReturnCode>& returnCodeTable(CodeTable table);
// The table of the bank of this code (BankProfile::code, store/BankChoice.h): Caixa's (104) its
// own, every other bank the interbank list.
CodeTable codeTableOf(QStringView bankCode);

// The folder's bank's row for a return code (blanks around it aside); null when the bank has no
// such code. The one place a code's meaning is read.
const ReturnCode* describeReturnCode(const FolderBank& bank, QStringView code);

// ZAV_Cod_Retorno, which the reports' queries join, made the bank's table when it holds another
// (a folder whose bank was changed, a delivered table in a Caixa folder); a table that already
// is the bank's is not written. False, with the engine's error in db, when it cannot be written.
bool keepReturnCodes(Database& db, const FolderBank& bank);

}  // namespace zav::store
