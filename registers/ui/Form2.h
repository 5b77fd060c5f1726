#pragma once

#include <QVariant>

#include "widgets/ZavDialog.h"

class QTableView;
class QPushButton;

namespace zav::ui {

class ListModel;

// The client picker "Clientes": lists the clients (name, account) that have no row in one lot
// of the run's current company (context().company()), for the lot editor to add one of them.
// The lot is the picker's request, the chosen account what it returns:
//
//   Form2 picker(lotNumber, this);            // `this`: the lot editor
//   if (picker.exec() == QDialog::Accepted)
//       add(picker.chosenAccount());
//
// (The window catalog's "Form2" opens it for no lot: every client is listed.)
//
// "&Nome (F3)" (Command2, or F3) moves to the first listed client, in name order, whose name
// begins with the text asked for (registers/ui/NameSearch.h).
//
// A double click on a row (or Enter on it) chooses that row's account: it is kept in
// chosenAccount() and the picker closes (Accepted). "&Fechar" (Command1) or Esc closes it
// without a choice (Rejected; chosenAccount() empty).
class Form2 : public ZavDialog {
    Q_OBJECT
public:
    explicit Form2(qint32 lot, QWidget* parent = nullptr);

    qint32 lot() const { return m_lot; }
    QString chosenAccount() const { return m_chosen; }
    QTableView* grid() const { return m_grid; }
    ListModel* model() const { return m_model; }
    // Chooses the account of a grid row and closes (what a double click does).
    void choose(int row);
    void searchName();

protected:
    void activate() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QVariantList outsideLotValues() const;

    qint32 m_lot;
    QTableView* m_grid = nullptr;
    ListModel* m_model = nullptr;
    QString m_chosen;
};

}  // namespace zav::ui
