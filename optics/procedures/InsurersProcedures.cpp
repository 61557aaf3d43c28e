/*
 * Stores, lists and deletes insurers and the child rows that hang from them, as procedures run
 * against the database for an acting user. A table of list specs gives each kind of child row its
 * table, key, parent column and writable columns, and the generic store, select and delete paths
 * build their SQL from it. Saving a card also runs the child store once per pending row, so both
 * ways in meet the same checks. Rights come from the insurers form, and the acting user's company
 * decides which contracts and branch codes may be touched. Refusals are small return codes whose
 * meaning differs between procedures.
 */
#include "optics/procedures/InsurersProcedures.h"

#include "database/Database.h"
#include "database/Dialect.h"
#include "optics/model/InsurerCredentials.h"
#include "parties/procedures/CustomerStore.h"
#include "parties/procedures/PartyRows.h"
#include "reference/model/CompanyCardModel.h"
#include "reference/model/tables/GroupTables.h"
#include "reference/procedures/ReferenceScope.h"
#include "reference/procedures/tables/InsurerGroups.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kovira::optics {

namespace {

// Decodes as UTF-8 because the same helper carries the Greek messages as well as table, column and
// parameter names.
QString s(const char *text) { return QString::fromUtf8(text); }

} // namespace

// The one description of the child lists. An entry gives, in order, the list number, its table,
// its key column, the column pointing at its parent, the columns a store may write, the delete
// procedure and that procedure's key parameter. The names are put into SQL text as they stand, so
// they must match the schema exactly.
const QList<InsurerListSpec> &insurerLists()
{
    // Built on the first call and kept for the life of the program, so the references handed out
    // by insurerList stay valid. The order matters to Delete_Insurance, which walks it: Policies
    // stand before Subs, and a policy row can point at a sub.
    static const QList<InsurerListSpec> lists{
        {InsurerList::Contacts, s("InsurancesContacts"), s("InsuranceContact_id"), s("InsuranceContact_Insurance_id"),
         {s("InsuranceContact_Order"), s("InsuranceContact_Type"), s("InsuranceContact_Name"), s("InsuranceContact_email"),
          s("InsuranceContact_phone1"), s("InsuranceContact_phone2"), s("InsuranceContact_cell"), s("InsuranceContact_fax1"),
          s("InsuranceContact_fax2"), s("InsuranceContact_tel1ext"), s("InsuranceContact_tel2ext"), s("InsuranceContact_location")},
         s("Delete_InsuranceContact"), s("@InsuranceContact_id")},
        {InsurerList::Policies, s("InsurancesPolicies"), s("InsurancePolicy_id"), s("InsurancePolicy_Insurance_id"),
         {s("InsurancePolicy_InsuranceSub_id"), s("InsurancePolicy_Number"), s("InsurancePolicy_Company"), s("InsurancePolicy_ExpirationDate"),
          s("InsurancePolicy_Inactive"), s("InsurancePolicy_Manual")},
         s("Delete_InsurancePolicies"), s("@InsurancePolicy_id")},
        {InsurerList::Classes, s("InsurancesPoliciesClasses"), s("InsurancePolicyClass_id"), s("InsurancePolicyClass_InsurancePolicy_id"),
         {s("InsurancePolicyClass_Title"), s("InsurancePolicyClass_PercentageOfInvoicePaidByCustomer"), s("InsurancePolicyClass_MaxOfInvoicePaidByCustomer")},
         s("Delete_InsurancePoliciesClass"), s("@InsurancePolicyClass_id")},
        {InsurerList::Subs, s("InsurancesSubs"), s("InsuranceSub_id"), s("InsuranceSub_Insurance_id"), {s("InsuranceSub_Title")},
         s("Delete_InsuranceSub"), s("@InsuranceSub_id")},
        {InsurerList::Contracts, s("InsurancesContracts"), s("InsuranceContract_id"), s("InsuranceContract_Insurance_id"),
         {s("InsuranceContract_Product_Code"), s("InsuranceContract_Product_ID"), s("InsuranceContract_Product_Title"), s("InsuranceContract_Amount"),
          s("InsuranceContract_Product_ToBeCalled")},
         s("Delete_InsuranceContract"), s("@InsuranceContract_id")},
        {InsurerList::BranchCodes, s("InsurancesBranchesCodes"), s("InsuranceBranchCode_id"), s("InsuranceBranchCode_Insurance_id"),
         {s("InsuranceBranchCode_Shop_id"), s("InsuranceBranchCode_Code")}, s("Delete_InsuranceBranchCode"), s("@InsuranceBranchCode_id")},
        {InsurerList::Dispatched, s("InsurancesDispatchedDocuments"), s("InsuranceDispatchedDocument_id"), s("InsuranceDispatchedDocument_Insurance_id"),
         {s("InsuranceDispatchedDocument_Date"), s("InsuranceDispatchedDocument_InvoiceNumber"), s("InsuranceDispatchedDocument_InvoiceNumberTotal"),
          s("InsuranceDispatchedDocument_TrackingNumber"), s("InsuranceDispatchedDocument_Responsible")},
         s("Delete_InsuranceDispatchedDocument"), s("@InsuranceDispatchedDocument_id")},
    };
    return lists;
}

