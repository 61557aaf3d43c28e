/*
 * Stores typed lens rows for the session's user and has them written into the lines of the
 * document identified by the session's scratch key. insert does it in a fixed order inside one
 * write transaction: empty the user's stored rows, add the new ones, then convert them all with
 * one closing procedure.
 */
#include "documents/model/imports/OpticalMatrix.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "documents/procedures/imports/LineImports.h"

namespace kovira::docs {

OpticalMatrix::OpticalMatrix(Database &db, Session &session) : m_db(db), m_session(session) {}

void OpticalMatrix::clear() { proc::VouchersProductsClear(m_db, {.User_id = m_session.User_ID}); }

int OpticalMatrix::checkedQuantity(int typed, bool *refused)
{
    // Written in both cases, so the caller need not reset it: -3 gives 0 and true, 4 gives 4 and
    // false.
    if (refused)
        *refused = typed < 0;
    return qMax(0, typed);
}

int OpticalMatrix::descriptionRule() const
{
    bool ok = false;
    // " 2 " gives 2, while an empty or non-numeric parameter gives 0. Numbers outside 1 to 4 are
    // passed on unchanged.
    const int rule = m_session.VoucherProductDescriptionDefault.trimmed().toInt(&ok);
    return ok ? rule : 0;
}

int OpticalMatrix::insert(const QList<MatrixRow> &rows)
{
    int written = 0;
    // The rows and their lines go in together: an error leaves neither half-done.
    m_db.transaction(Database::Mode::Write, [&] {
        // Rows are stored under the user id alone, so leftovers of an earlier insert could not be
        // told from the new ones. Being inside the transaction, the clearing is undone as well
        // when a later step fails.
        clear();
        for (const MatrixRow &r : rows)
            proc::VouchersProductsAdd(m_db, {.User_id = m_session.User_ID,
                                             .Category_id = r.category,
                                             .ManufacturerType_id = r.manufacturerType,
                                             .Sphere = r.sphere,
                                             .Cylinder = r.cylinder,
                                             .Axis = r.axis,
                                             .Add = r.add,
                                             .Color_id = r.colour,
                                             .Kabylothta = r.curve,
                                             .KabylothtaText = r.curveText,
                                             .RL = r.side,
                                             .Diammetros = r.diameter,
                                             .Quantity = checkedQuantity(r.quantity),
                                             .PriceLianikhs = r.retail.toDouble(),
                                             .PriceXodrikhs = r.wholesale.toDouble()});
        // The result is the procedure's own count of lines, not rows.size().
        written = proc::VouchersProductsToDetailsTemp(m_db, {.Company_id = m_session.Company_ID,
                                                            .User_id = m_session.User_ID,
                                                            .Scratch_Key = m_session.ScratchKey,
                                                            .DescriptionRule = descriptionRule()})
                      .returnValue;
    });
    return written;
}

} // namespace kovira::docs
