/*
 * Runs a stock count that lives in the database as TempRealApografh rows, selected by user,
 * storage and product. prepare builds the rows through a stored procedure and reload counts the
 * ones already held, while rows and row read them through the shared gridSql text. In between,
 * scan, setQuantity and addBarcodes enter counted quantities, restrictTo and check work on the
 * user's rows, and correct posts the movements product by product. The object keeps no count data
 * of its own, only references to the database and the session, so both must outlive it. A count
 * has to exist before the later steps find anything to work on.
 */
#include "stock/model/StockCount.h"

#include "core/model/lists/CompanyLists.h"
#include "core/model/rights/PostingDate.h"
#include "core/model/session/Session.h"
#include "core/model/util/Sound.h"
#include "core/procedures/SessionProcedures.h"
#include "database/Database.h"
#include "database/Dialect.h"
#include "stock/procedures/StockCount.h"

namespace kovira::stock {

namespace {
// The Greek texts stand in the source as UTF-8 bytes. Read as Latin-1, each Greek letter would
// come out as two wrong characters.
QString u8(const char *s) { return QString::fromUtf8(s); }
} // namespace

QString StockCount::noStorageMessage() { return u8("Δεν έχετε επιλέξει Αποθηκευτικό Χώρο."); }
QString StockCount::noRowsMessage() { return u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"); }
QString StockCount::notInCountMessage() { return u8("Το προϊόν δεν βρέθηκε στην απογραφή του επιλεγμένου αποθηκευτικού χώρου."); }
QString StockCount::barcodesAddedMessage() { return u8("Οι ποσότητες των Barcodes του χρήστη προστέθηκαν στον Έλεγχο Απογραφής."); }
QString StockCount::barcodesNeedMessage()
{
    return u8("Πρέπει να έχετε επιλέξει Προβολή, Αποθηκευτικό χώρο και Χρήστη για να συνεχίσετε.");
}
QString StockCount::noOpenCountMessage() { return u8("Δεν υπάρχει ανοιχτό αρχείο απογραφής."); }

StockCount::StockCount(Database &db, const Session &session) : m_db(db), m_session(session) {}

// The pointer is looked at on each call, so a Sound set after construction is used from the next
// beep on. It is not owned: nothing here deletes it.
Sound &StockCount::snd() const { return sound ? *sound : Sound::system(); }

QList<QPair<qint64, QString>> StockCount::storages() const
{
    QList<QPair<qint64, QString>> out;
    for (const auto &i : lists::storagesOfShops(m_db, m_session.Company_ID, m_session.User_Shops2SeeReports_Ids))
        out << qMakePair(i.first.toLongLong(), i.second);
    return out;
}

qint64 StockCount::preselectedStorage() const
{
    // Reads the storage list again on each call. A default storage outside the user's report shops
    // falls through to 0, the same value CountFilters uses for "none chosen", so prepare would
    // refuse it.
    for (const auto &s : storages())
        if (s.first == m_session.ShopStorageForVouchers)
            return s.first;
    return 0;
}

QList<QPair<qint64, QString>> StockCount::barcodeUsers() const
{
    QList<QPair<qint64, QString>> out;
    // The inner join leaves out users without barcode rows. The company condition is on the user,
    // not on the barcode row. With 12 rows, the user maria is listed as "maria (12)".
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT u.Security_User_id, u.Security_User_username, COUNT(*) FROM Barcodes b"
                                            " JOIN Security_Users u ON u.Security_User_id = b.Barcode_User_id WHERE u.Security_User_Company_ID = :c"
                                            " GROUP BY u.Security_User_id, u.Security_User_username ORDER BY u.Security_User_username"),
                             {{QStringLiteral("c"), m_session.Company_ID}});
    while (q.next())
        out << qMakePair(q.value(0).toLongLong(), QStringLiteral("%1 (%2)").arg(q.value(1).toString()).arg(q.value(2).toLongLong()));
    return out;
}

