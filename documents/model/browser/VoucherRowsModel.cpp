/*
 * Defines the columns of the document grid, fills the grid from a query result and loads the lists
 * offered as filters. setResult keeps the whole result, picks from it the values of the grid's
 * columns and notes for each row its colours, cancellation and sign. data and summand read those
 * notes by row number, and record reads the kept result the same way, so the three stores must
 * hold the same rows in the same order. The free functions at the end each run one query and
 * return pairs of id and text.
 */
#include "documents/model/browser/VoucherRowsModel.h"

#include "core/types/Money.h"
#include "database/Database.h"
#include "database/Dialect.h"

#include <QColor>
#include <QFont>
#include <QSqlQuery>

namespace kovira::docs::browser {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

// Field names are plain Latin text, captions are UTF-8 because they are Greek. Every column is
// made read-only here, so the grid shows documents without editing them.
GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool visible = true, int width = 100)
{
    GridColumn c(QString::fromLatin1(field), u8(caption), type);
    c.visible = visible;
    c.width = width;
    c.readOnly = true;
    return c;
}

// Expects the id in the first selected column and the text in the second. A NULL id would come out
// as 0, since it is read as a number.
QList<QPair<QVariant, QString>> pairs(Database &db, const QString &sql, const Binds &binds = {})
{
    QList<QPair<QVariant, QString>> out;
    QSqlQuery &q = db.exec(sql, binds);
    while (q.next())
        out << qMakePair(QVariant(q.value(0).toLongLong()), q.value(1).toString());
    return out;
}

} // namespace

