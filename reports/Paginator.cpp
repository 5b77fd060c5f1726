/*
 * Splits a report into pages by adding up band heights, and can lay out one page again without
 * going through those before it. The pass reads the rows once and records, for each page after the
 * first, the state at the start of the step that began it, plus the row count and sums of the kept
 * group runs. layoutPage() restores that state and runs the same steps over the page's rows,
 * collecting placements until they go past the page. Both must be given the same layout, since
 * pages and placements refer to its bands and levels by index.
 */
#include "reports/Paginator.h"

namespace zav::reports {

namespace {

// Open groups hold an index into Pagination::groups, so both marks are negative and a test for run
// >= 0 skips them.
constexpr qint32 kClosed = -1;
constexpr qint32 kUnkept = -2;  // an open group whose bands draw nothing: no run is kept of it

int indexOf(const QStringList& list, const QString& name) {
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void note(QStringList& list, const QString& name) {
    if (!name.isEmpty() && indexOf(list, name) < 0) list << name;
}

// False for a missing band and for one without items; the latter still takes up its height.
bool drawsSomething(const ReportLayout& layout, int band) {
    return band >= 0 && !layout.bands.at(band).items.empty();
}

// The same steps serve the pass, which keeps where each page starts and the groups' totals, and a
// page laid out again, which keeps the placements of that page alone.
class Paginator {
public:
    // Finds each band's index once. If a kind, or a group level, has several bands, the last one
    // counts; group bands with a level outside the groups are ignored.
    explicit Paginator(const ReportLayout& layout) : m_layout(layout), m_levels(int(layout.groups.size())) {
        m_header.assign(m_levels, -1);
        m_footer.assign(m_levels, -1);
        for (int i = 0; i < int(layout.bands.size()); ++i) {
            const Band& b = layout.bands.at(i);
            switch (b.kind) {
                case BandKind::ReportHeader: m_reportHeader = i; break;
                case BandKind::PageHeader: m_pageHeader = i; break;
                case BandKind::Detail: m_detail = i; break;
                case BandKind::PageFooter: m_pageFooter = i; break;
                case BandKind::ReportFooter: m_reportFooter = i; break;
                case BandKind::GroupHeader:
                    if (b.level >= 0 && b.level < m_levels) m_header[b.level] = i;
                    break;
                case BandKind::GroupFooter:
                    if (b.level >= 0 && b.level < m_levels) m_footer[b.level] = i;
                    break;
            }
        }
        for (int l = 0; l < m_levels; ++l)
            m_keep.push_back(drawsSomething(layout, m_header[l]) || drawsSomething(layout, m_footer[l]));
        // The body ends where the page footer begins: paper 16000 high, bottom margin 800 and
        // footer 300 give 14900.
        m_bodyBottom = layout.paper.height() - layout.margins.bottom() - height(m_pageFooter);
        m_open.assign(m_levels, kClosed);
    }

    void paginate(RowSource& source, Pagination& out) {
        m_out = &out;
        // The values a group band or the report's own bands show are kept per group run.
        for (const QStringList& keys : m_layout.groups)
            for (const QString& k : keys) note(out.groupColumns, k);
        for (const Band& b : m_layout.bands) {
            const bool kept = b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter ||
                              b.kind == BandKind::ReportHeader || b.kind == BandKind::ReportFooter;
            for (const Item& item : b.items) {
                // Detail fields are not asked for: placing a row takes only heights, so the pass
                // reads just keys, kept values and sums.
                if (item.kind == ItemKind::Field && kept) note(out.groupColumns, item.column);
                if (item.sums()) {
                    note(out.sumColumns, item.column);
                    if (!item.scale.isEmpty()) note(out.sumColumns, item.scale);
                }
            }
        }
        // The group columns must come first, because groupValues() reads them from the cursor by
        // their position in groupColumns.
        QStringList request = out.groupColumns;
        for (const QString& s : out.sumColumns) note(request, s);
        // A sum column may also be a group column, so its place is looked up: groups A, B and sums
        // B, C request A, B, C and give 1, 2.
        for (const QString& s : out.sumColumns) m_sumAt.push_back(indexOf(request, s));
        const std::vector<std::vector<int>> keyAt = keyColumns(request);
        out.report.sums.assign(out.sumColumns.size(), 0);

        auto cursor = source.open(request);
        m_cursor = cursor.get();
        std::vector<QVariantList> previous(m_levels);
        for (int l = 0; l < m_levels; ++l) previous[l] = QVariantList(qsizetype(keyAt[l].size()));
        // Started before any row is read, so a report without rows still has one page.
        startPage(true, 0);
        qint32 row = 0;
        m_inRows = true;
        while (cursor->next()) {
            // Becomes the outermost level whose keys differ from the row before; m_levels means
            // none. Keys (A,1), (A,2), (B,2) give 0, 1, 0. The loop goes through all levels even
            // after a change, so that previous holds this row's keys in full.
            int changed = m_levels;
            for (int l = 0; l < m_levels; ++l) {
                QVariantList& keys = previous[l];
                bool same = row > 0;
                for (size_t k = 0; k < keyAt[l].size(); ++k) {
                    QVariant v = keyAt[l][k] < 0 ? QVariant() : cursor->value(keyAt[l][k]);
                    if (same && !(v == keys.at(qsizetype(k)))) same = false;
                    keys[qsizetype(k)] = std::move(v);
                }
                if (!same && changed == m_levels) changed = l;
            }
            if (row == 0) out.report.values = groupValues();
            // The snapshot must precede step(), which may move m_y, close groups and begin pages.
            beginStep(row, changed);
            step(row, changed);
            // Counted after step(), which has closed the groups this row ends and opened its own;
            // earlier, the row would go into the old group's totals.
            count();
            ++row;
        }
        // From here the cursor stands on no row, so startPage() must not ask it for a key.
        m_inRows = false;
        out.error = cursor->error();
        out.rows = row;
        // The closing bands are a step of their own, numbered one past the last row: a page begun
        // there is laid out again from no rows.
        beginStep(row, m_levels);
        finish();
        m_cursor = nullptr;
    }

    // The rows must start with the one whose step began the page, and columns must name their
    // values in order. An index outside the pagination gives no placements.
    std::vector<Placement> layoutPage(const Pagination& pagination, int index, const std::vector<QVariantList>& rows,
                                      const QStringList& columns) {
        std::vector<Placement> placed;
        if (index < 0 || index >= pagination.pageCount()) return placed;
        m_target = index;
        m_placed = &placed;
        const Page& page = pagination.pages.at(index);
        if (page.fresh) {
            startPage(true, 0);
        } else {
            // Goes back to the page the step started on. If a step on page 4 began pages 5 and 6,
            // page 6 has breaks 2, so the replay starts at 4 and passes 5 without placing
            // anything.
            m_page = index - page.breaks;
            m_y = page.y;
            m_pageHasBody = page.hasBody;
            m_open = page.open;
            m_open.resize(m_levels, kClosed);
            m_nextGroup = page.nextGroup;
        }
        const std::vector<std::vector<int>> keyAt = keyColumns(columns);
        for (qint32 i = 0; !m_done; ++i) {
            // Running out of rows is taken as the end of the report and places the closing
            // footers, so unless it really ends here, the caller must pass enough rows to overflow
            // the page.
            if (i >= qint32(rows.size())) {
                finish();
                break;
            }
            // The row before the first one is not at hand to compare with, so the change recorded
            // in the pass is used; on the fresh page 0 opens every level.
            int changed = page.fresh ? 0 : page.changed;
            if (i > 0) {
                changed = m_levels;
                for (int l = 0; l < m_levels && changed == m_levels; ++l)
                    for (int at : keyAt[l]) {
                        // A key column that is not found reads as null in both rows and so starts
                        // no group, as in the pass.
                        const QVariant now = at < 0 ? QVariant() : rows[i].value(at);
                        const QVariant before = at < 0 ? QVariant() : rows[i - 1].value(at);
                        if (!(now == before)) changed = l;
                    }
            }
            step(page.step + i, changed);
        }
        return placed;
    }

private:
    Twips height(int band) const { return band < 0 ? 0 : m_layout.bands.at(band).height; }

    std::vector<std::vector<int>> keyColumns(const QStringList& columns) const {
        std::vector<std::vector<int>> keyAt;
        for (const QStringList& keys : m_layout.groups) {
            std::vector<int> at;
            for (const QString& k : keys) at.push_back(indexOf(columns, k));
            keyAt.push_back(at);
        }
        return keyAt;
    }

    QVariantList groupValues() const {
        QVariantList values;
        values.reserve(m_out->groupColumns.size());
        for (int i = 0; i < m_out->groupColumns.size(); ++i) values << m_cursor->value(i);
        return values;
    }

    // Adds the cursor's row to the report and to the open run of each kept level, so outer totals
    // include the inner groups.
    void count() {
        GroupRun& report = m_out->report;
        ++report.rows;
        for (qint32 run : m_open)
            if (run >= 0) ++m_out->groups[run].rows;
        for (size_t i = 0; i < m_sumAt.size(); ++i) {
            const qint64 v = m_cursor->integer(m_sumAt[i]);
            report.sums[i] += v;
            for (qint32 run : m_open)
                if (run >= 0) m_out->groups[run].sums[i] += v;
        }
    }

    // The state a page begun during this step is laid out again from.
    void beginStep(qint32 row, int changed) {
        m_stepRow = row;
        m_stepChanged = changed;
        m_stepY = m_y;
        m_stepHasBody = m_pageHasBody;
        m_stepOpen = m_open;
        m_stepNextGroup = m_nextGroup;
        m_stepBreaks = 0;
    }

    void step(qint32 row, int changed) {
        if (changed < m_levels) {
            // Groups close from the innermost outward and open from the outermost inward, so
            // footers and headers nest. On the first row nothing is open and closeGroup() returns
            // at once.
            for (int l = m_levels - 1; l >= changed; --l) closeGroup(l);
            for (int l = changed; l < m_levels; ++l) openGroup(l, changed, row);
        }
        placeBody(m_detail, row, height(m_detail), m_levels);
        // Read after placeBody(), which may have begun a page: the row belongs to the page its
        // detail band landed on.
        if (m_out && m_detail >= 0) {
            Page& page = m_out->pages.back();
            if (page.rows == 0) page.firstRow = row;
            ++page.rows;
        }
    }

    void finish() {
        for (int l = m_levels - 1; l >= 0; --l) closeGroup(l);
        placeBody(m_reportFooter, -1, height(m_reportFooter), 0);
        endPage();
    }

    bool onTarget() const { return m_placed && m_page == m_target; }

    // The ref is the row number for a detail band, the run for a group band and -1 for the others.
    // m_y advances on every page, on target or not, so replayed breaks fall where the pass had
    // them.
    void put(int band, qint32 ref) {
        if (band < 0) return;
        if (onTarget() && drawsSomething(m_layout, band)) m_placed->push_back({quint16(band), ref, m_y});
        m_y += height(band);
    }

    void startPage(bool first, int repeatLevels) {
        ++m_page;
        if (m_out) {
            Page page;
            if (first) {
                page.fresh = true;
            } else {
                // The state saved is that of the step's start, not of the break, because bands
                // placed earlier in the step have to be replayed to reach this page.
                page.step = m_stepRow;
                if (m_inRows) page.key = m_cursor->key();
                page.y = m_stepY;
                page.hasBody = m_stepHasBody;
                page.open = m_stepOpen;
                page.nextGroup = m_stepNextGroup;
                page.breaks = qint16(++m_stepBreaks);
                page.changed = qint16(m_stepChanged);
            }
            m_out->pages.push_back(std::move(page));
        }
        // Ends the loop in layoutPage(). The current step still runs to its end, but onTarget() is
        // false by now, so it adds nothing.
        if (m_placed && m_page > m_target) m_done = true;
        m_y = m_layout.margins.top();
        if (first) put(m_reportHeader, -1);
        put(m_pageHeader, -1);
        // Cleared before the repeated headers, which do not count as body: a band too tall for the
        // rest is then placed anyway instead of breaking again and again.
        m_pageHasBody = false;
        // An open group's header drawn again at the top of the page its group goes on to.
        for (int l = 0; l < repeatLevels && l < m_levels; ++l) {
            if (m_open[l] != kClosed && m_header[l] >= 0 && m_layout.bands.at(m_header[l]).repeatOnNewPage)
                put(m_header[l], m_open[l]);
        }
    }

    // The footer sits at the fixed bottom of the body, however little the page holds.
    void endPage() {
        if (onTarget() && drawsSomething(m_layout, m_pageFooter))
            m_placed->push_back({quint16(m_pageFooter), -1, m_bodyBottom});
    }

    void newPage(int repeatLevels) {
        endPage();
        startPage(false, repeatLevels);
    }

    // Places a band of the body, on a new page when `needed` twips do not fit in what is left;
    // a page holding nothing but its headers takes the band whatever its height.
    void placeBody(int band, qint32 ref, Twips needed, int repeatLevels) {
        if (band < 0) return;
        // An exact fit stays: with the bottom at 14900, a band of 300 fits at 14600 and breaks at
        // 14601.
        if (m_y + needed > m_bodyBottom && m_pageHasBody) newPage(repeatLevels);
        put(band, ref);
        m_pageHasBody = true;
    }

    void closeGroup(int level) {
        if (m_open[level] == kClosed) return;
        // The group stays open until its footer is placed: a break here repeats its own header
        // too, and the footer refers to its run.
        placeBody(m_footer[level], m_open[level], height(m_footer[level]), level + 1);
        m_open[level] = kClosed;
    }

    void openGroup(int level, int firstChanged, qint32 row) {
        qint32 id = kUnkept;
        if (m_keep[level]) {
            // Numbers go up in the order groups open. A replay starts from the page's saved
            // nextGroup, so it gives each run the index it has in Pagination::groups.
            id = m_nextGroup++;
            if (m_out) {
                GroupRun run;
                run.level = level;
                run.firstRow = row;
                run.sums.assign(m_out->sumColumns.size(), 0);
                run.values = groupValues();
                m_out->groups.push_back(std::move(run));
            }
        }
        m_open[level] = id;
        const int band = m_header[level];
        if (band < 0) return;
        const Band& b = m_layout.bands.at(band);
        // Passing level repeats only the headers of outer groups; this group's own header follows
        // as a normal band.
        if (b.newPageBefore && m_pageHasBody) newPage(level);
        Twips needed = b.height;
        // Only the outermost group opening at this row asks for the whole block. With headers of
        // 400 and 300 and a row of 250 it needs 950; the inner header then asks for its own 300.
        if (b.keepTogether && level == firstChanged) {
            // The header keeps the headers under it and the first row on its page.
            for (int l = level + 1; l < m_levels; ++l) needed += height(m_header[l]);
            needed += height(m_detail);
        }
        placeBody(band, id, needed, level);
    }

    const ReportLayout& m_layout;
    const int m_levels;
    int m_reportHeader = -1, m_pageHeader = -1, m_detail = -1, m_pageFooter = -1, m_reportFooter = -1;
    std::vector<int> m_header, m_footer;
    std::vector<bool> m_keep;  // by level: its runs are kept
    Twips m_bodyBottom = 0;

    // Where the steps are.
    Twips m_y = 0;
    bool m_pageHasBody = false;
    int m_page = -1;
    std::vector<qint32> m_open;  // by level: the open run, kClosed or kUnkept
    qint32 m_nextGroup = 0;

    // The pass.
    Pagination* m_out = nullptr;
    // Borrowed from paginate(), which owns the cursor, and null outside the pass.
    RowCursor* m_cursor = nullptr;
    bool m_inRows = false;
    std::vector<int> m_sumAt;
    qint32 m_stepRow = 0;
    int m_stepChanged = 0;
    Twips m_stepY = 0;
    bool m_stepHasBody = false;
    std::vector<qint32> m_stepOpen;
    qint32 m_stepNextGroup = 0;
    int m_stepBreaks = 0;

    // A page laid out again.
    std::vector<Placement>* m_placed = nullptr;
    int m_target = -1;
    bool m_done = false;
};

}  // namespace

Pagination paginate(const ReportLayout& layout, RowSource& source) {
    Pagination out;
    Paginator(layout).paginate(source, out);
    return out;
}

// The columns layoutPage() has to find in its rows to see where groups change; empty for a layout
// without groups.
QStringList groupKeyColumns(const ReportLayout& layout) {
    QStringList columns;
    for (const QStringList& keys : layout.groups)
        for (const QString& k : keys) note(columns, k);
    return columns;
}

// Takes a new Paginator for each page, because the position, the open groups and m_done are not
// reset after a run.
std::vector<Placement> layoutPage(const ReportLayout& layout, const Pagination& pagination, int index,
                                  const std::vector<QVariantList>& rows, const QStringList& columns) {
    return Paginator(layout).layoutPage(pagination, index, rows, columns);
}

}  // namespace zav::reports
