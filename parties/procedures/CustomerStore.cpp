// `StoreCustomer` and `DeleteCustomer`: the card's store, with its checks in order, and
// the delete that deactivates a party still named by other records.
#include "parties/procedures/CustomerStoreDecl.h"
#include "parties/procedures/BranchProcedures.h"
#include "parties/procedures/PartyKind.h"
#include "reference/procedures/NumberingDecl.h"
#include "parties/procedures/CustomerStore.h"
#include "core/procedures/PasswordHash.h"
#include "core/procedures/SecretParameters.h"

#include "reference/procedures/Numbering.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira::parties {

// The list of what a card may write. `run` drops any other column, and `write` puts the names that
// remain straight into its SQL, so the column names there come from this list and not from the
// request. Owner columns such as `Customer_Company_ID` are absent on purpose: `write` sets them
// itself when it inserts.
const QStringList &customerEditableColumns()
{
    static const QStringList columns{
        QStringLiteral("Customer_Shop_id"),
        QStringLiteral("Customer_Code"),
        QStringLiteral("Customer_Lastname"),
        QStringLiteral("Customer_Firstname"),
        QStringLiteral("Customer_FatherName"),
        QStringLiteral("Customer_MotherName"),
        QStringLiteral("Customer_BarCode"),
        QStringLiteral("Customer_AFM"),
        QStringLiteral("Customer_doy_id"),
        QStringLiteral("Customer_job_id"),
        QStringLiteral("Customer_sex"),
        QStringLiteral("Customer_dateofBirth"),
        QStringLiteral("Customer_placeOfBirth"),
        QStringLiteral("Customer_identityNumber"),
        QStringLiteral("Customer_CustomerGroup_id"),
        QStringLiteral("Customer_systhse"),
        QStringLiteral("Customer_NotActive"),
        QStringLiteral("Customer_Active"),
        QStringLiteral("Customer_ExistsInArchive"),
        QStringLiteral("Customer_Address"),
        QStringLiteral("Customer_AddressNumber"),
        QStringLiteral("Customer_City"),
        QStringLiteral("Customer_Zipcode"),
        QStringLiteral("Customer_District"),
        QStringLiteral("Customer_geocode_id"),
        QStringLiteral("Customer_country_id"),
        QStringLiteral("Customer_Phone1"),
        QStringLiteral("Customer_Phone2"),
        QStringLiteral("Customer_CellPhone"),
        QStringLiteral("Customer_Fax"),
        QStringLiteral("Customer_email"),
        QStringLiteral("Customer_web"),
        QStringLiteral("Customer_facebook"),
        QStringLiteral("Customer_contact"),
        QStringLiteral("Customer_smsDisable"),
        QStringLiteral("Customer_emailDisable"),
        QStringLiteral("Customer_discount"),
        QStringLiteral("Customer_creditlimit"),
        QStringLiteral("Customer_GLcode"),
        QStringLiteral("Customer_paymentway_id"),
        QStringLiteral("Customer_shipmentway_id"),
        QStringLiteral("Customer_pricelist_id"),
        QStringLiteral("Customer_bank_id"),
        QStringLiteral("Customer_vatstate_id"),
        QStringLiteral("Customer_VoucherDefaultPrices"),
        QStringLiteral("Customer_AfterDiscountVoucherDefaultPrices"),
        QStringLiteral("Customer_DestinationPlace"),
        QStringLiteral("Customer_ReceiptCard"),
        QStringLiteral("Customer_kepyo"),
        QStringLiteral("Customer_MHF"),
        QStringLiteral("Customer_VatRegistration"),
        QStringLiteral("Customer_noVatDiscount"),
        QStringLiteral("Customer_vatexclude_id"),
        QStringLiteral("Customer_category"),
        QStringLiteral("Customer_RegularProductCategory_id"),
        QStringLiteral("Customer_RegularProductManufacturer_id"),
        QStringLiteral("Customer_RegularProductManufacturerType_id"),
        QStringLiteral("Customer_reminder"),
        QStringLiteral("Customer_Storage2Transfer"),
        QStringLiteral("Customer_freefield1"),
        QStringLiteral("Customer_freefield2"),
        QStringLiteral("Customer_freefield3"),
        QStringLiteral("Customer_tameio_id"),
        QStringLiteral("Customer_doctor_id"),
        QStringLiteral("Customer_ssn"),
        QStringLiteral("Customer_amka"),
        QStringLiteral("Customer_salesman_id"),
        QStringLiteral("Customer_GDPRdate"),
        QStringLiteral("Customer_info"),
        QStringLiteral("Customer_b2bUsername"),
        QStringLiteral("Customer_b2bPassword"),
        QStringLiteral("Customer_b2bisActive"),
        QStringLiteral("Customer_LinkID"),
        QStringLiteral("Customer_LinkSync"),
        QStringLiteral("Customer_eshopUsername"),
        QStringLiteral("Customer_eshopPassword"),
        QStringLiteral("Customer_eshopisActive"),
    };
    return columns;
}

