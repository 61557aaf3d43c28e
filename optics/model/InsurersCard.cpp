/*
 * Keeps one insurer's card with its child lists in memory, follows whether it is empty, new,
 * browsed or edited, and exchanges it with stored procedures. load() fills everything; edits then
 * change the card, the typed secrets or the list rows, and store() sends them together in one call
 * and loads the result again. Child rows changed since the last read are remembered by row index
 * in m_pending, so whatever removes or reloads rows must keep those indexes right. Classes belong
 * to the focused policy, the other lists to the insurer. Deleting stored rows and importing shops
 * go to the database at once.
 */
#include "optics/model/InsurersCard.h"

#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/Dialect.h"
#include "database/Procedure.h"
#include "documents/procedures/pricing/PricingProcedures.h"
#include "optics/model/InsurerCredentials.h"
#include "reference/model/CompanyCardModel.h"
#include "services/model/web/UrlOpener.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlQuery>

namespace kovira::optics {

namespace {

// Decodes UTF-8 because the Greek texts pass through here as well as the column names.
QString s(const char *text) { return QString::fromUtf8(text); }

GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text)
{
    return GridColumn(s(field), s(caption), type);
}
// Keeps an id in the row without showing it; the row needs it for storing, deleting and matching.
GridColumn hiddenCol(const char *field, ColumnType type = ColumnType::Integer)
{
    GridColumn c(s(field), QString(), type);
    c.visible = false;
    c.readOnly = true;
    return c;
}
// Used for a cell that is filled by a lookup and not typed, such as the product title set by
// contractCode().
GridColumn readOnlyCol(const char *field, const char *caption)
{
    GridColumn c(s(field), s(caption));
    c.readOnly = true;
    return c;
}

// The field names must equal the column names of the list's result set, because reloadList()
// fetches each cell by its field. Columns that show the name of another record, such as shop_name,
// have a hidden id column beside them, and matchTitle() sets the two together.
QList<GridColumn> listColumns(InsurerList list)
{
    switch (list) {
    case InsurerList::Contacts:
        return {hiddenCol("InsuranceContact_id"),           col("InsuranceContact_Order", "Σειρά", ColumnType::Integer),
                col("InsuranceContact_Type", "Τύπος Επαφής"), col("InsuranceContact_Name", "Όνομα Επαφής"),
                col("InsuranceContact_email", "e-mail Επαφής"), col("InsuranceContact_phone1", "Τηλέφωνο 1"),
                col("InsuranceContact_phone2", "Τηλέφωνο 2"), col("InsuranceContact_cell", "Κινητό"),
                col("InsuranceContact_fax1", "Φαξ 1"),        col("InsuranceContact_fax2", "Φαξ 2"),
                col("InsuranceContact_tel1ext", "Τηλ. 1 Εσωτερικό"), col("InsuranceContact_tel2ext", "Τηλ. 2 Εσωτερικό"),
                col("InsuranceContact_location", "Τοποθεσία")};
    case InsurerList::Policies:
        return {hiddenCol("InsurancePolicy_id"), hiddenCol("InsurancePolicy_InsuranceSub_id"),
                col("InsuranceSub_Title", "Ασφαλιστική Υπό-Εταιρεία"), col("InsurancePolicy_Number", "Αρ. Πολιτικής"),
                col("InsurancePolicy_Company", "Εταιρεία Πολιτικής"), col("InsurancePolicy_ExpirationDate", "Ημ. Λήξης", ColumnType::Date),
                col("InsurancePolicy_Inactive", "Ανενεργό", ColumnType::Bool), col("InsurancePolicy_Manual", "Χειροκίνητη", ColumnType::Bool)};
    case InsurerList::Classes:
        return {hiddenCol("InsurancePolicyClass_id"), col("InsurancePolicyClass_Title", "Τίτλος Κλάσης"),
                col("InsurancePolicyClass_PercentageOfInvoicePaidByCustomer", "Ποσοστό Παραστατικού Πληρωτέο από Πελάτη", ColumnType::Money),
                col("InsurancePolicyClass_MaxOfInvoicePaidByCustomer", "Μέγιστο Ποσό Πληρωτέο από Πελάτη", ColumnType::Money)};
    case InsurerList::Subs:
        return {hiddenCol("InsuranceSub_id"), col("InsuranceSub_Title", "Τίτλος Υπο-Εταιρείας")};
    case InsurerList::Contracts:
        return {hiddenCol("InsuranceContract_id"), col("InsuranceContract_Product_Code", "Κωδικός Προϊόντος"),
                hiddenCol("InsuranceContract_Product_ID"), readOnlyCol("InsuranceContract_Product_Title", "Τίτλος Προϊόντος"),
                col("InsuranceContract_Amount", "Ποσό", ColumnType::Money),
                col("InsuranceContract_Product_ToBeCalled", "Μετονομασία Τίτλου Προϊόντος")};
    case InsurerList::BranchCodes:
        return {hiddenCol("InsuranceBranchCode_id"), hiddenCol("InsuranceBranchCode_Shop_id"), col("shop_name", "Κατάστημα"),
                col("InsuranceBranchCode_Code", "Κωδικός Καταστήματος")};
    case InsurerList::Dispatched:
        return {hiddenCol("InsuranceDispatchedDocument_id"), col("InsuranceDispatchedDocument_Date", "Ημερομηνία", ColumnType::Date),
                col("InsuranceDispatchedDocument_InvoiceNumber", "Αριθμός Παραστατικού"),
                col("InsuranceDispatchedDocument_InvoiceNumberTotal", "Ποσό Παραστατικού", ColumnType::Money),
                col("InsuranceDispatchedDocument_TrackingNumber", "Αριθμός Παρακολούθησης"),
                col("InsuranceDispatchedDocument_Responsible", "Υπεύθυνος")};
    }
    return {};
}

// A value as a procedure parameter of a JSON row: dates as ISO days, money as its text.
QJsonValue jsonValue(const QVariant &v)
{
    // An empty cell has to arrive as JSON null; the conversions below would turn it into 0 or an
    // empty text.
    if (v.isNull() || !v.isValid())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(s("yyyy-MM-dd HH:mm:ss"));
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    case QMetaType::Int:
    case QMetaType::LongLong:
        // JSON numbers are doubles here, so whole numbers stay exact up to 2 to the power of 53.
        return double(v.toLongLong());
    case QMetaType::Double:
        return v.toDouble();
    default:
        return v.toString();
    }
}

} // namespace