// Finds the spec by its list value, not by position, so entries need not follow the numbering of
// the enum.
const InsurerListSpec &insurerList(InsurerList list)
{
    for (const InsurerListSpec &spec : insurerLists())
        if (spec.list == list)
            return spec;
    // A reference has no null to return, so a list without a spec throws. The procedures check the
    // number's range before coming here, which means a new list value inside that range needs an
    // entry in insurerLists too.
    throw std::out_of_range("insurer list");
}

// The card columns a caller may set through @Values. Insurance_password and
// Insurance_SupervisorCode are left out on purpose of the store's logic: they enter the statement
// through their own action parameters, after their form is checked. Insurance_CustomerGroup_id is
// listed so that it is picked up, but it is then taken out and stored per company.
const QStringList &insurerCardColumns()
{
    static const QStringList c{s("Insurance_ProviderCode"),     s("Insurance_CustomerGroup_id"), s("Insurance_Title"),
                               s("Insurance_Website"),          s("Insurance_ApprovalWebsite"),  s("Insurance_ApprovalFax1"),
                               s("Insurance_ApprovalFax2"),     s("Insurance_TollFreeNumber"),   s("Insurance_username"),
                               s("Insurance_BillingAddress"),   s("Insurance_Logo"),             s("Insurance_AgreementFilePath"),
                               s("Insurance_Enabled")};
    return c;
}

