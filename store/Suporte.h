#pragma once

#include <QDate>
#include <QString>

namespace zav {

// The input routines every form uses. A character code set to 0 is discarded.

// Form-wide key filter: quotes (34, 39) are dropped, letters become capitals (accented ones
// too). Enter (13) is left as 13: the window's key filter moves the focus and then drops it.
void Filtra_Tecla(char16_t& key);

// Digit filter of one box, after Filtra_Tecla: digits, 8, 26, 27, ',', '-', '.' pass.
void Filtra_Numero(char16_t& key);

// Due date typed as digits (ddmmyy, ddmmyyyy) to "dd/mm/yyyy". When the text is no valid date,
// *message receives the text to show ("Data inválida ( ... ), assimindo data de hoje.") and the
// result is today; otherwise *message is cleared.
QString Normaliza_Data(const QString& text, const QDate& today, QString* message);

// Current-account check digit (modulus 10, weights 2121212).
bool Valida_Conta(const QString& account);

// 7 digits as 1.234.567, 8 as 12.345.678; other lengths unchanged.
QString Formata_Conta(const QString& account);

// Accented capitals to plain capitals, for the bank file; other characters unchanged.
QString Remove_Acentos(const QString& text);

}  // namespace zav