// Every column the card reads: the editable ones and those only the system writes.
const QStringList &customerColumns()
{
    // Appends the editable list, so a column added there is known here without a second entry. The
    // lambda lets the combined list be built once, on the first call.
    static const QStringList columns = [] {
        QStringList all{
            QStringLiteral("Customer_id"),
            QStringLiteral("Customer_Company_ID"),
            QStringLiteral("Customer_CustomerType"),
            QStringLiteral("Customer_User_ID"),
            QStringLiteral("Customer_dateofEntry"),
            QStringLiteral("Customer_Recalc"),
            QStringLiteral("Customer_balance"),
            QStringLiteral("Customer_openbalance"),
            QStringLiteral("Customer_plafon"),
            QStringLiteral("Customer_sumTziros"),
            QStringLiteral("Customer_miktoKerdos"),
            QStringLiteral("Customer_dateofPay"),
            QStringLiteral("Customer_VouchersCounter"),
            QStringLiteral("Customer_VouchersSum"),
            QStringLiteral("Customer_pistwtikaCounter"),
            QStringLiteral("Customer_pistwtikaSum"),
            QStringLiteral("Customer_xrewsh_dateoflast"),
            QStringLiteral("Customer_xrewsh_proodeftika"),
            QStringLiteral("Customer_pistwsh_dateoflast"),
            QStringLiteral("Customer_pistwsh_proodeftika"),
            QStringLiteral("Customer_ekkremhBills"),
            QStringLiteral("Customer_expiredBills"),
            QStringLiteral("Customer_Bonus"),
            QStringLiteral("Customer_BonusPaid"),
        };
        all += customerEditableColumns();
        return all;
    }();
    return columns;
}

// Read on both ways of the data: `maskCustomerSecrets` hides these columns in results, and `write`
// skips or hashes them. The names must be spelled exactly as in `customerEditableColumns`, because
// `write` compares them with case.
const QStringList &customerSecretColumns()
{
    static const QStringList columns{QStringLiteral("Customer_b2bPassword"), QStringLiteral("Customer_eshopPassword")};
    return columns;
}

// Must be the same text when a card is read and when it is stored. `write` recognises an untouched
// password by it; a different text would be hashed and stored as a new password.
QString secretMask() { return secrets::mask(); }

// Null and empty values are left as they are, so a card can still show that no password is stored.
void maskCustomerSecrets(ResultSet &rows)
{
    for (const QString &secret : customerSecretColumns()) {
        // c.* with a joined table may name a column twice; mask every one of that name.
        for (int c = 0; c < rows.columns.size(); ++c) {
            // Case is ignored because a database may report names in another case; PostgreSQL
            // lowers unquoted ones.
            if (rows.columns.at(c).compare(secret, Qt::CaseInsensitive) != 0)
                continue;
            for (QVariantList &row : rows.rows)
                if (!row.at(c).isNull() && !row.at(c).toString().isEmpty())
                    row[c] = secretMask();
        }
    }
}

