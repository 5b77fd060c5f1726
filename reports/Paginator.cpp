#include "reports/Paginator.h"

namespace zav::reports {

namespace {

int indexOf(const QStringList& list, const QString& name) {
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i).compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

void note(QStringList& list, const QString& name) {
    if (!name.isEmpty() && indexOf(list, name) < 0) list << name;
}

class Paginator {
public:
    Paginator(const ReportLayout& layout, Pagination& out) : m_layout(layout), m_out(out) {
        const int levels = int(layout.groups.size());
        m_header.assign(levels, -1);
        m_footer.assign(levels, -1);
        for (int i = 0; i < int(layout.bands.size()); ++i) {
            const Band& b = layout.bands.at(i);
            switch (b.kind) {
                case BandKind::ReportHeader: m_reportHeader = i; break;
                case BandKind::PageHeader: m_pageHeader = i; break;
                case BandKind::Detail: m_detail = i; break;
                case BandKind::PageFooter: m_pageFooter = i; break;
                case BandKind::ReportFooter: m_reportFooter = i; break;
                case BandKind::GroupHeader:
                    if (b.level >= 0 && b.level < levels) m_header[b.level] = i;
                    break;
                case BandKind::GroupFooter:
                    if (b.level >= 0 && b.level < levels) m_footer[b.level] = i;
                    break;
            }
        }
        // The values a group band or the report's own bands show are kept per group run.
        for (const QStringList& keys : layout.groups)
            for (const QString& k : keys) note(m_out.groupColumns, k);
        for (const Band& b : layout.bands) {
            const bool kept = b.kind == BandKind::GroupHeader || b.kind == BandKind::GroupFooter ||
                              b.kind == BandKind::ReportHeader || b.kind == BandKind::ReportFooter;
            for (const Item& item : b.items) {
                if (item.kind == ItemKind::Field && kept) note(m_out.groupColumns, item.column);
                if (item.kind == ItemKind::Sum) note(m_out.sumColumns, item.column);
            }
        }
        m_request = m_out.groupColumns;
        for (const QString& s : m_out.sumColumns) note(m_request, s);
        for (const QString& s : m_out.sumColumns) m_sumAt.push_back(indexOf(m_request, s));
        for (const QStringList& keys : layout.groups) {
            std::vector<int> at;
            for (const QString& k : keys) at.push_back(indexOf(m_request, k));
            m_keyAt.push_back(at);
        }
        m_bodyBottom = layout.paper.height() - layout.margins.bottom() - height(m_pageFooter);
        m_out.report.sums.assign(m_out.sumColumns.size(), 0);
    }

    void run(RowSource& source) {
        auto cursor = source.open(m_request);
        const int levels = int(m_layout.groups.size());
        std::vector<qint32> open(levels, -1);
        std::vector<QVariantList> previousKeys(levels);
        QVariantList values(m_request.size());
        startPage(true, open, 0);
        qint32 row = 0;
        while (cursor->next()) {
            for (int i = 0; i < values.size(); ++i) values[i] = cursor->value(i);
            int changed = levels;
            for (int l = 0; l < levels && changed == levels; ++l) {
                QVariantList keys;
                for (int at : m_keyAt[l]) keys << values.at(at);
                if (row == 0 || keys != previousKeys[l]) changed = l;
                previousKeys[l] = keys;
            }
            for (int l = changed + 1; l < levels; ++l) {
                QVariantList keys;
                for (int at : m_keyAt[l]) keys << values.at(at);
                previousKeys[l] = keys;
            }
            if (row == 0) m_out.report.values = groupValues(values);
            if (changed < levels) {
                for (int l = levels - 1; l >= changed; --l) closeGroup(l, open);
                for (int l = changed; l < levels; ++l) openGroup(l, changed, row, values, open);
            }
            placeBody(m_detail, row, height(m_detail), open, levels);
            Page& page = m_out.pages.back();
            if (m_detail >= 0) {
                if (page.rows == 0) {
                    page.firstRow = row;
                    page.key = cursor->key();
                }
                ++page.rows;
            }
            count(m_out.report, values);
            for (qint32 run : open)
                if (run >= 0) count(m_out.groups[run], values);
            ++row;
        }
        m_out.error = cursor->error();
        m_out.rows = row;
        for (int l = levels - 1; l >= 0; --l) closeGroup(l, open);
        placeBody(m_reportFooter, -1, height(m_reportFooter), open, 0);
        endPage();
    }

private:
    Twips height(int band) const { return band < 0 ? 0 : m_layout.bands.at(band).height; }

