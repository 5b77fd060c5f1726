#pragma once

#include <QColor>
#include <QImage>
#include <QMargins>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <vector>

#include "reports/Format.h"
#include "reports/Twips.h"

// A banded report: bands of fixed heights in twips, each holding items placed in twips within
// the band. A layout is plain data; a report builds one in code, for example the clients list:
//
//   ReportLayout r;
//   r.margins = {1440, 770, 1440, 770};
//   Band& detail = r.add(BandKind::Detail, 315);
//   detail.items.push_back(Item::field("CL_Nome", 0, 0, 3969));
//   detail.items.push_back(Item::line(6236, 227, 2721));
//
// Nothing in a band grows with its content, so paginating a report is arithmetic.
namespace zav::reports {

enum class BandKind { ReportHeader, PageHeader, GroupHeader, Detail, GroupFooter, PageFooter, ReportFooter };

enum class ItemKind {
    Label,       // fixed text; its caption can be replaced by name before the run
    Field,       // a column of the rows, by name (case-insensitive)
    Count,       // the number of rows of the band's group (the whole report outside a group band)
    Sum,         // the sum of a whole-number column over the same rows
    PageNumber,
    PageCount,
    Today,       // the date the report was opened, dd/mm/yyyy
    Line,        // a horizontal or vertical rule from (left, top), width or height its length
    Picture,
    Bar,         // a filled bar from (left, top), as long as its box's width times the sum of its
                 // column over the sum of its scale column (same rows as a Sum), on a pale track
                 // of the whole width: a bar chart drawn by the report itself
    Share,       // that ratio as text, "45,2 %"
};

enum class Align { Left, Center, Right };

struct TextStyle {
    QString family = QStringLiteral("Arial");
    double points = 8.25;
    bool bold = false;
};

struct Item {
    ItemKind kind = ItemKind::Label;
    QRect rect;          // twips within the band
    QString name;        // a label's name, to replace its caption
    QString text;        // a label's caption
    QString column;      // a field's or a sum's column
    QString scale;       // a bar's or a share's whole: the column whose sum is the full length
    QColor color;        // a bar's colour
    Align align = Align::Left;
    TextStyle style;
    Format format = Format::Text;
    QImage picture;

    static Item label(const QString& text, Twips left, Twips top, Twips width, TextStyle style = {},
                      Align align = Align::Left);
    static Item field(const QString& column, Twips left, Twips top, Twips width, TextStyle style = {},
                      Align align = Align::Left, Format format = Format::Text);
    static Item count(Twips left, Twips top, Twips width, TextStyle style = {}, Align align = Align::Right);
    static Item sum(const QString& column, Twips left, Twips top, Twips width, TextStyle style = {},
                    Align align = Align::Right, Format format = Format::Amount);
    static Item pageNumber(Twips left, Twips top, Twips width, TextStyle style = {}, Align align = Align::Left);
    static Item pageCount(Twips left, Twips top, Twips width, TextStyle style = {}, Align align = Align::Right);
    static Item today(Twips left, Twips top, Twips width, TextStyle style = {}, Align align = Align::Right);
    static Item hline(Twips left, Twips top, Twips length);
    static Item image(const QImage& image, Twips left, Twips top, Twips width, Twips height);
    static Item bar(const QString& column, const QString& scale, Twips left, Twips top, Twips width, Twips height,
                    const QColor& color);
    static Item share(const QString& column, const QString& scale, Twips left, Twips top, Twips width,
                      TextStyle style = {}, Align align = Align::Right);

    Item& named(const QString& n) { name = n; return *this; }
    bool isText() const { return kind != ItemKind::Line && kind != ItemKind::Picture && kind != ItemKind::Bar; }
    // Items that add a column over their rows (Sum, Bar, Share).
    bool sums() const { return kind == ItemKind::Sum || kind == ItemKind::Bar || kind == ItemKind::Share; }
};

struct Band {
    BandKind kind = BandKind::Detail;
    int level = 0;   // group bands: 0 the outermost group
    Twips height = 0;
    bool newPageBefore = false;   // a group header starts a page (unless the page is still empty)
    bool keepTogether = false;    // a group header moves to the next page with its first row
    bool repeatOnNewPage = false; // a group header is drawn again on a page its group continues on
    std::vector<Item> items;
};

struct ReportLayout {
    QString title;                                  // the viewer's caption, the PDF's title
    QSize paper{kA4Width, kA4Height};               // twips, portrait
    QMargins margins;                               // left, top, right, bottom in twips
    Twips width = 0;                                // the report's width inside the margins
    std::vector<QStringList> groups;                // the key columns of each group level, outermost first
    std::vector<Band> bands;

    Band& add(BandKind kind, Twips height, int level = 0);
    // Every column the bands name (fields and sums), each once, in first-use order.
    QStringList columns() const;
};

// The height a text line of the style takes, in twips: what the layouts give their text boxes.
Twips lineHeight(const TextStyle& style);

}  // namespace zav::reports
