/*
 * Keeps one party's record in memory as a column map and moves it between closed, browsing,
 * editing and inserting. load() and addNew() fill the map, setValue() and codeButton() change it,
 * and store() sends it with the pending branch and contact rows in one procedure call, then loads
 * it again. addNew() takes its defaults and code counter from loadParameters(), and the can...
 * checks rest on loadRights(), so both belong before them. oldCode and oldAFM carry the earlier
 * code and tax number to the store. A refusal comes back as a message; an empty message means
 * success.
 */
#include "parties/model/CustomerCard.h"
#include "reference/procedures/NumberingDecl.h"
#include "parties/procedures/RegistryProcedures.h"
#include "parties/procedures/CustomerStoreDecl.h"
#include "parties/procedures/CustomerSearchDecl.h"
#include "core/procedures/SessionProcedures.h"

#include "core/model/util/Numbers.h"
#include "parties/model/PartyLists.h"
#include "parties/model/TaxRegistry.h"
#include "core/model/session/Session.h"
#include "database/Procedure.h"
#include "parties/procedures/CustomerStore.h"
#include "reference/procedures/Numbering.h"

#include <QDate>
#include <QSqlQuery>

namespace kovira::parties {

namespace {
QVariant find(const QVariantMap &m, const QString &column)
{
    // Column spelling may differ in case between the database and the callers, hence the scan; an
    // absent column gives an invalid QVariant, which reads as empty text or 0.
    for (auto it = m.constBegin(); it != m.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}
} // namespace

QString partyCardCaption(int customerType) { return partyKind(customerType).cardCaption; }

CardMessage storeRefusalMessage(int outcome, const QString &field, int customerType)
{
    // The nouns and several whole texts come from the party kind, so one outcome reads differently
    // for each customer type.
    const PartyKind &k = partyKind(customerType);
    const QString check = k.checkCaption;
    switch (outcome) {
    case StoreOk:
        // The empty message is the success value that store() hands on to its caller.
        return {};
    case StoreAfmInShopGroup:
        return {k.cardCaption, k.afmInGroupText, {}};
    case StoreAfmTaken:
        return {k.cardCaption, k.afmTakenText, {}};
    case StoreCodeEmpty:
        return {check, QStringLiteral("Δεν έχει συμπληρωθεί ο κωδικός."),
                QStringLiteral("Ο κωδικός του %1 είναι απαραίτητος για την καταχώρηση του.").arg(k.nounOf)};
    case StoreLastnameEmpty:
        return {check, QStringLiteral("Δεν έχει συμπληρωθεί η επώνυμια."),
                QStringLiteral("Η επωνυμία του %1 είναι απαραίτητη για την καταχώρηση του.").arg(k.nounOf)};
    case StoreRequiredField:
        // The only outcome that uses `field`; other callers may pass it empty.
        return {check, QStringLiteral("Δεν έχει συμπληρωθεί : ") + field,
                QStringLiteral("Υποχρεωτικό πεδίο για την δημιουργία νέου πελάτη. Παράμετρος: NewCustomerRequiredFields")};
    case StoreCodeTaken:
        return {check, QStringLiteral("Υπάρχει %1 με ίδιο κωδικό.").arg(k.noun),
                QStringLiteral("Βρέθηκε %1 με ίδιο κωδικό. Παρακαλώ εισάγετε νέα στοιχεία.").arg(k.noun)};
    case StoreAfmEmpty:
        return {check, QStringLiteral("Δεν έχει συμπληρωθεί το ΑΦΜ."),
                QStringLiteral("Το ΑΦΜ του %1 είναι απαραίτητο για την καταχώρηση του.").arg(k.nounOf)};
    case StoreChildRefused:
        return {k.cardCaption, QStringLiteral("Ένα υποκατάστημα ή μια επαφή δεν έγινε δεκτή· τίποτα δεν αποθηκεύτηκε."),
                QStringLiteral("Ελέγξτε τις γραμμές υποκαταστημάτων και επαφών και δοκιμάστε ξανά.")};
    case StoreNotFound:
        return {k.cardCaption, QStringLiteral("Ο %1 δεν βρέθηκε.").arg(k.noun), QStringLiteral("Ανανεώστε την καρτέλα και δοκιμάστε ξανά.")};
    // Every outcome not listed above, StoreNoRight included, is reported as a missing right, so a
    // new outcome code needs its own case to be told apart.
    default:
        return {k.cardCaption, QStringLiteral("Δεν έχετε δικαίωμα αποθήκευσης."),
                QStringLiteral("Η αποθήκευση δεν επιτρέπεται για τον χρήστη ή την εταιρεία.")};
    }
}

CustomerCard::CustomerCard(Database &db, Session &session, int customerType) : m_db(db), m_session(session), m_type(customerType) {}

void CustomerCard::loadParameters()
{
    // Returns the raw value, so each line below chooses its conversion: a missing number becomes
    // 0, while the country and VAT defaults stay QVariant and a null one remains null in a new
    // record.
    auto param = [&](const QString &code) {
        return proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = code, .Company_id = m_session.Company_ID})
            .output(QStringLiteral("@Value1"));
    };
    m_params.CodeForNewParty = param(kind().codeParameter).toLongLong();
    // Exactly "1" switches this on; any other text, or none, is off.
    m_params.UseOnlyGeneratedCodes = param(QStringLiteral("UseOnlyGeneratedCodes")).toString() == QLatin1String("1");
    m_params.DefaultCountry_id = param(QStringLiteral("DefaultCountry_id"));
    m_params.DefaultCity_title = param(QStringLiteral("DefaultCity_title")).toString();
    m_params.DefaultVatstate_ID = param(QStringLiteral("DefaultVatstate_ID"));
}

