/*
 * Turns the browser's filters into query parameters, a record of the result into a Row, and the
 * user's choice for that Row into prompts, stored procedures and launcher calls. The actions work
 * from the Row they are given, so they judge a document by the values it had when its record was
 * read. Those that make a new document from old ones ask lockFree first, then check the selection,
 * and call a launcher last. Viewing and editing go straight to a launcher, while deleting and
 * recalculating run stored procedures.
 */
#include "documents/model/browser/VoucherBrowser.h"

#include "core/model/session/Session.h"
#include "core/procedures/SessionProcedures.h"
#include "documents/model/launch/DocumentLaunchers.h"
#include "documents/model/session/EntryFormLock.h"
#include "documents/procedures/browser/BrowserActions.h"
#include "documents/procedures/browser/VouchersView.h"

#include <QDateTime>

namespace kovira::docs::browser {

namespace {

QString u8(const char *t) { return QString::fromUtf8(t); }

// A null and an empty text both become an invalid QVariant, so a filter left blank does not reach
// the query as an empty string to match.
QVariant textOrNull(const QString &t) { return t.isEmpty() ? QVariant() : QVariant(t); }
// An id travels as text whatever type the filter held. A zero is a value here: 0 becomes "0" and
// is passed on, and just a null, an invalid or an empty one counts as no filter.
QVariant idOrNull(const QVariant &v) { return v.isNull() || !v.isValid() || v.toString().isEmpty() ? QVariant() : QVariant(v.toString()); }
// The date goes out as a date-time at midnight, so 5 March is passed as 5 March 00:00, for the end
// of a range as well as for its start.
QVariant dateOrNull(const QDate &d) { return d.isValid() ? QVariant(QDateTime(d, QTime(0, 0))) : QVariant(); }

QString lockMessage() { return u8("Υπάρχει ενεργή φόρμα παραστατικού."); }

} // namespace

// Each entry pairs a parameter name with a filter, and the three helpers above decide what counts
// as unset. A new filter needs its field in Filters and its entry here, wrapped in the helper that
// fits its type; the party code goes through as it stands.
Params viewParams(const Filters &f, int customerType, int userId, int companyId, int type)
{
    return {{QStringLiteral("@User_id"), userId},
            {QStringLiteral("@Company_id"), companyId},
            {QStringLiteral("@CustomerType"), customerType},
            {QStringLiteral("@Start_Customer_code"), f.partyCode},
            {QStringLiteral("@VoucherCode_id"), idOrNull(f.voucherCode)},
            {QStringLiteral("@VoucherCodes_String"), textOrNull(f.voucherCodes)},
            {QStringLiteral("@Voucher_syndeomeno"), textOrNull(f.connected)},
            {QStringLiteral("@Voucher_number"), textOrNull(f.number)},
            {QStringLiteral("@Date1"), dateOrNull(f.date1)},
            {QStringLiteral("@Date2"), dateOrNull(f.date2)},
            {QStringLiteral("@DateOfDelivery1"), dateOrNull(f.delivery1)},
            {QStringLiteral("@DateOfDelivery2"), dateOrNull(f.delivery2)},
            {QStringLiteral("@WhyMove_ID"), idOrNull(f.whyMove)},
            {QStringLiteral("@PaymentWay_ID"), idOrNull(f.paymentWay)},
            {QStringLiteral("@Product_ID"), idOrNull(f.product)},
            {QStringLiteral("@ShopStorage_ID"), idOrNull(f.storage)},
            {QStringLiteral("@barcode"), textOrNull(f.barcode)},
            {QStringLiteral("@VoucherStatus"), idOrNull(f.status)},
            {QStringLiteral("@VoucherState_ID"), idOrNull(f.state)},
            {QStringLiteral("@Security_User_ID"), idOrNull(f.user)},
            {QStringLiteral("@Salesman_ID"), idOrNull(f.salesman)},
            {QStringLiteral("@Insurance_ID"), idOrNull(f.insurance)},
            {QStringLiteral("@InsurancePolicy_ID"), idOrNull(f.policy)},
            {QStringLiteral("@MembershipNo"), textOrNull(f.membershipNo)},
            {QStringLiteral("@PoNumber"), textOrNull(f.poNumber)},
            {QStringLiteral("@GRN"), textOrNull(f.grn)},
            {QStringLiteral("@CustomerGroup_id"), idOrNull(f.customerGroup)},
            {QStringLiteral("@Type"), type},
            {QStringLiteral("@Stateless"), f.stateless ? 1 : 0},
            {QStringLiteral("@Voucher_Order4Main"), idOrNull(f.orderLevel)},
            {QStringLiteral("@ShipmentNumber"), textOrNull(f.shipmentNumber)}};
}

// The texts carry no id, so each one is matched by its exact description; a text found among no
// type adds nothing. The result follows the order of the checked texts, not that of the types.
QString voucherCodesString(const QStringList &checkedTexts, const QList<QPair<qint64, QString>> &types)
{
    QString out;
    for (const QString &text : checkedTexts)
        for (const auto &[id, description] : types)
            if (description == text) {
                out += QString::number(id) + u',';
                // Stops at the first type with this description, so two types that share a text do
                // not both add their id for one checked item.
                break;
            }
    // Every id was added with a comma after it, so ids 12 and 15 give "12,15," at this point. The
    // last character is overwritten, not removed, and the length stays at six.
    if (out.endsWith(u','))
        out[out.size() - 1] = u' ';
    return out;
}

// The date the user did not touch is the one that gives way. With 1 to 5 March, setting the first
// to 10 March moves the second to 10 March; setting the second to 20 February instead moves the
// first to 20 February.
void keepDatePair(QDate &first, QDate &second, bool firstChanged)
{
    // A range may be open at either end, so a pair with an empty date is left alone and the empty
    // side stays empty.
    if (!first.isValid() || !second.isValid())
        return;
    if (firstChanged && first > second)
        second = first;
    else if (!firstChanged && second < first)
        first = second;
}

Row rowFromRecord(const QVariantMap &r)
{
    // Reads a column by name whatever its letter case. A column the record does not have gives an
    // invalid QVariant, which turns into 0, an empty text or false below, so a misspelt name shows
    // up as a default value and not as an error.
    auto v = [&](const char *name) {
        const QString key = QString::fromLatin1(name);
        // QVariantMap looks keys up case-sensitively, hence the walk over all entries instead of
        // value().
        for (auto it = r.constBegin(); it != r.constEnd(); ++it)
            if (it.key().compare(key, Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    };
    Row row;
    row.voucherId = v("voucher_id").toLongLong();
    row.staticId = v("Voucher_StaticID").toLongLong();
    row.codeId = v("voucher_vouchercode_id").toLongLong();
    row.customerId = v("Voucher_Customer_id").toLongLong();
    row.storageId = v("voucher_shopstorage_id").toLongLong();
    row.code = v("VoucherCode_Code").toString();
    row.parastatiko = v("Parastatiko").toString();
    row.customerCode = v("customer_code").toString();
    row.customerLastname = v("customer_lastname").toString();
    row.customerFirstname = v("customer_firstname").toString();
    row.customerName = v("voucher_customer_name").toString();
    row.canBeTransformed = v("VoucherCode_CanbeTransformed").toInt() == 1;
    // The mark counts as present as soon as it holds something besides blanks; its content is not
    // looked at.
    row.taxMark = !v("Voucher_MyData_Mark").toString().trimmed().isEmpty();
    row.offline = v("Voucher_offline").toInt() == 1;
    row.cancelled = v("Cancelled").toInt() == 1;
    row.status = v("Voucher_VoucherStatus_id").toInt();
    row.stateId = v("Voucher_VoucherState_id").toInt();
    // Kept as a QVariant because payments() treats a null, which means not set for the type,
    // differently from 0.
    row.createTransactions = v("VoucherCode_VoucherCreateTransactions");
    const QVariant d = v("voucher_date");
    // The column may arrive as a date-time or as text. When it does not convert to a date-time,
    // the first ten characters are read as an ISO date, as in "2024-03-05"; if that fails too, the
    // date stays invalid.
    row.date = d.toDateTime().isValid() ? d.toDateTime().date() : QDate::fromString(d.toString().left(10), Qt::ISODate);
    row.total = Money::fromVariant(v("voucher_totalvalue"));
    row.adhme = v("VoucherCode_Adhme").toInt() == 1;
    row.shopAdhme = v("VoucherCodeShop_Adhme").toInt() == 1;
    row.usesFhm = v("vouchercode_usesFHMsignature").toInt() == 1;
    row.shopUsesFhm = v("VoucherCodeShop_UsesFhmSignature").toInt() == 1;
    row.shopPrintBonus = v("VoucherCodeShop_PrintBonus").toInt() == 1;
    row.shopPrintPaymentTransactions = v("VoucherCodeShop_PrintPaymentTransactions").toInt() == 1;
    const QVariant fhm = v("voucher_FHM_Code");
    // Nulls of different types are made one plain invalid QVariant, so that no typed null is
    // carried on in the row.
    row.fhmCode = fhm.isNull() ? QVariant() : fhm;
    return row;
}

// The empty text for any other code is what convert() takes as permission to go on. A new refusal
// code from the procedure therefore needs its case here, or the conversion would proceed.
QString convertCheckMessage(int code)
{
    switch (code) {
    case 50: return u8("Βρέθηκαν Διαφορετικοί Τύποι Παραστατικών, η μετατροπή δεν θα ολοκληρωθεί.\rΣφάλμα #50");
    case 51: return u8("Βρέθηκαν Διαφορετικοί Συναλλασόμενοι, η μετατροπή δεν θα ολοκληρωθεί.\rΣφάλμα #51");
    case 52: return u8("Βρέθηκαν Διαφορετικοί Αποθ.Χώροι, η μετατροπή δεν θα ολοκληρωθεί.\rΣφάλμα #52");
    case 53: return u8("Βρέθηκαν Διαφορετικοί Συντελεστές Φ.Π.Α, η μετατροπή δεν θα ολοκληρωθεί.\rΣφάλμα #53");
    default: return {};
    }
}

// Differs from the conversion's messages in its wording and in having no case for 50, so different
// document types do not stop a new document from being made out of several.
QString newFromOldCheckMessage(int code)
{
    switch (code) {
    case 51: return u8("Βρέθηκαν Διαφορετικοί Συναλλασόμενοι, η διαδικασία δεν θα ολοκληρωθεί.\rΣφάλμα #51");
    case 52: return u8("Βρέθηκαν Διαφορετικοί Αποθ.Χώροι, η διαδικασία δεν θα ολοκληρωθεί.\rΣφάλμα #52");
    case 53: return u8("Βρέθηκαν Διαφορετικοί Συντελεστές Φ.Π.Α, η διαδικασία δεν θα ολοκληρωθεί.\rΣφάλμα #53");
    default: return {};
    }
}

// The database and the session are held by reference and must outlive this object; the prompts are
// its own.
BrowserActions::BrowserActions(Database &db, Session &session, launch::Prompts prompts)
    : m_db(db), m_session(session), m_prompts(std::move(prompts))
{
}

void BrowserActions::loadUserRules()
{
    // readUserRules decides which parameters to ask for; the lambda runs the procedure for the
    // code it is given and returns the output named by `value`.
    m_rules = readUserRules([&](const QString &code, const QString &value) {
        return proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = code}).output(value).toString();
    });
}

// Combines three sources: the row's own columns, the user's rules with the session's settings, and
// one fresh query. That query runs at each call, so building a menu costs a round trip to the
// database.
MenuRules BrowserActions::menuFor(const Row &row, int side)
{
    DocumentFacts f;
    f.side = side;
    f.code = row.code;
    f.canBeTransformed = row.canBeTransformed;
    f.status = row.status;
    f.taxMark = row.taxMark;
    f.offlineDocument = row.offline;
    // The question is asked for the static id; a row without one, where it is 0, falls back to its
    // voucher id.
    f.transformed = proc::Voucher_isTransformed(m_db, {.User_id = m_session.User_ID, .Voucher_id = row.staticId ? row.staticId : row.voucherId})
                        .returnValue
                    == 1;
    // Works on a copy, so the session's two payment settings are taken as they are now and the
    // loaded rules in m_rules stay untouched.
    UserRules u = m_rules;
    u.salesPayments = m_session.Sales_VoucherCreateTranscations;
    u.buysPayments = m_session.Buys_VoucherCreateTranscations;
    return menuRules(f, u, m_session.Offline);
}

// The hook wins when it is set, otherwise the shared instance is used. The callers test the
// pointer and return false on null, so keep that test in any new action.
DocumentLaunchers *BrowserActions::l() { return launchers ? launchers() : DocumentLaunchers::instance(); }

// Tells the user why nothing happens when the form is not free, so a caller just returns false
// without a message of its own.
bool BrowserActions::lockFree()
{
    const bool free = entryFormFree ? entryFormFree() : EntryFormLock::launchersEnabled();
    if (!free)
        m_prompts.tell(lockMessage());
    return free;
}

// No rows would give "()"; the actions that call this have already returned on an empty selection.
QString BrowserActions::idList(const QList<Row> &rows)
{
    QStringList ids;
    for (const Row &r : rows)
        ids << QString::number(r.voucherId);
    return u'(' + ids.join(u',') + u')';
}

// The launcher's answer counts as success when it is exactly 1. Launchers take int ids, so the
// 64-bit id is narrowed here and must fit.
bool BrowserActions::view(const Row &row, int side, QObject *sender)
{
    if (DocumentLaunchers *x = l())
        return x->ShowVoucher(int(row.voucherId), side, sender) == 1;
    return false;
}

bool BrowserActions::edit(const Row &row, int side, QObject *sender)
{
    if (DocumentLaunchers *x = l())
        return x->EditVoucher(int(row.voucherId), side, sender) == 1;
    return false;
}

bool BrowserActions::unlock(const Row &row)
{
    // Counts the rows sharing this document's static id that are in mode 1. With none there is
    // nothing to unlock, and the user is not asked.
    const qint64 copies = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE Voucher_StaticID = :s AND Voucher_myMode = 1"),
                                      {{QStringLiteral("s"), row.staticId}})
                              .toLongLong();
    if (copies == 0)
        return false;
    if (m_prompts.confirm(u8(" Ξεκλείδωμα παραστατικού σε επεξεργασία"), u8("Επιθυμείτε να συνεχίσετε  ;"),
                          u8("Θα ξεκλειδωθεί/σβηστεί το υπό επεξεργασία παραστατικό.")))
        proc::Voucher_Unlock(m_db, {.User_id = m_session.User_ID, .Voucher_id = row.voucherId});
    return false;
}