// The wording for policies adds a warning that the policy's classes are deleted too.
QString childDeleteQuestion(InsurerList list)
{
    if (list == InsurerList::Classes)
        return s("Είστε σίγουρος για τη διαγραφή της εγγραφής;");
    if (list == InsurerList::Policies)
        return s("Είστε σίγουρος για τη διαγραφή της εγγραφής;\r\n Αν υπάρχουν Κλάσεις Πολιτικών σε αυτή την εγγραφή θα διαγραφούν επίσης.");
    return s("Είστε σίγουρος για τη διαγραφή της εγγραφής ;");
}

// Translates what deleteRow() returned. For policies every value other than 1 reads as in use, for
// sub-companies only 2 does, and the remaining cases give an empty text.
QString childDeleteMessage(InsurerList list, int returnValue)
{
    if (returnValue == 1)
        return InsurerText::RowDeleted;
    if (list == InsurerList::Policies)
        return InsurerText::PolicyInUse;
    if (list == InsurerList::Subs && returnValue == 2)
        return InsurerText::SubInUse;
    return {};
}

InsurerListModel::InsurerListModel(QList<GridColumn> columns, Check check, QObject *parent)
    : GridTableModel(std::move(columns), parent), m_check(std::move(check))
{
}

// Runs when a cell is edited in the grid. The check is the card's setChildValue(), which writes
// the value itself, so the base class is called only for a model without a check. A refusal is
// sent out as refused() and leaves the cell as it was.
bool InsurerListModel::storeValue(int row, int column, const QVariant &value)
{
    // The card keeps an accepted value itself (with the cells it fills alongside).
    const QString problem = m_check ? m_check(row, this->column(column).field, value) : QString();
    if (!problem.isEmpty()) {
        Q_EMIT refused(problem);
        return false;
    }
    return m_check ? true : GridTableModel::storeValue(row, column, value);
}

InsurersCard::InsurersCard(Database &db, Session &session, QObject *parent) : QObject(parent), m_db(db), m_session(session)
{
    // Builds one model for each list in insurerLists(). The card is the parent of the models and
    // so owns them; m_lists only refers to them, keyed by the list's number.
    for (const InsurerListSpec &spec : insurerLists()) {
        const InsurerList l = spec.list;
        // The lambda takes l by value, as the loop variable is gone by the time a cell is edited.
        auto *m = new InsurerListModel(
            listColumns(l), [this, l](int row, const QString &field, const QVariant &value) { return setChildValue(l, row, field, value); }, this);
        connect(m, &InsurerListModel::refused, this, &InsurersCard::refused);
        m->setEditingEnabled(true);
        m_lists.insert(int(l), m);
    }
}

InsurersCard::~InsurersCard() = default;

void InsurersCard::loadRights()
{
    applyRights(LoadFormRights(m_db, m_session.User_ID, insurersFormName()));
}

void InsurersCard::applyRights(const QList<RightRow> &rows)
{
    m_rights.apply(rows);
    // Reset first, so that applying a new set of rights without this one withdraws it. It is
    // granted only by a row of type 2 with its value set and a matching component name, in any
    // letter case.
    m_showPassword = false;
    for (const RightRow &r : rows)
        if (r.Security_Right_Type == 2 && r.Security_UserRight_value
            && r.Security_Right_component.compare(insurerShowPasswordRight(), Qt::CaseInsensitive) == 0)
            m_showPassword = true;
}