namespace {

// The Store right on the insurers form covers edits of the card and of its child rows, child
// deletes included. Creating an insurer needs New as well, and deleting a whole insurer needs
// Delete instead.
bool mayStore(ProcContext &ctx, qint64 user)
{
    return parties::holdsFormRight(ctx, user, insurersFormName(), s("Store"));
}

bool insurerExists(ProcContext &ctx, qint64 id)
{
    return ctx.scalar(s("SELECT COUNT(*) FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).toLongLong() > 0;
}

// The value of a column of a map, found without regard to case.
QVariant valueOf(const QVariantMap &values, const QString &column)
{
    // Linear search, because QVariantMap looks keys up by exact case while column names arrive in
    // the caller's spelling. If two keys differ only in case, the first in map order wins.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Tells a column that was not sent from one sent as null, which valueOf alone cannot do. The
// stores rely on this: a missing card column stays as it is, while a null one is written.
bool has(const QVariantMap &values, const QString &column)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Whether a contract or branch-code row (existing) belongs to the acting company: a
// contract without a product is every company's.
bool rowOfCompany(ProcContext &ctx, InsurerList list, qint64 rowId, qint64 company)
{
    // The LEFT JOIN keeps contracts without a product, which an inner join would drop before the
    // IS NULL test could accept them. A contract with a product counts for the company that owns
    // the product.
    if (list == InsurerList::Contracts)
        return ctx.scalar(s("SELECT COUNT(*) FROM InsurancesContracts k LEFT JOIN Products p ON p.product_id = k.InsuranceContract_Product_ID"
                            " WHERE k.InsuranceContract_id = :r AND (k.InsuranceContract_Product_ID IS NULL OR p.product_company_id = :c)"),
                          {{s("r"), rowId}, {s("c"), company}})
                   .toLongLong()
               > 0;
    // A branch code has no company of its own; it takes that of its shop. With the inner join, a
    // row whose shop is not found belongs to no company.
    if (list == InsurerList::BranchCodes)
        return ctx.scalar(s("SELECT COUNT(*) FROM InsurancesBranchesCodes b JOIN Shops sh ON sh.shop_id = b.InsuranceBranchCode_Shop_id"
                            " WHERE b.InsuranceBranchCode_id = :r AND sh.shop_company_id = :c"),
                          {{s("r"), rowId}, {s("c"), company}})
                   .toLongLong()
               > 0;
    // The remaining lists name neither a shop nor a product for this check, so their rows are
    // shared by all companies.
    return true;
}

// The insurer (or policy) a child row hangs from, 0 for no such row.
qint64 parentOf(ProcContext &ctx, const InsurerListSpec &spec, qint64 rowId)
{
    // MAX makes the query give one row even when nothing matches; its null then turns into 0. A
    // row whose parent column is null reads as 0 too, so callers treat it like a missing row.
    return ctx.scalar(s("SELECT MAX(%1) FROM %2 WHERE %3 = :r").arg(spec.parent, spec.table, spec.key), {{s("r"), rowId}}).toLongLong();
}

// The end of every child delete: the user may edit insurers, the row exists and, for the
// rows that name a shop or product, is of the acting company.
bool mayDeleteChild(ProcContext &ctx, InsurerList list, const QString &param)
{
    // The tests run from left to right and stop at the first failure, so ownership is asked about
    // a row already known to exist. The caller cannot tell from the result which test failed.
    const qint64 user = ctx.integer(s("@User_id"));
    const InsurerListSpec &spec = insurerList(list);
    const qint64 id = ctx.integer(param);
    return mayStore(ctx, user) && parentOf(ctx, spec, id) > 0 && rowOfCompany(ctx, list, id, reference::userCompany(ctx, user));
}

// The delete for lists whose rows have nothing under them: 1 when deleted, 0 when refused.
// Policies and subs have procedures of their own, because other rows can refer to them.
int deleteChild(ProcContext &ctx, InsurerList list)
{
    const InsurerListSpec &spec = insurerList(list);
    if (!mayDeleteChild(ctx, list, spec.deleteKeyParam))
        return ctx.refuse(0);
    ctx.exec(s("DELETE FROM %1 WHERE %2 = :r").arg(spec.table, spec.key), {{s("r"), ctx.integer(spec.deleteKeyParam)}});
    return 1;
}

} // namespace

} // namespace kovira::optics

using namespace kovira;
using namespace kovira::optics;

// Checks in order (rights, title, customer group, a title another insurer has, Greek-folded,
// for a new insurer and a rename alike), then the card, its credentials, the company's
// group and the pending child rows, all in this one transaction.
KOVIRA_DEFINE_PROCEDURE(Store_Insurance, true,
                 [](ProcContext &ctx) {
                     // An id of 0 or less means a new insurer. @Store_Card at 0 leaves the card
                     // alone and stores just the pending child rows of an existing insurer; the
                     // row version is then neither compared nor raised and goes back as it was
                     // given.
                     const qint64 user = ctx.integer(s("@User_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     qint64 id = ctx.integer(s("@Insurance_id"));
                     const bool inserting = id <= 0;
                     const bool storeCard = ctx.integer(s("@Store_Card")) != 0;
                     const QString form = insurersFormName();
                     // A new insurer takes both rights, Store and New; an edit takes Store alone.
                     if (!mayStore(ctx, user) || (inserting && !parties::holdsFormRight(ctx, user, form, s("New"))))
                         return ctx.refuse(InsurerNoRight);
                     if (!inserting && !insurerExists(ctx, id))
                         return ctx.refuse(InsurerNotFound);
                     // Without a card there would be no insurer row, and so no id for the child
                     // rows to hang from.
                     if (inserting && !storeCard)
                         return ctx.refuse(InsurerNotFound);
                     // The version the caller last read. It is compared in the UPDATE further
                     // down, not here, so that the comparison and the write are one statement.
                     qint64 version = ctx.integer(s("@Insurance_RowVersion"));
                     if (storeCard) {
                         const QVariantMap given = ctx.param(s("@Values")).toMap();
                         QVariantMap values;
                         // Copies the listed columns under the list's own spelling and ignores
                         // other keys. The keys of this map later become column names in the SQL
                         // text, so names from the caller must not get into it directly.
                         for (const QString &c : insurerCardColumns())
                             if (has(given, c))
                                 values.insert(c, valueOf(given, c));
                         // The title is required on each card save, edits included: a map that
                         // leaves it out is refused just like a blank one. Blanks around it are
                         // cut before the comparison and the write.
                         const QString title = values.value(s("Insurance_Title")).toString().trimmed();
                         if (title.isEmpty())
                             return ctx.refuse(InsurerNoTitle);
                         // take() removes the group from the card's values, since it is kept per
                         // company by setInsurerCustomerGroup and must not end up in the statement
                         // on Insurances. Like the title, it has to be sent with every card save.
                         const qint64 group = values.take(s("Insurance_CustomerGroup_id")).toLongLong();
                         if (group <= 0)
                             return ctx.refuse(InsurerNoGroup);
                         const Dialect &d = ctx.dialect();
                         // Both sides go through the dialect's fold, as SQL expressions, so the
                         // stored title and the bound one are compared in the same form. Excluding
                         // the insurer's own id lets an edit keep its title; for a new insurer the
                         // id is 0 or less and excludes nothing.
                         if (ctx.scalar(s("SELECT COUNT(*) FROM Insurances WHERE %1 = %2 AND Insurance_id <> :i")
                                            .arg(d.fold(s("Insurance_Title")), d.fold(s(":t"))),
                                        {{s("t"), title}, {s("i"), id}})
                                 .toLongLong()
                             > 0)
                             return ctx.refuse(InsurerDuplicateTitle);
                         values.insert(s("Insurance_Title"), title);
                         // logoProblem returns an empty text for an acceptable picture. An empty
                         // logo is not tested, because it means removing the picture.
                         const QByteArray logo = values.value(s("Insurance_Logo")).toByteArray();
                         if (!logo.isEmpty() && !reference::CompanyCardModel::logoProblem(logo).isEmpty())
                             return ctx.refuse(InsurerBadLogo);
                         // An empty logo that was sent becomes a null of type byte array, so the
                         // column is cleared rather than filled with zero bytes. A logo that was
                         // not sent stays out of the map and the stored one is kept.
                         if (values.contains(s("Insurance_Logo")) && logo.isEmpty())
                             values.insert(s("Insurance_Logo"), QVariant(QMetaType(QMetaType::QByteArray)));
                         // The credentials, only in their stored forms.
                         switch (ctx.integer(s("@Password_Action"))) {
                         // Action 1 writes the given password, which must already be sealed; an
                         // empty one clears the column. Unsealed text ends in an error with a
                         // message, not a return code, so it does not reach the table.
                         case 1: {
                             const QString sealed = ctx.text(s("@Password"));
                             if (!sealed.isEmpty() && !isSealedInsurerPassword(sealed))
                                 ctx.fail(s("Ο κωδικός χρήστη της ασφάλειας αποθηκεύεται μόνο κρυπτογραφημένος."));
                             values.insert(s("Insurance_password"), sealed.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(sealed));
                             break;
                         }
                         // Action 2 clears the password whatever @Password holds.
                         case 2:
                             values.insert(s("Insurance_password"), QVariant(QMetaType(QMetaType::QString)));
                             break;
                         // With any other action the column is not added to the values, so an edit
                         // keeps the stored password.
                         default:
                             break;
                         }
                         // Action 1 stores the typed code and 2 goes the same way with an empty
                         // one; other values leave the column untouched. Unlike the password, the
                         // code arrives as typed and is converted here.
                         const qint64 codeAction = ctx.integer(s("@SupervisorCode_Action"));
                         if (codeAction == 1 || codeAction == 2) {
                             const QString typed = codeAction == 1 ? ctx.text(s("@SupervisorCode")) : QString();
                             // A typed text in the stored form would be kept as a hash of an unknown code.
                             if (reference::tables::isStoredHash(typed))
                                 ctx.fail(s("Ο κωδικός εποπτείας δεν είναι αποδεκτός."));
                             // What goes into the card is the converted text, not the typed one.
                             // An empty result is written as null.
                             const QString stored = reference::tables::supervisorCodeToStore(typed);
                             values.insert(s("Insurance_SupervisorCode"), stored.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(stored));
                         }
                         // Builds the column list, the marks and the assignments in one pass so
                         // that they stay in step. With Insurance_Enabled and Insurance_Title this
                         // gives the marks :v0 and :v1 and, for an edit, "Insurance_Enabled = :v0,
                         // Insurance_Title = :v1". The map iterates in key order, so the same
                         // columns always give the same statement.
                         Binds b;
                         QStringList cols, marks, sets;
                         int i = 0;
                         for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
                             const QString mark = s("v%1").arg(i++);
                             cols << it.key();
                             marks << u':' + mark;
                             sets << it.key() + s(" = :") + mark;
                             b.add(mark, it.value());
                         }
                         if (inserting) {
                             // RETURNING brings back the new id in the same statement; the
                             // customer group and the child rows below need it.
                             id = ctx.scalar(s("INSERT INTO Insurances (%1) VALUES (%2) RETURNING Insurance_id").arg(cols.join(u','), marks.join(u',')), b)
                                      .toLongLong();
                             // The version is reported as 0 without reading the row back. The
                             // caller's next save matches only if Insurance_RowVersion starts at 0
                             // for a new row.
                             version = 0;
                         } else {
                             b.add(s("id"), id);
                             b.add(s("ver"), version);
                             // Writes the card if nobody has changed it since the caller read it,
                             // and raises the version in the same step. With version 4 given and 4
                             // stored, the row is written and 5 comes back; with 5 already stored
                             // no row matches, nothing is returned and the save ends as
                             // InsurerChanged. The existence check above leaves a version mismatch
                             // as the usual reason for an empty result.
                             const QVariant next = ctx.scalar(s("UPDATE Insurances SET %1, Insurance_RowVersion = Insurance_RowVersion + 1"
                                                                " WHERE Insurance_id = :id AND Insurance_RowVersion = :ver RETURNING Insurance_RowVersion")
                                                                  .arg(sets.join(s(", "))),
                                                              b);
                             if (!next.isValid() || next.isNull())
                                 return ctx.refuse(InsurerChanged);
                             version = next.toLongLong();
                         }
                         // Sets the group for the acting user's company. It has to follow the
                         // insert, since a new insurer has no id before that.
                         tables::setInsurerCustomerGroup(ctx.db(), id, company, group);
                     }
                     // A JSON array of objects with "list", "id", "values" and, for classes,
                     // "parent". Empty or unreadable text parses to an empty array, so no child
                     // rows are stored and the save still succeeds.
                     const QJsonArray children = QJsonDocument::fromJson(ctx.text(s("@Children")).toUtf8()).array();
                     for (const QJsonValue &v : children) {
                         const QJsonObject row = v.toObject();
                         const int list = row.value(s("list")).toInt();
                         // A class hangs from a policy, so it brings its own parent id; the other
                         // lists hang from the insurer just stored, whatever the object says. Ids
                         // given to new rows in this loop are not passed on to later objects, so a
                         // class must name a policy that already has its id.
                         const qint64 parent = list == int(InsurerList::Classes) ? qint64(row.value(s("parent")).toDouble()) : id;
                         // Goes through the procedure rather than straight to the table, so
                         // rights, parent and ownership are checked per row. A missing "id" reads
                         // as 0 and means a new row.
                         const ProcResult r = ctx.call(s("Store_InsuranceChild"),
                                                       {{s("@User_id"), user},
                                                        {s("@List"), list},
                                                        {s("@Parent_id"), parent},
                                                        {s("@Row_id"), qint64(row.value(s("id")).toDouble())},
                                                        {s("@Values"), row.value(s("values")).toObject().toVariantMap()}});
                         // The first row that is not stored ends the save. A duplicate policy
                         // number keeps its own code; the child's other refusals are all reported
                         // as InsurerNotFound.
                         if (r.returnValue != 1)
                             return ctx.refuse(r.returnValue == InsurerDuplicatePolicy ? InsurerDuplicatePolicy : InsurerNotFound);
                     }
                     ctx.setOutput(s("@New_Insurance_id"), id);
                     ctx.setOutput(s("@New_RowVersion"), version);
                     return int(InsurerStored);
                 });

// Inserts or updates one child row of any list and returns 1, 0 when refused, or
// InsurerDuplicatePolicy. A row id of 0 or less inserts. It is called directly for single rows and
// from Store_Insurance for the pending ones.
KOVIRA_DEFINE_PROCEDURE(Store_InsuranceChild, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(s("@User_id"));
                     const qint64 company = reference::userCompany(ctx, user);
                     const int listNo = int(ctx.integer(s("@List")));
                     // The range test takes Contacts as the lowest list number and Dispatched as
                     // the highest. It must come before the cast and insurerList, which throws for
                     // a list without a spec.
                     if (listNo < int(InsurerList::Contacts) || listNo > int(InsurerList::Dispatched) || !mayStore(ctx, user))
                         return ctx.refuse(0);
                     const auto list = InsurerList(listNo);
                     const InsurerListSpec &spec = insurerList(list);
                     const qint64 parent = ctx.integer(s("@Parent_id"));
                     const qint64 rowId = ctx.integer(s("@Row_id"));
                     // The parent of a class is looked up among the policies, the parent of any
                     // other row among the insurers. The same number can exist in both tables, so
                     // the list decides where to look.
                     const bool parentKnown = list == InsurerList::Classes
                                                  ? ctx.scalar(s("SELECT COUNT(*) FROM InsurancesPolicies WHERE InsurancePolicy_id = :p"), {{s("p"), parent}}).toLongLong() > 0
                                                  : insurerExists(ctx, parent);
                     // An existing row must already hang from the given parent, so an edit cannot
                     // move it to another one. A row id that does not exist gives parent 0, which
                     // differs from the known parent and is refused as well.
                     if (!parentKnown || (rowId > 0 && (parentOf(ctx, spec, rowId) != parent || !rowOfCompany(ctx, list, rowId, company))))
                         return ctx.refuse(0);
                     QVariantMap values = ctx.param(s("@Values")).toMap();
                     if (list == InsurerList::BranchCodes) {
                         // A branch code is always of one of the company's shops (the layer checked the id).
                         if (has(values, s("InsuranceBranchCode_Shop_id")) && valueOf(values, s("InsuranceBranchCode_Shop_id")).toLongLong() <= 0)
                             return ctx.refuse(0);
                         // An edit may leave the shop out and keep the stored one, but a new row
                         // has to name it.
                         if (rowId <= 0 && !has(values, s("InsuranceBranchCode_Shop_id")))
                             return ctx.refuse(0);
                     }
                     if (list == InsurerList::Policies) {
                         if (has(values, s("InsurancePolicy_Number"))) {
                             // The trimmed number is both compared and stored, so " 123 " counts
                             // as a duplicate of "123".
                             const QString number = valueOf(values, s("InsurancePolicy_Number")).toString().trimmed();
                             // Overwrites the value under the key as the caller spelled it.
                             // Inserting under the column's own spelling could leave two entries
                             // for one column, differing in case. A blank number becomes null.
                             for (auto it = values.begin(); it != values.end(); ++it)
                                 if (it.key().compare(s("InsurancePolicy_Number"), Qt::CaseInsensitive) == 0)
                                     it.value() = number.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(number);
                             // A number must be unique within its insurer, while policies without
                             // a number may repeat. The row's own id is excluded so that an edit
                             // can keep its number. Unlike the insurer's title, the number is
                             // compared without folding.
                             if (!number.isEmpty()
                                 && ctx.scalar(s("SELECT COUNT(*) FROM InsurancesPolicies WHERE InsurancePolicy_Insurance_id = :p"
                                                 " AND InsurancePolicy_Number = :n AND InsurancePolicy_id <> :r"),
                                               {{s("p"), parent}, {s("n"), number}, {s("r"), rowId}})
                                            .toLongLong()
                                        > 0)
                                 return ctx.refuse(InsurerDuplicatePolicy);
                         }
                         // The sub must belong to the same insurer as the policy. An absent, null
                         // or 0 sub means none and skips the lookup.
                         const qint64 sub = valueOf(values, s("InsurancePolicy_InsuranceSub_id")).toLongLong();
                         if (sub > 0
                             && ctx.scalar(s("SELECT COUNT(*) FROM InsurancesSubs WHERE InsuranceSub_id = :s AND InsuranceSub_Insurance_id = :p"),
                                           {{s("s"), sub}, {s("p"), parent}})
                                        .toLongLong()
                                    == 0)
                             return ctx.refuse(0);
                     }
                     // storeRow gets the spec's column list together with the caller's values, and
                     // the id it returns goes out as @New_Row_id, which is how the caller learns
                     // the id of a new row.
                     ctx.setOutput(s("@New_Row_id"), parties::rows::storeRow(ctx, spec.table, spec.key, spec.parent, parent, rowId, spec.columns, values));
                     return 1;
                 });

// Returns the rows of one list under @Parent_id, which is a policy id for classes and an insurer
// id otherwise. An unknown list number gives 0 and no rows.
KOVIRA_DEFINE_PROCEDURE(SelectInsuranceList, false,
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
                     const int listNo = int(ctx.integer(s("@List")));
                     if (listNo < int(InsurerList::Contacts) || listNo > int(InsurerList::Dispatched))
                         return 0;
                     const InsurerListSpec &spec = insurerList(InsurerList(listNo));
                     // Both binds go to every statement below. Where rows have no company, ":c >
                     // 0" uses the second one and leaves the list empty for a user without a
                     // company.
                     const Binds b{{s("p"), ctx.integer(s("@Parent_id"))}, {s("c"), company}};
                     switch (InsurerList(listNo)) {
                     case InsurerList::Policies:
                         // The LEFT JOIN adds the sub's title and keeps policies that have no sub.
                         ctx.returnRows(s("SELECT r.*, u.InsuranceSub_Title FROM InsurancesPolicies r"
                                          " LEFT JOIN InsurancesSubs u ON u.InsuranceSub_id = r.InsurancePolicy_InsuranceSub_id"
                                          " WHERE r.InsurancePolicy_Insurance_id = :p AND :c > 0 ORDER BY r.InsurancePolicy_id"),
                                        b);
                         break;
                     case InsurerList::Contracts:
                         // Uses the same ownership rule as rowOfCompany, so the contracts listed
                         // are the ones the company can edit and delete. The two conditions must
                         // change together.
                         ctx.returnRows(s("SELECT r.* FROM InsurancesContracts r LEFT JOIN Products p ON p.product_id = r.InsuranceContract_Product_ID"
                                          " WHERE r.InsuranceContract_Insurance_id = :p"
                                          " AND (r.InsuranceContract_Product_ID IS NULL OR p.product_company_id = :c) ORDER BY r.InsuranceContract_id"),
                                        b);
                         break;
                     case InsurerList::BranchCodes:
                         ctx.returnRows(s("SELECT r.*, sh.shop_name FROM InsurancesBranchesCodes r JOIN Shops sh ON sh.shop_id = r.InsuranceBranchCode_Shop_id"
                                          " WHERE r.InsuranceBranchCode_Insurance_id = :p AND sh.shop_company_id = :c ORDER BY sh.shop_name, r.InsuranceBranchCode_id"),
                                        b);
                         break;
                     case InsurerList::Dispatched:
                         // Latest dispatch first; the id settles the order of rows with the same
                         // date.
                         ctx.returnRows(s("SELECT r.* FROM InsurancesDispatchedDocuments r WHERE r.InsuranceDispatchedDocument_Insurance_id = :p AND :c > 0"
                                          " ORDER BY r.InsuranceDispatchedDocument_Date DESC, r.InsuranceDispatchedDocument_id DESC"),
                                        b);
                         break;
                     default:
                         // Contacts, classes and subs need no join, so their statement comes from
                         // the spec alone, in order of the key.
                         ctx.returnRows(s("SELECT r.* FROM %1 r WHERE r.%2 = :p AND :c > 0 ORDER BY r.%3").arg(spec.table, spec.parent, spec.key), b);
                         break;
                     }
                     return 1;
                 });

// Has a right of its own, apart from Store, and returns 0 without it. The column is handed out as
// it is stored, with no unsealing here. An insurer without a password gives 1 and an empty text.
KOVIRA_DEFINE_PROCEDURE(Select_InsurancePassword, false,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(s("@User_id"));
                     if (!parties::holdsFormRight(ctx, user, insurersFormName(), insurerShowPasswordRight()))
                         return 0;
                     ctx.setOutput(s("@Password"), ctx.scalar(s("SELECT Insurance_password FROM Insurances WHERE Insurance_id = :i"),
                                                              {{s("i"), ctx.integer(s("@Insurance_id"))}})
                                                       .toString());
                     return 1;
                 });

