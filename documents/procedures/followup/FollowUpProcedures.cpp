/*
 * Does the work that follows the storing of a document and serves the reads and writes of the
 * entry form's side dialogs. Voucher_AfterStore is the central path: it marks the source
 * documents, records take-over and workflow state for a new document, and ends with the total in
 * words, calling the smaller procedures here for the first and last step. The other procedures
 * stand alone, each answering one request. Where a query needs the company, it comes from
 * reference::userCompany for the acting user and not from a parameter. The second macro argument
 * is true on the procedures that write and false on those that only read.
 */
#include "documents/procedures/followup/FollowUpProcedures.h"

#include "core/types/Money.h"
#include "core/procedures/LogProcedures.h"
#include "core/procedures/PasswordHash.h"
#include "database/Dialect.h"
#include "documents/procedures/browser/BrowserActions.h"
#include "documents/procedures/print/NumToWords.h"
#include "reference/procedures/ReferenceScope.h"

#include <QRegularExpression>

namespace kovira {

namespace {
// Literals go through fromUtf8 because several hold Greek text; a Latin-1 conversion would garble
// it.
QString s(const char *t) { return QString::fromUtf8(t); }

// "ΤΔΑ-12" of a document, as the dialogs show it in their header.
QString parastatiko(ProcContext &ctx, const QString &alias, const QString &codeAlias)
{
    // Each part has its own COALESCE since joining a NULL in SQL can make the whole text NULL. A
    // document with shortcut ΤΔΑ and no number therefore still shows as "ΤΔΑ-".
    return ctx.dialect().concat({s("COALESCE(%1.vouchercode_shortcut, '')").arg(codeAlias), s("'-'"),
                                 s("COALESCE(%1, '')").arg(ctx.dialect().castText(alias + s(".voucher_number")))});
}
} // namespace

namespace docs::followup {

// VoucherMore_Store matches incoming names against this list and puts the list's own spelling into
// its UPDATE, so a column missing here cannot be written by the dialog. Each entry must be a real
// column of VouchersMores.
const QStringList &moreColumns()
{
    static const QStringList c{s("VoucherMore_ShipmentNumber"),   s("VoucherMore_ShipmentCheck"),       s("VoucherMore_SMSCheck"),
                               s("VoucherMore_BoxNumber"),        s("VoucherMore_TotalWeight"),         s("VoucherMore_ReceiverName"),
                               s("VoucherMore_ReceiverEmail"),    s("VoucherMore_BuyerName"),           s("VoucherMore_ReceiverBranding"),
                               s("VoucherMore_ReceiverAddress"),  s("VoucherMore_ReceiverCity"),        s("VoucherMore_ReceiverZip"),
                               s("VoucherMore_ReceiverPhoneNumber"), s("VoucherMore_ReceiverCountry_id"), s("VoucherMore_FreeField1"),
                               s("VoucherMore_FreeField2"),       s("VoucherMore_Memo")};
    return c;
}

// Removes brackets and all white space first, then drops empty items: "(12, ,15)" becomes "12,,15"
// and then "12,15". It does not check that the items are numbers, so a caller that needs ids must
// test the result itself.
QString plainIdList(const QString &sxetika)
{
    QString t = sxetika;
    t.remove(QRegularExpression(s("[()\\s]")));
    QStringList ids;
    for (const QString &p : t.split(u',', Qt::SkipEmptyParts))
        ids << p;
    return ids.join(u',');
}

} // namespace docs::followup

// Turns the list into distinct ids and runs Voucher_SetSxetikoUsed once for each, so a source
// listed twice, as in "12,15,12", is marked once.
KOVIRA_DEFINE_PROCEDURE(Voucher_SetSxetikaUsed, true, [](ProcContext &ctx) -> int {
    const QString list = docs::followup::plainIdList(ctx.text(s("@id")));
    static const QRegularExpression ids(s("^\\d+(,\\d+)*$"));
    // A document without sources is a normal case: nothing is marked and the call still succeeds.
    if (list.isEmpty())
        return 1;
    // The whole text must be digits separated by single commas before it is split. One bad item
    // fails the call before the first document is marked, so no part of the list is processed
    // alone.
    if (!ids.match(list).hasMatch())
        ctx.fail(s("Μη έγκυρη λίστα παραστατικών."));
    for (qint64 id : IdList::split(IdList::distinct(list)))
        proc::Voucher_SetSxetikoUsed(ctx, {.User_id = ctx.integer(s("@User_id")), .Voucher_ID = id});
    return 1;
});

// Reads the stored total, has fnNum_ToWords spell it out and writes the text back to the same row.
// It must run after the total is stored, and again after each change of it, or the words and the
// figure drift apart.
KOVIRA_DEFINE_PROCEDURE(Voucher_SetTotalInWords, true, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_id")));
    const Binds b{{s("v"), ctx.integer(s("@Voucher_id"))}, {s("c"), company}};
    const QVariant total = ctx.scalar(s("SELECT voucher_totalvalue FROM Vouchers WHERE Voucher_id = :v AND Voucher_Company_ID = :c"), b);
    // Without a total to read, the call is refused with -1 and no UPDATE is run.
    // Voucher_AfterStore checks for a result other than 1 and refuses in turn.
    if (!total.isValid())
        return ctx.refuse(-1);
    Binds w = b;
    w.add(s("w"), fnNum_ToWords(total, 1));
    ctx.exec(s("UPDATE Vouchers SET Voucher_TotalInWords = :w WHERE Voucher_id = :v AND Voucher_Company_ID = :c"), w);
    return 1;
});

