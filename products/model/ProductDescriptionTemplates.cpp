/*
 * Loads the description templates of one type, collects changes to their order and active mark in
 * memory and writes them back in one procedure call. open() fills the row list, setOrder() and
 * setActive() change a row there and note its index as pending, and post() sends the pending rows
 * and reads the list again. The pending list holds row indexes, so it belongs to the rows of the
 * last open().
 */
#include "products/model/ProductDescriptionTemplates.h"
#include "products/procedures/ProductDescriptionProcedures.h"

#include "database/Database.h"
#include "database/Procedure.h"
#include "products/procedures/ProductProcedures.h"

namespace kovira::products {

// Keeps the message for a refused value, which quotes MaxOrder, in step with the procedure's own
// limit.
static_assert(ProductDescriptionTemplates::MaxOrder == DescriptionResult::MaxOrder);

void ProductDescriptionTemplates::open()
{
    m_rows.clear();
    m_changed.clear();
    m_error.clear();
    const ProcResult r = proc::SelectProductsDescriptions(m_db, {.User_id = m_user, .ProductDescription_type = m_type});
    if (r.resultSets.isEmpty())
        return;
    const ResultSet &rs = r.resultSet(0);
    for (int i = 0; i < rs.rowCount(); ++i) {
        Row row;
        row.id = rs.value(i, QStringLiteral("ProductDescription_ID")).toLongLong();
        row.order = rs.value(i, QStringLiteral("ProductDescription_order")).toInt();
        row.active = rs.value(i, QStringLiteral("ProductDescription_isActive")).toInt() != 0;
        row.label = rs.value(i, QStringLiteral("ProductDescription_Label")).toString();
        row.field = rs.value(i, QStringLiteral("ProductDescription_Field")).toString();
        m_rows.append(row);
    }
}

bool ProductDescriptionTemplates::setOrder(int row, int order)
{
    if (row < 0 || row >= m_rows.size() || order < MinOrder || order > MaxOrder)
        return false;
    // Setting the value a row already has leaves it unmarked, but a change from 3 to 5 and back to
    // 3 stays pending, since the first value is not kept.
    if (m_rows[row].order != order) {
        m_rows[row].order = order;
        if (!m_changed.contains(row))
            m_changed.append(row);
    }
    return true;
}

bool ProductDescriptionTemplates::setActive(int row, bool active)
{
    if (row < 0 || row >= m_rows.size())
        return false;
    if (m_rows[row].active != active) {
        m_rows[row].active = active;
        if (!m_changed.contains(row))
            m_changed.append(row);
    }
    return true;
}

bool ProductDescriptionTemplates::post()
{
    m_error.clear();
    if (m_changed.isEmpty())
        return true;
    QVariantMap rows;
    for (int i : m_changed) {
        const Row &r = m_rows.at(i);
        // Rows go keyed by id, not by position: id 7 with order 3 and the mark set is sent as "7"
        // with order 3 and active 1.
        rows.insert(QString::number(r.id), QVariantMap{{QStringLiteral("order"), r.order}, {QStringLiteral("active"), r.active ? 1 : 0}});
    }
    int result = 0;
    try {
        result = proc::StoreProductsDescriptions(m_db, {.User_id = m_user, .ProductDescription_type = m_type, .Rows = rows})
                     .returnValue;
    } catch (const DbError &e) {
        m_error = QStringLiteral("Η αποθήκευση των περιγραφών απέτυχε: %1").arg(e.message());
        return false;
    }
    switch (result) {
    case DescriptionResult::Stored:
        // The reread also empties the pending list. After any other result the list stays, so
        // post() can be tried again.
        open();
        return true;
    case DescriptionResult::NoRight:
        m_error = QStringLiteral("Δεν έχετε δικαίωμα αλλαγής των περιγραφών προϊόντων.");
        break;
    case DescriptionResult::BadValue:
        m_error = QStringLiteral("Η σειρά πρέπει να είναι ακέραιος από %1 έως %2.").arg(MinOrder).arg(MaxOrder);
        break;
    default:
        m_error = QStringLiteral("Οι περιγραφές άλλαξαν στο μεταξύ. Κλείστε και ανοίξτε ξανά τη φόρμα.");
        break;
    }
    return false;
}

} // namespace kovira::products