// Combines what the state asks for with the user's rights and the offline flag. Refresh depends on
// neither of these, since it only reads.
InsurersCard::Actions InsurersCard::enabled(bool newRequested, bool deleteRequested, bool refreshRequested, bool storeRequested) const
{
    const bool offline = m_session.Offline;
    Actions a;
    a.add = FormRights::commandEnabled(newRequested, m_rights.Security_New, offline, true);
    a.remove = FormRights::commandEnabled(deleteRequested, m_rights.Security_Delete, offline, true);
    a.refresh = refreshRequested;
    a.store = FormRights::commandEnabled(storeRequested, m_rights.Security_Store, offline, true);
    return a;
}

// An empty card can only start a new one, and a new card can only be stored. Browsing and editing
// share the full set at the end.
InsurersCard::Actions InsurersCard::actions() const
{
    switch (m_state) {
    case State::Empty:
        return enabled(true, false, false, false);
    case State::New:
        return enabled(false, false, false, true);
    case State::Browsing:
    case State::Editing:
        break;
    }
    Actions a = enabled(true, true, true, true);
    // While editing, the delete button cancels: the user may always undo a change.
    if (m_state == State::Editing)
        a.remove = true;
    return a;
}

// Pages are visible unless a right says otherwise, except the contracts page, which needs a right
// to show it. If several entries name the same page, the last one decides.
bool InsurersCard::pageVisible(int page) const
{
    bool visible = page != ContractsPage;
    for (const auto &[index, shows] : m_rights.pageVisibility)
        if (index == page)
            visible = shows;
    return visible;
}

// Replaces the whole card, including unstored edits, typed secrets and pending rows. An insurer
// that is not returned empties the card and gives false.
bool InsurersCard::load(qint64 insurerId)
{
    // Taken before the lists are read, because readLists() sets the focus to 0. Another insurer
    // starts without a focused policy.
    const qint64 focused = m_id == insurerId ? m_focusedPolicy : 0;
    const ProcResult r = m_db.call(s("SelectInsurance"), {{s("@User_ID"), m_session.User_ID},
                                                          {s("@Insurance_ID"), insurerId},
                                                          {s("@Search_Type"), 0}});
    if (r.resultSets.isEmpty() || r.resultSet(0).rowCount() == 0) {
        clear();
        return false;
    }
    const ResultSet &rs = r.resultSet(0);
    m_card.clear();
    for (int c = 0; c < rs.columns.size(); ++c)
        m_card.insert(rs.columns.at(c), rs.rows.at(0).at(c));
    // The engines spell column names in their own case: key the card by the canonical names.
    QVariantMap canonical;
    for (const QString &name : insurerCardColumns() + QStringList{s("Insurance_id"), s("Insurance_RowVersion"), s("Insurance_HasPassword"),
                                                                   s("Insurance_HasSupervisorCode")})
        canonical.insert(name, rs.value(0, name));
    m_card = canonical;
    m_id = m_card.value(s("Insurance_id")).toLongLong();
    m_version = m_card.value(s("Insurance_RowVersion")).toLongLong();
    // The two flags are taken out of the map, so m_card keeps only columns of the card plus id and
    // version. They tell that a secret exists without bringing the secret itself.
    m_hasPassword = m_card.take(s("Insurance_HasPassword")).toInt() != 0;
    m_hasSupervisorCode = m_card.take(s("Insurance_HasSupervisorCode")).toInt() != 0;
    // The copy as stored stays untouched by later edits; header() reads the title from it.
    m_stored = m_card;
    m_passwordAction = m_codeAction = 0;
    m_typedPassword.clear();
    m_typedCode.clear();
    m_state = State::Browsing;
    // A store or refresh of the same insurer keeps the focused policy and its classes.
    readLists();
    // The policy is found again by its id, as its row may have moved. If it no longer exists the
    // focus stays 0 and the classes stay empty.
    GridTableModel *policies = list(InsurerList::Policies);
    const int key = policies->columnIndex(s("InsurancePolicy_id"));
    for (int r = 0; focused > 0 && r < policies->rowCount(); ++r)
        if (policies->value(r, key).toLongLong() == focused) {
            m_focusedPolicy = focused;
            reloadList(InsurerList::Classes);
        }
    Q_EMIT changed();
    return true;
}

// Without a stored id, as on a new card, there is nothing to read again and the card is emptied.
void InsurersCard::refresh()
{
    if (m_id > 0)
        load(m_id);
    else
        clear();
}

// Returns every part of the card to its starting point, typed secrets and pending rows included,
// so nothing from one insurer can be stored with the next.
void InsurersCard::clear()
{
    m_state = State::Empty;
    m_id = m_predicted = m_version = 0;
    m_card.clear();
    m_stored.clear();
    m_hasPassword = m_hasSupervisorCode = false;
    m_passwordAction = m_codeAction = 0;
    m_typedPassword.clear();
    m_typedCode.clear();
    m_focusedPolicy = 0;
    for (GridTableModel *m : std::as_const(m_lists))
        m->clear();
    m_pending.clear();
    Q_EMIT changed();
}

void InsurersCard::beginNew()
{
    // Clearing comes first because it sets the state to Empty and the ids to 0; m_id stays 0 until
    // the card is stored.
    clear();
    // For display only: the database gives the real id on store.
    m_predicted = m_db.scalar(s("SELECT COALESCE(MAX(Insurance_id), 0) + 1 FROM Insurances")).toLongLong();
    // A new insurer starts as enabled.
    m_card.insert(s("Insurance_Enabled"), 1);
    m_state = State::New;
    Q_EMIT changed();
}

