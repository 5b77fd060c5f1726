/*
 * Turns one line of a bank file into the texts of a viewer screen. Layouts are plain data: a tab
 * names a record code and lists boxes by position, and the caller finds the tab for a line's first
 * character, then cuts the line up with that tab. Six tabs are fixed; for other banks a copy of
 * them is relabelled, partly rebuilt and extended from the bank's profile, then kept by bank code.
 * The tab index and the texts only make sense against the list they were made from, so the same
 * list must serve the whole path from lookup to display.
 */
#include "bankfiles/RecordView.h"

#include "lots/Money.h"

#include "bankfiles/Layout.h"

#include <QHash>

namespace zav::bankfiles {

namespace {

// A maxLength of 0 means the box shows exactly the characters it takes. Formats that add
// separators must pass their own: a date takes 8 characters but needs 10 for its two slashes, so
// leaving the default would make the maximum too short for the text.
ViewerBox box(int index, int position, int length, const QString& caption,
              BoxFormat format = BoxFormat::Plain, int maxLength = 0) {
    return ViewerBox{index, position, length, format, maxLength > 0 ? maxLength : length, caption};
}

QString quoted(const QString& value) { return QLatin1Char('"') + value + QLatin1Char('"'); }

// E and F share every position; their captions differ in two boxes.
QList<ViewerBox> debitBoxes(QChar code, bool result) {
    // The boxes cover 1 to 150 without gap or overlap, so changing a length means moving the boxes
    // after it. The amount's 20 is 13 whole digits with up to 4 points, a comma and 2 centavos.
    return {
        box(1, 1, 1, QStringLiteral("Código Registro ") + quoted(code)),
        box(2, 2, 25, QStringLiteral("Código Cliente")),
        box(3, 27, 4, QStringLiteral("Brancos")),
        box(4, 31, 10, QStringLiteral("Conta Corrente")),
        box(5, 41, 4, QStringLiteral("Brancos")),
        box(6, 45, 8, QStringLiteral("Data Vencimento"),
            BoxFormat::Date, 10),
        box(7, 53, 15, result ? QStringLiteral("Valor Débito") : QStringLiteral("Valor débito"),
            BoxFormat::DebitAmount, 20),
        box(8, 68, 2, result ? QStringLiteral("Código Retorno") : QStringLiteral("Código Moeda")),
        box(9, 70, 60, QStringLiteral("Uso da Empresa")),
        box(10, 130, 1, QStringLiteral("Tipo Identificação")),
        box(11, 131, 1, quoted(QStringLiteral("0"))),
        box(12, 132, 14, QStringLiteral("CNPJ/CPF")),
        box(13, 146, 4, QStringLiteral("Brancos")),
        box(14, 150, 1, QStringLiteral("Código Movimento")),
    };
}

// A real bank's boxes, numbered in order and placed one after the other.
class Boxes {
public:
    // Box 1 is made here, so a chain of add() calls starts at position 2 with box 2.
    explicit Boxes(QChar code) { add(1, 1, QStringLiteral("Código Registro ") + quoted(QString(code))); }
    Boxes& add(int position, int length, const QString& caption, BoxFormat format = BoxFormat::Plain) {
        // For amounts this is an upper bound that suits any length, not the exact width: 15
        // characters give 15 + 5 + 1 = 21, where 13 digits, 4 points, a comma and 2 centavos need
        // 20; 17 give 23, where 22 are needed.
        const int shown = format == BoxFormat::Date ? 10
                          : format == BoxFormat::Plain ? length
                                                       : length + length / 3 + 1;
        // The index is the count before the append plus one, so the order of the calls numbers the
        // boxes. Positions are taken as given: nothing checks that a box starts where the last one
        // ended.
        m_boxes.append(box(m_boxes.size() + 1, position, length, caption, format, shown));
        return *this;
    }
    // The client's ids at the company and at the bank (2-44), as B, C, D, E, F, H and K open.
    Boxes& client(const QString& companyId = QStringLiteral("Código Cliente")) {
        // Ends at 44, so the next add() starts at 45. These are three boxes where the fixed tabs
        // have four for the same positions (blanks, a 10-character account, blanks), so later
        // boxes have an index one lower than in the fixed E, F, B and C.
        return add(2, 25, companyId).add(27, 4, QStringLiteral("Agência")).add(31, 14, QStringLiteral("Conta Corrente"));
    }
    // Moves the list out, so it must be the last call on a builder. It returns by value, which
    // lets a chain on a temporary Boxes end with it: the references add() returns die with the
    // temporary, the list does not.
    QList<ViewerBox> take() { return std::move(m_boxes); }

private:
    QList<ViewerBox> m_boxes;
};

// E and F of a real bank: 1-69 as the manual has them, then the company's use, the CPF/CNPJ and
// the record number where this bank's version puts them.
QList<ViewerBox> profileDebitBoxes(const BankProfile& p, QChar code, bool result) {
    Boxes b(code);
    b.client()
        .add(45, 8, result ? QStringLiteral("Data Débito") : QStringLiteral("Data Vencimento"), BoxFormat::Date)
        .add(53, 15, QStringLiteral("Valor Débito"), BoxFormat::DebitAmount)
        .add(68, 2, result ? QStringLiteral("Código Retorno") : QStringLiteral("Código Moeda"))
        .add(70, p.companyUseLength, QStringLiteral("Uso da Empresa"));
    // First position after the company's use. A use of 60 characters gives 130, leaving no gap
    // before the fields at 130; one of 50 gives 120, and 120-129 are shown as a box of 10 blanks.
    const int afterUse = 70 + p.companyUseLength;
    // A numbered record is laid out first and the holder field is then not looked at: here 130-149
    // hold the scheduling number, blanks and the record number, with no CPF/CNPJ box.
    if (p.recordSequence) {
        if (afterUse < 130) b.add(afterUse, 130 - afterUse, QStringLiteral("Brancos"));
        b.add(130, 6, QStringLiteral("Nº Agendamento")).add(136, 8, QStringLiteral("Brancos"))
            .add(144, 6, QStringLiteral("Sequencial do Registro"));
    } else {
        // No default: a new HolderField value needs its own case, or 136-149 and more would have
        // no box while the movement code still follows.
        switch (p.holder) {
        case HolderField::Itau:
            // The CPF/CNPJ starts at 136 here, so the bank's use fills whatever lies between: with
            // a company use of 60 it is 130-135, six characters. The company's use has to end
            // before 135 for this length to be positive.
            b.add(afterUse, 136 - afterUse, QStringLiteral("Uso do Banco")).add(136, 14, QStringLiteral("CNPJ/CPF"));
            break;
        case HolderField::Blank:
            if (afterUse < 130) b.add(afterUse, 130 - afterUse, QStringLiteral("Brancos"));
            b.add(130, 20, QStringLiteral("Reservado"));
            break;
        case HolderField::Corvelta:
        case HolderField::Standard05:
            // The number is one box of 15 at 131, while the fixed tabs split the same positions
            // into a "0" at 131 and 14 characters from 132.
            if (afterUse < 130) b.add(afterUse, 130 - afterUse, QStringLiteral("Brancos"));
            b.add(130, 1, QStringLiteral("Tipo Identificação")).add(131, 15, QStringLiteral("CNPJ/CPF"))
                .add(146, 4, QStringLiteral("Brancos"));
            break;
        }
    }
    // The branches above all end at 149, so the movement code closes the record at 150.
    b.add(150, 1, QStringLiteral("Código Movimento"));
    return b.take();
}

QList<ViewerTab> profileTabs(const BankProfile& p) {
    // A copy: the changes below detach it and leave the shared fixed list as it was.
    QList<ViewerTab> tabs = viewerTabs();
    for (ViewerTab& tab : tabs) {
        switch (tab.code.toLatin1()) {
        case 'A':
            // Subscripts count from 0, so 4, 5 and 8 are boxes 5, 6 and 9 of the header (43, 46
            // and 80). Only captions change; inserting a box in the fixed header means adjusting
            // these three.
            tab.boxes[4].caption = QStringLiteral("Código Banco ") + quoted(p.code);
            tab.boxes[5].caption = QStringLiteral("Nome Banco ") + quoted(p.headerName.trimmed());
            tab.boxes[8].caption = QStringLiteral("Versão Lay-out ") + quoted(p.version);
            break;
        case 'E':
            tab.boxes = profileDebitBoxes(p, tab.code, false);
            break;
        case 'F':
            tab.boxes = profileDebitBoxes(p, tab.code, true);
            break;
        case 'B':
            tab.boxes = Boxes(tab.code).client(QStringLiteral("Código do Cliente"))
                            .add(45, 8, QStringLiteral("Data da Opção"), BoxFormat::Date)
                            .add(53, 97, QStringLiteral("Brancos"))
                            .add(150, 1, QStringLiteral("Código Movimento")).take();
            break;
        case 'C':
            tab.boxes = Boxes(tab.code).client(QStringLiteral("Código do Cliente"))
                            .add(45, 40, QStringLiteral("Ocorrência 1")).add(85, 40, QStringLiteral("Ocorrência 2"))
                            .add(125, 25, QStringLiteral("Brancos"))
                            .add(150, 1, QStringLiteral("Código Movimento")).take();
            break;
        // Of the six tabs only Z gets here: its boxes serve these banks unchanged.
        default:
            break;
        }
    }
    const auto tab = [](char code, const QString& caption, QList<ViewerBox> boxes) {
        return ViewerTab{QLatin1Char(code), caption, QString(QLatin1Char(code)), std::move(boxes)};
    };
    // Appended after the six, whose indexes therefore stay the same in both lists. D and H differ
    // only in the occurrence, 60 characters against 58, and in the blanks that take up the
    // difference before 150.
    tabs << tab('D', QStringLiteral("Registro D"),
                Boxes(QLatin1Char('D')).client(QStringLiteral("Código Cliente Anterior"))
                    .add(45, 25, QStringLiteral("Código Cliente Atual")).add(70, 60, QStringLiteral("Ocorrência"))
                    .add(130, 20, QStringLiteral("Brancos")).add(150, 1, QStringLiteral("Código Movimento")).take())
         << tab('H', QStringLiteral("Registro H"),
                Boxes(QLatin1Char('H')).client(QStringLiteral("Código Cliente Anterior"))
                    .add(45, 25, QStringLiteral("Código Cliente Atual")).add(70, 58, QStringLiteral("Ocorrência"))
                    .add(128, 22, QStringLiteral("Brancos")).add(150, 1, QStringLiteral("Código Movimento")).take())
         << tab('I', QStringLiteral("Registro I"),
                Boxes(QLatin1Char('I')).add(2, 25, QStringLiteral("Código Cliente"))
                    .add(27, 1, QStringLiteral("Tipo Identificação")).add(28, 14, QStringLiteral("CNPJ/CPF"))
                    .add(42, 40, QStringLiteral("Nome")).add(82, 30, QStringLiteral("Cidade"))
                    .add(112, 2, QStringLiteral("UF")).add(114, 37, QStringLiteral("Brancos")).take())
         << tab('J', QStringLiteral("Registro J"),
                Boxes(QLatin1Char('J')).add(2, 6, QStringLiteral("NSA do Arquivo"))
                    .add(8, 8, QStringLiteral("Data Geração"), BoxFormat::Date)
                    .add(16, 6, QStringLiteral("Total de Registros"))
                    .add(22, 17, QStringLiteral("Valor Total"), BoxFormat::Amount)
                    .add(39, 8, QStringLiteral("Data Processamento"), BoxFormat::Date)
                    .add(47, 104, QStringLiteral("Brancos")).take());
    // K sits between J and L, so L, T and X are at indexes 11 to 13 with it and 10 to 12 without.
    // Code must find them by record code, not by a constant index. Without this tab a K line finds
    // none and yields -1.
    if (p.version == QLatin1String("05"))
        tabs << tab('K', QStringLiteral("Registro K"),
                    Boxes(QLatin1Char('K')).client()
                        .add(45, 2, QStringLiteral("Tipo Tratamento")).add(47, 15, QStringLiteral("Valor"), BoxFormat::Amount)
                        .add(62, 4, QStringLiteral("Código Receita")).add(66, 1, QStringLiteral("Tipo Identificação"))
                        .add(67, 15, QStringLiteral("CNPJ/CPF")).add(82, 69, QStringLiteral("Brancos")).take());
    tabs << tab('L', QStringLiteral("Registro L"),
                Boxes(QLatin1Char('L')).add(2, 8, QStringLiteral("Data Faturamento"), BoxFormat::Date)
                    .add(10, 8, QStringLiteral("Data Vencimento"), BoxFormat::Date)
                    .add(18, 8, QStringLiteral("Data Envio ao Banco"), BoxFormat::Date)
                    .add(26, 8, QStringLiteral("Data Envio das Contas"), BoxFormat::Date)
                    .add(34, 117, QStringLiteral("Brancos")).take())
         << tab('T', QStringLiteral("Registro T"),
                Boxes(QLatin1Char('T')).add(2, 6, QStringLiteral("Total de Débitos"))
                    .add(8, 17, QStringLiteral("Valor Debitado"), BoxFormat::Amount)
                    .add(25, 126, QStringLiteral("Brancos")).take())
         << tab('X', QStringLiteral("Registro X"),
                Boxes(QLatin1Char('X')).add(2, 4, QStringLiteral("Agência")).add(6, 30, QStringLiteral("Nome"))
                    .add(36, 30, QStringLiteral("Endereço")).add(66, 5, QStringLiteral("Número"))
                    .add(71, 5, QStringLiteral("CEP")).add(76, 3, QStringLiteral("Sufixo CEP"))
                    .add(79, 20, QStringLiteral("Cidade")).add(99, 2, QStringLiteral("UF"))
                    .add(101, 1, QStringLiteral("Situação")).add(102, 49, QStringLiteral("Brancos")).take());
    return tabs;
}

}  // namespace

const QList<ViewerTab>& viewerTabs(const BankProfile& profile) {
    if (profile.records == RecordSet::Corvelta) return viewerTabs();
    // One list per bank for the whole run: the profiles never change while it runs.
    static QHash<QString, QList<ViewerTab>> byBank;
    // The key is the bank code alone: the first profile seen with a code decides the list, and a
    // later one with the same code but another version would get that same list.
    auto it = byBank.find(profile.code);
    if (it == byBank.end()) it = byBank.insert(profile.code, profileTabs(profile));
    return *it;
}

const QList<ViewerTab>& viewerTabs() {
    // Built on the first call and shared from then on. The order here is the tab order, and
    // profileTabs() also starts from this list, so a change reaches the other banks' A and Z tabs
    // too.
    static const QList<ViewerTab> tabs = {
        {QLatin1Char('A'), QStringLiteral("Header"), QStringLiteral("A"),
         {
             box(1, 1, 1, QStringLiteral("Código Registro ") + quoted(QStringLiteral("A"))),
             box(2, 2, 1, QStringLiteral("Código da Remessa")),
             box(3, 3, 20, QStringLiteral("Código do Convênio")),
             box(4, 23, 20, QStringLiteral("Nome da Empresa")),
             box(5, 43, 3, QStringLiteral("Código Banco ") + quoted(QStringLiteral("857"))),
             box(6, 46, 20, QStringLiteral("Nome Banco ") + quoted(QStringLiteral("CORVELTA"))),
             box(7, 66, 8, QStringLiteral("Data Geração"), BoxFormat::Date, 10),
             box(8, 74, 6, QStringLiteral("Nº NSA")),
             box(9, 80, 2, QStringLiteral("Versão Lay-out ") + quoted(QStringLiteral("04"))),
             box(10, 82, 17, QStringLiteral("Serviço ") + quoted(QStringLiteral("DEBITO AUTOMATICO"))),
             box(11, 99, 52, QStringLiteral("Brancos")),
         }},
        {QLatin1Char('E'), QStringLiteral("Registro E"), QStringLiteral("E"),
         debitBoxes(QLatin1Char('E'), false)},
        {QLatin1Char('Z'), QStringLiteral("Trailler"), QStringLiteral("Z"),
         {
             box(1, 1, 1, QStringLiteral("Código Registro ") + quoted(QStringLiteral("Z"))),
             box(2, 2, 6, QStringLiteral("Total de Registros"), BoxFormat::Plain, 7),
             box(3, 8, 17, QStringLiteral("Valor Total"), BoxFormat::TotalAmount, 22),
             box(4, 25, 126, QStringLiteral("Brancos")),
         }},
        {QLatin1Char('F'), QStringLiteral("Registro F"), QStringLiteral("F"),
         debitBoxes(QLatin1Char('F'), true)},
        {QLatin1Char('B'), QStringLiteral("Registro B"), QStringLiteral("B"),
         {
             box(1, 1, 1, QStringLiteral("Código Registro ") + quoted(QStringLiteral("B"))),
             box(2, 2, 25, QStringLiteral("Código do Cliente")),
             box(3, 27, 4, QStringLiteral("Brancos")),
             box(4, 31, 10, QStringLiteral("Conta Corrente")),
             box(5, 41, 4, QStringLiteral("Brancos")),
             box(6, 45, 8, QStringLiteral("Data da Opção"), BoxFormat::Date, 10),
             box(7, 53, 97, QStringLiteral("Brancos")),
             box(8, 150, 1, QStringLiteral("Código Movimento")),
         }},
        {QLatin1Char('C'), QStringLiteral("Registro C"), QStringLiteral("C"),
         {
             box(1, 1, 1, QStringLiteral("Código Registro ") + quoted(QStringLiteral("C"))),
             box(2, 2, 25, QStringLiteral("Código do Cliente")),
             box(3, 27, 4, QStringLiteral("Brancos")),
             box(4, 31, 10, QStringLiteral("Conta Corrente")),
             box(5, 41, 4, QStringLiteral("Brancos")),
             box(6, 45, 40, QStringLiteral("Ocorrência 1")),
             box(7, 85, 40, QStringLiteral("Ocorrência 2")),
             box(8, 125, 25, QStringLiteral("Brancos")),
             box(9, 150, 1, QStringLiteral("Código Movimento")),
         }},
    };
    return tabs;
}

// Searches the fixed six only. For a bank with its own list, use the overload that takes the tabs,
// or its D to X lines are not found.
int viewerTabFor(QStringView line) { return viewerTabFor(viewerTabs(), line); }

int viewerTabFor(const QList<ViewerTab>& tabs, QStringView line) {
    // Has to come before the loop, which reads the first character.
    if (line.isEmpty())
        return -1;
    for (int i = 0; i < tabs.size(); ++i) {
        // An exact match, so a lower-case "e" does not find the E tab.
        if (tabs.at(i).code == line.at(0))
            return i;
    }
    return -1;
}

QStringList viewerTexts(const ViewerTab& tab, QStringView line) {
    QStringList texts;
    texts.reserve(tab.boxes.size());
    for (const ViewerBox& b : tab.boxes) {
        // Each format must append exactly one text: texts are paired with boxes by order alone, so
        // a skipped one would shift all that follow into the wrong box.
        switch (b.format) {
            case BoxFormat::Plain:
                texts.append(field(line, b.position, b.length));
                break;
            case BoxFormat::Date:
                texts.append(fileDateText(field(line, b.position, b.length)));
                break;
            case BoxFormat::DebitAmount:
                // Reads fixed positions, not the box's own. It holds because both E and F layouts
                // put the amount at 53 with 15 characters; moving that box means changing these
                // numbers as well.
                texts.append(amountText(field(line, 53, 13), field(line, 66, 2)));
                break;
            case BoxFormat::TotalAmount:
                // Fixed positions again, matching the total of the Z tab, the one place that uses
                // this format.
                texts.append(amountText(field(line, 8, 15), field(line, 23, 2)));
                break;
            case BoxFormat::Amount:
                // Splits the box by its own length: J's total at 22 with 17 characters gives 22-36
                // for the whole part and 37-38 for the centavos. The length must be more than 2.
                texts.append(amountText(field(line, b.position, b.length - 2),
                                        field(line, b.position + b.length - 2, 2)));
                break;
        }
    }
    return texts;
}

QString recordPositionText(qint64 index, qint64 total) {
    if (index <= 0) return {};
    const QString shown = QStringLiteral("Registro ") + lots::groupThousands(index);
    // Only a negative total drops the second half; a total of 0 is a known count and is printed.
    return total < 0 ? shown : shown + QStringLiteral(" de ") + lots::groupThousands(total);
}

}  // namespace zav::bankfiles
