#include "bankfiles/RecordView.h"

#include "bankfiles/Layout.h"

namespace zav::bankfiles {

namespace {

ViewerBox box(int index, int position, int length, const QString& caption,
              BoxFormat format = BoxFormat::Plain, int maxLength = 0) {
    return ViewerBox{index, position, length, format, maxLength > 0 ? maxLength : length, caption};
}

QString quoted(const QString& value) { return QLatin1Char('"') + value + QLatin1Char('"'); }

// E and F share every position; their captions differ in two boxes.
QList<ViewerBox> debitBoxes(QChar code, bool result) {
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

}  // namespace

const QList<ViewerTab>& viewerTabs() {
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

int viewerTabFor(QStringView line) {
    if (line.isEmpty())
        return -1;
    const QList<ViewerTab>& tabs = viewerTabs();
    for (int i = 0; i < tabs.size(); ++i) {
        if (tabs.at(i).code == line.at(0))
            return i;
    }
    return -1;
}

QStringList viewerTexts(const ViewerTab& tab, QStringView line) {
    QStringList texts;
    texts.reserve(tab.boxes.size());
    for (const ViewerBox& b : tab.boxes) {
        switch (b.format) {
            case BoxFormat::Plain:
                texts.append(field(line, b.position, b.length));
                break;
            case BoxFormat::Date:
                texts.append(fileDateText(field(line, b.position, b.length)));
                break;
            case BoxFormat::DebitAmount:
                texts.append(amountText(field(line, 53, 13), field(line, 66, 2)));
                break;
            case BoxFormat::TotalAmount:
                texts.append(amountText(field(line, 8, 15), field(line, 23, 2)));
                break;
        }
    }
    return texts;
}

}  // namespace zav::bankfiles