// Expects the header row to be stored already, because sources, state and static id are read from
// it and not passed in. The steps depend on the refusals: a missing header or a failed total in
// words ends the whole call with -1.
KOVIRA_DEFINE_PROCEDURE(Voucher_AfterStore, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 voucher = ctx.integer(s("@Voucher_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const ResultSet h = ctx.select(s("SELECT voucher_sxetika_id, Voucher_sxetiko_id, voucher_voucherstate_id, Voucher_StaticID"
                                     " FROM Vouchers WHERE Voucher_id = :v AND Voucher_Company_ID = :c"),
                                   {{s("v"), voucher}, {s("c"), company}});
    if (h.rowCount() != 1)
        return ctx.refuse(-1);
    const QVariantList &row = h.rows.at(0);
    // 1. The documents it was made of.
    const QString several = docs::followup::plainIdList(row.at(0).toString());
    // The list takes precedence over the single source id. With voucher_sxetika_id "(12,15)" and
    // Voucher_sxetiko_id 12, both documents are marked through the list and the single id is not
    // looked at; it counts only when the list is empty and it is above 0.
    if (!several.isEmpty())
        proc::Voucher_SetSxetikaUsed(ctx, {.User_id = user, .id = several});
    else if (row.at(1).toLongLong() > 0)
        proc::Voucher_SetSxetikoUsed(ctx, {.User_id = user, .Voucher_ID = row.at(1).toLongLong()});
    // Take-over and state row belong to the first store. Without this test each edit would insert
    // another VouchersStatesChanges row for a state that was already recorded.
    if (ctx.integer(s("@Edited")) != 1) {
        // 2. Take-over: the new document names the old one, every version of the old one the new.
        if (const qint64 old = ctx.integer(s("@OldStaticID")); old > 0) {
            ctx.exec(s("UPDATE Vouchers SET Voucher_TakeOverStaticID = :o WHERE Voucher_id = :v AND Voucher_Company_ID = :c"),
                     {{s("o"), old}, {s("v"), voucher}, {s("c"), company}});
            ctx.exec(s("UPDATE Vouchers SET Voucher_Canceled = :v WHERE Voucher_StaticID = :o AND Voucher_Company_ID = :c"),
                     {{s("o"), old}, {s("v"), voucher}, {s("c"), company}});
        }
        // 3. The workflow state it was stored in.
        if (const qint64 state = row.at(2).toLongLong(); state > 0) {
            // State changes are kept by static id, which the versions of a document share. A
            // header whose static id is NULL or 0 uses its own Voucher_id instead, so the row
            // still points at a document.
            const qint64 staticId = row.at(3).toLongLong() > 0 ? row.at(3).toLongLong() : voucher;
            ctx.exec(s("INSERT INTO VouchersStatesChanges (VoucherStateChange_Voucher_StaticID, VoucherStateChange_VoucherState_id,"
                       " VoucherStateChange_User_id, VoucherStateChange_ReadDate) VALUES (:st, :s, :u, %1)")
                         .arg(ctx.dialect().now()),
                     {{s("st"), staticId}, {s("s"), state}, {s("u"), user}});
        }
    }
    // 4. The total in words.
    if (proc::Voucher_SetTotalInWords(ctx, {.User_id = user, .Voucher_id = voucher}).returnValue != 1)
        return ctx.refuse(-1);
    return 1;
});