// Gives the insurer a branch code for each shop of the user's company that has none yet, with the
// shop's name as the first code. Existing codes stay as they are: with 5 shops of which 2 have a
// code, the first run adds 3 and a second run adds 0.
KOVIRA_DEFINE_PROCEDURE(Import_InsuranceShops, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(s("@User_id"));
                     const qint64 insurer = ctx.integer(s("@Insurance_id"));
                     if (!mayStore(ctx, user) || !insurerExists(ctx, insurer))
                         return ctx.refuse(0);
                     const int added = ctx.exec(s("INSERT INTO InsurancesBranchesCodes (InsuranceBranchCode_Insurance_id, InsuranceBranchCode_Shop_id, InsuranceBranchCode_Code)"
                                                  " SELECT :i, sh.shop_id, sh.shop_name FROM Shops sh WHERE sh.shop_company_id = :c"
                                                  " AND NOT EXISTS (SELECT 1 FROM InsurancesBranchesCodes b WHERE b.InsuranceBranchCode_Insurance_id = :i"
                                                  " AND b.InsuranceBranchCode_Shop_id = sh.shop_id) ORDER BY sh.shop_id"),
                                                {{s("i"), insurer}, {s("c"), reference::userCompany(ctx, user)}})
                                           .numRowsAffected();
                     ctx.setOutput(s("@Added"), added);
                     return 1;
                 });

