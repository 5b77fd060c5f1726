#pragma once

#include <QList>
#include <QString>

namespace zav::bankfiles {

// The records of a return the run could not apply, each with why, for the run's closing
// message: the first kNamed of them by line are named (the line, what it says, why), the rest
// counted. The applied return is recorded all the same: its other records were the bank's
// answers and are kept; the run ends as a failure, so no one takes it for a whole one.
class UnappliedRecords {
public:
    static constexpr int kNamed = 20;

    struct Entry {
        qint64 line = 0;  // 1-based, as the counter counts them
        QString reason;
        QString text;     // the record as read back for the message (printableRecord)
    };

    // Whether a record of this line would be named: its reason need not be made otherwise.
    bool wouldName(qint64 line) const;
    void add(qint64 line, const QString& reason);
    qint64 count() const { return m_count; }
    // The named ones, in line order.
    QList<Entry> named() const;
    // The greatest line named, to read their texts back.
    qint64 lastNamedLine() const;
    void setText(qint64 line, const QString& text);

private:
    QList<Entry> m_named;
    qint64 m_count = 0;
};

}  // namespace zav::bankfiles
