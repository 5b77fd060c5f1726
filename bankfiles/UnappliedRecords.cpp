/*
 * Names the earliest kNamed records and counts the rest. add() fills the list in arrival order
 * and, once it is full, overwrites the greatest line, so m_named is unsorted and named() sorts a
 * copy.
 */
#include "bankfiles/UnappliedRecords.h"

#include <algorithm>

namespace zav::bankfiles {

namespace {

auto latest(const QList<UnappliedRecords::Entry>& entries) {
    return std::max_element(entries.begin(), entries.end(),
                            [](const auto& a, const auto& b) { return a.line < b.line; });
}

}  // namespace

bool UnappliedRecords::wouldName(qint64 line) const {
    // The size test must come first: on an empty list latest() gives end(), which cannot be read.
    return m_named.size() < kNamed || line < latest(m_named)->line;
}

void UnappliedRecords::add(qint64 line, const QString& reason) {
    ++m_count;
    if (m_named.size() < kNamed) {
        m_named.push_back({line, reason, {}});
        return;
    }
    // Found out of the file's order (results held and applied by row): the earliest lines stay.
    const auto last = latest(m_named);
    if (line < last->line) m_named[last - m_named.cbegin()] = {line, reason, {}};
}

QList<UnappliedRecords::Entry> UnappliedRecords::named() const {
    QList<Entry> sorted = m_named;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Entry& a, const Entry& b) { return a.line < b.line; });
    return sorted;
}

qint64 UnappliedRecords::lastNamedLine() const {
    return m_named.isEmpty() ? 0 : latest(m_named)->line;
}

void UnappliedRecords::setText(qint64 line, const QString& text) {
    for (Entry& e : m_named)
        if (e.line == line) e.text = text;
}

}  // namespace zav::bankfiles