// An insurer no document names goes with all its rows, of every company.
KOVIRA_DEFINE_PROCEDURE(Delete_Insurance, true,
                 [](ProcContext &ctx) {
                     // Returns -1 without the Delete right or for an unknown insurer, 0 while
                     // documents name it, and 1 when deleted.
                     const qint64 user = ctx.integer(s("@User_id"));
                     const qint64 id = ctx.integer(s("@Insurance_id"));
                     if (!parties::holdsFormRight(ctx, user, insurersFormName(), s("Delete")) || !insurerExists(ctx, id))
                         return ctx.refuse(-1);
                     const Binds b{{s("i"), id}};
                     // Both document tables are counted, so an insurer named just in
                     // VouchersAddsTemp is kept too.
                     if (ctx.scalar(s("SELECT (SELECT COUNT(*) FROM VouchersAdds WHERE VoucherAdd_Insurance_id = :i)"
                                      " + (SELECT COUNT(*) FROM VouchersAddsTemp WHERE VoucherAdd_Insurance_id = :i)"),
                                    b)
                             .toLongLong()
                         > 0)
                         return ctx.refuse(0);
                     // Classes go first, because they reach the insurer through its policies. Once
                     // the policies were gone, the subselect would find nothing and the classes
                     // would stay behind.
                     ctx.exec(s("DELETE FROM InsurancesPoliciesClasses WHERE InsurancePolicyClass_InsurancePolicy_id IN"
                                " (SELECT InsurancePolicy_id FROM InsurancesPolicies WHERE InsurancePolicy_Insurance_id = :i)"),
                              b);
                     // Classes are skipped because their parent column holds a policy id.
                     // Comparing it with the insurer's id would, for insurer 7, delete the classes
                     // of policy 7, whoever's it is.
                     for (const InsurerListSpec &spec : insurerLists())
                         if (spec.list != InsurerList::Classes)
                             ctx.exec(s("DELETE FROM %1 WHERE %2 = :i").arg(spec.table, spec.parent), b);
                     // Removes the customer group of all companies for this insurer, then the
                     // insurer itself once its dependent rows are gone.
                     ctx.exec(s("DELETE FROM InsurancesCompaniesGroups WHERE InsuranceCompanyGroup_Insurance_id = :i"), b);
                     ctx.exec(s("DELETE FROM Insurances WHERE Insurance_id = :i"), b);
                     return 1;
                 });

