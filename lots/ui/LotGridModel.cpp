/*
 * Sets up the paged grid for the rows of one lot: the constructor fixes how cells look, and open
 * hands the base class a query, whose first page is read at once. Formatting touches the display
 * only; ordering and searching use the raw values.
 */
#include "lots/ui/LotGridModel.h"

#include <QDate>

#include "lots/LotContents.h"
#include "lots/Money.h"

namespace zav::ui {

LotGridModel::LotGridModel(store::Database& db, QObject* parent) : PagedQueryModel(db, parent) {
    setFormatter([](int column, const QVariant& value) -> QVariant {
        if (value.isNull()) return QString();
        switch (column) {
        case DueDate:
        case Created: {
            // Only the first ten characters are parsed, so a time after the date is ignored:
            // "2024-03-05 10:20" shows as 05/03/2024. Text that is no ISO date is shown unchanged.
            const QDate d = QDate::fromString(value.toString().left(10), Qt::ISODate);
            return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : value.toString();
        }
        case Amount:
            return lots::Money::fromCentavos(value.toLongLong()).format();
        default:
            return value;
        }
    });
    setAlignment(Amount, Qt::AlignRight | Qt::AlignVCenter);
    setAlignment(Type, Qt::AlignCenter);
    setAlignment(DueDate, Qt::AlignCenter);
}

void LotGridModel::open(qint32 lot, qint16 company, const QString& sortField) {
    lots::LotContents::ensureIndexes(database());
    Spec spec;
    spec.select = lots::LotContents::gridSelect();
    spec.values = {lot, company};
    spec.fields = lots::LotContents::gridFields();
    // One caption per Column value, in the same order.
    spec.captions = {QString(), QStringLiteral("Nome"), QStringLiteral("C.Corrente"),
                     QStringLiteral("Id. Na Empresa"), QStringLiteral("Vencimento"),
                     QStringLiteral("Valor"), QString(), QString(), QString(), QString(),
                     QStringLiteral("Tipo"), QString()};
    spec.keyColumn = Id;
    spec.keyField = QStringLiteral("RM_Id");
    spec.defaultSort = QStringLiteral("RM_Cta_Corrente");
    setQuery(spec, sortField);
}

}  // namespace zav::ui
