#pragma once

#include "app/ui/ZavDialog.h"
#include "lots/LotCreation.h"
#include "lots/LotRegister.h"

class QStandardItemModel;
class QTableView;

namespace zav::ui {

// "REGISTRO DE LOTES": the current company's lots, one line per lot and creation date. What Ok
// does depends on the mode in the Tag (RegisterModes.h): 1 consult, 2 delete, 3 repeat.
class ListaRegLote : public ZavDialog {
    Q_OBJECT
public:
    explicit ListaRegLote(QWidget* parent = nullptr);

    // Mode 3: the new lot's number, company and movement code, handed in by the lot type form.
    void setNewLot(const lots::NewLot& lot) { m_newLot = lot; }
    lots::NewLot newLot() const { return m_newLot; }

    // The line under the cursor; nothing when the grid is empty.
    std::optional<lots::RegisterLine> currentLine() const;
    QTableView* grid() const { return m_grid; }

    // Re-reads the lines; the cursor goes to the first line.
    void reload();
    // Opens the line's lot in the lot editor ("Não há lote a consultar..." when empty).
    void consult();
    // Deletes the line's rows and the lot's files, after the question.
    void deleteLine();
    // Makes the new lot from the line's rows.
    void repeatLine();

protected:
    void activate() override;

private:
    void ok();
    void adjustColumns();

    QTableView* m_grid;
    QStandardItemModel* m_model;
    QList<lots::RegisterLine> m_lines;
    lots::NewLot m_newLot;
};

}  // namespace zav::ui