QString InsurersCard::header() const
{
    if (m_state == State::Empty || m_state == State::New)
        return s("[-] -");
    // Takes the title from the stored copy, so a title being typed appears here only after it is
    // stored.
    return s("[%1] %2").arg(m_id).arg(m_stored.value(s("Insurance_Title")).toString());
}

// Ignores names that are not card columns and values that change nothing, so a form writing back
// what it shows does not start an edit. A new card stays New; only Browsing turns into Editing.
void InsurersCard::setField(const QString &column, const QVariant &value)
{
    if (m_state == State::Empty || !insurerCardColumns().contains(column))
        return;
    if (m_card.value(column) == value)
        return;
    m_card.insert(column, value);
    if (m_state == State::Browsing)
        m_state = State::Editing;
    Q_EMIT changed();
}

// A new card counts as unstored even before anything is typed. Pending rows are asked for
// separately because changing a child row leaves the state at Browsing.
bool InsurersCard::hasUnstoredChanges() const
{
    return m_state == State::Editing || m_state == State::New || hasPendingRows();
}

// A new card is dropped. Otherwise the insurer is read again, which also discards pending child
// rows, typed secrets and a chosen logo.
void InsurersCard::cancel()
{
    if (m_state == State::New) {
        clear();
        return;
    }
    if (m_state == State::Empty)
        return;
    load(m_id);
}

void InsurersCard::setTypedPassword(const QString &password)
{
    if (m_state == State::Empty || password.isEmpty())
        return; // an empty box keeps the stored password
    m_typedPassword = password;
    // Action 1 means a typed replacement, 2 means clear, and load() and clear() set 0 for no
    // change. store() passes the action on beside the text.
    m_passwordAction = 1;
    if (m_state == State::Browsing)
        m_state = State::Editing;
    Q_EMIT changed();
}

void InsurersCard::clearPassword()
{
    if (m_state == State::Empty)
        return;
    // The typed text goes too, so a password entered just before clearing is not kept; the last of
    // the two actions wins.
    m_typedPassword.clear();
    m_passwordAction = 2;
    if (m_state == State::Browsing)
        m_state = State::Editing;
    Q_EMIT changed();
}

// Follows the password's rules: an empty box changes nothing, and removal needs
// clearSupervisorCode().
void InsurersCard::setTypedSupervisorCode(const QString &code)
{
    if (m_state == State::Empty || code.isEmpty())
        return;
    m_typedCode = code;
    m_codeAction = 1;
    if (m_state == State::Browsing)
        m_state = State::Editing;
    Q_EMIT changed();
}

void InsurersCard::clearSupervisorCode()
{
    if (m_state == State::Empty)
        return;
    // Leaves an empty code to be sent along with action 2.
    m_typedCode.clear();
    m_codeAction = 2;
    if (m_state == State::Browsing)
        m_state = State::Editing;
    Q_EMIT changed();
}

// A path set on the card goes before the one named in kovira.ini.
QString InsurersCard::keyFile() const
{
    return m_keyFile.isEmpty() ? insurerKeyFilePath() : m_keyFile;
}

bool InsurersCard::mayShowPassword() const { return m_showPassword; }

// Gives the password, an empty string when none is stored, or nullopt with the reason in problem
// when that pointer is given. The right is checked here and again by the procedure, whose return
// value must be 1.
std::optional<QString> InsurersCard::revealPassword(QString *problem) const
{
    auto fail = [problem](const QString &why) -> std::optional<QString> {
        if (problem)
            *problem = why;
        return std::nullopt;
    };
    if (!m_showPassword || m_id <= 0)
        return fail(s("Δεν έχετε δικαίωμα προβολής του κωδικού χρήστη."));
    const ProcResult r = m_db.call(s("Select_InsurancePassword"), {{s("@User_id"), m_session.User_ID}, {s("@Insurance_id"), m_id}});
    if (r.returnValue != 1)
        return fail(s("Δεν έχετε δικαίωμα προβολής του κωδικού χρήστη."));
    const QString sealed = r.output(s("@Password")).toString();
    // Checked before the key is loaded, so an insurer without a password needs no key file on this
    // workstation.
    if (sealed.isEmpty())
        return QString();
    const InsurerKey key = loadInsurerKey(keyFile());
    if (key.state != KeyState::Ready)
        return fail(key.problem());
    // The key file is good at this point, so a failure concerns the stored text, and the message
    // asks for a new password.
    const std::optional<QString> plain = openInsurerPassword(key.bytes, sealed);
    if (!plain)
        return fail(s("Ο κωδικός χρήστη δεν μπορεί να διαβαστεί σε αυτόν τον σταθμό: αποθηκεύτηκε με άλλο κλειδί. "
                      "Πληκτρολογήστε νέο κωδικό για να τον αντικαταστήσετε."));
    return plain;
}