QVariant CustomerCard::userParameter(const QString &code) const
{
    // Read from the database at each call, unlike the values kept in m_params.
    return proc::SelectParameter(m_db, {.User_id = m_session.User_ID, .Parameter_Code = code, .Company_id = m_session.Company_ID})
        .output(QStringLiteral("@Value1"));
}

QList<std::pair<qint64, QString>> CustomerCard::listedVoucherCodes(const QString &parameter, int type) const
{
    QList<std::pair<qint64, QString>> out;
    if (parameter.isEmpty())
        return out;
    QStringList marks;
    Binds b{{QStringLiteral("c"), m_session.Company_ID}, {QStringLiteral("u"), m_session.User_ID}, {QStringLiteral("t"), type}};
    // The parameter is a comma-separated list. Each code gets its own bind, so "A, B" becomes IN
    // (:k0, :k1) with "A" and "B" trimmed, and no parameter text enters the SQL.
    for (const QString &code : userParameter(parameter).toString().split(u',', Qt::SkipEmptyParts)) {
        const QString mark = QStringLiteral("k%1").arg(marks.size());
        marks << u':' + mark;
        b.add(mark, code.trimmed());
    }
    // With no code left the query would end in an empty IN (), so it is not run.
    if (marks.isEmpty())
        return out;
    // A voucher code is listed when it is of this company and type, has a shortcut and is named in
    // the parameter. A row for the user in Security_VouchersCodes excludes the code rather than
    // granting it.
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT vouchercode_id, vouchercode_description FROM VouchersCodes"
                                            " WHERE vouchercode_company_id = :c AND vouchercode_Type = :t"
                                            " AND COALESCE(vouchercode_shortcut, '') <> ''"
                                            " AND vouchercode_id NOT IN (SELECT Security_VoucherCode_VoucherCode_id FROM Security_VouchersCodes"
                                            " WHERE Security_VoucherCode_User_id = :u)"
                                            " AND vouchercode_code IN (%1) ORDER BY vouchercode_order, vouchercode_id")
                                 .arg(marks.join(QStringLiteral(", "))),
                             b);
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

void CustomerCard::loadRights()
{
    // The rights belong to the form of the party type, so two types can differ for the same user.
    m_rights.apply(LoadFormRights(m_db, m_session.User_ID, partyFormName(m_type)));
}

// A new party can be started from any state; the right and the offline flag are what count.
bool CustomerCard::canNew() const { return FormRights::commandEnabled(true, m_rights.Security_New, m_session.Offline, true); }
bool CustomerCard::canDelete() const
{
    // Deleting needs a loaded record without changes, the same condition remove() checks again.
    return FormRights::commandEnabled(m_state == State::Browsing, m_rights.Security_Delete, m_session.Offline, true);
}
bool CustomerCard::canStore() const
{
    // Browsing is allowed too, because store() then still posts pending branches and contacts.
    return FormRights::commandEnabled(m_state != State::Closed, m_rights.Security_Store, m_session.Offline, true);
}

QVariant CustomerCard::value(const QString &column) const { return find(m_record, column); }