// The order of this list is the order of the grid's columns, and setResult builds its rows to
// match it. Several captions occur twice, such as "Κωδικός" and "Επωνυμία", so tell columns apart
// by field and not by caption.
QList<GridColumn> browserColumns()
{
    QList<GridColumn> c{
        col("voucher_date", "Ημερ.", ColumnType::Date, true, 80),
        col("Parastatiko", "Παραστατικό", ColumnType::Text, true, 110),
        col("Sxetiko", "Σχετικό"),
        col("Voucher_Status", "Κατάσταση"),
        col("voucher_customer_name", "Επωνυμία", ColumnType::Text, true, 200),
        col("voucher_totalvalue", "Συνολική Αξία", ColumnType::Money),
        col("voucher_totalvaluePaid", "Εξοφλημένο", ColumnType::Money),
        col("voucher_netvalue", "Καθαρή Αξία", ColumnType::Money),
        col("voucher_netdiscountvalue", "Έκπτωση", ColumnType::Money),
        col("voucher_vatvalue", "Φ.Π.Α", ColumnType::Money),
        col("voucher_expenses", "Έξοδα", ColumnType::Money),
        col("Salesman_name", "Πωλητής"),
        col("vouchercode_description", "Περιγραφή", ColumnType::Text, true, 160),
        col("voucher_info", "Παρατηρήσεις", ColumnType::Text, true, 160),
        col("voucher_FHM_Code", "ΦΟΡΟΛΟΓΙΚΗ ΣΗΜΑΣΗ"),
        col("storage_title", "Αποθ. Χώρος"),
        col("Security_User_username", "Χρήστης"),
        // Offered by the column chooser.
        col("vouchercode_shortcut", "Συντ.", ColumnType::Text, false),
        col("voucher_number", "Αρίθμηση", ColumnType::Integer, false),
        col("voucher_customer_code", "Κωδικός", ColumnType::Text, false),
        col("voucher_discount", "Έκπτωση %", ColumnType::Decimal, false),
        col("voucher_time", "Ώρα", ColumnType::DateTime, false),
        col("voucher_customer_address", "Διεύθυνση", ColumnType::Text, false),
        col("voucher_dateofdelivery", "Ημερ.Παράδοσης", ColumnType::Date, false),
        col("customer_code", "Κωδικός", ColumnType::Text, false),
        col("customer_lastname", "Επωνυμία", ColumnType::Text, false),
        col("customer_firstname", "Διακριτικός-Όνομα", ColumnType::Text, false),
        col("customer_afm", "Α.Φ.Μ.", ColumnType::Text, false),
        col("customer_district", "Περιοχή", ColumnType::Text, false),
        col("customer_city", "Πόλη", ColumnType::Text, false),
        col("customer_zipcode", "Τ.Κ.", ColumnType::Text, false),
        col("customer_phone1", "Τηλ 1", ColumnType::Text, false),
        col("customer_phone2", "Τηλ 2", ColumnType::Text, false),
        col("customer_cellphone", "Κινητό", ColumnType::Text, false),
        col("customer_email", "email", ColumnType::Text, false),
        col("customer_fax", "fax", ColumnType::Text, false),
        col("customer_info", "Πληροφορίες", ColumnType::Text, false),
        col("customer_balance", "Υπόλοιπο Πελάτη", ColumnType::Money, false),
        col("customer_xrewsh_dateoflast", "Ημερ.Τελευταίας Χρέωσης", ColumnType::Date, false),
        col("customer_xrewsh_proodeftika", "Προοδευτική Χρέωση", ColumnType::Money, false),
        col("customer_sumTziros", "Συνολικός Τζίρος", ColumnType::Money, false),
        col("customer_VouchersCounter", "Αρ. Τιμολογίων", ColumnType::Integer, false),
        col("customer_VouchersSum", "Σύνολο Τιμολογίων", ColumnType::Money, false),
        col("customer_pistwsh_dateoflast", "Ημερ.Τελευταίας Πίστωσης", ColumnType::Date, false),
        col("customer_pistwsh_proodeftika", "Προοδευτική Πίστωση", ColumnType::Money, false),
        col("customer_ekkremhBills", "Εκκρεμή Αξιόγραφα", ColumnType::Money, false),
        col("customer_expiredBills", "Ληξιπρόθεσμα Αξιόγραφα", ColumnType::Money, false),
        col("customer_pistwtikaCounter", "Αριθμ.Πιστωτικών", ColumnType::Integer, false),
        col("customer_pistwtikaSum", "Σύνολο Πιστωτικών", ColumnType::Money, false),
        col("Whymove_Title", "Σκοπός διακίνησης", ColumnType::Text, false),
        col("Ypoloipo", "Υπόλοιπο", ColumnType::Money, false),
        col("voucher_SumDetails", "Τεμάχια", ColumnType::Decimal, false),
        col("Voucher_WeekDay", "Ημέρα", ColumnType::Text, false),
        col("voucher_syndeomeno", "Συνδεόμενο", ColumnType::Text, false),
        col("Payman_name", "Εισπράκτορας", ColumnType::Text, false),
        col("job_Title", "Επάγγελμα", ColumnType::Text, false),
        col("voucher_isPrinted", "Εκτύπωση", ColumnType::Bool, false),
        col("PaymentWay_Title", "Τρόπος Πληρωμής", ColumnType::Text, false),
        col("ShipmentWays_Title", "Τρόπος Αποστολής", ColumnType::Text, false),
        col("VoucherState_Title", "Κατάσταση", ColumnType::Text, false),
        col("Country_Title", "Χώρα", ColumnType::Text, false),
        col("Country_Shortcut", "Χώρα συντ.", ColumnType::Text, false),
        col("VoucherMore_Memo", "Επιπλέον Παρατηρήσεις", ColumnType::Text, false),
        col("VoucherMore_ShipmentNumber", "Αρ.Αποστολής", ColumnType::Text, false),
        col("VoucherMore_ShipmentCheck", "Έλεγχος Πληρωμής", ColumnType::Bool, false),
        col("Currency_Shortcut", "Νόμισμα", ColumnType::Text, false),
        col("Cancelled", "Ακυρωμένο", ColumnType::Bool, false),
        col("Voucher_manualNetValue", "Χειροκίνητη Καθαρή Αξία", ColumnType::Money, false),
        col("Voucher_manualVatValue", "Χειροκίνητος Φ.Π.Α", ColumnType::Money, false),
        col("Voucher_manualTotalValue", "Χειροκίνητη Συνολική Αξία", ColumnType::Money, false),
        col("Voucher_manualUse", "Χειροκίνητες Αξίες", ColumnType::Bool, false),
        col("Voucher_offline", "Εκτός Σύνδεσης", ColumnType::Bool, false),
        col("VoucherAdd_MemberShipNo", "Αρ. Μέλους", ColumnType::Text, false),
        col("VoucherAdd_Doctor_id", "Γιατρός", ColumnType::Text, false),
        col("VoucherAdd_PONumber", "PO Number", ColumnType::Text, false),
        col("VoucherAdd_GRN", "GRN", ColumnType::Text, false),
        col("VoucherAdd_DeliveryNote", "Σημείωση Αποστολής", ColumnType::Text, false),
        col("VoucherAdd_Employee_id", "Υπάλληλος", ColumnType::Integer, false),
        col("Insurance_Title", "Ασφαλιστική Εταιρεία", ColumnType::Text, false),
        col("InsurancePolicy_Number", "Πολιτική Ασφαλιστικής", ColumnType::Text, false),
        col("InsurancePolicy_Company", "Ασφαλιστική Εταιρεία Πολιτικής", ColumnType::Text, false),
        col("customergroup_title", "Ομάδα Πελάτη", ColumnType::Text, false),
        col("VoucherAdd_ApprovalAmount", "Ποσό Έγκρισης", ColumnType::Money, false),
        col("VoucherAdd_DeductableAmount", "Εκπίπτον Ποσό", ColumnType::Money, false),
        col("VoucherAdd_DeductablePercentage", "Εκπίπτον Ποσοστό", ColumnType::Decimal, false),
        col("Voucher_shopstorage2Transfer_id", "Προς Αποθήκη", ColumnType::Text, false),
        col("voucher_vatstate_id", "Καθεστώς ΦΠΑ", ColumnType::Text, false),
        col("Reference", "Αναφορά", ColumnType::Text, false),
        col("Voucher_Order4Main", "Επίπεδο παραγγελίας", ColumnType::Text, false),
        col("voucher_destinationPlace", "Τόπος Προορισμού", ColumnType::Text, false),
        col("customer_freefield1", "Ελ.πεδίο 1", ColumnType::Text, false),
        col("customer_freefield2", "Ελ.πεδίο 2", ColumnType::Text, false),
        col("customer_freefield3", "Ελ.πεδίο 3", ColumnType::Text, false),
        col("Voucher_NetCost", "Κόστος", ColumnType::Money, false),
        col("NetProfit", "Κέρδος", ColumnType::Money, false),
        col("VoucherMore_FreeField1", "Επιπλέον - Ελ.Πεδίο 1", ColumnType::Text, false),
        col("VoucherMore_FreeField2", "Επιπλέον - Ελ.Πεδίο 2", ColumnType::Text, false),
        col("Voucher_MyData_Mark", "MyData Mark", ColumnType::Text, false),
        col("Voucher_MyData_InvoiceUid", "MyData InvoiceUid", ColumnType::Text, false),
        col("Voucher_MyData_ResponseCode", "MyData Απάντηση", ColumnType::Text, false),
        col("Voucher_MyData_SendDate", "MyData Ημνια Αποστολής", ColumnType::Date, false),
        col("Voucher_MyData_CancelInvoice", "MyData Ακύρωση", ColumnType::Bool, false),
    };
    // Done after the list is built, so that the summed fields are named in one place. The
    // comparison is case-sensitive: a name in summedColumns() spelt with other capitals than the
    // column's field would leave that column without a sum.
    for (GridColumn &g : c) {
        if (summedColumns().contains(g.field))
            g.summary = SummaryKind::Sum;
        // The pieces sum without decimals.
        if (g.field == QLatin1String("voucher_SumDetails"))
            g.decimals = 0;
    }
    return c;
}