// One document is converted by its own id and type; several go as a list, after a notice and a
// check by the database. The lock is asked before either, so no notice or check runs for a
// conversion that could not open its form.
bool BrowserActions::convert(const QList<Row> &selected, const Row &focused, int side, QObject *sender)
{
    if (selected.isEmpty() || !lockFree())
        return false;
    if (selected.size() == 1) {
        DocumentLaunchers *x = l();
        return x && x->ConvertOneVoucher(int(selected.first().voucherId), side, sender, int(selected.first().codeId), 2) == 1;
    }
    m_prompts.tell(u8("Οι συνολικές εκπτώσεις των αρχικών παραστατικών\rδεν μεταφέρονται στο νέο από μετατροπή παραστατικό."));
    const QString list = idList(selected);
    const int check = proc::Vouchers_ConvertMultipleCheck(m_db, {.User_id = m_session.User_ID, .id = list}).returnValue;
    // The refusal is decided by the message, not by the number: a code without a text lets the
    // conversion go on.
    if (const QString message = convertCheckMessage(check); !message.isEmpty()) {
        m_prompts.tell(message);
        return false;
    }
    // The focused row is the old document; the grid's focus never moves while the list is built.
    DocumentLaunchers *x = l();
    return x && x->ConvertMultipleVouchers(list, int(focused.voucherId), side, sender) == 1;
}

