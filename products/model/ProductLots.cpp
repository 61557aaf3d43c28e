/*
 * Decides whether batch tracking of a product may be switched, edits the product's batches through
 * stored procedures and feeds the batch picker. The editor holds one product and its rows in
 * memory, with at most one row marked as being edited; typed values go into that row and store()
 * posts it. selectProduct() comes first, since reload(), newLot() and store() work on the product
 * it leaves behind. A reload drops whatever was not posted. The picker's product and choice are
 * shared by the whole process.
 */
#include "products/model/ProductLots.h"
#include "products/procedures/ProductLots.h"
#include "products/procedures/ProductProceduresDecl.h"

#include "core/model/util/Messages.h"
#include "database/Database.h"

namespace kovira::products {

namespace LotTexts {
QString notStored()
{
    return QStringLiteral("Είναι απαραίτητο να έχει ολοκληρωθεί η δημιουργία του προϊόντος για την ενεργοποίηση παρτίδων.");
}
QString hasMovements()
{
    return QStringLiteral("Το προϊόν έχει χρησιμοποιηθεί σε κινήσεις-παραστατικά\nσυνεπώς δεν μπορεί να ενεργοποιηθεί στην παρακολούθηση παρτίδων.");
}
QString hasBatches()
{
    return QStringLiteral("Το προϊόν έχει συνδεδεμένες παρτίδες\nσυνεπώς δεν μπορεί να απενεργοποιηθεί στην παρακολούθηση παρτίδων.");
}
QString deleted() { return QStringLiteral("Η διαγραφή ολοκληρώθηκε επιτυχώς."); }
QString keptWithMovements() { return QStringLiteral("Υπάρχουν συνδεδεμένες κινήσεις η διαγραφή δεν θα ολοκληρωθεί."); }
QString noRows() { return QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"); }
QString noPick() { return QStringLiteral("Δεν επιλέξατε παρτίδα."); }
QString noCode() { return QStringLiteral("Συμπληρώστε τον κωδικό της παρτίδας."); }
} // namespace LotTexts

// The counts are applied in turn and the later one wins: movements force the box off, then batches
// force it on. With wanted false, 3 movements and 2 batches the box ends checked and both messages
// are returned, movements first. A product not yet stored ends unchecked before either count is
// looked at.
LotFlagOutcome lotFlagChange(bool stored, bool wanted, qint64 movements, qint64 batches)
{
    LotFlagOutcome out;
    if (!stored) {
        out.checked = false;
        out.messages << LotTexts::notStored();
        return out;
    }
    out.checked = wanted;
    if (movements > 0) {
        out.checked = false;
        out.messages << LotTexts::hasMovements();
    }
    if (batches > 0) {
        out.checked = true;
        out.messages << LotTexts::hasBatches();
    }
    return out;
}

LotUses lotUses(Database &db, qint64 productId)
{
    LotUses u;
    u.movements = db.scalar(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_Product_ID = :p"),
                            {{QStringLiteral("p"), productId}})
                      .toLongLong();
    u.batches = db.scalar(QStringLiteral("SELECT COUNT(*) FROM productsLots WHERE ProductLot_Product_id = :p"), {{QStringLiteral("p"), productId}})
                    .toLongLong();
    return u;
}

namespace {

// Takes a date, a date with time or text. Text is cut to its first 10 characters, so
// 2025-03-01T00:00:00 parses as 2025-03-01. Null, or text that is no ISO date, gives an invalid
// QDate, which store() posts as null.
QDate dateOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

QList<ProductLot> lotsOf(const ResultSet &rows)
{
    QList<ProductLot> out;
    for (int r = 0; r < rows.rowCount(); ++r) {
        ProductLot l;
        l.id = rows.value(r, QStringLiteral("ProductLot_id")).toLongLong();
        l.code = rows.value(r, QStringLiteral("ProductLot_Code")).toString();
        l.expiry = dateOf(rows.value(r, QStringLiteral("ProductLot_DateOfExpiry")));
        l.info = rows.value(r, QStringLiteral("ProductLot_info")).toString();
        // Kept as a QVariant so that a null total stays distinct from a quantity of 0.
        l.total = rows.value(r, QStringLiteral("Total"));
        out << l;
    }
    return out;
}

qint64 g_product = 0, g_lot = 0;

} // namespace

ProductLotsEditor::ProductLotsEditor(Database &db, qint64 companyId, qint64 userId) : m_db(db), m_company(companyId), m_user(userId)
{
    // The default forwards to ShowMessageBox. An empty function may be assigned too: show() then
    // stays silent and deleteLot() takes it as a refusal.
    messageBox = [](const QString &c, const QString &b, const QString &s, bool y, bool n, bool k, const QString &i) {
        return ShowMessageBox(c, b, s, y, n, k, i);
    };
}

void ProductLotsEditor::show(const QString &big, const QString &icon) const
{
    if (messageBox)
        messageBox(caption(), big, QString(), false, false, true, icon);
}

bool ProductLotsEditor::selectProduct(qint64 productId)
{
    m_editingRow = -1;
    const ProcResult r = proc::SelectProduct(m_db, {.Company_id = m_company, .User_ID = m_user, .Product_ID = productId, .Product_SearchString = QString(), .Search_Type = 0});
    const ResultSet &row = r.resultSet(0);
    // Without a row the previous product is cleared as well; otherwise later calls would still
    // post batches to it.
    if (row.rowCount() == 0) {
        m_productId = 0;
        m_code.clear();
        m_title.clear();
        m_category.clear();
        m_lots.clear();
        return false;
    }
    m_productId = productId;
    m_code = row.value(0, QStringLiteral("product_code")).toString();
    m_title = row.value(0, QStringLiteral("product_title")).toString();
    m_category = m_db.scalar(QStringLiteral("SELECT productcategory_title FROM ProductsCategories WHERE productcategory_id = :id"),
                             {{QStringLiteral("id"), row.value(0, QStringLiteral("product_productcategory_id"))}})
                     .toString();
    reload();
    return true;
}

void ProductLotsEditor::reload()
{
    // The index refers to the list about to be replaced, so it must not outlive it.
    m_editingRow = -1;
    if (m_productId <= 0) {
        m_lots.clear();
        return;
    }
    m_lots = lotsOf(proc::SelectProductLots(m_db, {.User_ID = m_user, .Product_ID = m_productId, .ShopStorage_id = 0}).resultSet(0));
}

bool ProductLotsEditor::newLot()
{
    if (m_productId <= 0)
        return false;
    if (m_editingRow >= 0 && m_lots.at(m_editingRow).id == 0)
        return true; // one new row at a time
    m_lots.append(ProductLot{});
    m_editingRow = int(m_lots.size()) - 1;
    return true;
}

void ProductLotsEditor::edit(int row, const QString &field, const QVariant &value)
{
    if (row < 0 || row >= m_lots.size())
        return;
    // A cell left as it was is no edit.
    const ProductLot &was = m_lots.at(row);
    // Without this test, leaving a cell unchanged would mark the row as edited and block
    // quantities(). Dates are compared after conversion, so text and QDate forms of the same day
    // count as equal.
    if ((field == QLatin1String("code") && was.code == value.toString()) || (field == QLatin1String("expiry") && was.expiry == dateOf(value))
        || (field == QLatin1String("info") && was.info == value.toString()))
        return;
    // Another row being typed is posted first, as a grid posts on leaving a row.
    if (m_editingRow >= 0 && m_editingRow != row && store() != 1)
        return;
    // Taken after store(), which writes to m_lots itself. If that post was refused, the function
    // has already returned: the typed value is dropped and the earlier row is still the one being
    // edited.
    ProductLot &l = m_lots[row];
    if (field == QLatin1String("code"))
        l.code = value.toString();
    else if (field == QLatin1String("expiry"))
        l.expiry = dateOf(value);
    else if (field == QLatin1String("info"))
        l.info = value.toString();
    m_editingRow = row;
}

// Returns 0 with nothing to post, -4 after telling the user that the code is blank, and otherwise
// the procedure's value. After a refusal the row stays in editing, so it can be corrected and
// posted again.
int ProductLotsEditor::store()
{
    if (m_editingRow < 0)
        return 0;
    const ProductLot l = m_lots.at(m_editingRow);
    if (l.code.trimmed().isEmpty()) {
        show(LotTexts::noCode(), QStringLiteral("Attention"));
        return -4;
    }
    // Id 0 marks an insert. An invalid expiry goes as null, a valid one as the start of that day.
    const ProcResult r = proc::PostProductLot(m_db, {.User_ID = m_user,
                                                     .ProductLot_ID = l.id,
                                                     .Product_ID = m_productId,
                                                     .ProductLot_Code = l.code,
                                                     .ProductLot_DateOfExpiry = l.expiry.isValid() ? QVariant(l.expiry.startOfDay()) : QVariant(),
                                                     .ProductLot_info = l.info});
    if (r.returnValue != 1)
        return r.returnValue;
    // The row takes the id the procedure returns, so a later edit is posted under that id and not
    // as another new batch.
    m_lots[m_editingRow].id = r.output(QStringLiteral("@New_ProductLot_ID")).toLongLong();
    m_editingRow = -1;
    return 1;
}

int ProductLotsEditor::deleteLot(int row)
{
    if (row < 0 || row >= m_lots.size())
        return 0;
    if (m_lots.at(row).id == 0) {
        // A row not stored yet is dropped.
        m_lots.removeAt(row);
        // An unstored row is the one being edited, so dropping it ends the edit.
        m_editingRow = -1;
        return 0;
    }
    // Declining returns 0, the same value as for an invalid row or a dropped new one.
    if (!messageBox
        || messageBox(QStringLiteral(" Διαγραφή Παρτίδας"), QStringLiteral("Επιθυμείτε να συνεχίσετε  ;"), QStringLiteral("Η παρτίδα θα διαγραφεί οριστικά."),
                      true, true, false, QStringLiteral("Attention"))
               != mrYes)
        return 0;
    const ProcResult r = proc::DeleteProductLot(m_db, {.User_ID = m_user, .ProductLot_ID = m_lots.at(row).id});
    if (r.returnValue == 1) {
        show(LotTexts::deleted(), QStringLiteral("Done"));
        reload();
    } else {
        show(LotTexts::keptWithMovements(), QStringLiteral("Attention"));
    }
    return r.returnValue;
}

bool ProductLotsEditor::quantities(int row, ResultSet *rows) const
{
    // During an edit the list may hold values, or a whole row, that the database does not have
    // yet.
    if (m_editingRow >= 0 || row < 0 || row >= m_lots.size() || m_lots.at(row).id <= 0)
        return false;
    *rows = proc::SelectProductLotsQuantities(m_db, {.User_ID = m_user, .Product_ID = m_productId, .ProductLot_ID = m_lots.at(row).id}).resultSet(0);
    return true;
}

namespace LotPick {
void Set_Product_id(qint64 id) { g_product = id; }
qint64 Get_Product_id() { return g_product; }
void Set_ProductLot_id(qint64 id) { g_lot = id; }
qint64 Get_ProductLot_id() { return g_lot; }
} // namespace LotPick

LotPickLists lotPickLists(Database &db, qint64 userId, qint64 productId, qint64 storageId)
{
    LotPickLists out;
    out.lots = lotsOf(proc::SelectProductLots(db, {.User_ID = userId, .Product_ID = productId, .ShopStorage_id = storageId}).resultSet(0));
    // Id 0 asks for the quantities of all the product's batches at once, where quantities() passes
    // the id of one.
    out.quantities = proc::SelectProductLotsQuantities(db, {.User_ID = userId, .Product_ID = productId, .ProductLot_ID = 0}).resultSet(0);
    return out;
}

} // namespace kovira::products