// Split at each blank, so the pieces of the literal need the blank at their end; without it
// "voucher_totalvalue" and the name after it would run together into one unknown field. A doubled
// blank would add an empty name.
QStringList summedColumns()
{
    return QString::fromLatin1("voucher_netvalue voucher_netdiscountvalue voucher_vatvalue voucher_expenses voucher_totalvalue "
                               "voucher_totalvaluePaid Ypoloipo Voucher_manualNetValue Voucher_manualVatValue Voucher_manualTotalValue "
                               "Voucher_NetCost NetProfit voucher_SumDetails")
        .split(u' ');
}

// Names of result columns that browserColumns() does not offer. Some are still needed behind the
// grid: setResult reads the two colours and the sign, and record() passes on the ids. The rule
// about blanks in summedColumns() holds here too.
QStringList internalColumns()
{
    return QString::fromLatin1("voucher_id voucher_user_id voucher_vouchercode_id voucher_paymentway_id customer_id VoucherState_Color "
                               "VoucherState_fontcolor Voucher_StaticID Voucher_Sign customer_bank_id customer_sex customer_doctor_id customer_customergroup_id "
                               "customer_contact customer_doy_id customer_paymentway_id customer_pricelist_id customer_discount "
                               "customer_creditlimit customer_dateofPay vouchercode_usesFHMsignature VoucherAdd_Insurance_id "
                               "VoucherAdd_InsurancePolicy_id")
        .split(u' ');
}