void CustomerCard::setValue(const QString &column, const QVariant &value)
{
    if (m_state == State::Closed)
        return;
    // The key takes the spelling already in the record, so the insert below replaces that entry
    // instead of adding a second one that differs only in case.
    QString key = column;
    for (auto it = m_record.constBegin(); it != m_record.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            key = it.key();
    // A null of a typed column equals its zero to QVariant: 0 picked for NULL is a change.
    const QVariant old = m_record.value(key);
    // Writing back the value already held is no change and leaves the state alone; otherwise a
    // field that merely repeats what it shows would turn browsing into editing.
    if (m_record.contains(key) && old.isNull() == value.isNull() && old == value)
        return;
    m_record.insert(key, value);
    // Only browsing moves on; a record being inserted stays in that state, which store() relies on
    // to tell a new party from a changed one.
    if (m_state == State::Browsing)
        m_state = State::Editing;
}

bool CustomerCard::load(qint64 id)
{
    const ProcResult r = proc::SelectCustomer(m_db, {.Company_ID = m_session.Company_ID, .User_ID = m_session.User_ID, .Customer_ID = id, .Customer_Type = m_type, .Customer_SearchString = QString(), .Search_Type = 0});
    // Cleared before the result is examined, so a party that is not found leaves the card closed
    // and empty, not showing the previous one.
    m_record.clear();
    if (r.resultSets.isEmpty() || r.resultSet(0).rowCount() == 0) {
        m_state = State::Closed;
        return false;
    }
    const ResultSet &rs = r.resultSet(0);
    for (int c = 0; c < rs.columns.size(); ++c)
        if (!m_record.contains(rs.columns.at(c))) // the record's own column before a joined namesake
            m_record.insert(rs.columns.at(c), rs.rows.at(0).at(c));
    // The untouched copy that cancel() restores.
    m_loaded = m_record;
    m_state = State::Browsing;
    // The values as stored, sent along by store() so that a changed code or tax number can be told
    // from an unchanged one.
    oldCode = value(QStringLiteral("Customer_Code")).toString();
    oldAFM = value(QStringLiteral("Customer_AFM")).toString();
    return true;
}

QString CustomerCard::returnCode(qint64 codeId, const QString &prefix)
{
    // Called in two ways: with a counter id and no prefix for a new party, and with id 0 and a
    // prefix from the code button.
    const ProcResult r = proc::Return_Code(m_db, {.User_id = m_session.User_ID, .Code_id = codeId, .Code_BeginWith = prefix, .Type = 0});
    return r.output(QStringLiteral("@Code")).toString();
}

void CustomerCard::addNew()
{
    m_record.clear();
    // Nothing has been loaded for a new party, so the copy of the previous one must go as well.
    m_loaded.clear();
    m_state = State::Inserting;
    m_record.insert(QStringLiteral("Customer_CustomerType"), m_type);
    m_record.insert(QStringLiteral("Customer_User_ID"), m_session.User_ID);
    // Country and city are preset only for the kinds that ask for it; the VAT state below is
    // preset for all.
    if (kind().defaultPlace) {
        m_record.insert(QStringLiteral("Customer_country_id"), m_params.DefaultCountry_id);
        m_record.insert(QStringLiteral("Customer_City"), m_params.DefaultCity_title);
    }
    // The code is provisional: store() passes it as TemporaryCode with TakeCode set, beside the
    // code in the record, which the user may have changed by then.
    Temporary_Return_Code = returnCode(m_params.CodeForNewParty, QString());
    m_record.insert(QStringLiteral("Customer_Code"), Temporary_Return_Code);
    // The proposed code counts as the old one, so a code left as proposed is the same as OldCode
    // at the store.
    oldCode = Temporary_Return_Code;
    m_record.insert(QStringLiteral("Customer_Shop_id"), m_session.User_Shop_Id.toLongLong());
    m_record.insert(QStringLiteral("Customer_dateofEntry"), QDate::currentDate());
    m_record.insert(QStringLiteral("Customer_vatstate_id"), m_params.DefaultVatstate_ID);
    oldAFM.clear();
}

bool CustomerCard::codeButton()
{
    if (m_state == State::Closed)
        return false;
    // Makes store() ask for the code to be taken even when an existing party is being edited.
    Has_clicked = true;
    // The new code continues the series of the current one: its prefix is cut from the code on the
    // card, and the party kind says whether a dot ends it.
    const QString code = returnCode(0, reference::codePrefix(value(QStringLiteral("Customer_Code")).toString(), kind().dotDelimitsPrefix));
    // Set here because setValue() leaves the state alone when the returned code equals the current
    // one, and store() would then send only the child rows.
    if (m_state == State::Browsing)
        m_state = State::Editing;
    Temporary_Return_Code = code;
    setValue(QStringLiteral("Customer_Code"), code);
    return true;
}

namespace {
// The pending rows of a child list as the store takes them; a new branch carries the
// provisional key its new contacts name.
QVariantList pendingRows(const PartyChildList *list)
{
    QVariantList rows;
    if (!list)
        return rows;
    // Only the stored fields are sent; other columns of the list are for display.
    const QStringList fields = list->desc().storedFields();
    for (int r : list->pendingRows()) {
        QVariantMap values;
        for (const QString &f : fields)
            values.insert(f, list->value(r, f));
        rows << childRow(list->rowId(r), list->provisionalKey(r), values);
    }
    return rows;
}

// The first pending row missing a required column: the list's text, else empty.
QString missingRequired(const PartyChildList *list)
{
    if (!list)
        return {};
    // Only pending rows are checked, so an old stored row with a gap does not block the card.
    for (int r : list->pendingRows())
        for (const QString &field : list->desc().required) {
            // Text of blanks only counts as missing. The message is the list's common one and does
            // not name the field.
            const QVariant v = list->value(r, field);
            if (v.isNull() || v.toString().trimmed().isEmpty())
                return list->desc().requiredText;
        }
    return {};
}
} // namespace

void CustomerCard::reloadChildren()
{
    // The id is taken from the current record, so after an insert this must follow load(); the
    // record addNew() builds has no id in it.
    const qint64 id = customerId();
    // Either list may be unset, for a card without branches or contacts.
    for (PartyChildList *l : {m_branches, m_contacts})
        if (l)
            l->load(id);
}

CardMessage CustomerCard::storeChildrenOnly()
{
    const bool pending = (m_branches && m_branches->hasPending()) || (m_contacts && m_contacts->hasPending());
    // Nothing changed at all: success without a call to the database.
    if (!pending)
        return {};
    // StoreRecord is false and no values are passed, so only the rows travel and the party serves
    // as their owner.
    const ProcResult r = proc::StoreCustomer(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID, .Customer_id = customerId(), .Customer_CustomerType = m_type, .StoreRecord = false, .Branches = pendingRows(m_branches), .Contacts = pendingRows(m_contacts)});
    // On a refusal the lists are not reloaded, so the pending rows remain for correction.
    if (r.returnValue != StoreOk)
        return storeRefusalMessage(int(r.returnValue), QString(), m_type);
    reloadChildren();
    return {};
}