KOVIRA_DEFINE_PROCEDURE(Delete_InsuranceContact, true, [](ProcContext &ctx) { return deleteChild(ctx, InsurerList::Contacts); });

// A policy no document names goes with its classes.
KOVIRA_DEFINE_PROCEDURE(Delete_InsurancePolicies, true,
                 [](ProcContext &ctx) {
                     // Here -1 stands for refused and 0 for a policy still named by documents,
                     // unlike deleteChild, where 0 means refused.
                     if (!mayDeleteChild(ctx, InsurerList::Policies, s("@InsurancePolicy_id")))
                         return ctx.refuse(-1);
                     const Binds b{{s("p"), ctx.integer(s("@InsurancePolicy_id"))}};
                     if (ctx.scalar(s("SELECT (SELECT COUNT(*) FROM VouchersAdds WHERE VoucherAdd_InsurancePolicy_id = :p)"
                                      " + (SELECT COUNT(*) FROM VouchersAddsTemp WHERE VoucherAdd_InsurancePolicy_id = :p)"),
                                    b)
                             .toLongLong()
                         > 0)
                         return ctx.refuse(0);
                     // The classes are deleted before their policy, so none is left pointing at a
                     // missing one.
                     ctx.exec(s("DELETE FROM InsurancesPoliciesClasses WHERE InsurancePolicyClass_InsurancePolicy_id = :p"), b);
                     ctx.exec(s("DELETE FROM InsurancesPolicies WHERE InsurancePolicy_id = :p"), b);
                     return 1;
                 });