// A document without a level shows an empty cell, not the text of level 0. A level outside 0 to 2
// is shown as its own value, so an unfamiliar one stays visible.
QString orderLevelText(const QVariant &level)
{
    if (level.isNull())
        return QString();
    switch (level.toInt()) {
    case 0: return u8("Νέες παραγγελίες");
    case 1: return u8("Παραγγελίες σε επεξεργασία");
    case 2: return u8("Προς παράδοση");
    default: return level.toString();
    }
}

// Delphi keeps red in the lowest byte and blue in the third, the reverse of the usual RGB number.
// So 255 gives pure red and 16711680, which is 0xFF0000, gives pure blue; bits above the third
// byte are ignored.
QColor delphiColor(qint64 value)
{
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

VoucherRowsModel::VoucherRowsModel(QObject *parent) : GridTableModel(browserColumns(), parent) {}

void VoucherRowsModel::setResult(const ResultSet &rows)
{
    // The whole result is kept because the grid's rows hold just the columns on offer, while
    // record() must also return ids and flags that have no column.
    m_result = rows;
    // Emptied before the new rows are read, since the looks are appended one per row and found
    // again by row number.
    m_looks.clear();
    // A column bound to an id shows the title the query reads beside it.
    static const QHash<QString, QString> titles{{QStringLiteral("voucheradd_doctor_id"), QStringLiteral("VoucherAdd_Doctor_Title")},
                                                {QStringLiteral("voucher_shopstorage2transfer_id"), QStringLiteral("Storage2Transfer_Title")},
                                                {QStringLiteral("voucher_vatstate_id"), QStringLiteral("VatState_Title")}};
    // One entry per grid column, in the grid's order: the position of its source in the result, or
    // -1 when the query did not return it.
    QList<int> map;
    int order4Main = -1;
    for (const GridColumn &c : columns()) {
        // The keys of `titles` are in lower case, so the field is lowered for the lookup. A field
        // not listed there is its own source; a new key must be written in lower case or it will
        // not be found.
        const QString source = titles.value(c.field.toLower(), c.field);
        int found = -1;
        // Runs to the end without stopping, so of two result columns with the same name the later
        // one is used.
        for (int i = 0; i < rows.columns.size(); ++i)
            if (rows.columns.at(i).compare(source, Qt::CaseInsensitive) == 0)
                found = i;
        // Taken before the append below, so the size of the map is the position this column is
        // about to get.
        if (c.field == QLatin1String("Voucher_Order4Main"))
            order4Main = int(map.size());
        map << found;
    }
    // Looks up columns that steer a row's appearance and its share in the sums. They are searched
    // in the result itself and so work without being grid columns; -1 means absent, and the tests
    // below check for it before reading.
    auto index = [&](const char *name) {
        for (int i = 0; i < rows.columns.size(); ++i)
            if (rows.columns.at(i).compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    };
    const int bg = index("VoucherState_Color"), fg = index("VoucherState_fontcolor"), cancelled = index("Cancelled");
    const int sign = index("Voucher_Sign");
    QList<QVariantList> out;
    out.reserve(rows.rowCount());
    for (const QVariantList &r : rows.rows) {
        QVariantList v;
        v.reserve(map.size());
        // A column the query did not return still gets an empty value. Leaving it out would shift
        // all values after it into the wrong columns.
        for (int i : map)
            v << (i >= 0 ? r.at(i) : QVariant());
        // The number is replaced by its text in the grid's row; the copy in m_result keeps the
        // number, so record() still returns it.
        if (order4Main >= 0)
            v[order4Main] = orderLevelText(v.at(order4Main));
        out << v;
        Look l;
        // Colours stay text at this point because an empty one means none, while "0" is a real
        // colour, black. Numbers would make the two look the same.
        l.background = bg >= 0 ? r.at(bg).toString() : QString();
        l.foreground = fg >= 0 ? r.at(fg).toString() : QString();
        l.cancelled = cancelled >= 0 && r.at(cancelled).toInt() == 1;
        // A negative value makes the row count as minus. Zero, NULL or a missing column all give
        // 1, so such a document is added as usual.
        l.sign = sign >= 0 && r.at(sign).toInt() < 0 ? -1 : 1;
        m_looks << l;
    }
    // Handed over after the loop, when there is a look for each row, so data() and summand() find
    // it as soon as the rows are in place.
    setRows(out);
}

// Keys are spelt as the query returned them, which is why a reader has to compare them without
// regard to case. A row out of range gives an empty map, not an error. If two columns share a
// name, the later value replaces the earlier.
QVariantMap VoucherRowsModel::record(int row) const
{
    QVariantMap m;
    if (row < 0 || row >= m_result.rowCount())
        return m;
    for (int i = 0; i < m_result.columns.size(); ++i)
        m.insert(m_result.columns.at(i), m_result.rows.at(row).at(i));
    return m;
}

// Gives what a cell adds to its column's sum, which can differ from what it shows. With 100 on a
// normal row, 50 on a cancelled one and 30 on one with a negative sign, the parts are 100, nothing
// and -30, and they come to 70.
QVariant VoucherRowsModel::summand(int row, int column) const
{
    const QVariant v = value(row, column);
    if (row < 0 || row >= m_looks.size() || v.isNull())
        return v;
    const Look &l = m_looks.at(row);
    // An invalid value, not 0, stands for a cancelled document: its amount stays visible in the
    // grid but it has no part in the sum.
    if (l.cancelled)
        return QVariant();
    if (l.sign > 0)
        return v;
    // Money is negated as Money, so amounts do not pass through floating point; other types, such
    // as the pieces, are negated as double. The class name is needed because the parameter
    // `column` hides the method of that name.
    if (GridDataModel::column(column).type == ColumnType::Money)
        return QVariant::fromValue(-Money::fromVariant(v));
    return QVariant(-v.toDouble());
}

// Adds the row's look to what the base class shows. Roles not answered here, and rows without
// colours or cancellation, fall through to the base class at the end.
QVariant VoucherRowsModel::data(const QModelIndex &index, int role) const
{
    // The row is checked against m_looks and not against the model's row count, as m_looks is the
    // list about to be read.
    if (index.isValid() && index.row() < m_looks.size()) {
        const Look &l = m_looks.at(index.row());
        // A state's colours show when it has both.
        const bool coloured = !l.background.isEmpty() && !l.foreground.isEmpty();
        if (role == Qt::BackgroundRole && coloured)
            return delphiColor(l.background.toLongLong());
        if (role == Qt::ForegroundRole && coloured)
            return delphiColor(l.foreground.toLongLong());
        // The font applies to every cell of the row, so a cancelled document is struck through
        // across all its columns, together with its state's colours if it has them.
        if (role == Qt::FontRole && l.cancelled) {
            QFont f;
            f.setStrikeOut(true);
            return f;
        }
    }
    return GridTableModel::data(index, role);
}

// The document types of one side that a user may pick. A row in Security_VouchersCodes takes a
// type away from that user, so a user with no rows there gets them all. Types with a NULL or empty
// shortcut are left out, COALESCE making the two alike. The pairs have the shape
// voucherCodesString() expects, and their order decides which type wins when descriptions repeat.
QList<QPair<qint64, QString>> sideTypes(Database &db, qint64 company, qint64 user, int side)
{
    QList<QPair<qint64, QString>> out;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT v.vouchercode_id, v.vouchercode_description FROM VouchersCodes v"
                                          " WHERE v.vouchercode_company_id = :c AND v.vouchercode_Type = :t"
                                          " AND COALESCE(v.vouchercode_shortcut, '') <> ''"
                                          " AND NOT EXISTS (SELECT 1 FROM Security_VouchersCodes b WHERE b.Security_VoucherCode_User_id = :u"
                                          "  AND b.Security_VoucherCode_VoucherCode_id = v.vouchercode_id)"
                                          " ORDER BY v.vouchercode_order, v.vouchercode_id"),
                           {{QStringLiteral("c"), company}, {QStringLiteral("t"), side}, {QStringLiteral("u"), user}});
    while (q.next())
        out << qMakePair(q.value(0).toLongLong(), q.value(1).toString());
    return out;
}

