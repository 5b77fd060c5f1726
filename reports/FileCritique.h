#pragma once

#include <QString>

#include "reports/DrawingSurface.h"

namespace zav::reports {

// The critique of the bank's summary (rap) and report (rel) files, drawn from the file's lines.
//
// Both read the file named glb_arquivo from the reprint folder (the parameter PR_Reimpressao,
// given as reprintFolder) when Sta is 1, otherwise from the processed-returns folder "Ret_Proc"
// of the program's folder. Each page carries the page
// header block and the title "CRÍTICA DE RETORNO" with the service and the file name; the lines
// follow 200 twips apart and a page holds lines down to y 15100 (the running y reaching 15000
// starts the next page before the next line). In printer mode (Opc 1) the document is ended
// and "Fim da Impressão..." shown. A file that cannot be opened is reported and nothing is drawn;
// the result is then false.
//
// rap: a line beginning with "J" is drawn as jLineText(); a line beginning with "A" puts its
//      company name (positions 23-42) beside the file name on the page's "Retorno.:" line;
//      every line, whatever it holds, moves down 200 twips.
// rel: every line is drawn as it is, leading blanks included.
bool Imprimir_Retorno_rap(DrawingSurface& Objeto, const QString& glb_arquivo, int Opc, int Sta,
                          const QString& reprintFolder);
bool Imprimir_Retorno_rel(DrawingSurface& Objeto, const QString& glb_arquivo, int Opc, int Sta,
                          const QString& reprintFolder);

// Where the critique reads the file: reprintFolder when sta is 1, else "Ret_Proc".
QString critiqueFilePath(const QString& name, int sta, const QString& reprintFolder);

// The printed text of a rap "J" line: the sequence number (positions 2-7) as a number after
// 13 minus its field's length blanks, 7 blanks, the generation date (8-15, yyyymmdd) as
// dd/mm/yyyy, 20 minus the count field's length blanks, the record count (16-21) as it is,
// 13 blanks, the processing date (39-46) as dd/mm/yyyy and the total (22-38, centavos) as
// "#,##0.00" right-aligned in 23 characters. A short line gives short or empty fields.
QString jLineText(const QString& line);

}  // namespace zav::reports
