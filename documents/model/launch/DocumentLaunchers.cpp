/*
 * Prepares stored sales and purchase documents and hands them to the entry form. Most launchers
 * pass their guards, fill a LaunchPlan from base(), have a database procedure copy lines into the
 * slot of the session's user and scratch key, and finish in open(). Launchers that make a new
 * header go through onePassChain(), while those showing a document under its own id use
 * loadInPlace(). The order matters: entryFormFree() clears the record of the previous launch, and
 * open() stores the new one only after the form exists. The new-sale methods create a header first
 * and then pass its id to ShowEmptyVoucher().
 */
#include "documents/model/launch/DocumentLaunchers.h"
#include "documents/procedures/posting/VoucherEdit.h"
#include "documents/procedures/copy/CopyProcedures.h"
#include "documents/procedures/browser/BrowserActions.h"
#include "core/procedures/SessionProcedures.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "documents/procedures/copy/DocumentCopy.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/model/session/EntryFormLock.h"

#include "database/Procedure.h"

#include <QSqlQuery>

#include <stdexcept>

namespace kovira::docs {

namespace {

// A plain pointer without ownership: setInstance() stores it, and the destructor of the same
// object clears it.
DocumentLaunchers *g_instance = nullptr;

QString u8(const char *t) { return QString::fromUtf8(t); }

QString prepareError() { return u8("Εντοπίστηκε σφάλμα συστήματος.") + u'\r' + u8("Παρακαλώ, προσπαθήστε ξανά."); }
QString activeForm() { return u8("Υπάρχει ενεργή φόρμα παραστατικού."); }

// The line grid of the entry form (the view the launchers focus).
const char *kLinesGrid = "voucherDetail_Grid";

QString caption(const char *kind, int side)
{
    // Side 2 means purchases and every other value counts as sales, here and in partyCaption().
    // With kind "Προβολή" and side 1 the result is " Προβολή Παραστατικού Πωλήσεων", leading space
    // included.
    const bool sales = side != 2;
    return u8(" ") + u8(kind) + (sales ? u8(" Παραστατικού Πωλήσεων") : u8(" Παραστατικού Αγορών"));
}
QString partyCaption(int side) { return side == 2 ? u8("Στοιχεία Προμηθευτή") : u8("Στοιχεία Πελάτη"); }

} // namespace

DocumentLaunchers::DocumentLaunchers(Database &db, Session &session, launch::Prompts prompts, QObject *parent)
    : QObject(parent), m_db(db), m_session(session), m_ctx(std::move(prompts))
{
    // The lock is asked again at each launch, because the lambda calls EntryFormLock when it runs
    // rather than keeping a value from construction. The member is public, so another test can be
    // put in its place.
    launchersEnabled = [] { return EntryFormLock::launchersEnabled(); };
}

DocumentLaunchers::~DocumentLaunchers()
{
    // Clears the global only while it still points here, so destroying an older object does not
    // drop a newer one registered after it.
    if (g_instance == this)
        g_instance = nullptr;
}

DocumentLaunchers *DocumentLaunchers::instance() { return g_instance; }
void DocumentLaunchers::setInstance(DocumentLaunchers *launchers) { g_instance = launchers; }

QString DocumentLaunchers::otherStorageMessage()
{
    return u8("Δεν επιτρέπεται να πραγματοποιήσετε Επεξεργασία Παραστατικού άλλου αποθηκευτικού χώρου λόγω της παραμέτρου "
              "VoucherDontConvertEditOtherShopStorage");
}
QString DocumentLaunchers::retailCustomerMessage() { return u8("RetailCustomer_code: δεν έχει οριστεί σωστα."); }
QString DocumentLaunchers::editRefusedMessage() { return u8("Δεν επιτρέπεται η επεξεργασία του συγκεκριμένου παραστατικού."); }
QString DocumentLaunchers::reselectPartyMessage() { return u8("Παρακαλώ επιλέξτε συναλλασόμενο για το νέο παραστατικό."); }

QString DocumentLaunchers::Replace(const QString &sData, const QString &sSubstring, const QString &sNewsubstring, int Count)
{
    // An empty search text is found at position 0 every time, so with Count 0 the loop below would
    // never end. The text is returned unchanged instead.
    if (sSubstring.isEmpty())
        return sData;
    // Count 0 with a replacement holding the searched text would never end: such a call
    // replaces each original occurrence once.
    if (Count <= 0 && sNewsubstring.contains(sSubstring)) {
        // QString::replace makes a single pass and does not search the text it has inserted, so
        // "a" to "aa" in "aba" gives "aabaa" and stops.
        QString out = sData;
        return out.replace(sSubstring, sNewsubstring);
    }
    QString out = sData;
    int done = 0;
    while (Count <= 0 || done < Count) {
        // The search restarts at the beginning, so a match formed by an earlier replacement is
        // taken too. With Count 0, replacing "ab" by "b" in "aab" gives "ab" and then "b", where a
        // single pass would stop at "ab".
        const qsizetype at = out.indexOf(sSubstring);
        if (at < 0)
            break;
        out.replace(at, sSubstring.size(), sNewsubstring);
        ++done;
    }
    return out;
}

QStringList DocumentLaunchers::lockOwners(const QList<qint64> &sources) const
{
    QStringList out;
    for (qint64 id : sources) {
        // A working copy is another Vouchers row with Voucher_myMode 1 and the same
        // Voucher_StaticID as the source; the source row itself is left out. The LEFT JOIN keeps
        // copies whose lock user has no Security_Users row, so they still appear in the question
        // under the fallback name.
        QSqlQuery &q = m_db.exec(
            QStringLiteral("SELECT u.Security_User_username, u.Security_User_lastname, u.Security_User_firstname FROM Vouchers w"
                           " LEFT JOIN Security_Users u ON u.Security_User_id = w.Voucher_LockUser_id"
                           " WHERE COALESCE(w.Voucher_myMode, 0) = 1 AND w.Voucher_id <> :v"
                           " AND w.Voucher_StaticID = (SELECT v.Voucher_StaticID FROM Vouchers v WHERE v.Voucher_id = :v2)"
                           " ORDER BY w.Voucher_id"),
            {{QStringLiteral("v"), id}, {QStringLiteral("v2"), id}});
        while (q.next()) {
            // The name is last name then first name, and trimming removes the joining space when
            // one of them is missing. If both are empty the username is used, and after that a
            // fixed "unknown user" text.
            QString name = (q.value(1).toString() + u' ' + q.value(2).toString()).trimmed();
            if (name.isEmpty())
                name = q.value(0).toString();
            if (name.isEmpty())
                name = u8("άγνωστος χρήστης");
            // One user may hold copies of several sources, but is named once, in the order first
            // met.
            if (!out.contains(name))
                out << name;
        }
    }
    return out;
}

DocumentLaunchers::Guard DocumentLaunchers::checkStorage(qint64 sourceVoucher)
{
    // The rule applies only when the session parameter is exactly 1; with any other value the
    // database is not asked.
    if (m_session.VoucherDontConvertEditOtherShopStorage != 1)
        return Guard::Go;
    const QVariant storage = m_db.scalar(QStringLiteral("SELECT voucher_shopstorage_id FROM Vouchers WHERE Voucher_id = :v"),
                                         {{QStringLiteral("v"), sourceVoucher}});
    // A null storage reads as 0, so such a document is refused unless the session's own storage is
    // also 0.
    if (storage.toLongLong() != m_session.ShopStorageForVouchers) {
        m_ctx.tell(otherStorageMessage());
        return Guard::Stop;
    }
    return Guard::Go;
}

DocumentLaunchers::Guard DocumentLaunchers::checkNotCancelled(qint64 sourceVoucher)
{
    // Only the value 1 stops the launch. A null flag reads as 0 and lets it go on.
    if (m_db.scalar(QStringLiteral("SELECT Voucher_Canceled FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), sourceVoucher}}).toInt()
        != 1)
        return Guard::Go;
    m_ctx.tell(u8("Το συγκεκριμένο παραστατικό είναι ακυρωμένο ήδη."));
    return Guard::Stop;
}

// Decides, but removes nothing itself. The answer travels in breakLock to the launch procedure as
// @BreakLock, so a later refusal by entryFormFree() leaves the working copies untouched.
DocumentLaunchers::Guard DocumentLaunchers::checkEditLock(const QList<qint64> &sources, bool several, bool &breakLock)
{
    breakLock = false;
    // Without working copies there is nothing to ask, and breakLock stays false.
    if (copy::workingCopies(m_db, sources) == 0)
        return Guard::Go;
    QString small = several ? u8("Θα ξεκλειδωθούν/σβηστούν τα υπό επεξεργασία παραστατικά.")
                            : u8("Θα ξεκλειδωθεί/σβηστεί το υπό επεξεργασία παραστατικό.");
    const QStringList owners = lockOwners(sources);
    if (!owners.isEmpty())
        small += u'\n' + u8("Σε επεξεργασία από: ") + owners.join(QStringLiteral(", "));
    if (!m_ctx.confirm(several ? u8(" Ξεκλείδωμα παραστατικών σε επεξεργασία") : u8(" Ξεκλείδωμα παραστατικού σε επεξεργασία"),
                       u8("Επιθυμείτε να συνεχίσετε  ;"), small))
        return Guard::Stop;
    // Reached only after the user has agreed; Stop and the case without copies both leave it
    // false.
    breakLock = true;
    return Guard::Go;
}

bool DocumentLaunchers::entryFormFree()
{
    // Cleared before the test, so a launch refused here, or one that fails later, does not leave
    // the previous form and plan looking like its own result. An empty launchersEnabled counts as
    // free.
    m_plan = {};
    m_lastForm = nullptr;
    if (launchersEnabled && !launchersEnabled()) {
        m_ctx.tell(activeForm());
        return false;
    }
    return true;
}

LaunchPlan DocumentLaunchers::base(const char *launcher, int state, int customerType, QObject *sender, const char *captionKind)
{
    LaunchPlan p;
    p.launcher = QLatin1String(launcher);
    p.state = state;
    p.customerType = customerType;
    p.caption = caption(captionKind, customerType);
    p.partyCaption = partyCaption(customerType);
    // Without a sender the owner of the prompts stands in, which is what launchers passing nullptr
    // rely on.
    p.sender = sender ? sender : m_ctx.owner.data();
    return p;
}

// Turns any standard exception from the body into the general "try again" message. The result is 0
// on success and on failure alike, so callers learn the outcome from lastForm() and lastPlan(),
// not from this number.
int DocumentLaunchers::guarded(const std::function<void()> &body)
{
    try {
        body();
    } catch (const std::exception &) {
        m_ctx.tell(prepareError());
    }
    return 0;
}

void DocumentLaunchers::onePassChain(const QString &procedure, const QVariantMap &params, LaunchPlan &plan)
{
    // The user and the scratch key are inserted last, so they replace entries of the same name in
    // params and the chain works on this session's slot.
    QVariantMap all = params;
    all.insert(QStringLiteral("@User_id"), m_session.User_ID);
    all.insert(QStringLiteral("@Scratch_Key"), m_session.ScratchKey);
    const ProcResult r = m_db.call(procedure, all);
    // A return value of 1 is the only success. Any other is thrown with its code, so a caller can
    // pick out one refusal, as EditVoucher() does, and leave the rest to guarded().
    if (r.returnValue != 1)
        throw DbError(DbError::Kind::Procedure, QStringLiteral("%1: %2").arg(procedure).arg(r.returnValue), r.returnValue);
    // The outputs are read only after success: the new header's id, its line count, and whether
    // the party was cleared on the way.
    plan.destination = r.output(QStringLiteral("@NewVoucher_id")).toLongLong();
    plan.lastDetailRecord = r.output(QStringLiteral("@RowNumber")).toInt();
    plan.partyCleared = r.output(QStringLiteral("@PartyCleared")).toInt() == 1;
}

QObject *DocumentLaunchers::open(const LaunchPlan &plan)
{
    if (!openForm)
        throw std::runtime_error("no entry form is installed");
    // The form and plan are recorded after openForm returns. If it throws, both stay as
    // entryFormFree() cleared them.
    QObject *form = openForm(plan);
    m_lastForm = form;
    m_plan = plan;
    return form;
}

// Copies a stored document's lines into the scratch slot for the document itself (no
// new header): the plan shows that document and counts its lines.
void DocumentLaunchers::loadInPlace(LaunchPlan &p, int voucherId, int type, bool atLeastOneLine)
{
    // Source and destination are the same id, which is what makes this a load in place; RowNumber
    // goes in as 0 and comes back as the number of lines.
    const ProcResult r = proc::Voucher_Edit(m_db, {.User_id = m_session.User_ID, .Scratch_Key = m_session.ScratchKey, .Voucher_id = voucherId, .New_Voucher_ID = voucherId, .Type = type, .RowNumber = 0});
    p.destination = p.linesVoucher = voucherId;
    const int rows = r.output(QStringLiteral("@RowNumber")).toInt();
    // With atLeastOneLine a document of 0 lines is reported as 1, and one of 4 lines stays 4.
    p.lastDetailRecord = atLeastOneLine ? qMax(1, rows) : rows;
}

int DocumentLaunchers::ShowVoucher(int Voucher_ID, int CustomerType, QObject *SenderForm)
{
    if (!entryFormFree())
        return 0;
    return guarded([&] {
        // State 2 is viewing: no storage, cancellation or edit-lock check is made, the lines are
        // read-only, and setsVoucherOldId is false, so voucherOldId keeps its default of -1.
        LaunchPlan p = base("ShowVoucher", 2, CustomerType, SenderForm, "Προβολή");
        loadInPlace(p, Voucher_ID, 1, false);
        p.clearDetailPostFlag = true;
        p.codeShown = LaunchPlan::Code::Always;
        p.setsVoucherOldId = false;
        p.hidden = {QStringLiteral("delete_"), QStringLiteral("store"), QStringLiteral("refresh_btn"), QStringLiteral("Barcodes4Voucher")};
        p.shown = {QStringLiteral("payment_btn")};
        p.disabled = {QStringLiteral("RzGroupBox1"), QStringLiteral("RzGroupBox3"), QStringLiteral("RzGroupBox9")};
        p.readOnlyLines = true;
        p.clicks = {QStringLiteral("UpdateDetailRecord")};
        open(p);
    });
}

int DocumentLaunchers::EditVoucher(int Voucher_ID, int CustomerType, QObject *SenderForm)
{
    // The checks that can refuse outright come before checkEditLock(), so the user is not asked to
    // give up working copies of a document that cannot be edited anyway. The short-circuit also
    // means only one message appears.
    if (checkStorage(Voucher_ID) == Guard::Stop || checkNotCancelled(Voucher_ID) == Guard::Stop)
        return 0;
    bool breakLock = false;
    if (checkEditLock({Voucher_ID}, false, breakLock) == Guard::Stop || !entryFormFree())
        return 0;
    return guarded([&] {
        LaunchPlan p = base("EditVoucher", 3, CustomerType, SenderForm, "Προβολή");
        try {
            onePassChain(QStringLiteral("VoucherLaunch_Edit"),
                         {{QStringLiteral("@Voucher_id"), Voucher_ID}, {QStringLiteral("@BreakLock"), breakLock ? 1 : 0},
                          {QStringLiteral("@Offline"), m_session.Offline ? 1 : 0}},
                         p);
        } catch (const DbError &e) {
            // Only the NotAllowed code gets its own text. Other failures are rethrown to
            // guarded(), and the return leaves the body before open(), so no form appears.
            if (e.code() != docs::browser::NotAllowed)
                throw;
            m_ctx.tell(editRefusedMessage());
            return;
        }
        // The form works on the new header made by the chain, while voucherOldId keeps the
        // document the user chose.
        p.linesVoucher = p.destination;
        p.clearDetailPostFlag = true;
        p.codeShown = LaunchPlan::Code::Always;
        p.voucherOldId = Voucher_ID;
        // The party's own price column wins over the code's.
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT c.Customer_VoucherDefaultPrices, s.VoucherCodeShop_DefaultPrice FROM Vouchers v"
                                                " LEFT JOIN Customers c ON c.Customer_id = v.voucher_Customer_ID"
                                                " LEFT JOIN ShopsStorages st ON st.storage_ID = v.voucher_shopstorage_id"
                                                " LEFT JOIN VouchersCodesShops s ON s.VoucherCodeShop_VoucherCode_id = v.voucher_vouchercode_id"
                                                " AND s.VoucherCodeShop_Shop_id = st.storage_shop_id WHERE v.Voucher_id = :v"),
                                 {{QStringLiteral("v"), p.destination}});
        // Filled in only when the party has its own price column and it differs from the code's.
        // With party "B" and code "A" it becomes "B"; with "A" and "A" it stays empty, which
        // leaves the form's prices unchanged.
        if (q.next() && !q.value(0).isNull() && !q.value(0).toString().isEmpty() && q.value(0).toString() != q.value(1).toString())
            p.defaultPrices = q.value(0).toString();
        p.disabled = {QStringLiteral("VoucherCode"), QStringLiteral("VoucherNumber"), QStringLiteral("code_edit"),
                      QStringLiteral("name_edit"), QStringLiteral("address_edit"), QStringLiteral("Branch")};
        p.hidden = {QStringLiteral("delete_"), QStringLiteral("refresh_btn")};
        p.clicks = {QStringLiteral("FormInit")};
        open(p);
    });
}

int DocumentLaunchers::ConvertOneVoucher(int Voucher_ID, int CustomerType, QObject *SenderForm, int VoucherCode_idForConnection,
                                         int VoucherCodeConnect_Type)
{
    if (checkStorage(Voucher_ID) == Guard::Stop)
        return 0;
    bool breakLock = false;
    if (checkEditLock({Voucher_ID}, false, breakLock) == Guard::Stop || !entryFormFree())
        return 0;
    return guarded([&] {
        LaunchPlan p = base("ConvertOneVoucher", 5, CustomerType, SenderForm, "Μετατροπή");
        p.codeConnected = VoucherCode_idForConnection;
        p.codeTypeConnected = VoucherCodeConnect_Type;
        onePassChain(QStringLiteral("VoucherLaunch_ConvertOne"), {{QStringLiteral("@Voucher_id"), Voucher_ID}, {QStringLiteral("@BreakLock"), breakLock ? 1 : 0}}, p);
        p.linesVoucher = p.destination;
        p.clearDetailPostFlag = true;
        // The document code is set to 0, and the focus goes to VoucherCode for a new choice. One
        // source is linked through Voucher_sxetiko_id with the list field null;
        // ConvertMultipleVouchers() fills the pair the other way.
        p.headerEdits = {{QStringLiteral("voucher_vouchercode_id"), 0},
                         {QStringLiteral("Voucher_sxetiko_id"), Voucher_ID},
                         {QStringLiteral("voucher_sxetika_id"), QVariant()}};
        p.voucherOldId = Voucher_ID;
        p.hidden = {QStringLiteral("delete_"), QStringLiteral("refresh_btn")};
        p.clicks = {QStringLiteral("FormInit")};
        p.focus = QStringLiteral("VoucherCode");
        open(p);
    });
}

int DocumentLaunchers::ConvertMultipleVouchers(const QString &Voucher_IDs, int Voucher_Old_Id, int CustomerType, QObject *SenderForm)
{
    // Parsed before any guard, because the edit-lock check needs the ids one by one. A malformed
    // list and an empty one are refused alike.
    const auto ids = copy::parseIdList(Voucher_IDs);
    if (!ids || ids->isEmpty()) {
        m_ctx.tell(prepareError());
        return 0;
    }
    if (checkStorage(Voucher_Old_Id) == Guard::Stop)
        return 0;
    bool breakLock = false;
    if (checkEditLock(*ids, true, breakLock) == Guard::Stop || !entryFormFree())
        return 0;
    return guarded([&] {
        LaunchPlan p = base("ConvertMultipleVouchers", 5, CustomerType, SenderForm, "Μετατροπή");
        onePassChain(QStringLiteral("VoucherLaunch_ConvertMultiple"),
                     {{QStringLiteral("@Voucher_IDs"), Voucher_IDs}, {QStringLiteral("@BreakLock"), breakLock ? 1 : 0}}, p);
        p.linesVoucher = p.destination;
        p.clearDetailPostFlag = true;
        // With several sources the single link holds the marker -999 and the bracketed list
        // carries the ids. ShowFullVoucher() keeps the same convention in state 5.
        p.headerEdits = {{QStringLiteral("voucher_vouchercode_id"), 0},
                         {QStringLiteral("Voucher_sxetiko_id"), -999},
                         {QStringLiteral("voucher_sxetika_id"), copy::bracketedIdList(*ids)}};
        p.voucherOldId = Voucher_Old_Id;
        p.hidden = {QStringLiteral("delete_"), QStringLiteral("refresh_btn")};
        p.clicks = {QStringLiteral("FormInit")};
        p.focus = QStringLiteral("VoucherCode");
        open(p);
    });
}

int DocumentLaunchers::VoucherNewFromOld(int Voucher_ID, int CustomerType, QObject *SenderForm, const QString &Voucher_IDs,
                                         int VoucherCode_idForConnection, int VoucherCodeConnect_Type)
{
    if (!entryFormFree())
        return 0;
    return guarded([&] {
        LaunchPlan p = base("VoucherNewFromOld", 4, CustomerType, SenderForm, "Προβολή");
        p.codeConnected = VoucherCode_idForConnection;
        p.codeTypeConnected = VoucherCodeConnect_Type;
        // The static id is looked up only for connection type 1 with a real source id; otherwise
        // newFromOldStaticId stays 0.
        if (VoucherCodeConnect_Type == 1 && Voucher_ID > 0)
            p.newFromOldStaticId = m_db.scalar(QStringLiteral("SELECT Voucher_StaticID FROM Vouchers WHERE Voucher_id = :v"),
                                               {{QStringLiteral("v"), Voucher_ID}})
                                       .toLongLong();
        // Both the single id and the list are passed on as received, and the procedure works out
        // the source. No working copies are checked or removed on this path, so there is no
        // @BreakLock.
        onePassChain(QStringLiteral("VoucherLaunch_NewFromOld"),
                     {{QStringLiteral("@Voucher_id"), Voucher_ID}, {QStringLiteral("@Voucher_IDs"), Voucher_IDs}, {QStringLiteral("@Customer_Type"), CustomerType}},
                     p);
        p.linesVoucher = p.destination;
        p.clearDetailPostFlag = true;
        p.headerEdits = {{QStringLiteral("voucher_vouchercode_id"), 0}};
        p.setsVoucherOldId = false;
        p.hidden = {QStringLiteral("delete_"), QStringLiteral("refresh_btn")};
        p.clicks = {QStringLiteral("FormInit")};
        p.focus = QStringLiteral("VoucherCode");
        open(p);
    });
}

// Makes the header only: it opens no form and tests no lock, so callers must do that first. It
// returns the new id, and NewVoucherForCustomer() treats 0 or less as failure.
int DocumentLaunchers::CreateVoucherForCustomer(int Customer_id, int MyType, const QDateTime &myDate, int myvoucherCode_id)
{
    const ProcResult r = proc::Voucher_CreateForCustomer(m_db, {.Company_ID = m_session.Company_ID, .User_id = m_session.User_ID, .Scratch_Key = m_session.ScratchKey, .Customer_id = Customer_id, .Type = MyType, .voucher_date = myDate, .Voucher_Vouchercode_ID = myvoucherCode_id, .ShopStorage_id = m_session.ShopStorageForVouchers, .Voucher_ID = 0});
    return r.output(QStringLiteral("@Voucher_ID")).toInt();
}

void DocumentLaunchers::ShowEmptyVoucher(int Voucher_id, int CustomerType)
{
    if (!entryFormFree())
        return;
    LaunchPlan p = base("ShowEmptyVoucher", 6, CustomerType, nullptr, "Δημιουργία");
    p.destination = p.linesVoucher = Voucher_id;
    // No lines are copied into the scratch slot here, unlike the other launchers, so there is no
    // count to give; loadOrCreateLines leaves that work to the form.
    p.lastDetailRecord = -1;
    p.loadOrCreateLines = true;
    p.codeShown = LaunchPlan::Code::WhenFound;
    p.setCustomersValues = true;
    p.voucherOldId = Voucher_id;
    p.hidden = {QStringLiteral("delete_"), QStringLiteral("refresh_btn")};
    p.clicks = {QStringLiteral("FormInit"), QStringLiteral("UpdateDetailRecord")};
    p.focus = QLatin1String(kLinesGrid);
    open(p);
}

void DocumentLaunchers::ShowFullVoucher(int Voucher_id, int CustomerType, int MyVoucherFormState, const QString &MyVoucherSxetika_ids,
                                        QObject *SenderForm, int CancelOldVoucher)
{
    if (!entryFormFree())
        return;
    LaunchPlan p = base("ShowFullVoucher", MyVoucherFormState, CustomerType, SenderForm, "Δημιουργία");
    loadInPlace(p, Voucher_id, 3, true);
    p.codeShown = LaunchPlan::Code::WhenFound;
    // Reads the number held for the document's code in the shop that owns its storage. It becomes
    // an unsaved header edit, and a null result leaves the number as it is.
    const QVariant number = m_db.scalar(QStringLiteral("SELECT s.VoucherCodeShop_number FROM Vouchers v"
                                                       " JOIN ShopsStorages st ON st.storage_ID = v.voucher_shopstorage_id"
                                                       " JOIN VouchersCodesShops s ON s.VoucherCodeShop_VoucherCode_id = v.voucher_vouchercode_id"
                                                       " AND s.VoucherCodeShop_Shop_id = st.storage_shop_id WHERE v.Voucher_id = :v"),
                                        {{QStringLiteral("v"), Voucher_id}});
    if (!number.isNull())
        p.headerEdits.insert(QStringLiteral("voucher_number"), number);
    p.setCustomersValues = true;
    if (MyVoucherFormState == 5) {
        // A comma decides between one source and several. "(12)" loses its brackets and gives the
        // single link 12 with a null list; "(12,15)" gives -999 and keeps the text as the list.
        if (!MyVoucherSxetika_ids.contains(u',')) {
            p.headerEdits.insert(QStringLiteral("Voucher_sxetiko_id"),
                                 Replace(Replace(MyVoucherSxetika_ids, QStringLiteral("("), QString(), 1), QStringLiteral(")"), QString(), 1)
                                     .trimmed()
                                     .toLongLong());
            p.headerEdits.insert(QStringLiteral("voucher_sxetika_id"), QVariant());
        } else {
            p.headerEdits.insert(QStringLiteral("Voucher_sxetiko_id"), -999);
            p.headerEdits.insert(QStringLiteral("voucher_sxetika_id"), MyVoucherSxetika_ids);
        }
        p.headerEdits.insert(QStringLiteral("voucher_syndeomeno"), QStringLiteral("***"));
    }
    // Only CancelOldVoucher 1 names this document as the old one; -1 means there is none.
    p.voucherOldId = CancelOldVoucher == 1 ? Voucher_id : -1;
    p.hidden = {QStringLiteral("delete_"), QStringLiteral("refresh_btn")};
    p.clicks = {QStringLiteral("FormInit"), QStringLiteral("UpdateDetailRecord")};
    p.focus = QLatin1String(kLinesGrid);
    open(p);
}

void DocumentLaunchers::ShowFullVoucher4CostFolder(int Voucher_id, int CustomerType, QObject *SenderForm)
{
    if (!entryFormFree())
        return;
    LaunchPlan p = base("ShowFullVoucher4CostFolder", 3, CustomerType, SenderForm, "Δημιουργία");
    loadInPlace(p, Voucher_id, 3, true);
    p.codeShown = LaunchPlan::Code::WhenFound;
    p.setCustomersValues = true;
    p.voucherOldId = -1;
    p.hidden = {QStringLiteral("delete_"), QStringLiteral("refresh_btn")};
    p.clicks = {QStringLiteral("FormInit"), QStringLiteral("UpdateDetailRecord")};
    // The form starts in state 3 and is moved to state 1 once its initialisation has run, so both
    // values are needed.
    p.stateAfterInit = 1;
    p.focus = QLatin1String(kLinesGrid);
    open(p);
}

void DocumentLaunchers::ShowPrescriptionVoucher(int Voucher_id, QObject *)
{
    if (!entryFormFree())
        return;
    // The side is fixed at 1, sales, and the caller's sender is not used, so base() falls back to
    // the owner of the prompts.
    LaunchPlan p = base("ShowPrescriptionVoucher", 6, 1, nullptr, "Δημιουργία");
    loadInPlace(p, Voucher_id, 3, true);
    p.codeShown = LaunchPlan::Code::Always;
    p.setCustomersValues = true;
    p.voucherOldId = Voucher_id;
    p.hidden = {QStringLiteral("delete_"), QStringLiteral("refresh_btn")};
    p.clicks = {QStringLiteral("FormInit"), QStringLiteral("UpdateDetailRecord")};
    p.validateDiscount = true;
    p.focus = QStringLiteral("VoucherCode");
    open(p);
}

// Adds lines to the scratch slot of this user and key without opening a form or changing the last
// plan.
void DocumentLaunchers::FillVoucher(int voucher_id, const QString &Selected_VoucherDetail_Voucher_id)
{
    proc::VoucherLaunch_FillVoucher(m_db, {.User_id = m_session.User_ID, .Scratch_Key = m_session.ScratchKey, .Voucher_id = voucher_id, .Ids = Selected_VoucherDetail_Voucher_id});
}

int DocumentLaunchers::retailCustomerId()
{
    QString code = m_session.RetailCustomer_code;
    // The session's value comes first. The stored parameter is read only when that is blank and
    // the SelectParameter procedure is registered, so a database without it simply yields no code.
    if (code.trimmed().isEmpty() && ProcedureRegistry::global().find(QStringLiteral("SelectParameter")))
        code = proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = QStringLiteral("RetailCustomer_code")})
                   .output(QStringLiteral("@Value1"))
                   .toString();
    if (code.trimmed().isEmpty())
        return 0;
    // The parameter is a pattern of codes, as the administrator typed it; bound, never spliced.
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT Customer_id FROM Customers WHERE Customer_CustomerType = 1 AND Customer_Company_ID = :c"
                                            " AND Customer_Code LIKE :code ORDER BY Customer_id"),
                             {{QStringLiteral("c"), m_session.Company_ID}, {QStringLiteral("code"), code.trimmed()}});
    // A pattern such as "RET%" may match several customers; the ordering makes the lowest id win,
    // so the choice is the same each time.
    const int id = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return id;
}