CountOutcome StockCount::prepare(const CountFilters &f)
{
    // rows starts at -1 and keeps that value on each refusal below, so a caller can tell "nothing
    // ran" from a count that ran and came out empty, which gives 0.
    CountOutcome out;
    // The storage is checked before the user's count is replaced, so a slip keeps it.
    if (f.storageId <= 0) {
        out.message = noStorageMessage();
        return out;
    }
    // The procedure takes the categories as one text: 3 and 8 become "3,8", and an empty list
    // becomes an empty text, which stands for no category filter.
    QStringList cats;
    for (qint64 c : f.categories)
        cats << QString::number(c);
    const ProcResult r = proc::Report_RealProductsApografh(m_db, {.User_id = m_session.User_ID,
                                                                  .Company_id = m_session.Company_ID,
                                                                  .Start_Product_Code = QString(),
                                                                  .Start_Product_description = QString(),
                                                                  .Category_ID = cats.join(u','),
                                                                  .Storage_ID = f.storageId,
                                                                  .Supplier_id = f.supplierId,
                                                                  .Manufacturer_id = f.manufacturerId,
                                                                  .ManufacturerType_id = f.manufacturerTypeId,
                                                                  .SortString = QStringLiteral("Product_Manufacturer_id"),
                                                                  .Type = f.notZeroOnly ? 1 : 0});
    // A negative return value is told as a missing storage, and rows stays at -1. From 0 upwards
    // the value is the number of rows in the new count.
    if (r.returnValue < 0) {
        out.message = noStorageMessage();
        return out;
    }
    out.rows = r.returnValue;
    if (out.rows == 0)
        out.message = noRowsMessage();
    return out;
}

CountOutcome StockCount::reload(qint64 storageId)
{
    CountOutcome out;
    if (storageId <= 0) {
        out.message = noStorageMessage();
        return out;
    }
    // Joins ProductsStorages on the same product and storage pair as gridSql, so a count line
    // without a storage row is left out of this number just as it is left out of the grid.
    // Counting TempRealApografh alone could announce more rows than the grid then shows.
    out.rows = int(m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM TempRealApografh t JOIN ProductsStorages ps ON ps.prodStorage_product_id"
                                              " = t.TempRealApografh_product_id AND ps.prodStorage_storage_id = t.TempRealApografh_storage_id"
                                              " WHERE t.TempRealApografh_user_id = :u AND t.TempRealApografh_storage_id = :s"),
                               {{QStringLiteral("u"), m_session.User_ID}, {QStringLiteral("s"), storageId}})
                       .toLongLong());
    if (out.rows == 0)
        out.message = noRowsMessage();
    return out;
}

QString StockCount::gridSql()
{
    // The text ends inside its WHERE clause on purpose: rows appends an ORDER BY and row appends
    // one more AND. Anything added after the last condition would break both. Each user of the
    // text must bind :u and :s. The inner joins need the product, its storage row and the storage
    // to exist, while the left joins keep a line whose product has no supplier, category,
    // manufacturer or manufacturer type.
    return QStringLiteral(
        "SELECT p.product_code, p.product_barcode, p.product_title, pc.productcategory_title, t.TempRealApografh_CheckTxt,"
        " t.TempRealApografh_Realquantity, t.TempRealApografh_KoviraQuantity, t.TempRealApografh_diafora, m.manufacturer_name,"
        " mt.ManufacturerType_Title, st.storage_title, ps.prodstorage_totalquantity, t.TempRealApografh_Check, c.customer_lastname,"
        " p.product_id, t.TempRealApografh_TransactionStatus, p.product_position"
        " FROM TempRealApografh t JOIN Products p ON p.product_id = t.TempRealApografh_product_id"
        " JOIN ProductsStorages ps ON ps.prodStorage_product_id = t.TempRealApografh_product_id AND ps.prodStorage_storage_id = t.TempRealApografh_storage_id"
        " JOIN ShopsStorages st ON st.storage_ID = t.TempRealApografh_storage_id"
        " LEFT JOIN Customers c ON c.customer_id = p.product_supplier_id"
        " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
        " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
        " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
        " WHERE t.TempRealApografh_user_id = :u AND t.TempRealApografh_storage_id = :s");
}

QSqlQuery &StockCount::rows(qint64 storageId, bool byCheck)
{
    // With byCheck the lines are grouped by their TempRealApografh_Check value and sorted by
    // product code within each value. Without it only the code counts.
    return m_db.exec(gridSql() + (byCheck ? QStringLiteral(" ORDER BY t.TempRealApografh_Check, p.product_code") : QStringLiteral(" ORDER BY p.product_code")),
                     {{QStringLiteral("u"), m_session.User_ID}, {QStringLiteral("s"), storageId}});
}

ResultSet StockCount::row(qint64 productId, qint64 storageId)
{
    // Uses the same select as the full grid, so the single line has the same columns in the same
    // order and can replace the one on screen.
    QSqlQuery &q = m_db.exec(gridSql() + QStringLiteral(" AND t.TempRealApografh_product_id = :p"),
                             {{QStringLiteral("u"), m_session.User_ID}, {QStringLiteral("s"), storageId}, {QStringLiteral("p"), productId}});
    return ResultSet::fromQuery(q);
}

