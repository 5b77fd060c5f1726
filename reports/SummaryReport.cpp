/*
 * Presents the debit summary by month and lot, as a paginated document and as a spreadsheet table.
 * Both take the result of summarizeDebits through summaryLines, which flattens it to one line per
 * lot followed by one line per refusal reason. The document gets its lines from SummaryRows, which
 * runs the summary at the first open() and keeps it; the table runs its own summary at once. The
 * Column enum ties the parts together: it gives the cell positions, the field names and the order
 * of the figure columns.
 */
#include "reports/SummaryReport.h"

#include <QDate>

#include "reports/DesignerReports.h"
#include "reports/Logo.h"

namespace zav::reports {

namespace {

const TextStyle kText{};
const TextStyle kBold{QStringLiteral("Arial"), 8.25, true};
const TextStyle kHead{QStringLiteral("Arial"), 9.75, true};
const TextStyle kMonth{QStringLiteral("Arial"), 12, true};

// The lines' columns, in this order in every row.
enum Column {
    // The four count and value pairs must stay adjacent and in this order: code here reaches them
    // as SentQ + 2 * kind and SentV + 2 * kind, so kind 2 is RefusedQ and RefusedV. kColumnNames
    // follows the same order, and Columns, being last, is the number of cells in a line.
    Month, MonthTitle, Lot, Company, SentQ, SentV, DebitedQ, DebitedV, RefusedQ, RefusedV, UnansweredQ, UnansweredV,
    Code, Reason, ReasonQ, ReasonV, Columns
};
const char* const kColumnNames[Columns] = {"Mes",     "MesTitulo", "Lote",     "Empresa", "EnvQ",   "EnvV",
                                           "DebQ",    "DebV",      "RecQ",     "RecV",    "SemQ",   "SemV",
                                           "Codigo",  "Motivo",    "MotQ",     "MotV"};
QString name(Column c) { return QString::fromLatin1(kColumnNames[c]); }

// A lot line leaves the code and reason cells null, and a refusal line leaves the eight figure
// cells null. The readers below rely on that to tell them apart. A month without lots gives no
// line.
std::vector<QVariantList> summaryLines(const DebitSummary& summary) {
    std::vector<QVariantList> lines;
    for (const MonthSummary& m : summary.months) {
        const QString title = monthCaption(m.month);
        // "2024-05" becomes "05/2024".
        const QString shown = m.month.mid(5, 2) + QLatin1Char('/') + m.month.left(4);
        for (const LotSummary& l : m.lots) {
            QVariantList row(Columns);
            row[Month] = shown;
            row[MonthTitle] = title;
            row[Lot] = qlonglong(l.lot);
            row[Company] = l.company;
            const Figures* figures[] = {&l.sent, &l.debited, &l.refused, &l.unanswered};
            for (int i = 0; i < 4; ++i) {
                row[SentQ + 2 * i] = qlonglong(figures[i]->count);
                row[SentV + 2 * i] = qlonglong(figures[i]->amount);
            }
            lines.push_back(row);
            for (const Refusal& r : l.refusals) {
                // The month, lot and company are repeated so that a refusal line can stand alone
                // in the spreadsheet. Its figures go to ReasonQ and ReasonV, which the document's
                // totals do not add up, and not to the refused pair, which they do.
                QVariantList reason(Columns);
                reason[Month] = shown;
                reason[MonthTitle] = title;
                reason[Lot] = qlonglong(l.lot);
                reason[Company] = l.company;
                reason[Code] = r.code;
                reason[Reason] = r.description;
                reason[ReasonQ] = qlonglong(r.figures.count);
                reason[ReasonV] = qlonglong(r.figures.amount);
                lines.push_back(reason);
            }
        }
    }
    return lines;
}

// The lines, computed when the report is paginated; the pages read them again from memory.
class SummaryRows : public RowSource {
public:
    SummaryRows(store::Database& db, QString from, QString to) : m_db(db), m_from(std::move(from)), m_to(std::move(to)) {}
    std::unique_ptr<RowCursor> open(const QStringList& columns, const RowKey* from, int limit) override {
        // Computed once, even when it fails: m_rows is set in both cases, so later calls skip the
        // query and find the same lines or the same error. The row index that serves as key stays
        // valid because the lines do not change afterwards.
        if (!m_rows) {
            const DebitSummary summary = summarizeDebits(m_db, m_from, m_to);
            m_error = summary.error;
            std::vector<QVariantList> lines = summaryLines(summary);
            // The lot as the page shows it, and the reason as code and description.
            for (QVariantList& l : lines) {
                // Lot 42 is shown as "000042". This changes the document's own copy of the lines;
                // the spreadsheet keeps the number.
                l[Lot] = QStringLiteral("%1").arg(l[Lot].toLongLong(), 6, 10, QLatin1Char('0'));
                if (!l[Code].isNull()) {
                    l[Reason] = l[Code].toString() + QStringLiteral(" - ") + l[Reason].toString();
                    // The reason is printed from the company's position onwards, so the company
                    // must be blank on a refusal line; the lot was already shown on the line
                    // above.
                    l[Lot] = QVariant();
                    l[Company] = QVariant();
                }
            }
            QStringList names;
            for (int c = 0; c < Columns; ++c) names << name(Column(c));
            m_rows = std::make_unique<MemoryRowSource>(names, std::move(lines));
        }
        // Some lines may exist beside an error; they are not shown, as a partial summary would
        // look complete.
        if (m_error.isError()) return std::make_unique<Failed>(m_error);
        return m_rows->open(columns, from, limit);
    }

private:
    // Ends at the first next(). The reader must ask error() to tell this from a report without
    // rows.
    class Failed : public RowCursor {
    public:
        explicit Failed(store::DbError e) : m_e(std::move(e)) {}
        bool next() override { return false; }
        QVariant value(int) const override { return {}; }
        RowKey key() const override { return {}; }
        store::DbError error() const override { return m_e; }