// Finds the user by name, checks the secret code against the stored hash, then moves the current
// version of the document to that user and logs it. The acting user decides the company and is the
// one named as author of the log entry; the found user only becomes the document's owner. Every
// refusal comes before the first write.
KOVIRA_DEFINE_PROCEDURE(UpdateVoucherFromSecretPass, true, [](ProcContext &ctx) -> int {
    const qint64 acting = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, acting);
    // The entered name is trimmed and case-folded here and each stored name is treated the same
    // way in the loop, so " Admin" finds "ADMIN". Changing one side alone would stop names from
    // matching.
    const QString name = ctx.text(s("@Username")).trimmed().toCaseFolded();
    const QString secret = ctx.text(s("@SecretPass"));
    if (name.isEmpty() || secret.isEmpty())
        return ctx.refuse(-1);
    // Names are unique within the company under case folding (the user card's rule).
    const ResultSet users = ctx.select(s("SELECT Security_User_id, Security_User_username, Security_User_secretpass FROM Security_Users"
                                         " WHERE Security_User_Company_ID = :c AND Security_User_active = 1"
                                         " AND Security_User_secretpass IS NOT NULL AND Security_User_secretpass <> ''"),
                                       {{s("c"), company}});
    qint64 found = 0;
    QString foundName;
    for (const QVariantList &row : users.rows)
        if (row.at(1).toString().trimmed().toCaseFolded() == name) {
            // The hash is checked only for the row whose name matches. The break below then ends
            // the search even when the code is wrong, in which case found stays 0 and the call is
            // refused just as for an unknown name.
            if (PasswordHash::verify(secret, row.at(2).toString())) {
                found = row.at(0).toLongLong();
                foundName = row.at(1).toString();
            }
            break;
        }
    if (found <= 0)
        return ctx.refuse(-1);
    const qint64 staticId = ctx.integer(s("@Voucher_id"));
    // @Voucher_id carries a static id here, not a row id. Voucher_myMode = 0 leaves out working
    // copies, which have mode 1, and anything but exactly one remaining row is refused.
    const ResultSet v = ctx.select(s("SELECT Voucher_id, voucher_User_ID FROM Vouchers WHERE Voucher_StaticID = :st AND Voucher_Company_ID = :c"
                                     " AND Voucher_myMode = 0"),
                                   {{s("st"), staticId}, {s("c"), company}});
    if (v.rowCount() != 1)
        return ctx.refuse(-1);
    ctx.exec(s("UPDATE Vouchers SET voucher_User_ID = :u WHERE Voucher_id = :v"), {{s("u"), found}, {s("v"), v.rows.at(0).at(0)}});
    // The previous user's id comes from the row read before the UPDATE, so the log shows both
    // sides of the switch. The name is filled in last, so a "%1" inside it is not taken for a
    // placeholder.
    proc::InsertLog(ctx, {.User_id = acting,
                          .Log_Description = s("Αλλαγή χρήστη παραστατικού %1 (χρήστης %2) σε %3")
                                                 .arg(staticId)
                                                 .arg(v.rows.at(0).at(1).toLongLong())
                                                 .arg(foundName)});
    ctx.setOutput(s("@Switched_User_id"), found);
    return 1;
});