int StockCount::scan(qint64 productId, qint64 storageId, const std::function<void(const QString &)> &tell)
{
    // The procedure's return value decides the feedback: 0 and 1 each have their own tone, and
    // only 1 also gives a message. Other values pass silently to the caller, who has to look at
    // the result.
    const int r = proc::Update_TempRealApografh(m_db, {.User_id = m_session.User_ID, .Product_id = productId, .Storage_id = storageId}).returnValue;
    if (r == 0) {
        snd().tone(1000, 300);
    } else if (r == 1) {
        snd().tone(200, 3000);
        // An empty std::function throws when called, so a caller may pass none and still get the
        // tone.
        if (tell)
            tell(notInCountMessage());
    }
    return r;
}

bool StockCount::setQuantity(qint64 productId, qint64 storageId, const QString &text)
{
    // The text goes to the procedure as typed and is not parsed here. A negative return value is
    // the refusal; 0 and above count as accepted.
    return proc::Update_TempRealApografhQuantity(m_db, {.User_id = m_session.User_ID, .Product_id = productId, .Storage_id = storageId, .Quantity = text})
               .returnValue >= 0;
}

QString StockCount::addBarcodes(qint64 barcodesUserId, qint64 storageId, bool gridOpen)
{
    // All three choices are needed before the procedure is called: whose barcodes to take, which
    // storage they go to, and an open grid. If one is missing, the quantities stay as they are and
    // the caller gets the text that asks for them.
    if (barcodesUserId <= 0 || storageId <= 0 || !gridOpen)
        return barcodesNeedMessage();
    proc::UpdateTempRealApografhFromBarcodes(m_db, {.User_id = m_session.User_ID, .BarcodesUser_id = barcodesUserId, .Storage_ID = storageId});
    return barcodesAddedMessage();
}

int StockCount::restrictTo(const QList<qint64> &productIds)
{
    // An empty selection returns before the call, so the procedure never receives an empty id
    // list, which would mean "keep none of the products".
    if (productIds.isEmpty())
        return 0;
    return proc::Delete_TempRealApografh(m_db, {.User_id = m_session.User_ID, .Product_Ids = IdList::join(productIds)}).returnValue;
}

// Only the user's id is passed, no storage, so the call cannot be limited to the storage on
// screen. rows with byCheck then sorts by the check column.
void StockCount::check() { proc::Check_TempRealApografh(m_db, {.User_id = m_session.User_ID}); }

// Goes from a parameter code to a movement kind in two steps: the parameter's @Value1 output gives
// a transaction code, and that code is looked up among the company's Transactions of type 3. An
// unset or blank parameter gives 0, which correct refuses.
qint64 StockCount::kindByParameter(const QString &parameter) const
{
    const ProcResult p = proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = parameter, .Company_id = m_session.Company_ID, .Value1 = {}, .Value2 = {}, .Value3 = {}});
    const QString code = p.output(QStringLiteral("@Value1")).toString().trimmed();
    if (code.isEmpty())
        return 0;
    // Should two kinds share the code, the lowest transaction_id wins, so repeated runs pick the
    // same one. The row limit comes from the dialect because engines write it differently.
    return m_db.scalar(QStringLiteral("SELECT transaction_id FROM Transactions WHERE Transaction_Company_ID = :c AND transaction_type = 3"
                                      " AND transaction_code = :code ORDER BY transaction_id")
                           + m_db.dialect().limit(1),
                       {{QStringLiteral("c"), m_session.Company_ID}, {QStringLiteral("code"), code}})
        .toLongLong();
}