// Follows the steps of convert() with its own check and messages, but says nothing about discounts
// and passes `newSide`, the side of the document to be made.
bool BrowserActions::newFromCurrent(const QList<Row> &selected, const Row &focused, int newSide, QObject *sender)
{
    if (selected.isEmpty() || !lockFree())
        return false;
    if (selected.size() == 1) {
        DocumentLaunchers *x = l();
        // For a single selection the focused row is preferred, and the selected one steps in when
        // the focused row has no id, that is 0.
        return x && x->VoucherNewFromOld(int(focused.voucherId ? focused.voucherId : selected.first().voucherId), newSide, sender, QString(), 0, 0) == 1;
    }
    const QString list = idList(selected);
    const int check = proc::Vouchers_NewFromOldMultipleCheck(m_db, {.User_id = m_session.User_ID, .id = list}).returnValue;
    if (const QString message = newFromOldCheckMessage(check); !message.isEmpty()) {
        m_prompts.tell(message);
        return false;
    }
    DocumentLaunchers *x = l();
    // With several documents the old id is 0 and the list names them; with one, above, it is the
    // other way round.
    return x && x->VoucherNewFromOld(0, newSide, sender, list, 0, 0) == 1;
}

// Cancelling goes through a new document made from the old one, with the same type. The refusals
// come in order: nothing selected, form not free, more than one row, already cancelled.
bool BrowserActions::cancel(const QList<Row> &selected, int side, QObject *sender)
{
    if (selected.isEmpty() || !lockFree())
        return false;
    if (selected.size() > 1) {
        m_prompts.tell(u8("Δεν γίνεται να ακυρώσετε πολλαπλά παραστατικά ταυτόχρονα."));
        return false;
    }
    const Row &row = selected.first();
    if (row.cancelled) {
        m_prompts.tell(u8("Το συγκεκριμένο παραστατικό είναι ακυρωμένο ήδη."));
        return false;
    }
    DocumentLaunchers *x = l();
    return x && x->VoucherNewFromOld(int(row.voucherId), side, sender, QString(), int(row.codeId), 1) == 1;
}