// Sale lines are stock transactions joined to their documents. Document and code must exist for a
// line to appear, whereas a missing product or storage only leaves its title empty.
KOVIRA_DEFINE_PROCEDURE(PricesSold, false, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
    Binds b{{s("c"), company}, {s("p"), ctx.integer(s("@Product_ID"))}};
    QString customer;
    // The customer condition and its :cu value are added together, so the statement never has a
    // placeholder without a value. With @AnyCustomer 1 neither is present and @Customer_ID is
    // ignored.
    if (ctx.integer(s("@AnyCustomer")) != 1) {
        customer = s(" AND t.StorageTransaction_Customer_ID = :cu");
        b.add(s("cu"), ctx.integer(s("@Customer_ID")));
    }
    // Both the transaction and the document must belong to the company. Lines of the same date are
    // ordered by descending id, which keeps the newest-first order stable within a day.
    ctx.returnRows(s("SELECT t.StorageTransaction_id AS storageTransaction_id, t.StorageTransaction_Date, %1 AS Parastatiko,"
                     " pr.product_title AS Product_Title, t.StorageTransaction_ProductQuantity AS storageTransaction_ProductQuantity,"
                     " t.StorageTransaction_ProductPrice AS storageTransaction_Productprice,"
                     " t.StorageTransaction_ProductDiscount AS storageTransaction_ProductDiscount,"
                     " t.StorageTransaction_NetValue AS storageTransaction_NetValue, t.StorageTransaction_FinalPrice,"
                     " v.voucher_discount AS Voucher_discount, st.storage_title AS storage_Title"
                     " FROM StoragesTransactions t"
                     " JOIN Vouchers v ON v.Voucher_id = t.StorageTransaction_Voucher_ID"
                     " JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                     " LEFT JOIN Products pr ON pr.product_id = t.StorageTransaction_Product_ID"
                     " LEFT JOIN ShopsStorages st ON st.storage_ID = t.StorageTransaction_ShopStorage_ID"
                     " WHERE t.StorageTransaction_Company_id = :c AND v.Voucher_Company_ID = :c AND t.StorageTransaction_Product_ID = :p"
                     " AND vc.vouchercode_Type = 1 AND v.Voucher_myMode = 0 AND COALESCE(v.Voucher_Canceled, 0) <> 1%2"
                     " ORDER BY t.StorageTransaction_Date DESC, t.StorageTransaction_id DESC")
                       .arg(parastatiko(ctx, s("v"), s("vc")), customer),
                   b);
    return 1;
});

// Computes the bonus before the document by taking what the document earned from the customer's
// present bonus. With a Customer_Bonus of 50 and 4 earned, oldBonus is 46. This holds only once
// the document's bonus is already included in Customer_Bonus.
KOVIRA_DEFINE_PROCEDURE(BonusPrint, false, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
    const Binds b{{s("s"), ctx.integer(s("@Voucher_StaticID"))}, {s("c"), company}};
    const ResultSet r = ctx.select(s("SELECT %1, v.voucher_totalvalue, COALESCE(cu.Customer_Bonus, 0),"
                                     " (SELECT COALESCE(SUM(t.CustomerTransaction_BonusValue), 0) FROM CustomersTransactions t"
                                     "  WHERE t.CustomerTransaction_Voucher_ID = v.Voucher_id AND t.CustomerTransaction_Company_id = :c)"
                                     " FROM Vouchers v JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                                     " LEFT JOIN Customers cu ON cu.Customer_id = v.voucher_Customer_ID"
                                     " WHERE v.Voucher_StaticID = :s AND v.Voucher_Company_ID = :c AND v.Voucher_myMode = 0"
                                     " ORDER BY v.Voucher_id DESC")
                                       .arg(parastatiko(ctx, s("v"), s("vc"))),
                                   b);
    ResultSet out;
    // The column names are set before looking for a row, so an unknown document gives an empty
    // result that still has its columns.
    out.columns = QStringList{s("Parastatiko"), s("Voucher_TotalValue"), s("Customer_Bonus"), s("CustomerTransaction_BonusValue"), s("oldBonus")};
    if (r.rowCount() > 0) {
        // The query sorts by descending Voucher_id, so the first row is the newest one if several
        // match. A document without a customer has bonus 0 through the COALESCE.
        const QVariantList &row = r.rows.at(0);
        const Money total = Money::fromVariant(row.at(2));
        const Money earned = Money::fromVariant(row.at(3));
        out.rows << QVariantList{row.at(0), Money::fromVariant(row.at(1)).toVariant(), total.toVariant(), earned.toVariant(),
                                 (total - earned).toVariant()};
    }
    ctx.returnRows(out);
    return 1;
});

namespace {
// Shared by VoucherMore and VoucherMore_Store, so both answer with the same columns. The limit
// stands in both places for different reasons: the inner SELECT is used as a single value and may
// give only one row, and the outer one returns the row with the lowest id if there are several.
void returnMore(ProcContext &ctx, qint64 staticId, qint64 company)
{
    ctx.returnRows(s("SELECT m.*, (SELECT %1 FROM Vouchers v JOIN VouchersCodes vc ON vc.vouchercode_id = v.voucher_vouchercode_id"
                     "  WHERE v.Voucher_StaticID = m.VoucherMore_Voucher_StaticID AND v.Voucher_Company_ID = :c AND v.Voucher_myMode = 0"
                     "  ORDER BY v.Voucher_id DESC %2) AS Parastatiko"
                     " FROM VouchersMores m WHERE m.VoucherMore_Voucher_StaticID = :s ORDER BY m.VoucherMore_id %2")
                       .arg(parastatiko(ctx, s("v"), s("vc")), ctx.dialect().limit(1)),
                   {{s("s"), staticId}, {s("c"), company}});
}
} // namespace

