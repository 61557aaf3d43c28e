/*
 * Searches stock movements, shows them in a server-paged grid, prints them and deletes the ones
 * entered by hand. movementsCondition turns the search into SQL text plus bound values, and these
 * two travel together into movementsSource for the grid or movementsPrintRows for the report, so
 * both work on the same selection. That condition names the table StoragesTransactions, so it has
 * to run over kFromSql, which carries this name. Titles from other tables are joined afterwards by
 * movement key. For deletion, selectedMovementFrom reads grid rows into plain values and
 * deleteMovements takes them one at a time.
 */
#include "stock/model/StockMovements.h"

#include "core/model/rights/PostingDate.h"
#include "core/model/session/Session.h"
#include "core/model/util/SystemUtils.h"
#include "database/Database.h"
#include "reports/model/ReportTemplate.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include "stock/procedures/DirectMovements.h"

namespace kovira::stock {

namespace {

using criteria::Criterion;
using criteria::Shape;
using criteria::TextMatch;

QString s(const char *t) { return QString::fromUtf8(t); }

// Finds a value whatever the case of its key, as engines may return column names in their own
// case. It has to walk the map, since the map's own lookup is case-sensitive. A missing field
// gives an empty QVariant, which reads as 0 when taken as a number.
QVariant field(const QVariantMap &r, const char *name)
{
    const QString key = QString::fromLatin1(name);
    for (auto it = r.constBegin(); it != r.constEnd(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

} // namespace

QString movementsRightsForm() { return QStringLiteral("StoragesTransactions_Edit_Form"); }

const QList<Criterion> &movementCriteria()
{
    // Each entry names the search value or values, the shape of the comparison and the column.
    // Days and Range use two names, for the lower and upper end; Equals uses one and leaves the
    // second empty. The names must match the keys in MovementSearch::values.
    static const QList<Criterion> c{
        {"var_product_id", "", Shape::Equals, "StorageTransaction_Product_ID"},
        {"var_transaction_id", "", Shape::Equals, "StorageTransaction_Transaction_ID"},
        {"TransactionDate1", "TransactionDate2", Shape::Days, "StorageTransaction_Date"},
        {"RealDate1", "RealDate2", Shape::Days, "StorageTransaction_RealDate"},
        {"Quantity1", "Quantity2", Shape::Range, "StorageTransaction_ProductQuantity"},
        {"Value1", "Value2", Shape::Range, "StorageTransaction_NetValue"},
        {"TotalValue1", "TotalValue2", Shape::Range, "StorageTransaction_FinalPrice"},
        {"var_customer_id", "", Shape::Equals, "StorageTransaction_Customer_ID"},
        {"storage", "", Shape::Equals, "StorageTransaction_ShopStorage_ID"},
    };
    return c;
}

QList<Criterion> movementProductCriteria(int programId)
{
    // These columns carry the alias p, so they are valid only inside the sub-select on Products
    // that movementsCondition writes around them.
    QList<Criterion> c{
        {"Category", "", Shape::Equals, "p.product_productcategory_id"},
        {"manufacturer", "", Shape::Equals, "p.product_manufacturer_id"},
        {"manufacturerType", "", Shape::Equals, "p.product_manufacturerType_id"},
    };
    // The frame and sunglass fields are searched only for program 2. They match by pattern, where
    // the three above compare ids.
    if (programId == 2)
        c << Criterion{"ModelSkeletos_edit", "", Shape::Text, "p.product_skeletoi_modello", TextMatch::Pattern}
          << Criterion{"ColorSkeletos_edit", "", Shape::Text, "p.product_skeletoi_color", TextMatch::Pattern}
          << Criterion{"ModelHliou_edit", "", Shape::Text, "p.product_hliou_modello", TextMatch::Pattern}
          << Criterion{"ColorHliou_edit", "", Shape::Text, "p.product_hliou_color", TextMatch::Pattern};
    return c;
}

// Fills binds as it builds the text, so the returned condition is of use only together with that
// same map.
QString movementsCondition(const Dialect &d, const MovementSearch &search, qint64 company, qint64 userId, QVariantMap &binds)
{
    // Both builders write into the one binds map. They are given different prefixes, sm and smp,
    // to keep their names apart.
    criteria::ConditionBuilder b(d, binds, QStringLiteral("sm"));
    b.add(QStringLiteral("StorageTransaction_Company_id = ") + b.bind(company));
    b.add(movementCriteria(), search.values);
    // 0 keeps movements that belong to a document, 1 keeps those entered on their own. Any other
    // value adds no condition, so both sorts are found.
    if (search.origin == 0)
        b.add(QStringLiteral("StorageTransaction_Voucher_ID <> 0"));
    else if (search.origin == 1)
        b.add(QStringLiteral("StorageTransaction_Voucher_ID = 0"));
    // The product's own criteria in one sub-select over its key.
    criteria::ConditionBuilder product(d, binds, QStringLiteral("smp"));
    product.add(movementProductCriteria(search.programId), search.values);
    // Without product criteria the sub-select is left out altogether. Both arguments go into one
    // arg call, which replaces them in a single pass, so a percent sign followed by a digit inside
    // the product condition is not taken for a placeholder.
    if (!product.isEmpty())
        b.add(QStringLiteral("StorageTransaction_Product_ID IN (SELECT p.product_id FROM Products p WHERE p.product_company_id = %1 AND %2)")
                  .arg(b.bind(company), product.sql()));
    // A chosen storage is one of the list too, so no other storage reaches the search.
    b.allowedIds(QStringLiteral("StorageTransaction_ShopStorage_ID"), search.storageList);
    // SecurityTransactions works as a list of exclusions: a row for this user and a movement kind
    // hides the movements of that kind, and a user without rows sees all kinds. The inner query
    // refers to the outer row by the full table name, which is why the FROM source must be called
    // StoragesTransactions.
    b.add(QStringLiteral("NOT EXISTS (SELECT 1 FROM SecurityTransactions bt WHERE bt.SecurityTransaction_User_id = %1"
                         " AND bt.SecurityTransaction_Transaction_id = StoragesTransactions.StorageTransaction_Transaction_ID)")
              .arg(b.bind(userId)));
    return b.sql();
}

// ---- the grid ------------------------------------------------------------------------

namespace {

// The texts are plain C strings: field is read as Latin-1 and caption as UTF-8, so Greek belongs
// only in the caption.
struct Col {
    const char *field;
    const char *caption;
    ColumnType type;
    SummaryKind summary = SummaryKind::None;
};

using T = ColumnType;
using S = SummaryKind;

// The movement's own columns (sorted, filtered and grouped by the server).
const QList<Col> &ownColumns()
{
    // All but Type are columns of StoragesTransactions; Type is computed in kFromSql. The five id
    // columns with an empty caption are the ones movementWithdrawnColumns names. They are still
    // read with each row, because selectedMovementFrom looks for the document and storage ids
    // among them.
    static const QList<Col> c{
        {"StorageTransaction_id", "Α.Α", T::Integer},
        {"StorageTransaction_Date", "Ημερ/νία", T::Date},
        {"StorageTransaction_ProductQuantity", "Ποσότητα", T::Decimal, S::Sum},
        {"StorageTransaction_ProductPrice", "Τιμή", T::Money, S::Sum},
        {"StorageTransaction_NetValue", "Καθαρή Αξία", T::Money, S::Sum},
        {"StorageTransaction_info", "Παρατηρήσεις", T::Text},
        {"Type", "Είδος", T::Text},
        {"StorageTransaction_VoucherNumber", "Αρίθμηση", T::Text},
        {"StorageTransaction_ProductDiscount", "Έκπτωση", T::Money},
        {"StorageTransaction_Vatstate_Percentage", "ΦΠΑ%", T::Decimal},
        {"StorageTransaction_FinalPrice", "Συνολική Αξία", T::Money, S::Sum},
        {"StorageTransaction_ProductImportQuantity", "Εισαγωγές", T::Decimal, S::Sum},
        {"StorageTransaction_ProductExportQuantity", "Εξαγωγές", T::Decimal, S::Sum},
        {"StorageTransaction_ProductImportValue", "Εισαγωγές Αξία", T::Money, S::Sum},
        {"StorageTransaction_ProductExportValue", "Εξαγωγές Αξία", T::Money, S::Sum},
        {"StorageTransaction_RealDate", "Πραγμ.Ημ/νία", T::DateTime},
        {"StorageTransaction_Product_ID", "", T::Integer},
        {"StorageTransaction_Transaction_ID", "", T::Integer},
        {"StorageTransaction_Customer_ID", "", T::Integer},
        {"StorageTransaction_Voucher_ID", "", T::Integer},
        {"StorageTransaction_ShopStorage_ID", "", T::Integer},
    };
    return c;
}

// The titles read for each page by its keys.
struct Title {
    const char *field;
    const char *caption;
    const char *expr;
    ColumnType type;
};

const QList<Title> &titles()
{
    // Each expression uses the table aliases set up in titleJoins, so a title from a further table
    // needs its join there first. The %1 in Parastatiko is filled by titleExpr. A movement of a
    // document with shortcut ABC and number 15 shows "ABC-15"; one without a document shows its
    // own number, or "0" when that is null.
    static const QList<Title> t{
        {"Parastatiko", "Παραστατικό",
         "CASE WHEN t.StorageTransaction_Voucher_ID = 0 THEN COALESCE(t.StorageTransaction_VoucherNumber, '0')"
         " ELSE COALESCE(vc.VoucherCode_Shortcut, '') || '-' || COALESCE(%1, '') END",
         T::Text},
        {"product_code", "Κωδ. Προϊοντος", "p.product_code", T::Text},
        {"product_title", "Προϊόν", "p.product_title", T::Text},
        {"transaction_description", "Κίνηση", "x.transaction_description", T::Text},
        {"customer_lastname", "Επωνυμία", "c.Customer_Lastname", T::Text},
        {"productcategory_title", "Κατηγορία", "pc.productcategory_title", T::Text},
        {"manufacturer_name", "Κατασκευαστής", "m.manufacturer_name", T::Text},
        {"ManufacturerType_Title", "Τύπος Κατασκευαστή", "mt.ManufacturerType_Title", T::Text},
        {"storage_title", "Αποθήκη", "st.storage_title", T::Text},
        {"customer_firstname", "Όνομα", "c.Customer_Firstname", T::Text},
        {"supplier_lastname", "Προμηθευτής", "sp.Customer_Lastname", T::Text},
        {"ProductLot_Code", "Κωδικός Παρτίδας", "lt.ProductLot_Code", T::Text},
        {"ProductLot_ExpireDate", "Ημ/νία Λήξης", "lt.ProductLot_DateOfExpiry", T::Date},
        {"Security_User_Username", "Χρήστης", "su.Security_User_Username", T::Text},
        {"product_priceLianikhs", "Τιμή Λιανικής", "p.product_priceLianikhs", T::Money},
        {"product_priceXodrikhs", "Τιμή Χονδρικής", "p.product_priceXodrikhs", T::Money},
        {"product_markupLianikhs", "Κέρδος Λιανικής", "p.product_markupLianikhs", T::Decimal},
        {"product_markupXodrikhs", "Κέρδος Χονδρικής", "p.product_markupXodrikhs", T::Decimal},
        {"product_dateLastImport", "Τελ.Εισαγωγή", "p.product_dateLastImport", T::Date},
        {"product_dateLastExport", "Τελ.Εξαγωγή", "p.product_dateLastExport", T::Date},
        {"product_priceLastBuy", "Τελ.Τιμή Αγοράς", "p.product_priceLastBuy", T::Money},
        {"product_priceLastSale", "Τελ.Τιμή Πώλησης", "p.product_priceLastSale", T::Money},
        {"product_ProodeftikhImport", "Προοδευτική Τιμή Εισαγωγής", "p.product_ProodeftikhImport", T::Money},
        {"product_ProodeftikhExport", "Προοδευτική Τιμή Εξαγωγής", "p.product_ProodeftikhExport", T::Money},
        {"product_position", "Θέση", "p.product_position", T::Text},
        {"product_skeletoi_modello", "Μοντέλο Σκελετού", "p.product_skeletoi_modello", T::Text},
        {"product_skeletoi_color", "Χρώμα Σκελετού", "p.product_skeletoi_color", T::Text},
        {"product_hliou_modello", "Μοντέλο Ηλίου", "p.product_hliou_modello", T::Text},
        {"product_hliou_color", "Χρώμα Ηλίου", "p.product_hliou_color", T::Text},
        {"transfer_storage_title", "Αποθήκη σε Μεταφορά", "ts.storage_title", T::Text},
    };
    return t;
}

GridColumn gridColumn(const char *field, const char *caption, ColumnType type, SummaryKind summary)
{
    GridColumn c(QString::fromLatin1(field), QString::fromUtf8(caption), type);
    c.readOnly = true;
    c.summary = summary;
    // Amounts and quantities alike are shown with two decimals; the other types keep the default
    // of GridColumn.
    if (type == T::Money || type == T::Decimal)
        c.decimals = 2;
    // The key identifies the row for the title lookup and for deletion, so it is the one column
    // here marked as never null.
    if (c.field == u"StorageTransaction_id")
        c.nullable = false;
    return c;
}

// The keys drive the joins: written first, so that the planner, which keeps the written
// order of this many joins, reads the movements by key before it joins their titles.
QString titleJoins(const QString &keys)
{
    // keys must be a table expression with the alias keys and a column id; both callers supply
    // one. The titles come through left joins, so a movement without a customer, lot or document
    // keeps its line with empty titles. The test on the document id keeps movements that hold 0
    // from matching a row in Vouchers.
    return QStringLiteral(" FROM ") + keys
        + QStringLiteral(" JOIN StoragesTransactions t ON t.StorageTransaction_id = keys.id"
                          " LEFT JOIN Products p ON p.product_id = t.StorageTransaction_Product_ID"
                          " LEFT JOIN Transactions x ON x.transaction_id = t.StorageTransaction_Transaction_ID"
                          " LEFT JOIN Customers c ON c.Customer_id = t.StorageTransaction_Customer_ID"
                          " LEFT JOIN Customers sp ON sp.Customer_id = p.product_supplier_id"
                          " LEFT JOIN Vouchers v ON v.Voucher_id = t.StorageTransaction_Voucher_ID AND t.StorageTransaction_Voucher_ID <> 0"
                          " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                          " LEFT JOIN ShopsStorages ts ON ts.storage_ID = v.voucher_shopstorage2Transfer_id"
                          " LEFT JOIN ProductsCategories pc ON pc.productcategory_id = p.product_productcategory_id"
                          " LEFT JOIN ProductsManufacturers m ON m.manufacturer_id = p.product_manufacturer_id"
                          " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = p.product_manufacturerType_id"
                          " LEFT JOIN ShopsStorages st ON st.storage_ID = t.StorageTransaction_ShopStorage_ID"
                          " LEFT JOIN productsLots lt ON lt.ProductLot_id = t.StorageTransaction_ProductLot_id"
                          " LEFT JOIN Security_Users su ON su.Security_User_id = t.StorageTransaction_User_id");
}

QString titleExpr(const Dialect &d, const Title &t)
{
    QString expr = QString::fromLatin1(t.expr);
    // Only a text with the placeholder goes through arg, as Qt warns when there is nothing to
    // replace. The document number is cast to text because it is joined with || to the shortcut.
    if (expr.contains(QStringLiteral("%1")))
        expr = expr.arg(d.castText(QStringLiteral("v.Voucher_Number")));
    return expr;
}

// The derived table is given the name of the real one, so conditions written for
// StoragesTransactions work unchanged. Being a level deeper, Type can be used in WHERE like a
// stored column, so the grid can filter and sort on it.
const QString kFromSql = QString::fromUtf8("(SELECT t.*, CASE WHEN t.StorageTransaction_Voucher_ID = 0 THEN 'Εγγραφή' ELSE 'Παραστατικό' END AS Type"
                                           " FROM StoragesTransactions t) StoragesTransactions");

} // namespace

// Splits the work in two: fromSql with the condition finds, sorts and counts the movements, and
// attachedSql fetches the titles for the keys of one page. A join to a title table therefore never
// slows the count.
ServerModeSource movementsSource(const Dialect &d, const QString &condition, const QVariantMap &binds)
{
    ServerModeSource src;
    src.table = QStringLiteral("StoragesTransactions");
    src.keyField = QStringLiteral("StorageTransaction_id");
    for (const Col &c : ownColumns())
        src.columns << gridColumn(c.field, c.caption, c.type, c.summary);
    // Named as the table, so the condition reads the same row; no join, so both engines
    // page and count over the table itself.
    src.fromSql = kFromSql;
    src.condition = condition;
    src.binds = binds;
    // The attached columns and the select items are built in the same loop, so each title column
    // has an item under its own name. Title columns carry no totals, since they are known only for
    // the page being read.
    QStringList items;
    for (const Title &t : titles()) {
        src.attached << gridColumn(t.field, t.caption, t.type, SummaryKind::None);
        items << titleExpr(d, t) + QStringLiteral(" AS ") + QLatin1String(t.field);
    }
    // The movement id comes first, so each line of titles can be matched to its row. The keys are
    // not part of binds: :gq_keys is a placeholder to be bound when a page is read.
    src.attachedSql = QStringLiteral("SELECT t.StorageTransaction_id, ") + items.join(QStringLiteral(", "))
        + titleJoins(d.idListSource(QStringLiteral(":gq_keys"), QStringLiteral("keys")));
    return src;
}

QStringList movementShownColumns()
{
    // Mixes the movement's own fields with attached titles. Each name must exist in ownColumns or
    // titles.
    return {QStringLiteral("StorageTransaction_Date"),       QStringLiteral("Parastatiko"),
            QStringLiteral("product_code"),                  QStringLiteral("product_title"),
            QStringLiteral("transaction_description"),       QStringLiteral("StorageTransaction_ProductQuantity"),
            QStringLiteral("StorageTransaction_ProductPrice"), QStringLiteral("StorageTransaction_NetValue"),
            QStringLiteral("customer_lastname"),             QStringLiteral("StorageTransaction_info"),
            QStringLiteral("productcategory_title"),         QStringLiteral("manufacturer_name"),
            QStringLiteral("ManufacturerType_Title"),        QStringLiteral("storage_title")};
}

QStringList movementWithdrawnColumns()
{
    return {QStringLiteral("StorageTransaction_Product_ID"), QStringLiteral("StorageTransaction_Transaction_ID"),
            QStringLiteral("StorageTransaction_Customer_ID"), QStringLiteral("StorageTransaction_Voucher_ID"),
            QStringLiteral("StorageTransaction_ShopStorage_ID")};
}

// Reads the whole selection at once, without paging, because the report needs all its rows. The
// condition runs inside the keys sub-select and the titles are joined around it, through the same
// titleJoins as the grid.
ResultSet movementsPrintRows(Database &db, const QString &condition, const QVariantMap &binds)
{
    const Dialect &d = db.dialect();
    QStringList items{QStringLiteral("t.StorageTransaction_id"), QStringLiteral("t.StorageTransaction_Date"), QStringLiteral("t.StorageTransaction_ProductQuantity"),
                      QStringLiteral("t.StorageTransaction_NetValue")};
    // Picks the five titles this print uses and takes their expressions from titles, so the
    // document text on paper is built the same way as in the grid.
    for (const Title &t : titles())
        if (QByteArrayView(t.field) == "Parastatiko" || QByteArrayView(t.field) == "product_code" || QByteArrayView(t.field) == "product_title"
            || QByteArrayView(t.field) == "transaction_description" || QByteArrayView(t.field) == "customer_lastname")
            items << titleExpr(d, t) + QStringLiteral(" AS ") + QLatin1String(t.field);
    // Movements of the same day follow by id, which gives repeated prints the same order. Without
    // the second key the order within a day would be left to the engine.
    const QString sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", "))
        + titleJoins(QStringLiteral("(SELECT StorageTransaction_id AS id FROM ") + kFromSql + QStringLiteral(" WHERE ") + condition + QStringLiteral(") keys"))
        + QStringLiteral(" ORDER BY t.StorageTransaction_Date, t.StorageTransaction_id");
    QSqlQuery &q = db.exec(sql, Binds(binds));
    ResultSet rs;
    for (int i = 0; i < q.record().count(); ++i)
        rs.columns << q.record().fieldName(i);
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < rs.columns.size(); ++i)
            row << q.value(i);
        rs.rows << row;
    }
    // Ends the use of the result set now that its rows are copied, instead of leaving it open
    // until the query's next use.
    q.finish();
    // The engines name the columns in their own case: the layout's names.
    for (QString &c : rs.columns)
        for (const char *n : {"StorageTransaction_id", "StorageTransaction_Date", "StorageTransaction_ProductQuantity", "StorageTransaction_NetValue",
                              "Parastatiko", "product_code", "product_title", "transaction_description", "customer_lastname"})
            if (c.compare(QLatin1String(n), Qt::CaseInsensitive) == 0)
                c = QLatin1String(n);
    return rs;
}

