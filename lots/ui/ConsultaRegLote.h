#pragma once

#include <QHash>

#include "lots/DebitRecord.h"
#include "widgets/ZavDialog.h"

class QGridLayout;
class QGroupBox;
class QHBoxLayout;
class QLineEdit;
class QPlainTextEdit;

namespace zav::ui {

// "CONSULTANDO...": one debit row of a lot with its client and the bank's answer; the due date
// and the amount can be changed under the date and amount rules.
class ConsultaRegLote : public ZavDialog {
    Q_OBJECT
public:
    explicit ConsultaRegLote(QWidget* parent = nullptr);

    // The opening protocol the lot editor runs before showing the form: reads the row of the
    // lot with the account and fills the lot, movement and return sequence boxes. False when
    // there is no such row.
    bool prepare(qint32 lot, const QString& account);

    QLineEdit* box(int index) const { return m_tx.value(index); }

protected:
    void activate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void save();
    void leaveDueDate();
    void leaveAmount();
    QLineEdit* addBox(int index, int maxLength = 0, bool editable = false);
    QHBoxLayout* buildBar();
    QGridLayout* buildClientGrid();
    QHBoxLayout* buildValueRow();
    QGroupBox* buildAnswerFrame();
    void connectControls();

    std::optional<lots::DebitRecord> m_record;
    QHash<int, QLineEdit*> m_tx;
    QLineEdit* m_code;
    QLineEdit* m_processed;
    QLineEdit* m_file;
    QPlainTextEdit* m_description;
};

}  // namespace zav::ui