// Finds the canonical spelling of a column name, ignoring case and outer blanks: ` customer_afm `
// gives `Customer_AFM`. An unknown name gives an empty string, which callers must test for. System
// columns are found too, so a result does not mean that the column may be written.
QString customerColumn(const QString &name)
{
    for (const QString &c : customerColumns())
        if (c.compare(name.trimmed(), Qt::CaseInsensitive) == 0)
            return c;
    return {};
}

QString partyFormName(int customerType) { return partyKind(customerType).formName; }

// Packs a pending branch or contact in the shape `writeChildren` reads. A negative `key` marks a
// new branch that contacts of the same store can refer to.
QVariantMap childRow(qint64 id, qint64 key, const QVariantMap &values)
{
    return {{QStringLiteral("Id"), id}, {QStringLiteral("Key"), key}, {QStringLiteral("Values"), values}};
}

// A right is named by two components: its own, such as `Store`, and that of its parent, the form.
// The join to the parent is needed because the same component name can occur under several forms.
// A user without a row of value 1 does not hold the right.
bool holdsFormRight(ProcContext &ctx, qint64 user, const QString &form, const QString &component)
{
    return ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_usersRights ur"
                                     " JOIN Security_Rights r ON r.Security_Right_id = ur.Security_UserRight_Right_id"
                                     " JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                                     " WHERE ur.Security_UserRight_User_id = :u AND ur.Security_UserRight_value = 1"
                                     " AND r.Security_Right_Type = 2 AND LOWER(r.Security_Right_component) = LOWER(:c)"
                                     " AND LOWER(p.Security_Right_component) = LOWER(:f)"),
                      {{QStringLiteral("u"), user}, {QStringLiteral("c"), component}, {QStringLiteral("f"), form}})
               .toLongLong()
           > 0;
}

// Ignores case because request keys may be spelled in any way. An absent column gives an invalid
// value, whose text is empty, so the checks treat absent and empty alike.
QVariant CustomerStoreChecks::value(const QString &column) const
{
    for (auto it = m_req.values.constBegin(); it != m_req.values.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Runs the checks in a fixed order and returns the first refusal, so the order decides which
// message the user gets. Rights and ownership come before anything about the values, and the party
// is written only after its own checks have passed. A refusal from a child row can still follow
// the write; the caller then has to refuse the whole store.
int CustomerStoreChecks::run()
{
    const PartyKind &kind = partyKind(m_req.customerType);
    // An id of 0 or less means a new party, here and in `write`.
    const bool inserting = m_req.customerId <= 0;
    if (!m_req.storeRecord && inserting)
        return StoreNotFound; // child rows need their party
    const QString form = kind.formName;
    // The company in the request must be the acting user's own. The test for 0 or less is separate
    // because a user without a company would otherwise match a request that names company 0. A new
    // party needs the `New` right on top of `Store`.
    if (reference::userCompany(m_ctx, m_req.userId) != m_req.companyId || m_req.companyId <= 0
        || !holdsFormRight(m_ctx, m_req.userId, form, QStringLiteral("Store"))
        || (inserting && !holdsFormRight(m_ctx, m_req.userId, form, QStringLiteral("New"))))
        return StoreNoRight;
    // The kind is part of the match because the rights above were checked on the form of the
    // requested kind. Without it, a party of one kind could be changed with the rights for the
    // other.
    if (!inserting) {
        const qint64 n = m_ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_id = :id AND Customer_Company_ID = :c"
                                                     " AND Customer_CustomerType = :t"),
                                      {{QStringLiteral("id"), m_req.customerId},
                                       {QStringLiteral("c"), m_req.companyId},
                                       {QStringLiteral("t"), m_req.customerType}})
                             .toLongLong();
        if (n == 0)
            return StoreNotFound;
    }
    // With only child rows to store, the record's values are neither checked nor written. Rights
    // and the party's existence have been tested by this point.
    if (!m_req.storeRecord)
        return writeChildren();
    // Keep only the card's own columns, in their canonical spelling.
    QVariantMap clean;
    for (auto it = m_req.values.constBegin(); it != m_req.values.constEnd(); ++it) {
        const QString c = customerColumn(it.key());
        // `customerColumn` also accepts columns such as `Customer_balance`, which only the system
        // writes; the second test drops them.
        if (!c.isEmpty() && customerEditableColumns().contains(c))
            clean.insert(c, it.value());
    }
    const QVariantMap all = m_req.values;
    m_req.values = clean;

    if (const int r = checkAfm(); r != StoreOk)
        return r;
    if (m_req.takeCode)
        takeCode();
    // Asked after the numbering had its chance, because a new card may arrive without a code.
    if (value(QStringLiteral("Customer_Code")).toString().isEmpty())
        return StoreCodeEmpty;
    if (value(QStringLiteral("Customer_Lastname")).toString().isEmpty())
        return StoreLastnameEmpty;
    if (kind.requiredFieldsParameter) {
        m_req.values = all; // required fields may name any column of the record
        if (const int r = checkRequired(); r != StoreOk)
            return r;
        m_req.values = clean;
    }
    if (const int r = checkCode(); r != StoreOk)
        return r;
    // A number made only of blanks counts as missing.
    if (kind.afmRequired && value(QStringLiteral("Customer_AFM")).toString().trimmed().isEmpty())
        return StoreAfmEmpty;
    // The party goes first: for a new one `write` fills in `m_req.customerId`, and each child row
    // below is stored under that id.
    write();
    return writeChildren();
}