int DocumentLaunchers::SalesRetailLauncher()
{
    // Tested here, before the header is made, so a refusal leaves no bare header behind.
    if (launchersEnabled && !launchersEnabled()) {
        m_ctx.tell(activeForm());
        return 0;
    }
    const int customer = retailCustomerId();
    // 0 covers both a missing parameter and a code that matches no customer, and both get the same
    // message.
    if (customer <= 0) {
        m_ctx.error(u8(" Έλεγχος παραμέτρων"), retailCustomerMessage(),
                    u8("Η Διαδικασία δεν θα εκτελεστεί.") + u'\r' + u8("Παρακαλώ επικοινωνείστε με τον υπέυθυνο του συστήματος."));
        return 0;
    }
    // The 1 is the sales side. The lock is tested again inside, which matters for callers that
    // start there directly.
    return NewVoucherForCustomer(customer, 1);
}

int DocumentLaunchers::NewVoucherForCustomer(int Customer_id, int CustomerType)
{
    // The lock first: a refused launch leaves no bare header behind.
    if (launchersEnabled && !launchersEnabled()) {
        m_ctx.tell(activeForm());
        return 0;
    }
    // Type 0 and code 0 leave the kind of document open, and the date is the current moment.
    const int id = CreateVoucherForCustomer(Customer_id, 0, QDateTime::currentDateTime(), 0);
    if (id <= 0) {
        m_ctx.tell(prepareError());
        return 0;
    }
    // The header must exist before this call, since the plan shows it by id. The id is returned
    // whatever the form does next, because ShowEmptyVoucher() reports nothing back.
    ShowEmptyVoucher(id, CustomerType);
    return id;
}

} // namespace kovira::docs