KOVIRA_DEFINE_PROCEDURE(Delete_InsurancePoliciesClass, true, [](ProcContext &ctx) { return deleteChild(ctx, InsurerList::Classes); });

// Returns 1 when deleted, 0 when refused and 2 while a policy still uses the sub. The policies are
// not changed; they must be given another sub or none first.
KOVIRA_DEFINE_PROCEDURE(Delete_InsuranceSub, true,
                 [](ProcContext &ctx) {
                     if (!mayDeleteChild(ctx, InsurerList::Subs, s("@InsuranceSub_id")))
                         return ctx.refuse(0);
                     const Binds b{{s("u"), ctx.integer(s("@InsuranceSub_id"))}};
                     if (ctx.scalar(s("SELECT COUNT(*) FROM InsurancesPolicies WHERE InsurancePolicy_InsuranceSub_id = :u"), b).toLongLong() > 0)
                         return ctx.refuse(2);
                     ctx.exec(s("DELETE FROM InsurancesSubs WHERE InsuranceSub_id = :u"), b);
                     return 1;
                 });

// For contracts and branch codes the shared delete also checks the company, so another company's
// row gives 0 just like a missing one.
KOVIRA_DEFINE_PROCEDURE(Delete_InsuranceContract, true, [](ProcContext &ctx) { return deleteChild(ctx, InsurerList::Contracts); });
KOVIRA_DEFINE_PROCEDURE(Delete_InsuranceBranchCode, true, [](ProcContext &ctx) { return deleteChild(ctx, InsurerList::BranchCodes); });
KOVIRA_DEFINE_PROCEDURE(Delete_InsuranceDispatchedDocument, true, [](ProcContext &ctx) { return deleteChild(ctx, InsurerList::Dispatched); });
