#pragma once

#include <QStringList>
#include <QVariantList>

#include <vector>

#include "reports/Layout.h"
#include "reports/RowSource.h"

// One pass over the rows that draws nothing: band heights are fixed, so where every band falls is
// arithmetic. It records each page's band placements and the position of its first row, and the
// count and sums of every group, so that any page can then be drawn alone and "N de M" is known
// before page 1 is drawn.
namespace zav::reports {

// One band drawn once on a page. `ref` is the detail row's number, or for a group band the index
// of its group in Pagination::groups; -1 for the other bands.
struct Placement {
    quint16 band;
    qint32 ref;
    Twips y;
};

struct Page {
    qint32 firstPlacement = 0;
    qint32 firstRow = -1;  // the page's first detail row; -1 when it has none
    qint32 rows = 0;       // detail rows on the page
    RowKey key;            // where the first detail row is in the source
};

// One instance of a group (level >= 0), or the whole report (level -1): its rows, the sum of each
// summed column, and the values of the columns its bands show, taken at its first row.
struct GroupRun {
    int level = -1;
    qint32 firstRow = 0;
    qint32 rows = 0;
    std::vector<qint64> sums;  // by Pagination::sumColumns
    QVariantList values;       // by Pagination::groupColumns
};

struct Pagination {
    std::vector<Placement> placements;
    std::vector<Page> pages;
    std::vector<GroupRun> groups;
    GroupRun report;
    QStringList groupColumns;  // the columns every group run and the report keep values of
    QStringList sumColumns;
    qint32 rows = 0;
    store::DbError error;

    int pageCount() const { return int(pages.size()); }
    // The placements of page `index` (0-based) as [begin, end).
    std::pair<qint32, qint32> placementsOf(int index) const;
};

Pagination paginate(const ReportLayout& layout, RowSource& source);

}  // namespace zav::reports