// Seals a typed password, gathers the pending child rows as JSON and sends all of it with the card
// in one call. Nothing in memory is reset unless the call succeeds, so after a refusal the user
// can correct the input and store again.
InsurerMessage InsurersCard::store()
{
    InsurerMessage out;
    if (m_state == State::Empty)
        return out;
    // In the Browsing state only child rows can be pending; the card is then flagged as not to be
    // stored and both secret actions are sent as 0.
    const bool storeCard = m_state == State::New || m_state == State::Editing;
    QString sealed;
    if (storeCard && m_passwordAction == 1) {
        const QString path = keyFile();
        InsurerKey key = loadInsurerKey(path);
        // The installation's first password makes its key; later ones need that key here.
        if (key.state == KeyState::Missing
            && m_db.scalar(s("SELECT COUNT(*) FROM Insurances WHERE Insurance_password IS NOT NULL AND Insurance_password <> ''")).toLongLong() == 0
            && createInsurerKey(path))
            key = loadInsurerKey(path);
        // Stops before anything is written, so the other edits are not stored without the password
        // the user typed.
        if (key.state != KeyState::Ready) {
            out.code = 0;
            out.big = s("Ο κωδικός χρήστη δεν μπορεί να αποθηκευτεί σε αυτόν τον σταθμό.");
            out.small = key.problem();
            return out;
        }
        sealed = sealInsurerPassword(key.bytes, m_typedPassword);
    }
    QJsonArray children;
    for (auto it = m_pending.constBegin(); it != m_pending.constEnd(); ++it) {
        const auto list = InsurerList(it.key());
        const InsurerListSpec &spec = insurerList(list);
        GridTableModel *m = m_lists.value(it.key());
        for (int row : it.value()) {
            // An index that no longer points at a row is passed over.
            if (row < 0 || row >= m->rowCount())
                continue;
            QJsonObject values;
            const QVariantMap v = rowValues(list, row);
            for (auto c = v.constBegin(); c != v.constEnd(); ++c)
                values.insert(c.key(), jsonValue(c.value()));
            // A row that was never stored has an empty key cell, which reads as id 0. The list
            // number tells the procedure which kind of row this is.
            QJsonObject o{{s("list"), int(list)},
                          {s("id"), double(m->value(row, m->columnIndex(spec.key)).toLongLong())},
                          {s("values"), values}};
            // Classes need their policy as parent. The focused one is right for all of them,
            // because changing the focus reloads the list and drops its pending rows.
            if (list == InsurerList::Classes)
                o.insert(s("parent"), double(m_focusedPolicy));
            children.append(o);
        }
    }
    QVariantMap values;
    // Columns absent from the card are left out instead of being sent as null. This matters for a
    // new card, which holds only the columns set so far.
    for (const QString &c : insurerCardColumns())
        if (m_card.contains(c))
            values.insert(c, m_card.value(c));
    // A new card is sent with id 0. The row version is the one read by load(), or 0 for a new
    // card.
    const ProcResult r = m_db.call(s("Store_Insurance"),
                                   {{s("@User_id"), m_session.User_ID},
                                    {s("@Insurance_id"), m_state == State::New ? 0 : m_id},
                                    {s("@Insurance_RowVersion"), m_version},
                                    {s("@Store_Card"), storeCard ? 1 : 0},
                                    {s("@Values"), values},
                                    {s("@Password"), sealed},
                                    {s("@Password_Action"), storeCard ? m_passwordAction : 0},
                                    {s("@SupervisorCode"), m_typedCode},
                                    {s("@SupervisorCode_Action"), storeCard ? m_codeAction : 0},
                                    {s("@Children"), QString::fromUtf8(QJsonDocument(children).toJson(QJsonDocument::Compact))}});
    out.code = r.returnValue;
    switch (r.returnValue) {
    case InsurerStored:
        // Reads the insurer back by the id the procedure returned, which for a new card is its
        // first real id. This also clears the pending rows and the typed secrets and returns to
        // Browsing.
        load(r.output(s("@New_Insurance_id")).toLongLong());
        break;
    case InsurerNoTitle:
        out.big = s("Δεν έχει συμπληρωθεί ο τίτλος.");
        out.small = s("Ο τίτλος της ασφάλειας είναι απαραίτητος για την καταχώρηση της.");
        break;
    case InsurerNoGroup:
        out.big = s("Δεν έχει συμπληρωθεί Γκρουπ Πελατών");
        out.small = s("Το Γρουπ Πελατών είναι απαραίτητο για την καταχώρηση της.");
        break;
    case InsurerDuplicateTitle:
        out.big = s("Βρέθηκε ασφάλεια με ίδιο τίτλο. Εισάγετε νέα στοιχεία.");
        out.small = s("Ο τίτλος της ασφάλειας πρέπει να είναι μοναδικός.");
        break;
    case InsurerDuplicatePolicy:
        out.big = InsurerText::PolicyUnique;
        break;
    case InsurerNoRight:
        out.big = s("Δεν έχετε δικαίωμα αποθήκευσης ασφαλειών.");
        break;
    case InsurerBadLogo:
        out.big = s("Το λογότυπο δεν είναι εικόνα που μπορεί να αποθηκευτεί.");
        break;
    // Any code not listed above is shown with the Changed text.
    default:
        out.big = InsurerText::Changed;
        break;
    }
    return out;
}