// Takes the same route as cancel(), with 3 as the last argument where that passes 1, and without
// looking at the row's cancelled flag.
bool BrowserActions::giveBack(const QList<Row> &selected, int side, QObject *sender)
{
    if (selected.isEmpty() || !lockFree())
        return false;
    if (selected.size() > 1) {
        m_prompts.tell(u8("Δεν γίνεται να επιστρέψετε πολλαπλά παραστατικά ταυτόχρονα."));
        return false;
    }
    DocumentLaunchers *x = l();
    return x && x->VoucherNewFromOld(int(selected.first().voucherId), side, sender, QString(), int(selected.first().codeId), 3) == 1;
}

bool BrowserActions::remove(const Row &row)
{
    if (!m_prompts.confirm(QString(), u8("Το παραστατικό και οι κινήσεις του πρόκειται να διαγραφούν. Συνέχεια ;"), QString()))
        return false;
    // Null means that no administrator code has been asked for yet. The first pass sends it so,
    // and the cases below use it to tell a first refusal from a wrong code.
    QString code;
    // Runs at most twice. If the first pass returns WrongAdminCode, the user types a code and the
    // second pass sends it; a second WrongAdminCode ends in the branch for a non-null code, and
    // every other result returns.
    for (;;) {
        const int r = proc::Voucher_DeleteFromBrowser(m_db, {.User_id = m_session.User_ID, .Voucher_id = row.voucherId, .AdminPass = code,
                                                             .Offline = m_session.Offline ? 1 : 0})
                          .returnValue;
        switch (r) {
        case 1:
            if (!code.isNull())
                m_prompts.tell(u8("Σωστός κωδικός Administrator."));
            m_prompts.tell(u8("Η διαγραφή του παραστατικού ολοκληρώθηκε."));
            // The first call, with Type 0, shows whether there are related payments, and the
            // question appears for a result above 0. The call with Type 1 runs after a yes; either
            // way the document itself is already deleted, so true is returned.
            if (proc::Voucher_DeleteSxetikaCustomersTransactions(m_db, {.User_id = m_session.User_ID, .Voucher_StaticID = row.staticId, .Type = 0})
                        .returnValue
                    > 0
                && m_prompts.confirm(u8(" Διαγραφή εξοφλητικών κινήσεων"), u8("Επιθυμείτε να συνεχίσετε  ;"),
                                     u8("Θα σβηστούν αυτόματα οι εξοφλητικές κινήσεις του παραστατικού.")))
                proc::Voucher_DeleteSxetikaCustomersTransactions(m_db, {.User_id = m_session.User_ID, .Voucher_StaticID = row.staticId, .Type = 1});
            return true;
        case LockedPeriod:
            m_prompts.tell(u8("Η ημερομηνία της κίνησης αντιστοιχεί σε κλειδωμένη χρήση!\rΗ Καταχώρηση δεν θα εκτελεστεί."));
            return false;
        case DateLocked:
        case WrongAdminCode: {
            if (r == WrongAdminCode && !code.isNull()) {
                m_prompts.tell(u8("Λάθος κωδικός Administrator."));
                return false;
            }
            m_prompts.error(u8(" Έλεγχος Ημερομηνιών κινήσεων"), u8("Η ημερομηνία δεν είναι αποδεκτή !"),
                            u8("Η Διαγραφή του παραστατικού δεν θα εκτελεστεί."));
            // DateLocked and WrongAdminCode share the message above, but a code can help just with
            // the second, so the first ends here.
            if (r == DateLocked)
                return false;
            const std::optional<QString> typed = askAdminCode ? askAdminCode() : std::nullopt;
            if (!typed)
                return false;
            code = *typed;
            // A code confirmed without text may be a null QString. Made empty but not null, it
            // counts as typed, and the next refusal ends the loop instead of asking again.
            if (code.isNull())
                code = QStringLiteral("");
            continue; // the procedure checks the code; a right one is then told below
        }
        case CancelFailed:
            m_prompts.tell(u8("Παρουσιάστηκε σφάλμα στην διαγραφή του παραστατικού. [VoucherCancel]\rΠαρακαλώ επικοινωνήστε με τον υπεύθυνο του συστήματος."));
            return false;
        case DeleteFailed:
            m_prompts.tell(u8("Παρουσιάστηκε σφάλμα στην διαγραφή του παραστατικού. [VoucherDelete]\rΠαρακαλώ επικοινωνήστε με τον υπεύθυνο του συστήματος."));
            return false;
        default:
            m_prompts.tell(u8("Δεν επιτρέπεται η διαγραφή του συγκεκριμένου παραστατικού."));
            return false;
        }
    }
}