    QVariantList groupValues(const QVariantList& values) const {
        return values.mid(0, m_out.groupColumns.size());
    }

    void count(GroupRun& run, const QVariantList& values) {
        ++run.rows;
        for (size_t i = 0; i < m_sumAt.size(); ++i) run.sums[i] += values.at(m_sumAt[i]).toLongLong();
    }

    void put(int band, qint32 ref) {
        if (band < 0) return;
        if (!m_layout.bands.at(band).items.empty())
            m_out.placements.push_back({quint16(band), ref, m_y});
        m_y += height(band);
    }

    void startPage(bool first, const std::vector<qint32>& open, int repeatLevels) {
        Page page;
        page.firstPlacement = qint32(m_out.placements.size());
        m_out.pages.push_back(page);
        m_y = m_layout.margins.top();
        if (first) put(m_reportHeader, -1);
        put(m_pageHeader, -1);
        m_pageHasBody = false;
        // An open group's header drawn again at the top of the page its group goes on to.
        for (int l = 0; l < repeatLevels && l < int(open.size()); ++l) {
            if (open[l] >= 0 && m_header[l] >= 0 && m_layout.bands.at(m_header[l]).repeatOnNewPage)
                put(m_header[l], open[l]);
        }
    }

    void endPage() {
        if (m_pageFooter >= 0 && !m_layout.bands.at(m_pageFooter).items.empty())
            m_out.placements.push_back({quint16(m_pageFooter), -1, m_bodyBottom});
    }

    void newPage(const std::vector<qint32>& open, int repeatLevels) {
        endPage();
        startPage(false, open, repeatLevels);
    }

    // Places a band of the body, on a new page when `needed` twips do not fit in what is left;
    // a page holding nothing but its headers takes the band whatever its height.
    void placeBody(int band, qint32 ref, Twips needed, const std::vector<qint32>& open, int repeatLevels) {
        if (band < 0) return;
        if (m_y + needed > m_bodyBottom && m_pageHasBody) newPage(open, repeatLevels);
        put(band, ref);
        m_pageHasBody = true;
    }

    void closeGroup(int level, std::vector<qint32>& open) {
        if (open[level] < 0) return;
        placeBody(m_footer[level], open[level], height(m_footer[level]), open, level + 1);
        open[level] = -1;
    }

    void openGroup(int level, int firstChanged, qint32 row, const QVariantList& values, std::vector<qint32>& open) {
        GroupRun run;
        run.level = level;
        run.firstRow = row;
        run.sums.assign(m_out.sumColumns.size(), 0);
        run.values = groupValues(values);
        m_out.groups.push_back(run);
        open[level] = qint32(m_out.groups.size() - 1);
        const int band = m_header[level];
        if (band < 0) return;
        const Band& b = m_layout.bands.at(band);
        if (b.newPageBefore && m_pageHasBody) newPage(open, level);
        Twips needed = b.height;
        if (b.keepTogether && level == firstChanged) {
            // The header keeps the headers under it and the first row on its page.
            for (int l = level + 1; l < int(m_header.size()); ++l) needed += height(m_header[l]);
            needed += height(m_detail);
        }
        placeBody(band, open[level], needed, open, level);
    }

    const ReportLayout& m_layout;
    Pagination& m_out;
    int m_reportHeader = -1, m_pageHeader = -1, m_detail = -1, m_pageFooter = -1, m_reportFooter = -1;
    std::vector<int> m_header, m_footer;
    QStringList m_request;
    std::vector<int> m_sumAt;
    std::vector<std::vector<int>> m_keyAt;
    Twips m_bodyBottom = 0;
    Twips m_y = 0;
    bool m_pageHasBody = false;
};

}  // namespace

std::pair<qint32, qint32> Pagination::placementsOf(int index) const {
    const qint32 begin = pages.at(index).firstPlacement;
    const qint32 end = index + 1 < int(pages.size()) ? pages.at(index + 1).firstPlacement : qint32(placements.size());
    return {begin, end};
}

Pagination paginate(const ReportLayout& layout, RowSource& source) {
    Pagination out;
    Paginator paginator(layout, out);
    paginator.run(source);
    return out;
}

}  // namespace zav::reports