// Allowed only while browsing; with a new or edited card the same button cancels instead. Returns
// -1 when not allowed, otherwise the procedure's value. If the insurer was not deleted, the card
// is read again to show its present state.
int InsurersCard::deleteInsurer()
{
    if (m_state != State::Browsing)
        return -1;
    const int rv = m_db.call(s("Delete_Insurance"), {{s("@User_id"), m_session.User_ID}, {s("@Insurance_id"), m_id}}).returnValue;
    if (rv == 1)
        clear();
    else
        refresh();
    return rv;
}

GridTableModel *InsurersCard::list(InsurerList list) const { return m_lists.value(int(list)); }

// Empties the list and its pending marks before reading, since the old row indexes mean nothing
// afterwards. Without a parent id, as on a new card or with no focused policy, the list stays
// empty.
void InsurersCard::reloadList(InsurerList list)
{
    GridTableModel *m = m_lists.value(int(list));
    m->clear();
    m_pending.remove(int(list));
    const qint64 parent = list == InsurerList::Classes ? m_focusedPolicy : m_id;
    if (parent <= 0)
        return;
    const ProcResult r = m_db.call(s("SelectInsuranceList"), {{s("@User_id"), m_session.User_ID}, {s("@List"), int(list)}, {s("@Parent_id"), parent}});
    if (r.resultSets.isEmpty())
        return;
    const ResultSet &rs = r.resultSet(0);
    QList<QVariantList> rows;
    for (int i = 0; i < rs.rowCount(); ++i) {
        QVariantList row;
        // Cells are placed in the order of the model's columns, whatever order the result set has.
        for (const GridColumn &c : m->columns())
            row << rs.value(i, c.field);
        rows << row;
    }
    m->setRows(rows);
}

void InsurersCard::readLists()
{
    // With the focus at 0 first, the reload of the classes finds no parent and leaves that list
    // empty.
    m_focusedPolicy = 0;
    for (const InsurerListSpec &spec : insurerLists())
        reloadList(spec.list);
}

// A row outside the list and a policy not yet stored both count as no policy, so the classes are
// emptied. Focusing the same policy again returns early, which keeps class rows that are still
// pending.
void InsurersCard::focusPolicy(int row)
{
    GridTableModel *policies = list(InsurerList::Policies);
    const qint64 id = row >= 0 && row < policies->rowCount() ? policies->value(row, policies->columnIndex(s("InsurancePolicy_id"))).toLongLong() : 0;
    if (id == m_focusedPolicy)
        return;
    m_focusedPolicy = id;
    reloadList(InsurerList::Classes);
    Q_EMIT changed();
}

// Appends a row of empty cells and marks it pending at once, so it is sent by store() even if
// nothing is typed. Classes need a focused policy that is already stored. Returns the new row's
// index, or -1.
int InsurersCard::addRow(InsurerList l)
{
    if (!childPagesEnabled() || (l == InsurerList::Classes && m_focusedPolicy <= 0))
        return -1;
    GridTableModel *m = list(l);
    m->appendRow(QVariantList(m->columns().size()));
    const int row = m->rowCount() - 1;
    m_pending[int(l)].insert(row);
    Q_EMIT changed();
    return row;
}

// Writes a cell without any check and marks its row as pending; the marks are a set, so several
// edits of a row send it once. Unknown columns are ignored.
void InsurersCard::setRowValue(InsurerList l, int row, const QString &column, const QVariant &value)
{
    GridTableModel *m = list(l);
    const int c = m->columnIndex(column);
    if (c < 0)
        return;
    m->setValue(row, c, value);
    m_pending[int(l)].insert(row);
}

// Decides what an edited cell involves, and returns an empty text when it was accepted or the
// reason when refused. Product codes and titles go to functions that look up a record and fill
// several cells. A policy number is only checked, then written like an ordinary value.
QString InsurersCard::setChildValue(InsurerList l, int row, const QString &column, const QVariant &value)
{
    GridTableModel *m = list(l);
    if (row < 0 || row >= m->rowCount())
        return {};
    if (l == InsurerList::Policies && column.compare(s("InsurancePolicy_Number"), Qt::CaseInsensitive) == 0)
        if (const QString p = policyNumberProblem(row, value.toString()); !p.isEmpty())
            return p;
    if (l == InsurerList::Contracts && column.compare(s("InsuranceContract_Product_Code"), Qt::CaseInsensitive) == 0)
        return contractCode(row, value.toString());
    if ((l == InsurerList::Policies && column.compare(s("InsuranceSub_Title"), Qt::CaseInsensitive) == 0)
        || (l == InsurerList::BranchCodes && column.compare(s("shop_name"), Qt::CaseInsensitive) == 0))
        return matchTitle(l, row, value.toString());
    setRowValue(l, row, column, value);
    Q_EMIT changed();
    return {};
}

