/*
 * Builds layouts as plain data: the Item factories fill in just what their kind uses, and
 * ReportLayout::add() appends a band for the caller to put them in. Text items share textItem(),
 * which makes the box one line high, so their factories take no height. columns() then walks the
 * finished groups and bands to list the columns they name.
 */
#include "reports/Layout.h"


#include <cmath>

namespace zav::reports {

namespace {

Item textItem(ItemKind kind, Twips left, Twips top, Twips width, const TextStyle& style, Align align) {
    Item item;
    item.kind = kind;
    item.rect = QRect(left, top, width, lineHeight(style));
    item.style = style;
    item.align = align;
    return item;
}

}  // namespace

Twips lineHeight(const TextStyle& style) {
    // Arial's line spacing is 1.15 em; a text box as tall as one line.
    return Twips(std::ceil(style.points * kTwipsPerPoint * 1.15));
}

Item Item::label(const QString& text, Twips left, Twips top, Twips width, TextStyle style, Align align) {
    Item item = textItem(ItemKind::Label, left, top, width, style, align);
    item.text = text;
    return item;
}

Item Item::field(const QString& column, Twips left, Twips top, Twips width, TextStyle style, Align align,
                 Format format) {
    Item item = textItem(ItemKind::Field, left, top, width, style, align);
    item.column = column;
    item.format = format;
    return item;
}

Item Item::count(Twips left, Twips top, Twips width, TextStyle style, Align align) {
    Item item = textItem(ItemKind::Count, left, top, width, style, align);
    item.format = Format::Text;  // a plain whole number, as a count field with no format shows
    return item;
}

Item Item::sum(const QString& column, Twips left, Twips top, Twips width, TextStyle style, Align align,
               Format format) {
    Item item = textItem(ItemKind::Sum, left, top, width, style, align);
    item.column = column;
    item.format = format;
    return item;
}

Item Item::pageNumber(Twips left, Twips top, Twips width, TextStyle style, Align align) {
    return textItem(ItemKind::PageNumber, left, top, width, style, align);
}

Item Item::pageCount(Twips left, Twips top, Twips width, TextStyle style, Align align) {
    return textItem(ItemKind::PageCount, left, top, width, style, align);
}

Item Item::today(Twips left, Twips top, Twips width, TextStyle style, Align align) {
    return textItem(ItemKind::Today, left, top, width, style, align);
}

Item Item::hline(Twips left, Twips top, Twips length) {
    Item item;
    item.kind = ItemKind::Line;
    item.rect = QRect(left, top, length, 0);
    return item;
}

Item Item::image(const QImage& image, Twips left, Twips top, Twips width, Twips height) {
    Item item;
    item.kind = ItemKind::Picture;
    item.rect = QRect(left, top, width, height);
    item.picture = image;
    return item;
}

Item Item::bar(const QString& column, const QString& scale, Twips left, Twips top, Twips width, Twips height,
               const QColor& color) {
    Item item;
    item.kind = ItemKind::Bar;
    item.rect = QRect(left, top, width, height);
    item.column = column;
    item.scale = scale;
    item.color = color;
    return item;
}

Item Item::share(const QString& column, const QString& scale, Twips left, Twips top, Twips width, TextStyle style,
                 Align align) {
    // Built as a sum to get the same text box and column; only the kind and the scale differ. The
    // format is Text because a ratio is not an amount in centavos.
    Item item = Item::sum(column, left, top, width, style, align, Format::Text);
    item.kind = ItemKind::Share;
    item.scale = scale;
    return item;
}

// The reference points into the bands vector, and the next add() may move its elements, so fill a
// band before adding another.
Band& ReportLayout::add(BandKind kind, Twips height, int level) {
    Band band;
    band.kind = kind;
    band.height = height;
    band.level = level;
    bands.push_back(band);
    return bands.back();
}

QStringList ReportLayout::columns() const {
    QStringList result;
    auto note = [&result](const QString& column) {
        // The first spelling wins: CL_Nome followed by cl_nome leaves only CL_Nome. Skipping empty
        // names lets fields and plain sums pass their unset scale below.
        if (!column.isEmpty() && !result.contains(column, Qt::CaseInsensitive)) result << column;
    };
    // Group keys come first and are listed even when no band shows them, since groups are told
    // apart by their values.
    for (const QStringList& keys : groups)
        for (const QString& key : keys) note(key);
    for (const Band& b : bands)
        for (const Item& item : b.items)
            if (item.kind == ItemKind::Field || item.sums()) {
                note(item.column);
                note(item.scale);
            }
    return result;
}

}  // namespace zav::reports
