/*
 * Serves two ledger views: the browser of movements and the statement of one party. For the
 * browser it builds the filtered query, turns a result row into a MovementRow, decides from it
 * what the menu allows, and deletes a movement after its checks. For the statement it runs the
 * report procedure, and StatementRules, loaded once from the user's parameters and rights, decides
 * row by row whether editing is open. Both row converters read columns through field, which
 * ignores case.
 */
#include "parties/model/LedgerBrowsers.h"

#include "core/model/session/Session.h"
#include "core/model/util/Numbers.h"
#include "core/model/util/SystemUtils.h"
#include "core/procedures/SessionProcedures.h"
#include "database/Dialect.h"
#include "database/IdListMatch.h"
#include "parties/model/DirectMovement.h"
#include "parties/procedures/ledger/DirectMovements.h"
#include "parties/procedures/ledger/Statement.h"

#include <QRegularExpression>

namespace kovira::parties {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// Column spelling differs between queries and readers: browserSelect names CustomerTransaction_ID,
// while statementRowFrom asks for CustomerTransaction_id. A column that is absent gives an invalid
// value, which the callers' conversions turn into 0, false or an empty text.
QVariant field(const QVariantMap &r, const char *name)
{
    const QString key = QString::fromLatin1(name);
    for (auto it = r.constBegin(); it != r.constEnd(); ++it)
        if (it.key().compare(key, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// The digits-only items of a comma list, so it can be bound as an id list.
QString idsOnly(const QString &list)
{
    // Eighteen digits always fit in a 64-bit integer. Items with signs, letters or inner blanks
    // are dropped without notice, so "3, x,7" leaves 3 and 7.
    static const QRegularExpression key(QStringLiteral("^\\d{1,18}$"));
    QStringList ids;
    for (const QString &item : list.split(u',', Qt::SkipEmptyParts))
        if (key.match(item.trimmed()).hasMatch())
            ids << item.trimmed();
    return IdList::distinct(ids.join(u','));
}

// The customer is an inner join, the other tables are left joins, so a movement without a bank,
// salesman or voucher still appears with nulls. Several vouchers can share a static id; the MAX
// subquery picks one of them, otherwise such a movement would be listed once per voucher.
QString browserSelect(const Dialect &d)
{
    // The numbers are cast to text because they are joined to the code's shortcut: AB and 15
    // become AB-15. A movement without a voucher shows its own number instead.
    const QString number = d.castText(s("v.voucher_number"));
    const QString related = d.castText(s("rv.voucher_number"));
    return s("SELECT t.CustomerTransaction_ID, t.CustomerTransaction_VoucherNumber, t.CustomerTransaction_Date,"
             " CASE WHEN COALESCE(t.CustomerTransaction_Voucher_ID, 0) = 0 THEN COALESCE(t.CustomerTransaction_VoucherNumber, '0')"
             " ELSE COALESCE(vc.vouchercode_shortcut, '') || '-' || COALESCE(%1, '') END AS Parastatiko,"
             " CASE WHEN rv.Voucher_id IS NULL THEN NULL ELSE COALESCE(rc.vouchercode_shortcut, '') || '-' || COALESCE(%2, '') END"
             " AS SxetikoParastatiko,"
             " c.Customer_Lastname AS customer_lastname, x.transaction_description, t.CustomerTransaction_Voucher_ID,"
             " t.CustomerTransaction_SxetikoVoucher_id AS CustomerTransaction_sxetikoVoucher_ID,"
             " t.CustomerTransaction_NetValue, t.CustomerTransaction_VatValue, t.CustomerTransaction_TotalValue,"
             " t.CustomerTransaction_XrewshValue, t.CustomerTransaction_PistwshValue, bk.bank_title, cc.BankCreditCard_Title,"
             " t.CustomerTransaction_BankCreditCardNumber, t.CustomerTransaction_Info, st.storage_title,"
             " SUBSTR(t.CustomerTransaction_time, 1, 5) AS CustomerTransaction_time, c.Customer_Firstname AS customer_firstname,"
             " sm.salesman_name, t.CustomerTransaction_BonusValue, t.CustomerTransaction_BonusPaid, g.GiftCert_Code,"
             " t.CustomerTransaction_RealDate, su.Security_User_Username, lb.LogariasmosBank_Description,"
             " CASE WHEN COALESCE(v.voucher_offline, 0) = 1 OR t.CustomerTransaction_Offline = 1 THEN 1 ELSE 0 END AS Voucher_offline,"
             " c.Customer_Code AS Customer_code, t.CustomerTransaction_Customer_ID AS Customer_ID, t.CustomerTransaction_ShopStorage_id,"
             " rv.voucher_VoucherStatus_id,"
             " CASE WHEN COALESCE(t.CustomerTransaction_Voucher_ID, 0) = 0 THEN 'Εγγραφή' ELSE 'Παραστατικό' END AS Type"
             " FROM CustomersTransactions t"
             " JOIN Customers c ON c.Customer_id = t.CustomerTransaction_Customer_ID"
             " LEFT JOIN Transactions x ON x.transaction_id = t.CustomerTransaction_Transaction_ID"
             " LEFT JOIN Vouchers v ON v.Voucher_id = t.CustomerTransaction_Voucher_ID"
             " LEFT JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
             " LEFT JOIN Vouchers rv ON rv.Voucher_id = (SELECT MAX(r.Voucher_id) FROM Vouchers r"
             "  WHERE r.Voucher_StaticID = t.CustomerTransaction_SxetikoVoucher_id AND r.Voucher_Company_ID = t.CustomerTransaction_Company_id)"
             " LEFT JOIN VouchersCodes rc ON rc.vouchercode_id = rv.voucher_vouchercode_id"
             " LEFT JOIN Banks bk ON bk.bank_id = t.CustomerTransaction_Bank_id"
             " LEFT JOIN BanksCreditCards cc ON cc.BankCreditCard_id = t.CustomerTransaction_BankCreditCard_id"
             " LEFT JOIN ShopsStorages st ON st.storage_ID = t.CustomerTransaction_ShopStorage_id"
             " LEFT JOIN Salesmen sm ON sm.salesman_id = t.CustomerTransaction_Salesman_id"
             " LEFT JOIN GiftsCerts g ON g.GiftCert_id = t.CustomerTransaction_GiftCert_id"
             " LEFT JOIN Security_Users su ON su.Security_User_id = t.CustomerTransaction_User_id"
             " LEFT JOIN LogariasmoiBanks lb ON lb.LogariasmosBank_id = t.CustomerTransaction_LogariasmosBank_id")
        .arg(number, related);
}

} // namespace

// Keeps the range from running backwards by moving the end the user did not touch. With from set
// to 10 May and to on 1 May, to becomes 10 May. The two directions differ on blanks: setting from
// fills an empty to, but setting to leaves an empty from empty.
void keepDatePair(QDate &from, QDate &to, bool fromChanged)
{
    if (fromChanged) {
        if (from.isValid() && (!to.isValid() || to < from))
            to = from;
    } else if (to.isValid() && from.isValid() && from > to) {
        from = to;
    }
}

// Each condition is added together with its bound values, so the SQL text and the binds must be
// changed as a pair. Company, side, barred kinds and visible shops are unconditional; the user's
// filters only narrow further, and a half-filled pair of dates or amounts is ignored.
BoundQuery movementsQuery(const Dialect &d, const MovementFilters &f, int customerType, const Session &session)
{
    BoundQuery q;
    QStringList where;
    Binds &b = q.binds;
    b.add(s("company"), session.Company_ID);
    b.add(s("company2"), session.Company_ID);
    b.add(s("side"), customerType == 2 ? 2 : 1);
    b.add(s("user"), session.User_ID);
    b.add(s("shops"), idsOnly(session.User_Shops2See_Ids));
    where << s("c.Customer_Company_ID = :company") << s("t.CustomerTransaction_Company_id = :company2")
          << s("t.CustomerTransaction_CustomerType = :side")
          // The user's barred kinds read once, not a scan per movement.
          << s("t.CustomerTransaction_Transaction_ID NOT IN"
               " (SELECT bt.SecurityTransaction_Transaction_id FROM SecurityTransactions bt WHERE bt.SecurityTransaction_User_id = :user)")
          << inIdList(d, s("c.Customer_Shop_id"), s(":shops"));
    // A code alone is a prefix search: 12 finds 12 and 125, and likeEscape keeps a typed % or _
    // literal. With both code and name filled, the party's id decides and the texts are not
    // compared. A name alone adds no condition.
    const bool code = !f.code.trimmed().isEmpty(), name = !f.name.trimmed().isEmpty();
    if (code && !name) {
        b.add(s("code"), likeEscape(f.code.trimmed()) + u'%');
        where << s("c.Customer_Code LIKE :code ESCAPE '\\'");
    } else if (code && name) {
        b.add(s("party"), f.partyId);
        where << s("t.CustomerTransaction_Customer_ID = :party");
    }
    // The text switches the filter on, but the id is what is compared. Text without a chosen kind
    // therefore searches for the id held in kindId instead of listing every kind.
    if (!f.kindText.trimmed().isEmpty()) {
        b.add(s("kind"), f.kindId);
        where << s("t.CustomerTransaction_Transaction_ID = :kind");
    }
    // The end is the day after d2, exclusive, so 1 to 31 March becomes from 1 March to before 1
    // April and a movement at 18:00 on the 31st is included. The real dates below work the same
    // way.
    if (f.date1.isValid() && f.date2.isValid()) {
        b.add(s("d1"), f.date1);
        b.add(s("d2"), f.date2.addDays(1));
        where << s("t.CustomerTransaction_Date >= :d1") << s("t.CustomerTransaction_Date < :d2");
    }
    if (f.real1.isValid() && f.real2.isValid()) {
        b.add(s("r1"), f.real1);
        b.add(s("r2"), f.real2.addDays(1));
        where << s("t.CustomerTransaction_RealDate >= :r1") << s("t.CustomerTransaction_RealDate < :r2");
    }
    // Both ends must be filled and readable, or the filter is left out. BETWEEN includes both
    // ends, and a low above the high finds nothing. The key makes the placeholder names, n giving
    // :n1 and :n2, so each call needs a key of its own. Column and key enter the SQL text directly
    // and must stay literals.
    auto bounds = [&](const QString &low, const QString &high, const char *column, const char *key) {
        const std::optional<Money> a = DirectMovement::parseAmount(low), z = DirectMovement::parseAmount(high);
        if (low.trimmed().isEmpty() || high.trimmed().isEmpty() || !a || !z)
            return;
        b.add(QString::fromLatin1(key) + u'1', a->toVariant());
        b.add(QString::fromLatin1(key) + u'2', z->toVariant());
        where << QStringLiteral("t.") + QLatin1String(column) + QStringLiteral(" BETWEEN :") + QLatin1String(key) + QStringLiteral("1 AND :")
                     + QLatin1String(key) + u'2';
    };
    bounds(f.net1, f.net2, "CustomerTransaction_NetValue", "n");
    bounds(f.total1, f.total2, "CustomerTransaction_TotalValue", "v");
    // Any origin other than 0 or 1 adds no condition and lists both sorts.
    if (f.origin == 0)
        where << s("t.CustomerTransaction_Voucher_ID <> 0");
    else if (f.origin == 1)
        where << s("t.CustomerTransaction_Voucher_ID = 0");
    if (!f.storage.isNull() && f.storage.isValid() && f.storage.toLongLong() > 0) {
        b.add(s("storage"), f.storage.toLongLong());
        where << s("t.CustomerTransaction_ShopStorage_id = :storage");
    }
    // The id settles the order of movements with the same date, so the list does not change
    // between two runs.
    q.sql = browserSelect(d) + s(" WHERE ") + where.join(QStringLiteral(" AND "))
            + s(" ORDER BY t.CustomerTransaction_Date, t.CustomerTransaction_id");
    return q;
}

MovementRow movementRowFrom(const QVariantMap &r)
{
    MovementRow row;
    row.id = field(r, "CustomerTransaction_ID").toLongLong();
    row.voucherId = field(r, "CustomerTransaction_Voucher_ID").toLongLong();
    row.customerId = field(r, "Customer_ID").toLongLong();
    row.storageId = field(r, "CustomerTransaction_ShopStorage_id").toLongLong();
    row.relatedStatus = field(r, "voucher_VoucherStatus_id").toInt();
    const QVariant date = field(r, "CustomerTransaction_Date");
    // The value may arrive as a date with time, a plain date or text. If neither conversion
    // succeeds, the first ten characters are read as an ISO date, which drops any time that
    // follows.
    row.date = date.toDateTime().isValid() ? date.toDateTime().date() : date.toDate();
    if (!row.date.isValid())
        row.date = QDate::fromString(date.toString().left(10), Qt::ISODate);
    row.offline = field(r, "Voucher_offline").toInt() == 1;
    return row;
}

// Each action needs its own right and an online session.
MovementMenu movementMenu(const MovementRow &row, const FormRights &rights, bool offline)
{
    MovementMenu m;
    m.remove = rights.Security_Delete && !offline;
    m.edit = rights.Security_Store && !offline;
    // This comes last because it overrides the rights: a movement that belongs to a voucher, or
    // whose related document has status 3, can be neither edited nor deleted from here.
    if (row.relatedStatus == 3 || row.voucherId != 0)
        m.edit = m.remove = false;
    return m;
}

QString deleteQuestion() { return s("Η επιλεγμένη κίνηση πρόκειται να διαγραφεί. Συνέχεια ;"); }
QString lockedYearMessage() { return s("Η ημερομηνία της κίνησης αντιστοιχεί σε κλειδωμένη χρήση!") + u'\n' + s("Η Καταχώρηση δεν θα εκτελεστεί."); }
QString deleteFailedMessage()
{
    return s("Παρουσιάστηκε σφάλμα στην διαγραφή της κίνησης. ") + u'\n' + s("Παρακαλώ επικοινωνήστε με τον υπεύθυνο του συστήματος.");
}
QString noRowsMessage() { return s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"); }

// Returns true only when the procedure reports 1, so the caller can take that as the sign to
// reload. A row without an id leaves before any question is asked. The confirm and tell callbacks
// are called without a test and must be set.
bool deleteMovement(Database &db, const Session &session, const MovementRow &row, const DeleteDialogs &dialogs)
{
    if (row.id <= 0 || !dialogs.confirm(deleteQuestion()))
        return false;
    // The year is tested before the company's date lock, which takes the answer as an argument.
    // Both have to pass before anything is logged or deleted.
    const bool open = CustomersPeriodOpen(db, row.date.year());
    if (!open) {
        dialogs.tell(lockedYearMessage());
        return false;
    }
    if (!CheckCompanyDateLock(db, session, row.date, open, s("Η Διαγραφή δεν θα εκτελεστεί."), dialogs.dateLock))
        return false;
    // The log line is written before the delete, so an attempt that the procedure then refuses is
    // logged too.
    WriteLog(db, session.User_ID, s("Delete CustomersTransactions=%1 Storage=%2").arg(row.id).arg(row.storageId));
    const ProcResult r = proc::DeleteCustomerTransaction(db, {.User_id = session.User_ID, .CustomerTransactions_identity = row.id});
    if (r.returnValue != 1) {
        dialogs.tell(deleteFailedMessage());
        return false;
    }
    return true;
}

// The last comma is overwritten with a blank, not removed: 3 and 5 give "3,5 " with a trailing
// space. An empty list gives an empty string.
QString voucherCodesString(const QList<qint64> &tickedIds)
{
    QString out;
    for (qint64 id : tickedIds)
        out += QString::number(id) + u',';
    if (out.endsWith(u','))
        out[out.size() - 1] = u' ';
    return out;
}

// A row without a voucher gets voucherId 0, which canEdit takes as a movement entered directly.
StatementRow statementRowFrom(const QVariantMap &r)
{
    StatementRow row;
    row.movementId = field(r, "CustomerTransaction_id").toLongLong();
    row.voucherId = field(r, "Voucher_id").toLongLong();
    row.voucherCode = field(r, "VoucherCode_Code").toString();
    row.voucherOffline = field(r, "Voucher_offline").toInt() == 1;
    row.movementOffline = field(r, "CustomerTransaction_Offline").toInt() == 1;
    return row;
}

// Derives the rights node from the form's name: CustomersTransactions_Edit_Form becomes
// CustomersTransactions_Edit_btn. Every occurrence of "form" in any case is replaced, so a name
// containing it twice would change in both places.
QString storeRightNode(const QString &browserForm)
{
    QString node = browserForm;
    node.replace(QStringLiteral("form"), QStringLiteral("btn"), Qt::CaseInsensitive);
    return node;
}

// Reads everything canEdit needs in one go, so testing each row of a statement costs no further
// queries. A later change of parameters or rights is seen only after another load.
StatementRules StatementRules::load(Database &db, const Session &session)
{
    StatementRules rules;
    auto parameter = [&](const char *code, QString &value1, QString &value2) {
        const ProcResult r = proc::SelectParameter(db, {.User_id = session.User_ID, .Parameter_Code = QString::fromLatin1(code),
                                                        .Company_id = session.Company_ID});
        value1 = r.output(QStringLiteral("@Value1")).toString();
        const QVariant v2 = r.output(QStringLiteral("@Value2"));
        value2 = v2.isNull() ? QString() : v2.toString();
    };
    parameter("EditSalesVouchers", rules.editSales, rules.alwaysEditSales);
    parameter("EditBuysVouchers", rules.editBuys, rules.alwaysEditBuys);
    auto store = [&](const char *browser) {
        // The first Store row whose type is not 1 decides. When there is none, the right is
        // refused.
        for (const RightRow &r : LoadFormRights(db, session.User_ID, storeRightNode(QString::fromLatin1(browser))))
            if (r.Security_Right_Type != 1 && r.Security_Right_component == QLatin1String("Store"))
                return r.Security_UserRight_value;
        return false;
    };
    rules.editCustomerMovements = store("CustomersTransactions_Edit_Form");
    rules.editSupplierMovements = store("SuppliersTransactions_edit_Form");
    return rules;
}

// Offline comes first and closes every row not itself marked offline. After that, direct movements
// follow the user's Store right, while vouchers follow the two parameter values of their side.
bool StatementRules::canEdit(const StatementRow &row, int customerType, bool offline) const
{
    if (offline && !row.voucherOffline && !row.movementOffline)
        return false;
    const bool supplier = customerType == 2;
    if (row.voucherId < 1)
        return supplier ? editSupplierMovements : editCustomerMovements;
    const QString &edit = supplier ? editBuys : editSales;
    const QString &always = supplier ? alwaysEditBuys : alwaysEditSales;
    // Only "0" closes editing; an empty or other value leaves it open. The second value then
    // reopens single types: with "12,15", code 15 matches but 5 does not, as ",5," is not in
    // ",12,15,". The test for an empty code is needed because it would search for ",,", which an
    // empty list also yields.
    bool enabled = edit.trimmed() != QLatin1String("0");
    // A type code matches only whole: "," + code + "," inside the list between commas.
    if (!row.voucherCode.isEmpty() && (u',' + always + u',').contains(u',' + row.voucherCode + u','))
        enabled = true;
    return enabled;
}

ResultSet statement(Database &db, const Session &session, qint64 partyId, const QDate &from, const QDate &to, const QString &voucherCodes,
                    const QVariant &storage, bool analysis)
{
    // An invalid date is sent as null, and a storage that is null, 0 or negative as an empty
    // string. The storage otherwise travels as text, so 4 is sent as "4".
    const ProcResult r = proc::Report_CustomerVouchers(
        db, {.User_id = session.User_ID,
             .Customer_id = partyId,
             .Start_date = from.isValid() ? QVariant(from.startOfDay()) : QVariant(),
             .End_date = to.isValid() ? QVariant(to.startOfDay()) : QVariant(),
             .VoucherCodes_String = voucherCodes,
             .ShopStorage_id = storage.isNull() || storage.toLongLong() <= 0 ? QString() : QString::number(storage.toLongLong()),
             .VouchersDetailsAnalysis = analysis ? 1 : 0});
    // Only the first result set is used; when the procedure returns none, the caller gets an empty
    // one and needs no separate test.
    return r.resultSets.isEmpty() ? ResultSet() : r.resultSets.first();
}

} // namespace kovira::parties