// Compares with the other loaded rows after trimming, so "12" and " 12 " clash, while any number
// of policies may have no number. The row itself is skipped, or re-entering its own number would
// be refused.
QString InsurersCard::policyNumberProblem(int row, const QString &number) const
{
    const QString n = number.trimmed();
    if (n.isEmpty())
        return {};
    GridTableModel *m = list(InsurerList::Policies);
    const int c = m->columnIndex(s("InsurancePolicy_Number"));
    for (int r = 0; r < m->rowCount(); ++r)
        if (r != row && m->value(r, c).toString().trimmed() == n)
            return InsurerText::PolicyUnique;
    return {};
}

QString InsurersCard::contractCode(int row, const QString &typed)
{
    QString text = typed;
    // With this session setting a typed "12.5" is searched, and if need be kept, as "12,5".
    if (m_session.Dot2Comma == 1)
        text.replace(u'.', u',');
    if (text.isEmpty()) {
        setRowValue(InsurerList::Contracts, row, s("InsuranceContract_Product_Code"), text);
        return {};
    }
    // Called in two ways: with type 1 and a text to search by what was typed, and with type 0 and
    // an id to fetch one chosen product.
    auto lookup = [this](qint64 id, const QString &search, int type) {
        return m_db.call(s("SelectProduct4Voucher"), {{s("@Company_id"), m_session.Company_ID},
                                                      {s("@User_ID"), m_session.User_ID},
                                                      {s("@Product_ID"), id},
                                                      {s("@Product_SearchString"), search},
                                                      {s("@Search_Type"), type}});
    };
    ProcResult r = lookup(0, text, 1);
    const int found = r.resultSets.isEmpty() ? 0 : r.resultSet(0).rowCount();
    if (found == 0)
        return InsurerText::NoProduct;
    if (found > 1) {
        // Several products match, so the chooser picks one by id. With no chooser or no choice the
        // typed text is kept in the code cell and no product is filled in.
        const qint64 chosen = m_chooser ? m_chooser(text) : 0;
        if (chosen <= 0) {
            setRowValue(InsurerList::Contracts, row, s("InsuranceContract_Product_Code"), text);
            Q_EMIT changed();
            return {};
        }
        r = lookup(chosen, QString(), 0);
        if (r.resultSets.isEmpty() || r.resultSet(0).rowCount() == 0)
            return InsurerText::NoProduct;
    }
    const ResultSet &p = r.resultSet(0);
    // The product's own code replaces the typed text, so a search by part of a code ends with the
    // full one. Title and id are set with it to keep the three cells on the same product.
    setRowValue(InsurerList::Contracts, row, s("InsuranceContract_Product_Code"), p.value(0, s("Product_Code")));
    setRowValue(InsurerList::Contracts, row, s("InsuranceContract_Product_Title"), p.value(0, s("Product_Title")));
    setRowValue(InsurerList::Contracts, row, s("InsuranceContract_Product_ID"), p.value(0, s("Product_ID")));
    Q_EMIT changed();
    return {};
}

// Turns a typed shop or sub-company name into the hidden id that is stored, looking only among the
// company's shops or this insurer's sub-companies.
QString InsurersCard::matchTitle(InsurerList l, int row, const QString &typed)
{
    const bool shop = l == InsurerList::BranchCodes;
    const QString text = typed.trimmed();
    // A branch code must have a shop, so an empty name is refused. A policy may do without a
    // sub-company, so there both title and id are emptied.
    if (text.isEmpty()) {
        if (shop)
            return s("Επιλέξτε κατάστημα.");
        setRowValue(l, row, s("InsuranceSub_Title"), QVariant());
        setRowValue(l, row, s("InsurancePolicy_InsuranceSub_id"), QVariant());
        Q_EMIT changed();
        return {};
    }
    // Column and typed text go through the same fold, so the database compares like with like.
    const Dialect &d = m_db.dialect();
    QSqlQuery &q = shop ? m_db.exec(s("SELECT shop_id, shop_name FROM Shops WHERE shop_company_id = :o AND %1 = %2 ORDER BY shop_id")
                                        .arg(d.fold(s("shop_name")), d.fold(s(":t"))),
                                    {{s("o"), m_session.Company_ID}, {s("t"), text}})
                        : m_db.exec(s("SELECT InsuranceSub_id, InsuranceSub_Title FROM InsurancesSubs WHERE InsuranceSub_Insurance_id = :o"
                                      " AND %1 = %2 ORDER BY InsuranceSub_id")
                                        .arg(d.fold(s("InsuranceSub_Title")), d.fold(s(":t"))),
                                    {{s("o"), m_id}, {s("t"), text}});
    QList<std::pair<qint64, QString>> found;
    while (q.next())
        found.append({q.value(0).toLongLong(), q.value(1).toString()});
    // The matches are copied out before the query is finished, and nothing is read from it after
    // that.
    q.finish();
    // Exactly one match is accepted. Two records with the same folded name are refused just like
    // none, because the id could not be decided.
    if (found.size() != 1)
        return shop ? s("Δεν βρέθηκε κατάστημα της εταιρείας με αυτό το όνομα.") : s("Δεν βρέθηκε υπο-εταιρεία της ασφάλειας με αυτόν τον τίτλο.");
    // The stored spelling replaces what was typed.
    setRowValue(l, row, shop ? s("shop_name") : s("InsuranceSub_Title"), found.at(0).second);
    setRowValue(l, row, shop ? s("InsuranceBranchCode_Shop_id") : s("InsurancePolicy_InsuranceSub_id"), found.at(0).first);
    Q_EMIT changed();
    return {};
}