// Returns nullptr when the layout cannot be loaded, with error passed on to the loader to fill.
std::unique_ptr<report::ReportDocument> movementsReport(const ResultSet &rows, const QString &companyName, QString *error)
{
    report::ReportTemplate tpl;
    if (!report::ReportTemplates::load(QStringLiteral("storages_results.rtm"), &tpl, error))
        return nullptr;
    QStringList columns = rows.columns;
    // The order of these three names must match the order in which the loop appends its values, as
    // the table pairs them by position.
    columns << QStringLiteral("Report_Title") << QStringLiteral("Company_Title") << QStringLiteral("RowNo");
    QList<QVariantList> data = rows.rows;
    // Title and company are repeated in each row because the layout receives them as data columns.
    // RowNo starts at 1: the row at index 0 gets 1.
    for (int i = 0; i < data.size(); ++i)
        data[i] << s("Αναλυτική Κατάσταση Κινήσεων") << companyName << i + 1;
    report::ReportData d;
    d.main = report::ReportTable(columns, data);
    report::ReportOptions options;
    options.documentName = s("Εκτύπωση Κινήσεων");
    return std::make_unique<report::ReportDocument>(tpl, d, options);
}

// ---- actions ---------------------------------------------------------------------------

MovementActions movementActions(bool securityDelete, bool securityStore, bool offline, qint64 voucherId)
{
    // Both actions need their own right, a connection and a movement without a document. A
    // movement that carries a document id is offered neither, whatever the user's rights are.
    MovementActions a;
    a.remove = securityDelete && !offline && voucherId == 0;
    a.edit = securityStore && !offline && voucherId == 0;
    return a;
}

