#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "bankfiles/BankProfile.h"

namespace zav::bankfiles {

// What the record viewer Form3 shows of one line: six tabs, one per record type, each an array
// of boxes taken from the line by position. A line of any other type shows nothing new.
//
//   const int tab = viewerTabFor(line);           // -1: leave the screen as it is
//   const QStringList texts = viewerTexts(viewerTabs()[tab], line);   // box i-1 shows texts[i-1]

enum class BoxFormat {
    Plain,        // the characters at the positions
    Date,         // yyyymmdd shown as dd/mm/yyyy
    DebitAmount,  // E and F, 53-67: 53-65 with "." between thousands, ",", 66-67
    TotalAmount,  // Z, 8-24: 8-22 with "." between thousands, ",", 23-24
    Amount        // the box's own positions, the last two the centavos (J, K, T)
};

struct ViewerBox {
    int index;      // the box's index in its array (from 1)
    int position;   // first position in the line
    int length;     // characters taken
    BoxFormat format;
    int maxLength;  // the box's maximum length
    QString caption;
};

struct ViewerTab {
    QChar code;       // record code at position 1
    QString caption;  // the tab's caption
    QString array;    // the box array's name ("A", "E", ...)
    QList<ViewerBox> boxes;
};

// The tabs in their order: Header (A), Registro E, Trailler (Z), Registro F, Registro B,
// Registro C.
const QList<ViewerTab>& viewerTabs();
// The tab of a line's record type; -1 for an empty line or another type.
int viewerTabFor(QStringView line);

// The tabs for the folder's bank (BankProfile::records). RecordSet::Corvelta: the six above, as
// they are. RecordSet::Interbank: the same six with its fields (the agency at 27-30, the account over 31-44, the company's use, the
// CPF/CNPJ and the record number where its version and its own rules put them), then a tab for
// each other record of its version: D, H, I, J, K (version 05), L, T and X.
const QList<ViewerTab>& viewerTabs(const BankProfile& profile);
int viewerTabFor(const QList<ViewerTab>& tabs, QStringView line);
// The text of every box of the tab, in box order.
QStringList viewerTexts(const ViewerTab& tab, QStringView line);

// Where the viewer stands: "Registro 12 de 39" (thousands grouped); "Registro 12" while the
// file's lines are still being counted; empty when the record's number is not known yet (">|"
// on a file still being counted). index: 1 for the first record, 0 not known; total: -1 not known.
QString recordPositionText(qint64 index, qint64 total);

}  // namespace zav::bankfiles