CardMessage CustomerCard::store()
{
    const QString caption = kind().cardCaption;
    if (m_state == State::Closed)
        return {caption, kind().noPartyText, {}};
    // Checked before anything is sent, and in every open state, since both ways of storing below
    // post the child rows.
    for (const PartyChildList *l : {m_branches, m_contacts})
        if (const QString missing = missingRequired(l); !missing.isEmpty())
            return {caption, missing, {}};
    if (m_state == State::Browsing)
        return storeChildrenOnly(); // the record is unchanged: only pending child rows, its entry date kept
    // Remembered now because load() sets the state to browsing after a successful store.
    const bool inserting = m_state == State::Inserting;
    QVariantMap values;
    // The record also holds columns joined in by the select; only those customerColumn() knows are
    // sent.
    for (auto it = m_record.constBegin(); it != m_record.constEnd(); ++it)
        if (!customerColumn(it.key()).isEmpty())
            values.insert(it.key(), it.value());
    // Id 0 stands for a new party. The record and its child rows go in one call, so the branches
    // and contacts of a new party need no id from the card.
    const ProcResult r = proc::StoreCustomer(m_db, {.User_id = m_session.User_ID, .Company_id = m_session.Company_ID, .Customer_id = inserting ? 0 : customerId(), .Customer_CustomerType = m_type, .Values = values, .OldCode = oldCode, .OldAFM = oldAFM, .TakeCode = inserting || Has_clicked, .TemporaryCode = Temporary_Return_Code, .CodeForNewCustomer = m_params.CodeForNewParty, .UniqueAFMEnforced = m_session.UniqueAFMEnforced, .UniqueAFMEnforcedPerShopGroup = m_session.UniqueAFMEnforcedPerShopGroup, .NewCustomerRequiredFields = m_session.NewCustomerRequiredFields, .StoreRecord = true, .Branches = pendingRows(m_branches), .Contacts = pendingRows(m_contacts)});
    const int outcome = r.returnValue;
    // The tax-number check passed: the number is remembered, even when a later check refuses.
    if (outcome != StoreAfmTaken && outcome != StoreAfmInShopGroup && outcome != StoreNoRight && outcome != StoreNotFound)
        oldAFM = value(QStringLiteral("Customer_AFM")).toString();
    // A refusal leaves the record, its state and the pending rows as they are, to be corrected and
    // stored again. After StoreCodeTaken, for example, the next attempt already sends the accepted
    // tax number as OldAFM.
    if (outcome != StoreOk)
        return storeRefusalMessage(outcome, r.output(QStringLiteral("@Refusal_Field")).toString(), m_type);
    const qint64 id = r.output(QStringLiteral("@New_Customer_id")).toLongLong();
    // Reads back what the database now holds, which also renews the copy for cancel(), oldCode and
    // oldAFM.
    load(id);
    reloadChildren();
    return {};
}