// The pending branches first, so that a new contact can name a new branch by its
// provisional key; then the contacts. Each row goes through its own store procedure (its
// checks included) inside this transaction; one refusal undoes the whole store.
int CustomerStoreChecks::writeChildren()
{
    // Filled while the branches are stored and read while the contacts are. If key -1 was stored
    // as branch 57, a contact that names branch -1 is stored with 57.
    QHash<qint64, qint64> newBranch; // provisional key -> Branch_id
    for (const QVariant &v : std::as_const(m_req.branches)) {
        const QVariantMap row = v.toMap();
        const ProcResult r = proc::StoreBranch(m_ctx, {.User_id = m_req.userId, .Customer_id = m_req.customerId,
                                                       .Branch_id = row.value(QStringLiteral("Id")).toLongLong(),
                                                       .Values = row.value(QStringLiteral("Values")).toMap()});
        // The child procedures answer 1 for a stored row; any other answer stops the loop and
        // refuses the whole store.
        if (r.returnValue != 1)
            return StoreChildRefused;
        // Only rows with a negative key are remembered. Other rows can be named by their real id,
        // so contacts need no translation for them.
        if (const qint64 key = row.value(QStringLiteral("Key")).toLongLong(); key < 0)
            newBranch.insert(key, r.output(QStringLiteral("@New_Branch_id")).toLongLong());
    }
    for (const QVariant &v : std::as_const(m_req.contacts)) {
        const QVariantMap row = v.toMap();
        QVariantMap values = row.value(QStringLiteral("Values")).toMap();
        // The values come as the card sent them, so the column is looked for without regard to
        // case. A null means that no branch is named and goes on unchanged, as does the id of an
        // existing branch.
        for (auto it = values.begin(); it != values.end(); ++it) {
            if (it.key().compare(QStringLiteral("BranchContact_Brach_id"), Qt::CaseInsensitive) != 0 || it.value().isNull())
                continue;
            if (const qint64 branch = it.value().toLongLong(); branch < 0) {
                if (!newBranch.contains(branch))
                    return StoreChildRefused; // names a new branch this store does not carry
                it.value() = newBranch.value(branch);
            }
        }
        const ProcResult r = proc::StoreBranchContact(m_ctx, {.User_id = m_req.userId, .Customer_id = m_req.customerId,
                                                              .BranchContact_id = row.value(QStringLiteral("Id")).toLongLong(),
                                                              .Values = values});
        if (r.returnValue != 1)
            return StoreChildRefused;
    }
    return StoreOk;
}