// Although it serves a read, it can write: the first opening for a document inserts a row with
// both check marks at 0. From then on the count is above 0 and the existing row is returned
// unchanged.
KOVIRA_DEFINE_PROCEDURE(VoucherMore, true, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
    const qint64 staticId = ctx.integer(s("@Voucher_StaticID"));
    if (ctx.scalar(s("SELECT COUNT(*) FROM VouchersMores WHERE VoucherMore_Voucher_StaticID = :s"), {{s("s"), staticId}}).toLongLong() == 0)
        ctx.exec(s("INSERT INTO VouchersMores (VoucherMore_Voucher_StaticID, VoucherMore_ShipmentCheck, VoucherMore_SMSCheck) VALUES (:s, 0, 0)"),
                 {{s("s"), staticId}});
    returnMore(ctx, staticId, company);
    return 1;
});

// Builds one UPDATE from whichever columns the map contains; columns not in it keep their values.
// The row is created first if the dialog's read has not done so.
KOVIRA_DEFINE_PROCEDURE(VoucherMore_Store, true, [](ProcContext &ctx) -> int {
    const qint64 company = reference::userCompany(ctx, ctx.integer(s("@User_ID")));
    const qint64 staticId = ctx.integer(s("@Voucher_StaticID"));
    const QVariantMap values = ctx.param(s("@Values")).toMap();
    QStringList sets;
    Binds b{{s("s"), staticId}};
    int i = 0;
    // Only the dialog's own columns are written; any other name is refused.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        // The map's key is compared without regard to case, but the column name from moreColumns()
        // is what enters the SQL. An unknown key fails the call, and as this loop runs first, no
        // row has been created by then.
        QString column;
        for (const QString &c : docs::followup::moreColumns())
            if (c.compare(it.key(), Qt::CaseInsensitive) == 0)
                column = c;
        if (column.isEmpty())
            ctx.fail(s("Άγνωστο πεδίο: %1").arg(it.key()));
        // Values get numbered placeholders. A map with VoucherMore_BoxNumber and VoucherMore_Memo
        // gives "VoucherMore_BoxNumber = :v0, VoucherMore_Memo = :v1"; :s is left for the static
        // id.
        const QString bind = s("v%1").arg(i++);
        sets << column + s(" = :") + bind;
        b.add(bind, it.value());
    }
    if (ctx.scalar(s("SELECT COUNT(*) FROM VouchersMores WHERE VoucherMore_Voucher_StaticID = :s"), {{s("s"), staticId}}).toLongLong() == 0)
        ctx.exec(s("INSERT INTO VouchersMores (VoucherMore_Voucher_StaticID, VoucherMore_ShipmentCheck, VoucherMore_SMSCheck) VALUES (:s, 0, 0)"),
                 {{s("s"), staticId}});
    // An empty map leaves nothing to set, and an UPDATE with an empty SET list is not valid SQL.
    // The call then only makes sure the row exists and returns it.
    if (!sets.isEmpty())
        ctx.exec(s("UPDATE VouchersMores SET %1 WHERE VoucherMore_Voucher_StaticID = :s").arg(sets.join(s(", "))), b);
    returnMore(ctx, staticId, company);
    return 1;
});

} // namespace kovira

namespace kovira {

// Empties the user's queue, then refills it through Sms2SendInsert, whose return value becomes
// this call's own. The delete must come first, or it would remove the new entry.
KOVIRA_DEFINE_PROCEDURE(Sms2SendReplace, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    ctx.exec(QStringLiteral("DELETE FROM Sms2Send WHERE Sms2Send_user_id = :u"), {{QStringLiteral("u"), user}});
    // Sms2SendInsert takes its customers as an XML list, so the single id is wrapped as a list of
    // one REC element.
    const QString xml = QString::fromLatin1(IdList::XmlHeader) + QStringLiteral("<REC ID=\"%1\" />").arg(ctx.integer(QStringLiteral("@Customer_id")))
        + QString::fromLatin1(IdList::XmlFooter);
    return ctx.call(QStringLiteral("Sms2SendInsert"), {{QStringLiteral("@User_id"), user}, {QStringLiteral("@Customer_id"), xml}}).returnValue;
});

} // namespace kovira
