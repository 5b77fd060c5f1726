#pragma once

#include <QStringList>
#include <QVariantList>

#include <vector>

#include "reports/Layout.h"
#include "reports/RowSource.h"

// One pass over the rows that draws nothing: band heights are fixed, so where every band falls is
// arithmetic. It keeps what a page needs to be laid out again alone (where it starts), never a
// record per row, and the count and sums of every group that has bands to draw, so that any page
// can be drawn alone and "N de M" is known before page 1 is drawn.
namespace zav::reports {

// One band drawn once on a page. `ref` is the detail row's number, or for a group band the index
// of its group in Pagination::groups; -1 for the other bands.
struct Placement {
    quint16 band;
    qint32 ref;
    Twips y;
};

// Where a page starts: the pass's state at the start of the step (one row, or the report's end)
// during which the page began. Laying the page out again runs that step and the ones after it.
struct Page {
    RowKey key;             // where the step's row is in the source; empty for the report's end
    qint32 step = 0;        // the step's row number; Pagination::rows for the report's end
    qint32 firstRow = -1;   // the page's first detail row; -1 when it has none
    qint32 rows = 0;        // detail rows on the page
    qint32 nextGroup = 0;   // the index the next group kept in Pagination::groups takes
    Twips y = 0;            // where the step began, on the page before (unless `fresh`)
    qint16 breaks = 0;      // this page is the step's breaks-th new page
    qint16 changed = 0;     // the first group level that changes at the step's row
    bool hasBody = false;
    bool fresh = false;     // the first page: laid out from the report's start
    std::vector<qint32> open;  // by group level, at the step's start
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
    std::vector<Page> pages;
    std::vector<GroupRun> groups;  // the groups whose bands draw something, in the order they open
    GroupRun report;
    QStringList groupColumns;  // the columns every group run and the report keep values of
    QStringList sumColumns;
    qint32 rows = 0;
    store::DbError error;

    int pageCount() const { return int(pages.size()); }
};

Pagination paginate(const ReportLayout& layout, RowSource& source);

// The group key columns of a layout: a page laid out again reads them with its rows.
QStringList groupKeyColumns(const ReportLayout& layout);

// The bands of page `index` (0-based) where they fall, laid out again from where the page starts.
// `rows` are the source's rows from the page's step on (its detail rows and the one after them),
// with the columns named in `columns`, which hold the group keys.
std::vector<Placement> layoutPage(const ReportLayout& layout, const Pagination& pagination, int index,
                                  const std::vector<QVariantList>& rows, const QStringList& columns);

}  // namespace zav::reports