// Refuses a tax number that another party of the same kind already has, either within the shop
// group or without regard to shops, as the request's settings say. The result code tells the two
// cases apart.
int CustomerStoreChecks::checkAfm()
{
    const QString afm = value(QStringLiteral("Customer_AFM")).toString();
    // An unchanged number passes without a query, so a party that already shares its number can
    // still be edited. A new party with an empty number passes as well when `oldAfm` is empty.
    if (!m_req.uniqueAfm || afm == m_req.oldAfm)
        return StoreOk;
    // `self` keeps the party from being counted as its own duplicate.
    Binds b{{QStringLiteral("t"), m_req.customerType}, {QStringLiteral("self"), m_req.customerId}};
    // Plain equality, so the tax-number index answers (an empty number matches empty and none).
    QString match = QStringLiteral("(c.Customer_AFM = '' OR c.Customer_AFM IS NULL)");
    // `:afm` is bound only together with the text that names it, so the statement and its binds
    // stay matched.
    if (!afm.isEmpty()) {
        match = QStringLiteral("c.Customer_AFM = :afm");
        b.add(QStringLiteral("afm"), afm);
    }
    // Shops without a group, and parties without a shop, count as group 0. They are therefore
    // compared with each other, where a plain comparison of nulls would match nothing.
    if (m_req.uniqueAfmPerShopGroup) {
        b.add(QStringLiteral("shop"), value(QStringLiteral("Customer_Shop_id")).toLongLong());
        const qint64 n = m_ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers c LEFT JOIN Shops s ON s.shop_id = c.Customer_Shop_id"
                                                     " WHERE c.Customer_CustomerType = :t AND %1"
                                                     " AND c.Customer_id <> :self"
                                                     " AND COALESCE(s.shop_ShopGroup_id, 0) ="
                                                     " COALESCE((SELECT shop_ShopGroup_id FROM Shops WHERE shop_id = :shop), 0)")
                                          .arg(match),
                                      b)
                             .toLongLong();
        return n > 0 ? StoreAfmInShopGroup : StoreOk;
    }
    const qint64 n = m_ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers c WHERE c.Customer_CustomerType = :t"
                                                 " AND %1 AND c.Customer_id <> :self")
                                      .arg(match),
                                  b)
                         .toLongLong();
    return n > 0 ? StoreAfmTaken : StoreOk;
}

// Replaces the code shown on the card with one taken from the numbering, but only while it is
// still the proposed one. A code the user changed is left to the later checks.
void CustomerStoreChecks::takeCode()
{
    const QString shown = value(QStringLiteral("Customer_Code")).toString();
    if (shown != m_req.temporaryCode)
        return; // the user typed a code of their own
    // @Type 2 takes the counter first and returns the code of the number taken, so two
    // cards storing at once never get the same code. A prefix no numbering knows gives no
    // code; then the numbering of new customers applies.
    auto takeFrom = [&](qint64 codeId, const QString &prefix) {
        const ProcResult r = proc::Return_Code(m_ctx, {.User_id = m_req.userId, .Code_id = codeId, .Code_BeginWith = prefix, .Type = 2});
        return r.output(QStringLiteral("@Code")).toString();
    };
    // The first try uses the prefix of the shown code and no particular numbering. The second
    // names the request's numbering and passes no prefix. It runs only when the first gave
    // nothing, so a code that was found is not followed by a second one.
    QString code = takeFrom(0, reference::codePrefix(shown, partyKind(m_req.customerType).dotDelimitsPrefix));
    if (code.isEmpty())
        code = takeFrom(m_req.codeForNewCustomer, QString());
    if (code.isEmpty())
        return; // no numbering applies: the shown code stays
    m_req.values.insert(QStringLiteral("Customer_Code"), code);
}

