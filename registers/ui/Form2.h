#pragma once

#include <QVariant>

#include "widgets/ZavDialog.h"

class QTableView;
class QPushButton;

namespace zav::ui {

class ListModel;

// The client picker "Clientes": lists the clients (name, account) that have no row in one lot
// of the current company (zav::state().companyCode), for the lot editor to add one of them.
// Open it modally with the lot number in its Tag (directly or through the window catalog,
// WindowCatalog::create("Form2", opener)):
//
//   Form2 picker(this);                       // `this`: the lot editor
//   picker.setTag(QString::number(lotNumber));
//   picker.exec();
//   // chosen: the lot editor's own Tag now holds the account; also picker.chosenAccount()
//
// "&Nome (F3)" (Command2, or F3) moves to the first listed client, in name order, whose name
// begins with the text asked for (registers/ui/NameSearch.h).
//
// A double click on a row (or Enter on it) chooses that row's account: it is written into the
// Tag of the opener (the picker's parent, when that is a ZavDialog), kept in chosenAccount(),
// and the picker closes (Accepted). "&Fechar" (Command1) or Esc closes it without a choice (Rejected;
// the opener's Tag untouched, chosenAccount() empty).
class Form2 : public ZavDialog {
    Q_OBJECT
public:
    explicit Form2(QWidget* parent = nullptr);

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

    QTableView* m_grid = nullptr;
    ListModel* m_model = nullptr;
    QString m_chosen;
};

}  // namespace zav::ui