// Picks the columns named in the list's specification, so cells that are only shown in the grid
// need not be sent.
QVariantMap InsurersCard::rowValues(InsurerList l, int row) const
{
    const InsurerListSpec &spec = insurerList(l);
    GridTableModel *m = list(l);
    QVariantMap v;
    for (const QString &c : spec.columns) {
        const int i = m->columnIndex(c);
        if (i >= 0)
            v.insert(c, m->value(row, i));
    }
    return v;
}

bool InsurersCard::hasPendingRows() const
{
    // Looks into the sets, because deleteRow() can leave an empty set behind for a list with
    // nothing pending.
    for (const QSet<int> &rows : m_pending)
        if (!rows.isEmpty())
            return true;
    return false;
}

// Returns -1 for a row outside the list, 1 when the row is gone, and otherwise the procedure's
// value, which childDeleteMessage() puts into words.
int InsurersCard::deleteRow(InsurerList l, int row)
{
    const InsurerListSpec &spec = insurerList(l);
    GridTableModel *m = list(l);
    if (row < 0 || row >= m->rowCount())
        return -1;
    const qint64 key = m->value(row, m->columnIndex(spec.key)).toLongLong();
    if (key <= 0) {
        // A row never stored just leaves the list.
        m->removeRows(row, 1);
        // Rows below the removed one move up, and their marks must follow. With rows 2 and 4
        // pending, removing row 2 drops its mark and turns 4 into 3.
        QSet<int> shifted;
        for (int r : m_pending.value(int(l)))
            if (r != row)
                shifted.insert(r > row ? r - 1 : r);
        m_pending[int(l)] = shifted;
        Q_EMIT changed();
        return 1;
    }
    const int rv = m_db.call(spec.deleteProcedure, {{s("@User_id"), m_session.User_ID}, {spec.deleteKeyParam, key}}).returnValue;
    if (rv == 1) {
        // The classes belonged to a policy that may be the one just deleted, so the focus is
        // dropped and their list emptied before the policies are read again.
        if (l == InsurerList::Policies) {
            m_focusedPolicy = 0;
            reloadList(InsurerList::Classes);
        }
        reloadList(l);
        Q_EMIT changed();
    }
    return rv;
}

// Adds branch code rows for shops in the database and shows the new list. Returns how many were
// added, where 0 is a valid result, or -1 when it was not possible.
int InsurersCard::importShops()
{
    if (!childPagesEnabled())
        return -1;
    const ProcResult r = m_db.call(s("Import_InsuranceShops"), {{s("@User_id"), m_session.User_ID}, {s("@Insurance_id"), m_id}});
    if (r.returnValue != 1)
        return -1;
    reloadList(InsurerList::BranchCodes);
    Q_EMIT changed();
    return r.output(s("@Added")).toInt();
}

// Returns an empty text on success. The image goes in through setField(), so it puts the card into
// editing and is written only by store().
QString InsurersCard::setLogoFile(const QString &path)
{
    if (m_state == State::Empty)
        return s("Δεν έχει επιλεγεί ασφάλεια.");
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return s("Το αρχείο δεν μπορεί να διαβαστεί.");
    // Read no more than the limit allows: an over-size file is refused by its size alone.
    const QByteArray bytes = f.read(reference::CompanyCardModel::MaxLogoBytes + 1);
    if (const QString problem = reference::CompanyCardModel::logoProblem(bytes); !problem.isEmpty())
        return problem;
    setField(s("Insurance_Logo"), bytes);
    return {};
}

// An empty image is a change like any other and takes effect with the next store().
void InsurersCard::clearLogo() { setField(s("Insurance_Logo"), QByteArray()); }

// Accepts only an existing regular file that is not executable and that UrlOpener recognises as a
// user file. Returns the reason for a refusal, or an empty text.
QString InsurersCard::agreementProblem(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists() || !info.isFile())
        return s("Το αρχείο συμφωνίας δεν βρέθηκε.");
    if (info.isExecutable() || !web::UrlOpener::isUserFile(path))
        return s("Το αρχείο συμφωνίας δεν είναι έγγραφο ή εικόνα και δεν ανοίγει.");
    return {};
}

QString InsurersCard::openAgreement() const
{
    // Uses the path now on the card, even if it is not stored yet, and checks it at the moment of
    // opening because the file may have changed since it was chosen.
    const QString path = m_card.value(s("Insurance_AgreementFilePath")).toString();
    if (const QString p = agreementProblem(path); !p.isEmpty())
        return p;
    if (!web::UrlOpener::openUserFile(path))
        return s("Το αρχείο συμφωνίας δεν άνοιξε.");
    return {};
}

} // namespace kovira::optics