// Missing fields read as 0. A row without an id thus gets id 0, which deleteMovements passes over.
SelectedMovement selectedMovementFrom(const QVariantMap &r)
{
    SelectedMovement m;
    m.id = field(r, "StorageTransaction_id").toLongLong();
    m.voucherId = field(r, "StorageTransaction_Voucher_ID").toLongLong();
    m.storageId = field(r, "StorageTransaction_ShopStorage_ID").toLongLong();
    const QVariant date = field(r, "StorageTransaction_Date");
    // The date may come as a date-time, a date or text, depending on the engine. If neither
    // conversion gives a valid date, the first ten characters are read as an ISO date, so
    // "2024-03-05 x" still gives 5 March 2024.
    m.date = date.toDateTime().isValid() ? date.toDateTime().date() : date.toDate();
    if (!m.date.isValid())
        m.date = QDate::fromString(date.toString().left(10), Qt::ISODate);
    return m;
}

QString deleteOneQuestion() { return s("Η επιλεγμένη κίνηση πρόκειται να διαγραφεί. Συνέχεια ;"); }
QString deleteManyQuestion() { return s("Οι επιλεγμένες κινήσεις πρόκειται να διαγραφούν. Συνέχεια ;"); }
QString deleteFailedMessage()
{
    return s("Παρουσιάστηκε σφάλμα στην διαγραφή της κίνησης. ") + u'\n' + s("Παρακαλώ επικοινωνήστε με τον υπεύθυνο του συστήματος.");
}
QString staleRowMessage() { return s("Ή λίστα θα ανανεωθεί, επαναλάβατε την ενέργεια μετά την ανανέωση."); }
QString noRowsMessage() { return s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"); }

// Deletes row by row and stops at the first refusal or failure; deleted then holds how many went
// before it. With five rows and a failure at the third, deleted is 2 and completed stays false.
DeleteOutcome deleteMovements(Database &db, const Session &session, const QList<SelectedMovement> &rows, const DeleteDialogs &dialogs)
{
    DeleteOutcome out;
    // The empty list is tested first, so no question appears when nothing is selected. asked
    // becomes true only after the user has agreed, not merely when the question was shown.
    if (rows.isEmpty() || !dialogs.confirm(rows.size() == 1 ? deleteOneQuestion() : deleteManyQuestion()))
        return out;
    out.asked = true;
    for (const SelectedMovement &m : rows) {
        // Skipping is not a failure: of three rows where the second belongs to a document, two are
        // deleted and completed is still true.
        if (m.voucherId != 0 || m.id <= 0)
            continue; // a document's movement goes with its document
        // Checked for each row, since the selected movements may have different dates. A refusal
        // ends the run without the failure message.
        if (!CheckPostingDate(db, session, QDateTime(m.date, QTime(0, 0)), true, PostingAction::Delete, dialogs.dateLock))
            return out;
        // Written before the call, so the log also holds attempts that then fail. The entry is the
        // place where the storage id of the row is used.
        WriteLog(db, int(session.User_ID), QStringLiteral("Delete StoragesTransactions=%1 Storage=%2").arg(m.id).arg(m.storageId));
        int rv = 0;
        try {
            rv = proc::DeleteStorageTransaction(db, {.User_id = session.User_ID, .StorageTransactions_identity = m.id}).returnValue;
        } catch (const DbError &) {
            // A database error becomes the return value 0 and takes the same path as a refusal by
            // the procedure: the failure message, then the end of the run.
            rv = 0;
        }
        if (rv != 1) {
            dialogs.tell(deleteFailedMessage());
            return out;
        }
        ++out.deleted;
    }
    // Reached only when the loop ran to its end, so a caller can tell a full run from one that
    // stopped midway with some rows already deleted.
    out.completed = true;
    return out;
}

// The company is part of the test, so an id that belongs to another company counts as not
// existing.
bool movementExists(Database &db, qint64 company, qint64 id)
{
    return db
        .scalar(QStringLiteral("SELECT COUNT(*) FROM StoragesTransactions WHERE StorageTransaction_id = :id AND StorageTransaction_Company_id = :c"),
                {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}})
        .toInt()
        > 0;
}

} // namespace kovira::stock