// Uses the same two calls as remove(), Type 0 to look and Type 1 to delete after a yes. Without
// related payments it returns silently.
bool BrowserActions::deletePayments(const Row &row)
{
    if (proc::Voucher_DeleteSxetikaCustomersTransactions(m_db, {.User_id = m_session.User_ID, .Voucher_StaticID = row.staticId, .Type = 0}).returnValue <= 0)
        return false;
    if (!m_prompts.confirm(u8(" Διαγραφή εξοφλητικών κινήσεων"), u8("Επιθυμείτε να συνεχίσετε  ;"),
                           u8("Θα σβηστούν αυτόματα οι εξοφλητικές κινήσεις του παραστατικού.")))
        return false;
    proc::Voucher_DeleteSxetikaCustomersTransactions(m_db, {.User_id = m_session.User_ID, .Voucher_StaticID = row.staticId, .Type = 1});
    return true;
}

bool BrowserActions::recalcPayments(const Row &row)
{
    proc::Voucher_RecalcTotalValuePaid(m_db, {.User_id = m_session.User_ID, .Voucher_id = row.voucherId});
    return true;
}

bool BrowserActions::openOrClosed(const Row &row)
{
    proc::Voucher_SetSxetikoUsed(m_db, {.User_id = m_session.User_ID, .Voucher_ID = row.voucherId});
    m_prompts.tell(u8("Η διαδικασία ολοκληρώθηκε επιτυχώς."));
    return true;
}

// The converted quantities are recalculated first and the document is marked afterwards, in that
// order. The closing message and the result come from openOrClosed(), so the user is told once,
// after both steps.
bool BrowserActions::backorders(const Row &row)
{
    proc::Voucher_RecalcConvertedQuantity(m_db, {.User_id = m_session.User_ID, .Voucher_id = row.voucherId});
    return openOrClosed(row);
}

// A type with no setting gets a message, since somebody has to define it; a setting other than 1
// returns without one. The browser searches again when the window itself answers 1.
bool BrowserActions::payments(const Row &row, const std::function<int(const Row &)> &open)
{
    if (row.createTransactions.isNull() || !row.createTransactions.isValid()) {
        m_prompts.tell(u8("Δεν έχει οριστεί αν θα εμφανίζεται φόρμα εξοφλητικών κινήσεων,\rγια τον συγκεκριμένο τύπο παραστατικού."));
        return false;
    }
    if (row.createTransactions.toInt() != 1 || !open)
        return false;
    return open(row) == 1;
}

} // namespace kovira::docs::browser
