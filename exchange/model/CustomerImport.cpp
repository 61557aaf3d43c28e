/*
 * Stores the rows of a customer sheet, each as a new customer or as a change to the one holding
 * the same code. checkHeader() decides which columns a sheet may carry, and createCodeColumn() can
 * put fresh codes in front of a sheet that has none. runRows() looks each code up, gathers the
 * row's values and passes them to the customer store, then reports the outcome on the row. Most
 * problems mark one row and let the run go on; an empty required cell, or a taken code on a new
 * customer, ends it.
 */
#include "exchange/model/CustomerImport.h"

#include "database/Database.h"
#include "database/DbError.h"
#include "parties/procedures/CustomerStore.h"
#include "parties/procedures/CustomerStoreDecl.h"
#include "reference/procedures/NumberingDecl.h"

#include <QSqlQuery>

namespace kovira::exchange {

namespace {

const QString Code = QStringLiteral("customer_code");
const QString Shop = QStringLiteral("customer_shop_id");
const QString First = QStringLiteral("customer_firstname");
const QString Last = QStringLiteral("customer_lastname");

QString emptyRequired()
{
    return QStringLiteral("Τα πεδία Customer_code ή customer_shop_id ή customer_FirstName ή customer_LastName είναι κενά.");
}

// `field` is used only for the missing required field, so callers may pass an empty one for other
// outcomes. An outcome without a text of its own is shown by its number.
QString storeRefusal(int outcome, const QString &field)
{
    switch (outcome) {
    case parties::StoreNoRight: return QStringLiteral("Δεν έχετε δικαίωμα καταχώρησης πελατών.");
    case parties::StoreNotFound: return QStringLiteral("Ο πελάτης δεν βρέθηκε.");
    case parties::StoreAfmInShopGroup:
    case parties::StoreAfmTaken: return QStringLiteral("Το ΑΦΜ υπάρχει ήδη σε άλλον πελάτη.");
    case parties::StoreCodeEmpty: return QStringLiteral("Ο κωδικός πελάτη είναι κενός.");
    case parties::StoreLastnameEmpty: return QStringLiteral("Το επώνυμο είναι κενό.");
    case parties::StoreRequiredField: return QStringLiteral("Το υποχρεωτικό πεδίο %1 είναι κενό.").arg(field);
    case parties::StoreCodeTaken: return QStringLiteral("Ο Κωδικός πελάτη υπάρχει, η καταχώρηση της γραμμής δεν θα εκτελεστεί.");
    case parties::StoreAfmEmpty: return QStringLiteral("Το ΑΦΜ είναι κενό.");
    default: return QStringLiteral("Η καταχώρηση απορρίφθηκε (%1).").arg(outcome);
    }
}

} // namespace

QStringList CustomerImport::allowedColumns() const
{
    // The names are split at single blanks, so each piece of the literal but the last has to end
    // in one; without it two names would fuse and both columns would be refused.
    static const QStringList names = QStringLiteral(
        "Customer_code Customer_Shop_id Customer_bank_id Customer_customertype Customer_category Customer_lastname Customer_firstname "
        "Customer_dateofentry Customer_identitynumber Customer_afm Customer_ssn Customer_sex Customer_tameio_id Customer_doctor_id "
        "Customer_job_id Customer_customergroup_id Customer_addressNumber Customer_address Customer_district Customer_city "
        "Customer_country_id Customer_zipcode Customer_doy_id Customer_shipmentway_id Customer_phone1 Customer_phone2 Customer_cellphone "
        "Customer_email Customer_fax Customer_dateofbirth Customer_discount Customer_active Customer_info Customer_GLcode "
        "Customer_creditlimit Customer_systhse Customer_fatherName Customer_freefield1 Customer_freefield2 Customer_freefield3 "
        "Customer_ExistsInArchive Customer_web Customer_barcode Customer_b2bUsername Customer_b2bPassword Customer_b2bisActive "
        "Customer_smsDisable Customer_amka Customer_VoucherDefaultPrices Customer_AfterDiscountVoucherDefaultPrices "
        "Customer_eshopUsername Customer_eshopPassword Customer_eshopisActive Customer_reminder Customer_mothername "
        "Customer_placeOfBirth Customer_DestinationPlace Customer_facebook Customer_kepyo Customer_ReceiptCard Customer_Storage2Transfer "
        "Customer_Recalc Customer_LinkID Customer_LinkSync Customer_MHF")
                                         .split(u' ');
    return names;
}

// Needed only for rows that create a customer; a sheet that just updates can do with the code and
// the columns to change.
QStringList CustomerImport::insertColumns() const
{
    return {QStringLiteral("Customer_code"), QStringLiteral("Customer_LastName"), QStringLiteral("Customer_FirstName"),
            QStringLiteral("Customer_Shop_id")};
}

bool CustomerImport::checkHeader(QString *message)
{
    // The list holds only columns; a new row's required ones are among them.
    for (const QString &h : headers()) {
        // Letter case does not count here. The first column refused ends the check, so the message
        // names one column at a time.
        if (!allowedColumns().contains(h, Qt::CaseInsensitive)) {
            *message = unknownFieldMessage(h);
            return false;
        }
        // Columns the system keeps (the date of entry, the kind, the sync marks) are never
        // taken from a sheet: say so rather than drop them.
        if (!parties::customerEditableColumns().contains(parties::customerColumn(h))) {
            *message = QStringLiteral("Το πεδίο %1 δεν ενημερώνεται από φύλλο· αφαιρέστε τη στήλη και ξαναδοκιμάστε.").arg(h);
            return false;
        }
    }
    // The general check comes last, so its message appears only once each column has passed both
    // tests above.
    return SheetImport::checkHeader(message);
}

// The sheet is rewritten only after a code has been obtained for each row. If the numbering gives
// out halfway, the sheet stays as it was.
bool CustomerImport::createCodeColumn(qint64 numberingId, QString *message)
{
    const int columns = m_sheet.usedColumns();
    for (int c = 0; c < columns; ++c)
        if (m_sheet.text(0, c).trimmed().compare(Code, Qt::CaseInsensitive) == 0) {
            *message = QStringLiteral("Υπάρχει ήδη στήλη Κωδικών Πελατών");
            return false;
        }
    const int rows = m_sheet.usedRows();
    QStringList codes;
    for (int r = 1; r < rows; ++r) {
        // Each code is taken from the numbering as it is given out: no two sheets share one.
        const ProcResult got = proc::Return_Code(*m_env.db, {.User_id = m_env.userId, .Code_id = numberingId, .Code_BeginWith = QString(), .Type = 2});
        const QString code = got.output(QStringLiteral("@Code")).toString();
        if (code.isEmpty()) {
            *message = QStringLiteral("Η αρίθμηση νέων πελατών (CodeForNewCustomer) δεν έδωσε κωδικό.");
            return false;
        }
        codes << code;
    }
    // The codes go into a new first column: what the sheet held stays beside them.
    QList<QStringList> cells;
    // Row 0 is the header, so codes run one behind the rows: with 4 rows there are 3 codes, and
    // row 3 gets codes.at(2).
    for (int r = 0; r < rows; ++r) {
        QStringList row{r == 0 ? Code : codes.at(r - 1)};
        for (int c = 0; c < columns; ++c)
            row << m_sheet.text(r, c);
        cells << row;
    }
    // Each former column moves one place to the right; positions found before this call no longer
    // hold.
    m_sheet.setRows(cells);
    return true;
}

RunEnd CustomerImport::runRows(RunOutcome &out)
{
    if (column(Code) < 0) {
        out.message = QStringLiteral("Δεν βρέθηκε πεδίο Customer_Code.");
        return RunEnd::Stopped;
    }
    Database &db = *m_env.db;
    // Row 0 holds the headers. Each pass either ends in step(r) or leaves the function.
    for (int r = 1; r < m_rows; ++r) {
        const QString code = cell(r, Code);
        // Two rows are enough to tell a unique code from a repeated one, so the query asks for no
        // more.
        QSqlQuery &q = db.exec(QStringLiteral("SELECT Customer_id, Customer_Lastname, Customer_AFM FROM Customers WHERE Customer_Code = :code"
                                              " AND Customer_Company_ID = :c AND Customer_CustomerType = 1")
                                   + db.dialect().limit(2),
                               {{QStringLiteral("code"), code}, {QStringLiteral("c"), m_env.companyId}});
        // Copied out at once, because `q` is a reference obtained from the database object and the
        // same object is used again below.
        QList<QVariantList> found;
        while (q.next())
            found << QVariantList{q.value(0), q.value(1), q.value(2)};
        if (found.size() > 1) {
            refuseRow(r, QStringLiteral("Εντοπίστηκαν παραπάνω πελάτες με το ίδιο Code."), QStringLiteral("RESULT=ERROR : MANY CUSTOMERS WITH SAME CODE"));
            step(r);
            continue;
        }
        const bool inserting = found.isEmpty();
        if (inserting) {
            bool complete = true;
            // A missing column refuses only the rows that would create a customer. A sheet with
            // just a code and a phone still updates the customers it finds.
            for (const QString &n : insertColumns())
                complete = complete && column(n) >= 0;
            if (!complete) {
                refuseRow(r, QStringLiteral("Δεν εντοπίστηκαν όλα τα απαραίτητα πεδία για δημιουργία νέου πελάτη."));
                step(r);
                continue;
            }
        }
        // Applies to updates as well: a column may be absent, but where it is present an empty
        // cell stops the run at this row.
        for (const QString &n : {Code, Shop, First, Last})
            if (column(n) >= 0 && cell(r, n).isEmpty()) {
                refuseRow(r, emptyRequired());
                out.message = emptyRequired();
                return RunEnd::Stopped;
            }
        QVariantMap values;
        if (!rowValues(r, QStringLiteral("Customers"), {}, &values)) {
            step(r);
            continue;
        }
        // found.at(0) follows the SELECT's order: id, last name, AFM. The stored name goes back
        // unchanged when the sheet has no column for it.
        if (!inserting && column(Last) < 0)
            values.insert(QStringLiteral("Customer_Lastname"), found.at(0).at(1)); // the store asks for it
        // Only new customers get the VAT state of the environment, and only a positive one; an
        // update leaves it out of the values.
        if (inserting && column(QStringLiteral("Customer_vatstate_id")) < 0 && m_env.vatState > 0)
            values.insert(QStringLiteral("Customer_vatstate_id"), m_env.vatState);
        beginStatement(r, (inserting ? QStringLiteral("INSERT Customers ") : QStringLiteral("UPDATE Customers ")) + code);
        try {
            // A new customer goes in with id 0 and an empty old code and AFM; an existing one with
            // the id and AFM found by the lookup and the code that matched.
            const ProcResult res = proc::StoreCustomer(
                db, {.User_id = m_env.userId, .Company_id = m_env.companyId, .Customer_id = inserting ? 0 : found.at(0).at(0).toLongLong(),
                     .Customer_CustomerType = 1, .Values = values, .OldCode = inserting ? QString() : code,
                     .OldAFM = inserting ? QString() : found.at(0).at(2).toString(), .TakeCode = false, .TemporaryCode = QString(),
                     .CodeForNewCustomer = 0, .UniqueAFMEnforced = 0, .UniqueAFMEnforcedPerShopGroup = 0,
                     .NewCustomerRequiredFields = QString(), .StoreRecord = true, .Branches = {}, .Contacts = {}});
            if (res.returnValue == parties::StoreOk) {
                rowDone(r, inserting ? QStringLiteral("INSERT") : QStringLiteral("UPDATE"), LightBlue);
                // The conditional yields the counter itself, so exactly one of the two is raised,
                // and only for a row the store accepted.
                ++(inserting ? out.counts.inserted : out.counts.updated);
            } else if (inserting && res.returnValue == parties::StoreCodeTaken) {
                // The lookup sees only type 1 customers of this company, so the store can still
                // refuse a code that the SELECT did not find.
                refuseRow(r, storeRefusal(res.returnValue, QString()));
                out.message = storeRefusal(res.returnValue, QString());
                return RunEnd::Stopped;
            } else {
                rowFailed(r, storeRefusal(res.returnValue, res.output(QStringLiteral("@Refusal_Field")).toString()));
            }
        } catch (const DbError &e) {
            // A database error is kept to its row; the loop goes on with the next one.
            rowFailed(r, e.message());
        }
        step(r);
    }
    // Means that the last row was reached, not that each row was stored: refused and failed rows
    // end up here too.
    return RunEnd::Completed;
}

} // namespace kovira::exchange
