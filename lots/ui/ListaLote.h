#pragma once

#include "lots/LotContents.h"
#include "widgets/ListWindow.h"

namespace zav::ui {

// The lot editor: the rows of one lot of the current company, where due dates and amounts are
// given (one for all rows, or row by row in the record editor) and clients added or removed
// (one at a time, from the client picker Form2), while the lot's remittance file is not in the
// transfer folder. It opens on one lot, given when it is made.
class ListaLote : public ListWindow {
    Q_OBJECT
public:
    explicit ListaLote(qint32 lot, QWidget* parent = nullptr);

    enum Column {
        Lot, Name, Account, IdEmp, DueDate, Amount, Created, CreatedTime, Movement, ReturnNsa, Type,
        ColumnCount
    };
    // The grid's query: the lot's rows of the company whose client is in the register. Its
    // count is left to the window (the rows of the lot, counted once the first screen is up).
    // Every order is read through an index: the lot's own (store/LotOrder.h), or for names,
    // with `clientsLead`, the clients' name index (lots::LotContents::clientsLeadNameOrder).
    static ListQuery lotQuery(qint32 lot, qint16 company, bool clientsLead = false);

    bool isLocked() const { return m_locked; }
    qint32 lot() const { return m_lot; }

protected:
    void activate() override;
    void headerClicked(int section) override;

private:
    // The lot's rows of the run's current company, in the run's register.
    lots::LotContents contents() const;
    void AjustaGrade();
    void fill();
    void again();
    void countLater();
    void setLocked(bool locked);

    void sameDueDate();
    void sameAmount();
    void excludeClient();
    void edit();
    void includeClient();
    void search();
    void searchName();

    const qint32 m_lot;
    bool m_locked = false;
    bool m_clientsLead = false;
    int m_countRequest = 0;
    qint64 m_lastCount = 0;
    QLabel* m_totalValue = nullptr;  // lblValorTotal: "Valor total: 1.234,56", beside the count
};

}  // namespace zav::ui