void CustomerCard::cancel()
{
    // An edit goes back to the loaded values, while a new party has none to go back to and closes
    // the card. In browsing there is nothing to undo; the child lists are not touched here.
    if (m_state == State::Editing) {
        m_record = m_loaded;
        m_state = State::Browsing;
    } else if (m_state == State::Inserting) {
        m_record.clear();
        m_state = State::Closed;
    }
}

int CustomerCard::remove()
{
    // A new or changed record must be cancelled or stored first; 0 is returned without calling the
    // procedure.
    if (m_state != State::Browsing)
        return 0;
    // The record stays on the card after the call, so the caller has to reload or close it.
    return proc::DeleteCustomer(m_db, {.User_ID = m_session.User_ID, .Customer_ID = customerId()})
        .returnValue;
}

void CustomerCard::refresh()
{
    // The id is read before load() clears the record. Unsaved changes are lost, since the loaded
    // row replaces the whole map.
    const qint64 id = m_state == State::Closed ? -1 : customerId();
    load(id);
}

QString CustomerCard::afmWarning(const QString &afm) const
{
    // The number is checked for region "1" only; elsewhere any text passes without a warning.
    if (m_session.Region != QLatin1String("1"))
        return {};
    // Only the result -1 warns, and only as text: neither the value nor the store is held back
    // here.
    return CheckAfm(afm) == -1 ? QStringLiteral("Το Α.Φ.Μ. δεν είναι έγκυρο.") : QString();
}

QString CustomerCard::registryNotConfiguredText()
{
    return QStringLiteral("Η χρήση της λειτουργίας Εύρεσης Βασικών στοιχείων για νομικά πρόσωπα, νομικές οντότητες\n"
                          "και φυσικά πρόσωπα με εισόδημα από επιχειρηματική δραστηριότητα δεν είναι διαθέσιμες.\n"
                          "Θα πρέπει πρώτα να ρυθμίσετε τις παραμέτρους για την Γενική Γραμματεία Πληροφοριακών Συστημάτων.");
}

QString CustomerCard::registryErrorText(const QStringList &reply)
{
    // value() gives empty text for a position the reply lacks, so a short or empty reply counts as
    // having no error. The description alone decides; a code without one is not reported.
    const QString descr = reply.value(AfmReply::ErrorDescr);
    return descr.isEmpty() ? QString() : reply.value(AfmReply::ErrorCode) + u'\n' + descr;
}