// Goes through the comma-separated list and stops at the first column without a value. An empty
// list requires nothing. With `Customer_AFM, Customer_Phone1` and only the tax number filled in,
// the field reported is `Customer_Phone1`.
int CustomerStoreChecks::checkRequired()
{
    for (const QString &name : m_req.requiredFields.split(u',', Qt::SkipEmptyParts)) {
        const QString column = customerColumn(name);
        // A name that is no column of the record is an error in the setting, not in the card, so
        // it is raised as a failure and not as a refusal.
        if (column.isEmpty())
            m_ctx.fail(QStringLiteral("Το πεδίο %1 δεν βρέθηκε.").arg(name.trimmed()));
        if (value(column).toString().isEmpty()) {
            // Kept as the setting spells it, for the `@Refusal_Field` output.
            m_field = name.trimmed();
            return StoreRequiredField;
        }
    }
    return StoreOk;
}

// An unchanged code passes without a query. Otherwise the code must be free within the company and
// the kind, so parties of different kinds may hold the same code.
int CustomerStoreChecks::checkCode()
{
    const QString code = value(QStringLiteral("Customer_Code")).toString();
    if (code == m_req.oldCode)
        return StoreOk;
    // Codes are the company's own, as a user's role on the server sees them.
    const qint64 n = m_ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_CustomerType = :t"
                                                 " AND Customer_Code = :code AND Customer_id <> :self AND Customer_Company_ID = :company"),
                                  {{QStringLiteral("t"), m_req.customerType},
                                   {QStringLiteral("code"), code},
                                   {QStringLiteral("self"), m_req.customerId},
                                   {QStringLiteral("company"), m_req.companyId}})
                         .toLongLong();
    return n > 0 ? StoreCodeTaken : StoreOk;
}

