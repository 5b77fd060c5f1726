/*
 * Builds four printable reports: the client list, totals per client, the listing of one sent lot
 * and the critique of one return. Each builder lays bands of items at fixed twip positions in a
 * ReportLayout, then moves it into a ReportDocument together with an SqlRowSource made by the
 * matching rows function. The two halves meet by name: a field item or a grouping key names a
 * column which the row source must define under the same alias. Where a layout has groups, the
 * source's sort order must begin with the group keys in the same order, so that the rows of a
 * group arrive together.
 */
#include "reports/DesignerReports.h"

#include "reports/Logo.h"
#include "store/NameOrder.h"

namespace zav::reports {

namespace {

using store::kClientNameOrder;

// An amount column as whole centavos (a value written as a real number is rounded).
const QString kAmount =
    QStringLiteral("CASE WHEN typeof(%1) IN ('integer', 'real') THEN CAST(round(%1) AS INTEGER) END");

const TextStyle kText{};                                    // Arial 8.25
const TextStyle kTitle{QStringLiteral("Arial"), 12, false};
const TextStyle kHead{QStringLiteral("Arial"), 9.75, true};  // captions and column heads
const TextStyle kValue{QStringLiteral("Arial"), 9.75, false};

// The block every report starts with: the logo, the title, "Emissão:" and the date, "Página:" N
// "de" M, and a rule. `top` is the date line; the page line is 212 twips below it.
struct HeaderBlock {
    // Callers fill this struct by position in a braced list, so reordering the fields, or adding
    // one before the end, means changing each of those lists as well.
    QRect logo;
    QString title;
    // The callers pass a height of 0 because only the left, top and width are read when the title
    // label is placed.
    QRect titleBox;  // left, top, width
    Twips top;
    // The left end of the rule, which runs right from here for ruleLength.
    QPoint rule;
    Twips ruleLength;
};

// The bank the program was written for has its logo; any other bank the program's own mark with
// the bank's name written under it, a text of the page.
void addMark(Band& band, const store::FolderBank& bank, const QRect& box) {
    // A reference is enough here because the image item is built from it at once, and it is
    // stretched over the whole box whichever mark is chosen.
    const QImage& mark = bank.writtenFor ? bankLogo() : programMark();
    band.items.push_back(Item::image(mark, box.x(), box.y(), box.width(), box.height()));
    if (bank.writtenFor) return;
    // The area reserved for the name is worked out in floating point from the same box, then
    // rounded to whole twips because labels are placed by integers. Its height is not used.
    const QRect name = programMarkNameArea(QRectF(box)).toRect();
    band.items.push_back(Item::label(bank.name, name.x(), name.y(), name.width(), kHead).named(QStringLiteral("lblBanco")));
}

// Puts the same heading into whichever band it is given. The critique passes its page header, so
// the heading belongs to every page there, while the other three reports pass their report header.
// The title label is added even when the title is empty, since the lot listing sets its text later
// through the name lblTitulo.
void addHeaderBlock(Band& band, const store::FolderBank& bank, const HeaderBlock& h) {
    addMark(band, bank, h.logo);
    band.items.push_back(
        Item::label(h.title, h.titleBox.x(), h.titleBox.y(), h.titleBox.width(), kTitle, Align::Center).named(
            QStringLiteral("lblTitulo")));
    // With top at 184, as in the client list, the date stands at 184 and the page numbers at 396.
    const Twips pageLine = h.top + 212;
    // The x positions of the date and page items are fixed and do not follow the report's width.
    // The rightmost one ends at 8575 + 285 = 8860, so a report using this block needs at least
    // that width; the narrowest here is 8865.
    band.items.push_back(Item::label(QStringLiteral("Emissão:"), 7157, h.top, 705));
    band.items.push_back(Item::today(7866, h.top, 990));
    band.items.push_back(Item::label(QStringLiteral("Página:"), 7157, pageLine, 705));
    band.items.push_back(Item::pageNumber(7866, pageLine, 345));
    band.items.push_back(Item::label(QStringLiteral("de"), 8220, pageLine, 285));
    band.items.push_back(Item::pageCount(8575, pageLine, 285));
    band.items.push_back(Item::hline(h.rule.x(), h.rule.y(), h.ruleLength));
}

// "Cliente", "Conta Corrente", "Vencimento", "Valor do Débito" over the debit columns.
void addDebitHeads(Band& band, Twips top) {
    // The heads do not share their left edges with the fields of addDebitDetail: the account head
    // starts at 3119 and its field at 3260. The amounts are matched on the right instead, the head
    // ending at 6945 + 1770 = 8715 and the field at 7229 + 1440 = 8669. Move a column in both
    // functions together.
    band.items.push_back(Item::label(QStringLiteral("Cliente"), 283, top, 2760, kHead));
    band.items.push_back(Item::label(QStringLiteral("Conta Corrente"), 3119, top, 2000, kHead));
    band.items.push_back(Item::label(QStringLiteral("Vencimento"), 5245, top, 1600, kHead));
    band.items.push_back(Item::label(QStringLiteral("Valor do Débito"), 6945, top, 1770, kHead, Align::Right));
}

// Adds the detail band itself, unlike the helpers that fill a band they are given. The columns it
// names come from addDebitColumns, so a report using this band needs a row source prepared by that
// function.
void addDebitDetail(ReportLayout& r) {
    Band& detail = r.add(BandKind::Detail, 285);
    detail.items.push_back(Item::field(QStringLiteral("CL_Nome"), 283, 0, 2760));
    detail.items.push_back(Item::field(QStringLiteral("CL_Cta_Corrente"), 3260, 0, 1440));
    detail.items.push_back(
        Item::field(QStringLiteral("RM_Dta_Vencimento"), 5386, 0, 1440, kText, Align::Left, Format::Date));
    detail.items.push_back(
        Item::field(QStringLiteral("RM_Vlr_Debito"), 7229, 0, 1440, kText, Align::Right, Format::Amount));
}

// "Total da Remessa:", the group's count, "Título(s)", its sum, and a rule.
void addLotTotals(Band& footer, Twips ruleLength) {
    // The count and the sum cover the group of the footer they are put in, here the company level
    // in both reports. The sum ends at 6520 + 2145 = 8665, close under the right edge of the
    // amounts. The rule starts at 2623, so a length of 6094 ends it at 8717, where the lot
    // listing's heading rule ends too (213 + 8504).
    footer.items.push_back(Item::label(QStringLiteral("Total da Remessa:"), 2623, 142, 2280, kHead));
    footer.items.push_back(Item::count(4819, 142, 570, kValue));
    footer.items.push_back(Item::label(QStringLiteral("Título(s)"), 5457, 142, 1000, kValue));
    footer.items.push_back(Item::sum(QStringLiteral("RM_Vlr_Debito"), 6520, 142, 2145, kValue));
    footer.items.push_back(Item::hline(2623, 425, ruleLength));
}

// A debit's columns, from ZAV_Remessas r joined to its client c and company e.
void addDebitColumns(SqlRowSource& s) {
    // Only the columns are set here; the caller must still call from() with tables aliased r, c
    // and e. SERVICO is not read from a table: the constant is written into the SQL between
    // quotes, unescaped, so it must not contain an apostrophe. The amount goes through kAmount, so
    // a stored 1234.6 is read as 1235, and a value that is neither integer nor real becomes null
    // because the CASE has no ELSE.
    s.column(QStringLiteral("EM_Codigo"), QStringLiteral("e.EM_Codigo"))
        .column(QStringLiteral("EM_Nome"), QStringLiteral("e.EM_Nome"))
        .column(QStringLiteral("EM_Cod_Convenio"), QStringLiteral("e.EM_Cod_Convenio"))
        .column(QStringLiteral("SERVICO"), QLatin1Char('\'') + kServico + QLatin1Char('\''))
        .column(QStringLiteral("CL_Nome"), QStringLiteral("c.CL_Nome"))
        .column(QStringLiteral("CL_Cta_Corrente"), QStringLiteral("c.CL_Cta_Corrente"))
        .column(QStringLiteral("RM_Dta_Vencimento"), QStringLiteral("r.RM_Dta_Vencimento"))
        .column(QStringLiteral("RM_Vlr_Debito"), kAmount.arg(QStringLiteral("r.RM_Vlr_Debito")))
        .column(QStringLiteral("RM_NSA_Rem"), QStringLiteral("r.RM_NSA_Rem"))
        .column(QStringLiteral("RM_Nm_Arq_Ret"), QStringLiteral("r.RM_Nm_Arq_Ret"))
        .column(QStringLiteral("RM_Cod_Retorno"), QStringLiteral("r.RM_Cod_Retorno"));
}

}  // namespace

void addReportHeader(Band& band, const store::FolderBank& bank, const QString& title, const QRect& logo,
                     const QRect& titleBox, Twips top, const QPoint& rule, Twips ruleLength) {
    // Gives code outside this unit the same heading without exposing HeaderBlock. The braced list
    // follows the struct's field order, which differs from the order of the parameters: the logo
    // comes before the title there.
    addHeaderBlock(band, bank, {logo, title, titleBox, top, rule, ruleLength});
}

// Has no groups, so the rows run on as one list. Each band is filled before the next r.add, here
// and in the other builders, so nothing depends on a band reference staying valid after another
// band is added.
std::unique_ptr<ReportDocument> clientsListReport(store::Database& db, const store::FolderBank& bank) {
    ReportLayout r;
    r.title = QStringLiteral("Clientes Cadastrados");
    r.margins = QMargins(1440, 770, 1440, 770);
    r.width = 8970;
    Band& header = r.add(BandKind::ReportHeader, 1170);
    addHeaderBlock(header, bank, {QRect(184, 113, 2551, 907), QStringLiteral("CLIENTES CADASTRADOS"), QRect(2835, 794, 5100, 0),
                            184, QPoint(0, 1134), 8957});
    Band& page = r.add(BandKind::PageHeader, 384);
    page.items.push_back(Item::label(QStringLiteral("Nome"), 0, 0, 680, kHead));
    page.items.push_back(Item::label(QStringLiteral("Conta Corrente"), 4535, 0, 1588, kHead));
    page.items.push_back(Item::hline(0, 340, 8957));
    Band& detail = r.add(BandKind::Detail, 315);
    detail.items.push_back(Item::field(QStringLiteral("CL_Nome"), 0, 0, 3969));
    detail.items.push_back(Item::field(QStringLiteral("CL_Cta_Corrente"), 4535, 0, 1440));
    // A rule to the right of each account, drawn once per client. It ends at 6236 + 2721 = 8957,
    // flush with the rules of the two headers.
    detail.items.push_back(Item::hline(6236, 227, 2721));
    r.add(BandKind::PageFooter, 6);
    r.add(BandKind::ReportFooter, 225);

    // The layout is given up to the document here, so r must not be used after this line.
    return std::make_unique<ReportDocument>(std::move(r), clientsListRows(db));
}

std::shared_ptr<SqlRowSource> clientsListRows(store::Database& db) {
    // The names read off the order's index with the accounts: the table's pages are not read.
    auto source = std::make_shared<SqlRowSource>(db);
    // The aliases are the names the detail band's fields ask for. Sorting by the account after the
    // name key gives clients who share a name a fixed order between runs.
    source->column(QStringLiteral("CL_Nome"), store::nameFromKeySql(QStringLiteral("ZAV_Clientes")))
        .column(QStringLiteral("CL_Cta_Corrente"), QStringLiteral("CL_Cta_Corrente"))
        .from(QStringLiteral("ZAV_Clientes"))
        .orderBy({kClientNameOrder, QStringLiteral("CL_Cta_Corrente")});
    return source;
}

// The rows arrive already added up, one per name, so the detail band prints a finished total and
// the layout needs no group or group footer.
std::unique_ptr<ReportDocument> totalsPerClientReport(store::Database& db, const store::FolderBank& bank) {
    ReportLayout r;
    r.title = QStringLiteral("Totais de Remessas por Cliente");
    r.margins = QMargins(1440, 770, 1440, 770);
    r.width = 8865;
    Band& header = r.add(BandKind::ReportHeader, 1185);
    addHeaderBlock(header, bank, {QRect(71, 71, 2550, 949), QStringLiteral("TOTAIS DE REMESSAS POR CLIENTE"),
                            QRect(2948, 680, 5550, 0), 71, QPoint(0, 1134), 8844});
    Band& page = r.add(BandKind::PageHeader, 390);
    page.items.push_back(Item::label(QStringLiteral("Nome"), 0, 0, 1440, kHead));
    page.items.push_back(Item::label(QStringLiteral("Quantidade"), 4082, 0, 1245, kHead));
    page.items.push_back(Item::label(QStringLiteral("Total"), 8050, 0, 570, kHead));
    page.items.push_back(Item::hline(0, 340, 8844));
    Band& detail = r.add(BandKind::Detail, 255);
    detail.items.push_back(Item::field(QStringLiteral("CL_Nome"), 0, 0, 3402));
    detail.items.push_back(
        Item::field(QStringLiteral("Quantidade"), 4082, 0, 1020, kText, Align::Right, Format::Text));
    // Total arrives in centavos and is turned into money only by this item's format.
    detail.items.push_back(Item::field(QStringLiteral("Total"), 6236, 0, 2268, kText, Align::Right, Format::Currency));
    r.add(BandKind::PageFooter, 0);
    r.add(BandKind::ReportFooter, 255);

    return std::make_unique<ReportDocument>(std::move(r), totalsPerClientRows(db));
}

std::shared_ptr<SqlRowSource> totalsPerClientRows(store::Database& db) {
    // The debits a return has answered, except code "1"; a debit with no code yet (null or the
    // empty text) is not answered. One line per name: clients who share it are added together
    // (equal name keys are equal names), in the clients' name order.
    auto source = std::make_shared<SqlRowSource>(db);
    // The adding up is done in a subquery, so the filter has to stand inside it, before GROUP BY;
    // that is why the outer condition passed to from() is empty and only the value for ?1 follows.
    // The code is compared as text, so "01" is kept while "1" is left out. Two accounts under one
    // name with debits of 1000 and 550 centavos give one row with 2 and 1550. A debit with a null
    // amount still adds one to the quantity but nothing to the total.
    source->column(QStringLiteral("CL_Nome"), QStringLiteral("t.CL_Nome"))
        .column(QStringLiteral("Quantidade"), QStringLiteral("t.Quantidade"))
        .column(QStringLiteral("Total"), QStringLiteral("t.Total"))
        .from(QStringLiteral("(SELECT min(c.CL_Nome) AS CL_Nome, c.%1 AS Ordem, count(*) AS Quantidade,"
                             " sum(%2) AS Total"
                             " FROM ZAV_Remessas r INNER JOIN ZAV_Clientes c ON r.RM_Cta_Corrente = c.CL_Cta_Corrente"
                             " WHERE r.RM_Cod_Retorno IS NOT NULL AND r.RM_Cod_Retorno <> '' AND r.RM_Cod_Retorno <> ?1"
                             " GROUP BY c.%1) t")
                  .arg(kClientNameOrder, kAmount.arg(QStringLiteral("r.RM_Vlr_Debito"))),
              {}, {QStringLiteral("1")})
        .orderBy({QStringLiteral("t.Ordem")});
    return source;
}

std::unique_ptr<ReportDocument> borderoReport(store::Database& db, const store::FolderBank& bank, qint32 lot,
                                              const QString& fileName) {
    ReportLayout r;
    r.title = QStringLiteral("Borderô de Remessa");
    r.margins = QMargins(720, 720, 1000, 720);
    r.width = 8865;
    // One group level, number 0, which the group header and footer below refer to. It relies on
    // borderoRows sorting by EM_Nome first.
    r.groups = {{QStringLiteral("EM_Nome")}};
    Band& header = r.add(BandKind::ReportHeader, 1155);
    // The title is left empty here and set on the finished document, through the label's name.
    addHeaderBlock(header, bank, {QRect(71, 71, 2551, 992), QString(), QRect(2835, 709, 5250, 0), 71, QPoint(213, 1063),
                            8574});
    r.add(BandKind::PageHeader, 6);

    Band& company = r.add(BandKind::GroupHeader, 1854, 0);
    company.keepTogether = true;
    company.items.push_back(Item::label(QStringLiteral("Empresa:"), 284, 71, 1275, kHead));
    company.items.push_back(Item::field(QStringLiteral("EM_Nome"), 1346, 71, 3045, kValue));
    company.items.push_back(Item::label(QStringLiteral("Convênio:"), 284, 354, 1275, kHead));
    company.items.push_back(Item::field(QStringLiteral("EM_Cod_Convenio"), 1346, 354, 3045, kValue));
    company.items.push_back(Item::label(QStringLiteral("Serviço:"), 284, 638, 1215, kHead));
    company.items.push_back(Item::field(QStringLiteral("SERVICO"), 1346, 638, 3045, kValue));
    // Holds the place of the file name, which is a parameter and not a column of the rows. The
    // label must keep this name, since setCaption finds it by that.
    company.items.push_back(Item::label(QString(), 4535, 638, 3480, kValue).named(QStringLiteral("lbl_arquivo")));
    company.items.push_back(Item::label(QStringLiteral("Remessa:"), 283, 921, 1065, kHead));
    // The column heads belong to the company's header here, not to the page header as in the
    // critique. They start at 1418 with the rule at 1772, so the band's height of 1854 has to grow
    // if either is moved down.
    addDebitHeads(company, 1418);
    company.items.push_back(Item::hline(213, 1772, 8504));

    addDebitDetail(r);
    Band& footer = r.add(BandKind::GroupFooter, 585, 0);
    addLotTotals(footer, 6094);
    r.add(BandKind::PageFooter, 2);
    r.add(BandKind::ReportFooter, 7);

    auto document = std::make_unique<ReportDocument>(std::move(r), borderoRows(db, lot));
    // The captions are set through the document because r has been moved from by now.
    document->setCaption(QStringLiteral("lblTitulo"), kBorderoTitle);
    document->setCaption(QStringLiteral("lbl_arquivo"), fileName);
    return document;
}

std::shared_ptr<SqlRowSource> borderoRows(store::Database& db, qint32 lot) {
    // Inner joins: a debit whose client or company row is gone is not listed.
    auto source = std::make_shared<SqlRowSource>(db);
    addDebitColumns(*source);
    // The lot number is the only condition, so every movement type in the lot is listed. EM_Nome
    // leads the sort because the report groups by it, and RM_Id comes last to fix the order of
    // debits that share a client name.
    source->from(QStringLiteral("ZAV_Remessas r INNER JOIN ZAV_Clientes c ON c.CL_Cta_Corrente = r.RM_Cta_Corrente"
                                " INNER JOIN ZAV_Empresa e ON e.EM_Codigo = r.RM_Cod_Emp"),
                 QStringLiteral("r.RM_NSA_Rem = ?1"), {lot})
        .orderBy({QStringLiteral("e.EM_Nome"), QStringLiteral("c.") + kClientNameOrder, QStringLiteral("r.RM_Id")});
    return source;
}

namespace {

// The records of the return that changed nothing, as its run named them: "linha N: why". Empty
// when there are none (or the database keeps none: one made before they were kept).
QStringList unappliedLines(store::Database& db, qint32 returnNumber) {
    QStringList lines;
    // Checked first because preparing the query against a database without this table would fail;
    // the report then simply has no such lines.
    if (!db.tableExists(QStringLiteral("ZAV_Ret_Nao_Aplicado"))) return lines;
    store::Statement rows = db.prepare(QStringLiteral(
        "SELECT RN_Nm_Arq_Ret, RN_Linha, RN_Motivo FROM ZAV_Ret_Nao_Aplicado WHERE RN_NSA_Ret = ?1 "
        "ORDER BY rowid"));
    rows.bindAll(returnNumber);
    // A record with a line number reads like "ret.txt, linha 12: reason". When RN_Linha is null
    // the reason stands alone, without the file name.
    while (rows.next())
        lines << (rows.isNull(1) ? rows.text(2)
                                 : rows.text(0) + QStringLiteral(", linha ") + rows.text(1) +
                                       QStringLiteral(": ") + rows.text(2));
    return lines;
}

// Before the listed rows, what the return held that the register could not take: the critique
// lists what was applied, and says what was not.
void addUnappliedBand(ReportLayout& r, const QStringList& lines) {
    constexpr Twips kLine = 285;
    // The band is added with no height when there is nothing to say, so the layout has a report
    // header in both cases and no space is taken on the page.
    if (lines.isEmpty()) {
        r.add(BandKind::ReportHeader, 0);
        return;
    }
    // Room for the heading, the lines and one empty line after them. Three lines give 285 * 5 =
    // 1425: the heading at 0, the lines at 285, 570 and 855, and the space from 1140 down left
    // blank before what follows.
    Band& band = r.add(BandKind::ReportHeader, kLine * Twips(lines.size() + 2));
    band.items.push_back(Item::label(QStringLiteral("Atenção: registros deste retorno que não foram "
                                                    "aplicados:"),
                                     213, 0, 8651, kHead));
    for (qsizetype i = 0; i < lines.size(); ++i)
        band.items.push_back(Item::label(lines.at(i), 213, kLine * Twips(i + 1), 8651, kValue));
}

}  // namespace

// The report header is taken by the list of records not applied, so the title block and column
// heads go in the page header. Two group levels follow: 0 for company and file, 1 for the return
// code inside it. The numbers passed with the group bands are positions in r.groups.
std::unique_ptr<ReportDocument> critiqueReport(store::Database& db, const store::FolderBank& bank, qint32 returnNumber) {
    ReportLayout r;
    r.title = QStringLiteral("Crítica de Retorno");
    r.margins = QMargins(720, 720, 1000, 720);
    r.width = 8939;
    // A company header per company and return file: two files of one sequence number (or one
    // file holding two companies' debits) are listed apart, each under its own name.
    r.groups = {{QStringLiteral("EM_Nome"), QStringLiteral("EM_Codigo"), QStringLiteral("RM_Nm_Arq_Ret")},
                {QStringLiteral("RM_Cod_Retorno")}};
    addUnappliedBand(r, unappliedLines(db, returnNumber));
    Band& page = r.add(BandKind::PageHeader, 1620);
    addHeaderBlock(page, bank, {QRect(71, 71, 2565, 1005), QStringLiteral("CRÍTICA DE RETORNO DE DÉBITO NORMAL"),
                          QRect(2764, 709, 5325, 0), 71, QPoint(213, 1063), 8651});
    addDebitHeads(page, 1206);
    page.items.push_back(Item::hline(213, 1560, 8655));

    Band& company = r.add(BandKind::GroupHeader, 1275, 0);
    company.keepTogether = true;
    // Each caption is paired with the column printed beside it, and tops gives the line for the
    // same index. The loop's bound of 4 is written out, so a new pair needs a new top and a new
    // bound. The texts go through fromUtf8 because the captions have accented letters.
    const std::pair<const char*, const char*> pairs[] = {{"Empresa:", "EM_Nome"},
                                                         {"Convênio:", "EM_Cod_Convenio"},
                                                         {"Serviço:", "SERVICO"},
                                                         {"Retorno:", "RM_Nm_Arq_Ret"}};
    const Twips tops[] = {71, 354, 638, 921};
    for (int i = 0; i < 4; ++i) {
        company.items.push_back(Item::label(QString::fromUtf8(pairs[i].first), 213, tops[i], 1000, kHead));
        company.items.push_back(Item::field(QString::fromUtf8(pairs[i].second), 1275, tops[i], 3045, kValue));
    }
    Band& code = r.add(BandKind::GroupHeader, 450, 1);
    code.keepTogether = true;
    code.items.push_back(Item::field(QStringLiteral("RM_Cod_Retorno"), 213, 71, 354, kHead));
    code.items.push_back(Item::hline(567, 213, 142));
    // The one field here that addDebitColumns does not supply; critiqueRows adds it from the
    // return-code table.
    code.items.push_back(Item::field(QStringLiteral("CR_Descricao"), 780, 71, 8085, kHead));

    addDebitDetail(r);
    Band& codeFooter = r.add(BandKind::GroupFooter, 240, 1);
    // Being in a level 1 footer, this count and the sum below cover one return code within one
    // company and file; the level 0 footer after it gives the figures for the whole company and
    // file.
    codeFooter.items.push_back(Item::count(212, 0, 480));
    codeFooter.items.push_back(Item::label(QStringLiteral("Título(s)"), 780, 0, 1000));
    codeFooter.items.push_back(Item::sum(QStringLiteral("RM_Vlr_Debito"), 7228, 0, 1440));
    Band& companyFooter = r.add(BandKind::GroupFooter, 585, 0);
    addLotTotals(companyFooter, 6236);
    r.add(BandKind::PageFooter, 2);
    r.add(BandKind::ReportFooter, 7);

    return std::make_unique<ReportDocument>(std::move(r), critiqueRows(db, returnNumber));
}

std::shared_ptr<SqlRowSource> critiqueRows(store::Database& db, qint32 returnNumber) {
    // Inner joins: a row without its client, company or return-code row is not listed.
    auto source = std::make_shared<SqlRowSource>(db);
    addDebitColumns(*source);
    // The first four sort terms repeat the keys of the two group levels in critiqueReport, in the
    // same order. If they drifted apart, rows of one group would no longer be adjacent and its
    // header and footer would be printed more than once. Client name and RM_Id then order the
    // debits within a code.
    source->column(QStringLiteral("CR_Descricao"), QStringLiteral("cr.CR_Descricao"))
        .from(QStringLiteral("ZAV_Remessas r INNER JOIN ZAV_Clientes c ON c.CL_Cta_Corrente = r.RM_Cta_Corrente"
                             " INNER JOIN ZAV_Empresa e ON e.EM_Codigo = r.RM_Cod_Emp"
                             " INNER JOIN ZAV_Cod_Retorno cr ON cr.CR_Codigo = r.RM_Cod_Retorno"),
              QStringLiteral("r.RM_NSA_Ret = ?1"), {returnNumber})
        .orderBy({QStringLiteral("e.EM_Nome"), QStringLiteral("e.EM_Codigo"), QStringLiteral("r.RM_Nm_Arq_Ret"),
                  QStringLiteral("r.RM_Cod_Retorno"), QStringLiteral("c.") + kClientNameOrder, QStringLiteral("r.RM_Id")});
    return source;
}

}  // namespace zav::reports