    private:
        store::DbError m_e;
    };
    store::Database& m_db;
    QString m_from, m_to;
    std::unique_ptr<MemoryRowSource> m_rows;
    store::DbError m_error;
};

// Where each figure stands: a count and an amount per kind, after the lot and the company.
constexpr Twips kLotX = 0, kLotW = 800, kCompanyX = 850, kCompanyW = 550;
// A pair is 700 + 1500 wide with 50 left as a gap. The last one starts at 1450 + 3 * 2250 = 8200,
// its amount at 8900, and it ends at 10400, which is kWidth; a wider column needs all of these
// changed together.
constexpr Twips kFirstX = 1450, kCountW = 700, kAmountW = 1500, kPairW = 2250;
Twips countX(int kind) { return kFirstX + kind * kPairW; }
Twips amountX(int kind) { return countX(kind) + kCountW; }
constexpr Twips kWidth = 10400;

// Puts the four pairs on a band at the same positions whether they are a line's own values or
// sums, which keeps the totals aligned under the detail lines.
void addFigures(Band& band, Twips top, const TextStyle& style, bool sums) {
    for (int kind = 0; kind < 4; ++kind) {
        const QString q = name(Column(SentQ + 2 * kind)), v = name(Column(SentV + 2 * kind));
        if (sums) {
            band.items.push_back(Item::sum(q, countX(kind), top, kCountW, style, Align::Right, Format::Number));
            band.items.push_back(Item::sum(v, amountX(kind), top, kAmountW, style, Align::Right, Format::Amount));
        } else {
            band.items.push_back(Item::field(q, countX(kind), top, kCountW, style, Align::Right, Format::Number));
            band.items.push_back(Item::field(v, amountX(kind), top, kAmountW, style, Align::Right, Format::Amount));
        }
    }
}

}  // namespace

// Accepts exactly AAAA-MM, apart from spaces around it, and returns a null string for anything
// else. The first day is appended so that QDate checks the month: "2024-05" passes, while
// "2024-13" and "2024-5" do not.
QString parseMonth(const QString& text) {
    const QString t = text.trimmed();
    if (t.size() != 7 || t.at(4) != QLatin1Char('-')) return {};
    const QDate d = QDate::fromString(t + QStringLiteral("-01"), Qt::ISODate);
    return d.isValid() ? t : QString();
}

// Only lays out the document; the debits are read when its rows are first opened, so a database
// error appears through the cursor and not here. The months must be empty or in the form
// parseMonth returns, because they are cut by position. SummaryRows keeps a reference to db, which
// must outlive the document.
std::unique_ptr<ReportDocument> debitSummaryReport(store::Database& db, const store::FolderBank& bank,
                                                   const QString& fromMonth, const QString& toMonth) {
    ReportLayout r;
    r.title = QStringLiteral("Resumo de Débitos");
    r.margins = QMargins(720, 720, 720, 720);
    r.width = kWidth;
    // A new group starts when the month text changes, so the lines of one month must be
    // consecutive, as summaryLines writes them.
    r.groups = {{name(Month)}};
    Band& header = r.add(BandKind::ReportHeader, 1500);
    addReportHeader(header, bank, QStringLiteral("RESUMO DE DÉBITOS"), QRect(71, 71, 2551, 992), QRect(2835, 709, 5250, 0),
                    71, QPoint(0, 1134), kWidth);
    // The label "Emissão:" and the page line sit at 7157 in a layout 8865 wide: moved right.
    for (Item& item : header.items)
        if (item.isText() && item.rect.left() >= 7000) item.rect.translate(kWidth - 8865, 0);
    // Left empty here and filled by setCaption at the end, which finds it by this name. It is
    // added after the loop above, so it is not considered for the move.
    header.items.push_back(Item::label(QString(), 0, 1200, kWidth, kText).named(QStringLiteral("lblPeriodo")));
    r.add(BandKind::PageHeader, 0);

    // Each band is filled before the next r.add(), so no reference to an earlier band is used
    // after the layout grows.
    Band& month = r.add(BandKind::GroupHeader, 1000, 0);
    month.keepTogether = true;
    month.repeatOnNewPage = true;
    month.items.push_back(Item::field(name(MonthTitle), 0, 60, 6000, kMonth));
    // In the order of the figure pairs in Column; the index gives the position through countX.
    const char* const kinds[] = {"Enviados", "Debitados", "Recusados", "Sem Retorno"};
    for (int kind = 0; kind < 4; ++kind)
        month.items.push_back(Item::label(QString::fromUtf8(kinds[kind]), countX(kind), 400, kPairW - 50, kHead, Align::Center));
    // The rule is 2000 wide and starts 100 in, which centres it under a caption 2200 wide.
    for (int kind = 0; kind < 4; ++kind) month.items.push_back(Item::hline(countX(kind) + 100, 640, kPairW - 250));
    month.items.push_back(Item::label(QStringLiteral("Lote"), kLotX, 680, kLotW, kBold));
    month.items.push_back(Item::label(QStringLiteral("Emp."), kCompanyX, 680, kCompanyW, kBold));
    for (int kind = 0; kind < 4; ++kind) {
        month.items.push_back(Item::label(QStringLiteral("Qtd."), countX(kind), 680, kCountW, kBold, Align::Right));
        month.items.push_back(Item::label(QStringLiteral("Valor"), amountX(kind), 680, kAmountW, kBold, Align::Right));
    }
    month.items.push_back(Item::hline(0, 930, kWidth));

    // One band serves both kinds of line. The lot's fields and the refusal's fields overlap, and
    // this works only because each line has nulls in the cells of the other kind.
    Band& detail = r.add(BandKind::Detail, 240);
    detail.items.push_back(Item::field(name(Lot), kLotX, 0, kLotW, kText));
    detail.items.push_back(Item::field(name(Company), kCompanyX, 0, kCompanyW, kText));
    addFigures(detail, 0, kText, false);
    // A refusal line: its code and description, its figures under "Recusados".
    detail.items.push_back(Item::field(name(Reason), kCompanyX, 0, countX(2) - kCompanyX - 50, kText));
    // Kind 2 is the refused pair, so a reason's count and amount stand under the lot's refused
    // figures.
    detail.items.push_back(Item::field(name(ReasonQ), countX(2), 0, kCountW, kText, Align::Right, Format::Number));
    detail.items.push_back(Item::field(name(ReasonV), amountX(2), 0, kAmountW, kText, Align::Right, Format::Amount));

    // The month's total and its chart.
    Band& footer = r.add(BandKind::GroupFooter, 1960, 0);
    footer.keepTogether = true;
    footer.items.push_back(Item::hline(0, 40, kWidth));
    footer.items.push_back(Item::label(QStringLiteral("Total do mês"), kLotX, 90, 1400, kBold));
    addFigures(footer, 90, kBold, true);
    footer.items.push_back(Item::label(QStringLiteral("Valores do mês sobre o enviado"), 0, 480, 6000, kHead));
    const struct {
        const char* caption;
        Column amount;
        QColor colour;
    } bars[] = {{"Debitados", DebitedV, kDebitedColour},
                {"Recusados", RefusedV, kRefusedColour},
                {"Sem Retorno", UnansweredV, kUnansweredColour}};
    // The bars start at 820, 1180 and 1540, and the last ends at 1780, inside the band's 1960. A
    // fourth bar would need a taller band.
    constexpr Twips kBarX = 1450, kBarW = 7000, kBarH = 240, kBarStep = 360, kFirstBar = 820;
    for (int i = 0; i < 3; ++i) {
        const Twips top = kFirstBar + i * kBarStep;
        footer.items.push_back(Item::label(QString::fromUtf8(bars[i].caption), 0, top + 20, 1400, kText));
        // The bar and the percentage both measure the amount against the value sent, so the three
        // bars of a month share one scale.
        footer.items.push_back(
            Item::bar(name(bars[i].amount), name(SentV), kBarX, top, kBarW, kBarH, bars[i].colour).named(
                QString::fromUtf8(bars[i].caption)));
        // The amount takes 8500 to 9600 and the share 9600 to 10400, which uses the width up to
        // its right edge.
        footer.items.push_back(Item::sum(name(bars[i].amount), kBarX + kBarW + 50, top + 20, 1100, kText,
                                         Align::Right, Format::Amount));
        footer.items.push_back(Item::share(name(bars[i].amount), name(SentV), kBarX + kBarW + 1150, top + 20, 800, kText));
    }

    r.add(BandKind::PageFooter, 0);
    Band& end = r.add(BandKind::ReportFooter, 400);
    end.items.push_back(Item::hline(0, 40, kWidth));
    end.items.push_back(Item::label(QStringLiteral("Total geral"), kLotX, 100, 1400, kBold));
    addFigures(end, 100, kBold, true);

    // The layout is moved into the document, so r must not be used after this line.
    auto document = std::make_unique<ReportDocument>(std::move(r), std::make_shared<SummaryRows>(db, fromMonth, toMonth));
    auto shown = [](const QString& m) { return m.mid(5, 2) + QLatin1Char('/') + m.left(4); };
    QString period = QStringLiteral("Vencimentos: ");
    // An empty month leaves that end of the period open. From "2024-05" to "2024-07" reads "de
    // 05/2024 a 07/2024"; with only the first it reads "de 05/2024 em diante".
    if (fromMonth.isEmpty() && toMonth.isEmpty()) period += QStringLiteral("todos os meses");
    else if (toMonth.isEmpty()) period += QStringLiteral("de ") + shown(fromMonth) + QStringLiteral(" em diante");
    else if (fromMonth.isEmpty()) period += QStringLiteral("até ") + shown(toMonth);
    else period += QStringLiteral("de ") + shown(fromMonth) + QStringLiteral(" a ") + shown(toMonth);
    period += QStringLiteral(" (débitos normais; cancelamentos não entram)");
    document->setCaption(QStringLiteral("lblPeriodo"), period);
    return document;
}

// Returns a table even when the summary fails, with whatever lines it had, so a caller must look
// at *error before using it. A null error pointer is accepted, and the failure then goes
// unreported.
std::unique_ptr<store::Table> debitSummaryTable(store::Database& db, const QString& fromMonth, const QString& toMonth,
                                                store::DbError* error) {
    auto table = std::make_unique<store::MemoryTable>(QStringLiteral("Resumo de Débitos"));
    using store::CellKind;
    table->addColumn(QStringLiteral("Mês"))
        .addColumn(QStringLiteral("Lote"), CellKind::Integer)
        .addColumn(QStringLiteral("Empresa"));
    const char* const kinds[] = {"Enviados", "Debitados", "Recusados", "Sem Retorno"};
    // Two columns for each kind, count before value, to match the order of the cells in a line.
    for (const char* k : kinds) {
        table->addColumn(QString::fromUtf8(k) + QStringLiteral(" (qtd.)"), CellKind::Integer)
            .addColumn(QString::fromUtf8(k) + QStringLiteral(" (valor)"), CellKind::Amount);
    }
    table->addColumn(QStringLiteral("Código"))
        .addColumn(QStringLiteral("Motivo"))
        .addColumn(QStringLiteral("Motivo (qtd.)"), CellKind::Integer)
        .addColumn(QStringLiteral("Motivo (valor)"), CellKind::Amount);
    const DebitSummary summary = summarizeDebits(db, fromMonth, toMonth);
    if (error) *error = summary.error;
    for (QVariantList& line : summaryLines(summary)) {
        // The long month title has no column here. Removing it shifts the later cells one to the
        // left, so the 15 that remain match the 15 columns added above; a new entry in Column
        // needs a column here too.
        line.removeAt(MonthTitle);
        table->addRow(std::move(line));
    }
    return table;
}

}  // namespace zav::reports