CorrectionOutcome StockCount::correct(qint64 storageId, const QDate &date, const QList<qint64> &order, const DateLockDialogs &dialogs,
                                      const std::function<void(int, int)> &progress)
{
    // The checks run from cheap to costly and all come before the first posting: storage, date,
    // retail customer, import kind, export kind, then the posting-date guard. Each refusal up to
    // the guard leaves ran false and sets its own message.
    CorrectionOutcome out;
    if (storageId <= 0) {
        out.message = u8("Δεν έχετε επιλέξει Αποθηκευτικό χώρο.");
        return out;
    }
    if (!date.isValid()) {
        out.message = u8("Παρακαλώ επιλέξτε την ημερομηνία που θα δημιουργηθούν οι κινήσεις του αντιλογισμού.");
        return out;
    }
    // The retail customer is found by the session's code among the company's customers of type 1,
    // again the lowest id on a duplicate. The same customer id is passed for each movement of the
    // run.
    const qint64 retail = m_db.scalar(QStringLiteral("SELECT Customer_id FROM Customers WHERE Customer_Company_ID = :c AND Customer_CustomerType = 1"
                                                     " AND Customer_code = :code ORDER BY Customer_id")
                                          + m_db.dialect().limit(1),
                                      {{QStringLiteral("c"), m_session.Company_ID}, {QStringLiteral("code"), m_session.RetailCustomer_code}})
                              .toLongLong();
    if (retail <= 0) {
        out.message = u8("RetailCustomer_code: δεν έχει οριστεί σωστα.");
        return out;
    }
    const qint64 in = kindByParameter(QStringLiteral("GeneralImportTransaction_code"));
    if (in <= 0) {
        out.message = u8("GeneralImportTransaction_code: δεν έχει οριστεί σωστα.");
        return out;
    }
    const qint64 outKind = kindByParameter(QStringLiteral("GeneralExportTransaction_code"));
    if (outKind <= 0) {
        out.message = u8("GeneralExportTransaction_code: δεν έχει οριστεί σωστα.");
        return out;
    }
    // The posting-date guard once for the run's one date, before any row is posted.
    if (!CheckPostingDate(m_db, m_session, QDateTime(date, QTime(0, 0)), true, PostingAction::Store, dialogs))
        return out;
    // Set only once the checks and the guard have passed. A refusal by the guard returns with ran
    // false and an empty message, unlike the refusals above it.
    out.ran = true;
    const int n = int(order.size());
    QList<qint64> failed;
    for (int i = 0; i < n; ++i) {
        // Called before the row is worked on, with a zero-based index: three rows give (0, 3), (1,
        // 3) and (2, 3), never (3, 3).
        if (progress)
            progress(i, n);
        const qint64 product = order.at(i);
        int status = 0;
        // The try stands inside the loop, so an error in one product does not stop the ones after
        // it.
        try {
            status = proc::TempRealApografhCorrect(m_db, {.User_id = m_session.User_ID,
                                                          .Product_id = product,
                                                          .Storage_id = storageId,
                                                          .Customer_id = retail,
                                                          .ImportTransaction_id = in,
                                                          .ExportTransaction_id = outKind,
                                                          .Voucher_Date = QDateTime(date, QTime(0, 0))})
                         .returnValue;
        } catch (const DbError &) {
            // The row's movement was undone with its call; the row says so and the run goes on.
            status = -1;
            try {
                proc::Set_TempRealApografhStatus(m_db, {.User_id = m_session.User_ID, .Product_id = product, .Storage_id = storageId, .Status = -1});
            } catch (const DbError &) {
            }
        }
        // Only 1 and -1 are counted. Other results, such as a skipped row, go into neither number:
        // results 1, 0, -1, 1 give posted 2 and failed 1.
        if (status == 1)
            ++out.posted;
        else if (status == -1)
            failed << product;
    }
    out.failed = int(failed.size());
    // A row left at −1 by an earlier run is skipped, and still a problem of the count: the
    // run is never reported as a success while any row holds it.
    QSqlQuery &problems = m_db.exec(QStringLiteral("SELECT p.product_code FROM TempRealApografh t JOIN Products p ON p.product_id = t.TempRealApografh_product_id"
                                                   " WHERE t.TempRealApografh_user_id = :u AND t.TempRealApografh_storage_id = :s"
                                                   " AND t.TempRealApografh_TransactionStatus = -1 ORDER BY p.product_code, p.product_id"),
                                    {{QStringLiteral("u"), m_session.User_ID}, {QStringLiteral("s"), storageId}});
    while (problems.next())
        out.failedCodes << problems.value(0).toString();
    // Covers the user's whole count in this storage, not just the products in order, so it can be
    // larger than failed.
    out.problemRows = int(out.failedCodes.size());
    if (out.problemRows > 0) {
        out.message = u8("---- ΕΝΤΟΠΙΣΤΗΚΕ ΣΦΑΛΜΑ ----\nΠαρακαλώ επικοινωνείστε με τον υπεύθυνο του συστήματος.\n"
                         "Υπάρχει εγγραφή με TransactionStatus = Πρόβλημα");
        // The total is failed plus posted, without skipped rows: 2 failed and 5 posted read as 2
        // of 7. When only earlier runs left problem rows, this line is omitted and the codes alone
        // are listed.
        if (out.failed > 0)
            out.message += u8("\nΑπέτυχαν %1 από %2 κινήσεις.").arg(out.failed).arg(out.failed + out.posted);
        out.message += u8("\nΓραμμές με πρόβλημα: ") + out.failedCodes.join(QStringLiteral(", "));
    } else {
        out.message = u8("Η Διαδικασία ολοκληρώθηκε με επιτυχία.");
    }
    return out;
}

} // namespace kovira::stock