// Builds one statement from the values that are present. One pass fills the column and marker
// lists for an INSERT and the assignments for an UPDATE, and the id decides which are used.
// Columns missing from the request are not named, so an update leaves them as they were.
void CustomerStoreChecks::write()
{
    Binds b;
    QStringList cols, marks, sets;
    int i = 0;
    // `i` also advances past a skipped column, so marker numbers can have gaps, such as `v0` and
    // `v2`. They only need to be unique.
    for (auto it = m_req.values.constBegin(); it != m_req.values.constEnd(); ++it, ++i) {
        const QString mark = QStringLiteral("v%1").arg(i);
        cols << it.key();
        marks << u':' + mark;
        sets << it.key() + QStringLiteral(" = :") + mark;
        QVariant v = it.value();
        if (customerSecretColumns().contains(it.key())) {
            // The mask means that the user did not touch the password. The column is taken out of
            // all three lists again, so an update keeps the stored hash instead of hashing the
            // mask.
            if (v.toString() == secretMask()) { // unchanged on the card
                cols.removeLast();
                marks.removeLast();
                sets.removeLast();
                continue;
            }
            // A typed password is stored as its hash. An empty one is not hashed, so that clearing
            // the field ends up as a null below and not as the hash of an empty text.
            if (!v.toString().isEmpty())
                v = PasswordHash::make(v.toString());
        }
        // The null keeps the string type, so the driver still knows what kind of value it binds.
        if (v.metaType().id() == QMetaType::QString && v.toString().isEmpty())
            v = QVariant(QMetaType(QMetaType::QString)); // an empty editor stores nothing
        b.add(mark, v);
    }
    b.add(QStringLiteral("company"), m_req.companyId);
    // SQLite has no date type of its own, so the day is written there as ISO text such as
    // `2024-03-09`; the other engine gets a real date.
    const QVariant today = m_ctx.engine() == Engine::SQLite ? QVariant(QDate::currentDate().toString(Qt::ISODate))
                                                            : QVariant(QDate::currentDate());
    if (m_req.customerId > 0) {
        b.add(QStringLiteral("id"), m_req.customerId);
        // A supplier's entry date is the date of its last stored change.
        if (partyKind(m_req.customerType).restampEntryDate) {
            sets << QStringLiteral("Customer_dateofEntry = :today");
            b.add(QStringLiteral("today"), today);
        }
        // An UPDATE with an empty SET list is not valid SQL. The company is repeated in the
        // condition, so the statement itself cannot reach another company's party.
        if (!sets.isEmpty())
            m_ctx.exec(QStringLiteral("UPDATE Customers SET %1 WHERE Customer_id = :id AND Customer_Company_ID = :company")
                           .arg(sets.join(QStringLiteral(", "))),
                       b);
        return;
    }
    // Company, kind, user and entry date come from the checked request and the clock, since the
    // editable list does not let a card send them. `cols` and `marks` must grow together: the
    // values are matched by position.
    cols << QStringLiteral("Customer_Company_ID") << QStringLiteral("Customer_CustomerType") << QStringLiteral("Customer_User_ID")
         << QStringLiteral("Customer_dateofEntry");
    marks << QStringLiteral(":company") << QStringLiteral(":type") << QStringLiteral(":user") << QStringLiteral(":today");
    b.add(QStringLiteral("type"), m_req.customerType);
    b.add(QStringLiteral("user"), m_req.userId);
    b.add(QStringLiteral("today"), today);
    // A party sent without a shop is given the shop of the acting user. An update does not do this
    // and leaves the stored shop alone.
    if (!m_req.values.contains(QStringLiteral("Customer_Shop_id"))) {
        cols << QStringLiteral("Customer_Shop_id");
        marks << QStringLiteral(":shop");
        b.add(QStringLiteral("shop"), reference::userShop(m_ctx, m_req.userId));
    }
    // The new id is kept in the request, where `writeChildren` takes it for the branches and
    // contacts.
    m_req.customerId = m_ctx.scalar(QStringLiteral("INSERT INTO Customers (%1) VALUES (%2) RETURNING Customer_id")
                                        .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                    b)
                           .toLongLong();
}

} // namespace kovira::parties

using namespace kovira;

// The card's store in one transaction, with the card's pending branch and contact rows: a
// refusal keeps nothing, not even a code taken from the numbering, so a refused attempt
// uses up no number and leaves no half-stored party.
KOVIRA_DEFINE_PROCEDURE(StoreCustomer, true,
                 [](ProcContext &ctx) {
                     parties::CustomerStoreRequest r;
                     r.userId = ctx.integer(QStringLiteral("@User_id"));
                     r.companyId = ctx.integer(QStringLiteral("@Company_id"));
                     r.customerId = ctx.integer(QStringLiteral("@Customer_id"));
                     r.customerType = int(ctx.integer(QStringLiteral("@Customer_CustomerType")));
                     r.values = ctx.param(QStringLiteral("@Values")).toMap();
                     r.oldCode = ctx.text(QStringLiteral("@OldCode"));
                     r.oldAfm = ctx.text(QStringLiteral("@OldAFM"));
                     r.takeCode = ctx.flag(QStringLiteral("@TakeCode"));
                     r.temporaryCode = ctx.text(QStringLiteral("@TemporaryCode"));
                     r.codeForNewCustomer = ctx.integer(QStringLiteral("@CodeForNewCustomer"));
                     // Only the value 1 switches the check on; another number leaves it off.
                     r.uniqueAfm = ctx.integer(QStringLiteral("@UniqueAFMEnforced")) == 1;
                     r.uniqueAfmPerShopGroup = ctx.integer(QStringLiteral("@UniqueAFMEnforcedPerShopGroup")) == 1;
                     r.requiredFields = ctx.text(QStringLiteral("@NewCustomerRequiredFields"));
                     r.storeRecord = ctx.flag(QStringLiteral("@StoreRecord"));
                     r.branches = ctx.param(QStringLiteral("@Branches")).toList();
                     r.contacts = ctx.param(QStringLiteral("@Contacts")).toList();
                     // Other kinds are turned away before `run` asks `partyKind` for the form and
                     // its rules.
                     if (r.customerType != 1 && r.customerType != 2)
                         return ctx.refuse(parties::StoreNotFound);
                     parties::CustomerStoreChecks checks(ctx, r);
                     const int outcome = checks.run();
                     // Set before the outcome is examined, so that a refusal for a missing
                     // required field can also say which field it was.
                     ctx.setOutput(QStringLiteral("@Refusal_Field"), checks.refusalField());
                     if (outcome != parties::StoreOk)
                         return ctx.refuse(outcome);
                     // Read after `run`, because a new party has no id until `write` has inserted
                     // it.
                     ctx.setOutput(QStringLiteral("@New_Customer_id"), checks.customerId());
                     ctx.setOutput(QStringLiteral("@Customer_Code"), checks.code());
                     return outcome;
                 });

