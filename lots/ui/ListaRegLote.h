#pragma once

#include "lots/LotCreation.h"
#include "lots/LotRegister.h"
#include "lots/WindowModes.h"
#include "widgets/ListWindow.h"

namespace zav::ui {

// "REGISTRO DE LOTES": the current company's lots, one line per lot and creation date. What Ok
// does is the action its opener gives it (RegisterModes.h): consult, delete, repeat, or one
// plugged in from outside.
class ListaRegLote : public ListWindow {
    Q_OBJECT
public:
    explicit ListaRegLote(lots::RegisterAction action, QWidget* parent = nullptr);

    // The grid's query for a company: highest lot first.
    static ListQuery registerQuery(qint16 company);

    // Repeat: the new lot's number, company and movement code, handed in by the lot type form.
    void setNewLot(const lots::NewLot& lot) { m_newLot = lot; }
    lots::NewLot newLot() const { return m_newLot; }

    // The line under the cursor; nothing when the grid is empty.
    std::optional<lots::RegisterLine> currentLine() const;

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

    lots::RegisterAction m_action;
    lots::NewLot m_newLot;
};

}  // namespace zav::ui