// Storages of the company that belong to the shops listed in `visibleShops`, a text of ids
// separated by commas.
QList<QPair<QVariant, QString>> visibleStorages(Database &db, qint64 company, const QString &visibleShops)
{
    // The list is rebuilt piece by piece: blanks around an id are trimmed, and a piece that IdList
    // does not accept is dropped without a message. With both ids accepted, "3, 5," becomes "3,5".
    QStringList ids;
    for (const QString &s : visibleShops.split(u',', Qt::SkipEmptyParts))
        if (IdList::isValid(s.trimmed()))
            ids << s.trimmed();
    // What replaces %1 is the dialect's way of reading a list as rows, built around the
    // placeholder name. The ids themselves are bound as one text, so the name `:shops` and the
    // bind's key "shops" must change together.
    return pairs(db,
                 QStringLiteral("SELECT storage_ID, storage_title FROM ShopsStorages WHERE storage_Company_ID = :c"
                                " AND storage_shop_id IN (SELECT id FROM %1) ORDER BY storage_title, storage_ID")
                     .arg(db.dialect().idListSource(QStringLiteral(":shops"))),
                 {{QStringLiteral("c"), company}, {QStringLiteral("shops"), ids.join(u',')}});
}

QList<QPair<QVariant, QString>> statuses(Database &db)
{
    return pairs(db, QStringLiteral("SELECT VoucherStatus_id, VoucherStatus_Title FROM VouchersStatus ORDER BY VoucherStatus_id"));
}

// Sorted by the order set for the states, with the id deciding between equal ones, so the list
// comes out the same each time. statuses() above has no such column and goes by id.
QList<QPair<QVariant, QString>> states(Database &db)
{
    return pairs(db, QStringLiteral("SELECT VoucherState_id, VoucherState_Title FROM VouchersStates ORDER BY VoucherState_order, VoucherState_id"));
}

// Sorted by title for the reader; the id settles the order of insurers with the same title.
QList<QPair<QVariant, QString>> insurers(Database &db)
{
    return pairs(db, QStringLiteral("SELECT Insurance_id, Insurance_Title FROM Insurances ORDER BY Insurance_Title, Insurance_id"));
}

} // namespace kovira::docs::browser