// 1: deleted with its branches, contacts and phones; 2: other records name the party
// (documents, movements …), so it is deactivated instead; 0: not the company's, or no right.
KOVIRA_DEFINE_PROCEDURE(DeleteCustomer, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
                     const qint64 id = ctx.integer(QStringLiteral("@Customer_ID"));
                     // The company is taken from the acting user and not from a parameter, so the
                     // lookup below finds only parties of that user's company.
                     const qint64 company = reference::userCompany(ctx, user);
                     const QVariant type = ctx.scalar(QStringLiteral("SELECT Customer_CustomerType FROM Customers"
                                                                     " WHERE Customer_id = :id AND Customer_Company_ID = :c"),
                                                      {{QStringLiteral("id"), id}, {QStringLiteral("c"), company}});
                     // The kind must be known before the right can be asked for, because each kind
                     // has its own form. Testing `isValid` first stops the chain when no party was
                     // found.
                     if (company == 0 || !type.isValid()
                         || !parties::holdsFormRight(ctx, user, parties::partyFormName(type.toInt()), QStringLiteral("Delete")))
                         return ctx.refuse(0);
                     // Rows in these tables belong to the party and go with it, so they must not
                     // count as references. If they did, a party with a single branch could only
                     // be deactivated.
                     const QStringList own{QStringLiteral("customers"), QStringLiteral("branches"), QStringLiteral("branchescontacts"),
                                           QStringLiteral("customersphones")};
                     // References are searched by column name: names that end in `customer_id`,
                     // such as `Branch_Customer_id`. The backslash keeps the underscore from
                     // acting as a LIKE wildcard.
                     const auto refs = reference::referencesTo(ctx, id, {QStringLiteral("%customer\\_id")}, own);
                     const Binds b{{QStringLiteral("id"), id}};
                     if (reference::countReferences(refs) > 0) {
                         // The id alone is enough here and in the deletes below, since the lookup
                         // above has tied it to the company. A deactivated party no longer appears
                         // in searches but can still be read by id.
                         ctx.exec(QStringLiteral("UPDATE Customers SET Customer_NotActive = 1 WHERE Customer_id = :id"), b);
                         // Returned directly and not through `refuse`, because a refusal would
                         // undo the deactivation.
                         return 2;
                     }
                     // Goes from the innermost rows outwards: contacts can name a branch, and all
                     // three tables name the party. In this order no remaining row points to one
                     // that is already gone.
                     ctx.exec(QStringLiteral("DELETE FROM BranchesContacts WHERE BranchContact_Customer_id = :id"), b);
                     ctx.exec(QStringLiteral("DELETE FROM Branches WHERE Branch_Customer_id = :id"), b);
                     ctx.exec(QStringLiteral("DELETE FROM CustomersPhones WHERE CustomerPhone_Customer_id = :id"), b);
                     ctx.exec(QStringLiteral("DELETE FROM Customers WHERE Customer_id = :id"), b);
                     return 1;
                 });