void CustomerCard::applyRegistry(const QStringList &reply, const std::function<bool(const QString &)> &askCreate)
{
    // The fixed fields below are read with at(), which needs an index inside the list, so a
    // shorter reply is dropped before any value is written.
    if (m_state == State::Closed || reply.size() < AfmReply::FirstActivity)
        return;
    // Going through setValue() turns browsing into editing only if something differs, and nothing
    // reaches the customer's row before store(). An empty field of the reply overwrites the card's
    // value too.
    setValue(QStringLiteral("Customer_Lastname"), reply.at(AfmReply::Onomasia));
    setValue(QStringLiteral("Customer_Firstname"), reply.at(AfmReply::CommerTitle));
    setValue(QStringLiteral("Customer_Address"), reply.at(AfmReply::PostalAddress));
    setValue(QStringLiteral("Customer_AddressNumber"), reply.at(AfmReply::PostalAddressNo));
    setValue(QStringLiteral("Customer_District"), reply.at(AfmReply::PostalAreaDescription));
    setValue(QStringLiteral("Customer_Zipcode"), reply.at(AfmReply::PostalZipCode));
    // kind 1 tax office, 2 profession: found by the code in parentheses, or registered.
    auto codeRow = [&](int kind, const QString &name, const QString &code, const QString &question) -> qint64 {
        const qint64 found = proc::FindRegistryCode(m_db, {.User_id = m_session.User_ID, .Kind = kind, .Code = code})
                                 .output(QStringLiteral("@Found_id"))
                                 .toLongLong();
        // Without a callback, or when the user declines, the unsuccessful id goes back and the
        // caller leaves the card's field as it was.
        if (found > 0 || !askCreate || !askCreate(question))
            return found;
        // This row is written at once; cancelling the card afterwards does not take it back.
        return proc::InsertRegistryCode(m_db, {.User_id = m_session.User_ID, .Kind = kind, .Name = name, .Code = code})
            .output(QStringLiteral("@New_id"))
            .toLongLong();
    };
    const QString doyName = reply.at(AfmReply::DoyDescr), doyCode = reply.at(AfmReply::Doy);
    const qint64 doy = codeRow(1, doyName, doyCode,
                               QStringLiteral("Η ΔΟΥ ") + doyName + QStringLiteral(" (") + doyCode + u')'
                                   + QStringLiteral(" δεν είναι καταχωρημένη, θα θέλατε να την καταχωρήσετε;"));
    // An id of 0 or less means neither found nor registered, so the office already on the card
    // stays.
    if (doy > 0)
        setValue(QStringLiteral("Customer_doy_id"), doy);
    // An activity takes two entries, its name and then its code, so both must be present. Only the
    // first activity becomes the profession.
    if (reply.size() > AfmReply::FirstActivity + 1) {
        const QString jobName = reply.at(AfmReply::FirstActivity), jobCode = reply.at(AfmReply::FirstActivity + 1);
        const qint64 job = codeRow(2, jobName, jobCode,
                                   QStringLiteral("Το Επάγγελμα ") + jobName + QStringLiteral(" (") + jobCode + u')'
                                       + QStringLiteral(" δεν είναι καταχωρημένο, θα θέλατε να το καταχωρήσετε;"));
        if (job > 0)
            setValue(QStringLiteral("Customer_job_id"), job);
    }
}

// Code 1001 shows as [1001]; an empty record shows [].
QString CustomerCard::codeLabel() const { return u'[' + value(QStringLiteral("Customer_Code")).toString() + u']'; }

QString CustomerCard::noPartyLabel() const { return kind().noPartyHeader; }

QString CustomerCard::titleLabel() const
{
    return value(QStringLiteral("Customer_Lastname")).toString() + u' ' + value(QStringLiteral("Customer_Firstname")).toString();
}

QString CustomerCard::reminderText() const
{
    // Kinds without reminderOnOpen are treated as having no reminder, and an empty one gives no
    // text at all instead of the bare heading.
    const QString r = kind().reminderOnOpen ? value(QStringLiteral("Customer_reminder")).toString() : QString();
    return r.isEmpty() ? QString() : QStringLiteral("Υπενθύμιση για Παραστατικά : ") + r;
}

qint64 FindCustomerBySearch(Database &db, const Session &session, const QString &text, int customerType,
                            const std::function<qint64(const ResultSetView &)> &pick)
{
    // Search_Type 1 looks for the text, with no id given; load() uses type 0 with an id and no
    // text.
    const ProcResult r = proc::SelectCustomer(db, {.Company_ID = session.Company_ID, .User_ID = session.User_ID, .Customer_ID = 0, .Customer_Type = customerType, .Customer_SearchString = text, .Search_Type = 1});
    if (r.resultSets.isEmpty() || r.resultSet(0).rowCount() == 0)
        return 0;
    const ResultSet &rs = r.resultSet(0);
    // A single match is taken without asking; `pick` is called only for two or more.
    if (rs.rowCount() == 1)
        return rs.value(0, QStringLiteral("Customer_id")).toLongLong();
    // Several matches and nobody to choose: 0, the same answer as for no match, rather than an
    // arbitrary first row.
    if (!pick)
        return 0;
    return pick(ResultSetView{rs.columns, rs.rows});
}

} // namespace kovira::parties
