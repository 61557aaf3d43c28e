/*
 * Named procedures that read, copy, create and delete a customer's care records: prescriptions,
 * hearing tests, history entries, trials, point tests, measurements and pressures. Each takes its
 * arguments from the ProcContext, builds SQL text with bound values, and hands results back as row
 * sets, outputs and an outcome number. Rows carry no company of their own, so ownership is traced
 * through the customer: reads join Customers on the company, while most deletes and copies look up
 * the owner first. The helpers at the top hold that shared path, and the table, key and customer
 * column come in as arguments. The outcome numbers for hearings and prescriptions are turned into
 * user texts by the two message functions.
 */
#include "parties/procedures/CareProcedures.h"
#include "database/CompanyCheckWait.h"
#include "parties/procedures/CareColumns.h"
#include "parties/procedures/CustomerStore.h"
#include "parties/procedures/PartyRows.h"
#include "reference/procedures/ReferenceScope.h"
#include "database/CompanyCheckWait.h"

#include <QDate>

namespace kovira::parties {
namespace {

// Reads @User_ID, so a procedure whose argument is spelled @User_id does not go through here but
// passes its user to the rows helpers.
qint64 company(ProcContext &ctx) { return reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_ID"))); }

// The customer's rows of one care table (@Type 1), or the one row of that id (@Type 2),
// always of a customer of the user's company.
void selectRows(ProcContext &ctx, const QString &select, const QString &table, const QString &key, const QString &pointer,
                const QString &idParam, const QString &order, const QString &joins = {}, const Binds &more = {})
{
    // Starts from the caller's binds, because the joins passed in may hold placeholders of their
    // own. Names added below (c or cu, id or p) must not clash with those.
    Binds b = more;
    // A call whose company check rides in this select has not read the user's company yet:
    // the select reads it itself, so the whole call is one statement.
    const QString check = owedCheckColumns(ctx, b);
    // Either the placeholder of a company already read, or a subselect that finds it from the
    // user. Whichever it is, the WHERE clause below compares the customer's company with it.
    QString companyOf = QStringLiteral(":c");
    // An empty text means no check is owed, so the company can be read by its own call. Otherwise
    // the text holds extra select columns, and owedCheckColumns was given the binds to complete.
    if (check.isEmpty())
        b.add(QStringLiteral("c"), company(ctx));
    else {
        // Only :cu is bound in this branch and only :c in the other, so the binds match the
        // placeholders that the statement really contains.
        companyOf = QStringLiteral("(SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = :cu)");
        b.add(QStringLiteral("cu"), ctx.integer(QStringLiteral("@User_ID")));
    }
    // Any @Type other than 2 gives the list of the customer's rows. The id branch ignores
    // @Customer_ID, so there the company condition alone limits what can be read.
    QString where;
    if (ctx.integer(QStringLiteral("@Type")) == 2) {
        where = QStringLiteral("r.%1 = :id").arg(key);
        // idParam differs by procedure, for example @Prescription_ID or @Hearing_ID, while the
        // placeholder is the same :id.
        b.add(QStringLiteral("id"), ctx.integer(idParam));
    } else {
        where = QStringLiteral("r.%1 = :p").arg(pointer);
        b.add(QStringLiteral("p"), ctx.integer(QStringLiteral("@Customer_ID")));
    }
    // The check text is glued straight after the select list, so it has to bring its own leading
    // comma. The extra joins come after Customers, which lets them refer to cu as well as r. All
    // eight texts are filled in by one arg call, so a percent sign inside one of them is not taken
    // for a placeholder. A row of another company gives an empty set, not an error.
    ctx.returnRows(QStringLiteral("SELECT %1%7 FROM %2 r JOIN Customers cu ON cu.Customer_id = r.%3%4"
                                  " WHERE %5 AND cu.Customer_Company_ID = %8 ORDER BY %6")
                       .arg(select, table, pointer, joins, where, order, check, companyOf),
                   b);
}

// Deletes one row whose customer is of the user's company; 1, or 0 for no such row.
int deleteRow(ProcContext &ctx, const QString &table, const QString &key, const QString &pointer, const QString &idParam)
{
    // The procedures that use this helper must declare @User_id in this spelling and pass the name
    // of their own id argument.
    const qint64 id = ctx.integer(idParam);
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    // The owner is found from the row itself and then tested against the user, before anything is
    // deleted. The DELETE below filters by key only, so it depends on this test.
    if (!rows::partyOfUser(ctx, user, rows::ownerOf(ctx, table, key, pointer, id)))
        return ctx.refuse(0);
    // Table and key names cannot be bound, so they are placed in the text; they come from
    // constants or a CareTable. Only the id is a bound value.
    ctx.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(table, key), {{QStringLiteral("id"), id}});
    return 1;
}

// A copy of one row with a new key, same customer: every column but the key.
qint64 copyRow(ProcContext &ctx, const QString &table, const QString &key, qint64 id, const QVariantMap &overrides = {})
{
    // The columns are taken from the result, not from a fixed list, so a column added to the table
    // later is copied too. No company is tested here: callers must have checked the owner first.
    const ResultSet rs = ctx.select(QStringLiteral("SELECT * FROM %1 WHERE %2 = :id").arg(table, key), {{QStringLiteral("id"), id}});
    // Row 0 is read below without a further test, so fail has to leave the procedure at this
    // point.
    if (rs.rowCount() == 0)
        ctx.fail(QStringLiteral("Η εγγραφή δεν βρέθηκε."));
    QStringList cols, marks;
    Binds b;
    // Placeholders are numbered by column position, so the key leaves a gap. With columns id, a, b
    // and key id, the list becomes "a, b" with marks ":v1, :v2".
    for (int i = 0; i < rs.columns.size(); ++i) {
        // Leaving the key out lets the database assign a new one, which RETURNING then gives back.
        // Case is ignored because the result may spell a column differently from the constant.
        if (rs.columns.at(i).compare(key, Qt::CaseInsensitive) == 0)
            continue;
        cols << rs.columns.at(i);
        marks << QStringLiteral(":v%1").arg(i);
        // The old value stands unless an override names this column. An override for a column that
        // the table does not have has no effect.
        QVariant v = rs.rows.at(0).at(i);
        for (auto it = overrides.constBegin(); it != overrides.constEnd(); ++it)
            if (it.key().compare(rs.columns.at(i), Qt::CaseInsensitive) == 0)
                v = it.value();
        b.add(QStringLiteral("v%1").arg(i), v);
    }
    return ctx.scalar(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                          .arg(table, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")), key),
                      b)
        .toLongLong();
}

} // namespace



// Labels of the hearing points, where the position in the list is the X stored in the grid. The
// order is not by frequency: "750", "1.5KHz" and "6KHz" stand at 9, 10 and 11, after "8KHz" at 8.
// Saved rows hold these positions, so inserting or reordering labels would change which point an
// existing X means. The size also sets how many rows CreateHearing writes and the upper bound in
// StoreHearingPoint.
const QStringList &hearingPointLabels()
{
    static const QStringList labels{QStringLiteral("0"),    QStringLiteral("125"),  QStringLiteral("250"),  QStringLiteral("500"),
                                    QStringLiteral("1KHz"), QStringLiteral("2KHz"), QStringLiteral("3KHZ"), QStringLiteral("4KHz"),
                                    QStringLiteral("8KHz"), QStringLiteral("750"),  QStringLiteral("1.5KHz"), QStringLiteral("6KHz")};
    return labels;
}

// Text shown for an outcome of the hearing procedures. Empty means success, so a caller can test
// the text itself; a number not listed here gets the general "not completed" text.
QString hearingMessage(int outcome)
{
    switch (outcome) {
    case HearingDone:
        return {};
    case HearingNotFound:
        return QStringLiteral("Το ακοόγραμμα δεν βρέθηκε.");
    case HearingNoDate:
        return QStringLiteral("Δεν έχετε συμπληρώσει Ημερομηνία");
    case HearingBadPoint:
        return QStringLiteral("Το σημείο του ακοογράμματος δεν υπάρχει.");
    default:
        return QStringLiteral("Η ενέργεια δεν ολοκληρώθηκε.");
    }
}

// The name under which the rights catalogue knows the form. formDeniedSql compares it with the
// stored component without regard to case, and every right asked for here hangs on it.
QString prescriptionFormName() { return QStringLiteral("Tprescription_edit_form"); }

// Same contract as hearingMessage: empty for success, a general text for an unknown number. A new
// outcome needs its own case here, or the user sees only the general text.
QString prescriptionMessage(int outcome)
{
    switch (outcome) {
    case PrescriptionDone:
        return {};
    case PrescriptionNotFound:
        return QStringLiteral("Η συνταγή δεν βρέθηκε.");
    case PrescriptionNoRight:
        return QStringLiteral("Δεν έχετε δικαίωμα για αυτή την ενέργεια στις συνταγές.");
    case PrescriptionHasDocument:
        return QStringLiteral("Η συνταγή δεν διαγράφεται: από αυτήν έχει καταχωρηθεί παραστατικό.");
    case PrescriptionChanged:
        return QStringLiteral("Η συνταγή αποθηκεύτηκε από άλλο χρήστη μετά το άνοιγμά της. Δεν αποθηκεύτηκε τίποτα: "
                              "ανανεώστε την καρτέλα και καταχωρήστε ξανά τις αλλαγές σας.");
    case PrescriptionNoDate:
        return QStringLiteral("Δεν έχετε συμπληρώσει Ημερομηνία Συνταγής");
    default:
        return QStringLiteral("Η ενέργεια δεν ολοκληρώθηκε.");
    }
}

// With a component, asks for that one right of the form, such as "New" or "Delete". With an empty
// component, asks whether the form as a whole is denied: the count must be 0, so a user with no
// entry for the form is allowed and only an explicit 0 shuts it.
bool mayPrescription(ProcContext &ctx, qint64 user, const QString &component)
{
    if (!component.isEmpty())
        return holdsFormRight(ctx, user, prescriptionFormName(), component);
    return ctx.scalar(QStringLiteral("SELECT denied FROM (%1) dn").arg(formDeniedSql()), {{QStringLiteral("u"), user}, {QStringLiteral("f"), prescriptionFormName()}})
               .toLongLong()
           == 0;
}

// Always yields exactly one row, since it is a bare COUNT, and needs :u and :f bound by whoever
// embeds it. That single row is what lets SelectPrescription join it without multiplying
// prescriptions.
QString formDeniedSql()
{
    // The form's own item (no parent), of either catalogue type, held with the value 0.
    return QStringLiteral("SELECT COUNT(*) AS denied FROM Security_usersRights ur"
                          " JOIN Security_Rights fr ON fr.Security_Right_id = ur.Security_UserRight_Right_id"
                          " WHERE ur.Security_UserRight_User_id = :u AND ur.Security_UserRight_value = 0"
                          " AND (fr.Security_Right_Parent_id IS NULL OR fr.Security_Right_Parent_id <= 0)"
                          " AND LOWER(fr.Security_Right_component) = LOWER(:f)");
}

namespace {

// The customer of a prescription of the user's company, 0 for none.
qint64 prescriptionOwner(ProcContext &ctx, qint64 user, qint64 id)
{
    // The owner is looked up first and then tested against the user's company. A missing
    // prescription and one of another company both end as 0, so callers cannot tell them apart and
    // answer "not found" for both.
    const qint64 customer = rows::ownerOf(ctx, QStringLiteral("CustomersPrescriptions"), QStringLiteral("CustomerPrescription_id"),
                                          QStringLiteral("CustomerPrescription_customer_id"), id);
    return rows::partyOfUser(ctx, user, customer) ? customer : 0;
}

// "type title/product title" of a product column of the row, as the choosers show it.
QString productText(const QString &column)
{
    // A scalar subselect, so it adds no join and cannot multiply the outer rows. The column goes
    // into the text as it stands and must be visible in the outer query, for example one of r or
    // sun.
    return QStringLiteral("(SELECT mt.ManufacturerType_title || '/' || pr.product_title FROM Products pr"
                          " LEFT JOIN ProductsManufacturersTypes mt ON mt.ManufacturerType_id = pr.Product_ManufacturerType_id"
                          " WHERE pr.product_id = %1)")
        .arg(column);
}

// Average of two SQL expressions: 31.5 and 32.5 give 32. If either side is null the result is
// null, not the other value.
QString average(const QString &a, const QString &b) { return QStringLiteral("(%1 + %2) / 2").arg(a, b); }

} // namespace
} // namespace kovira::parties

using namespace kovira;
using namespace kovira::parties;

namespace {
// The card's list and the form's read are one statement each, the company check inside.
[[maybe_unused]] const bool kSelectPrescriptionCheckWaits = (waitForCompanyCheck(QStringLiteral("SelectPrescription")), true);
} // namespace

// @Type 1: the customer's prescriptions, newest first, with the salesman's and the doctor's
// names and a frame text per section; @Type 2: one prescription with its customer, company
// and shop, the lens and frame type texts and the contact-lens averages.
KOVIRA_DEFINE_PROCEDURE(SelectPrescription, false, [](ProcContext &ctx) {
    // A user denied the form reads nothing; the check rides in the select.
    QStringList select{QStringLiteral("r.*"), QStringLiteral("s.salesman_name"), QStringLiteral("d.doctor_name")};
    // The denied count is joined on being 0, so for a denied user the join drops every row. The
    // result is then an empty set, with no separate refusal and no second statement. The LEFT
    // JOINs keep prescriptions that have no salesman or doctor.
    QString joins = QStringLiteral(" JOIN (%1) dn ON dn.denied = 0").arg(formDeniedSql()) + QStringLiteral(
                                   " LEFT JOIN Salesmen s ON s.salesman_id = r.customerprescription_Salesman_id"
                                   " LEFT JOIN Doctors d ON d.doctor_id = r.customerprescription_doctor_id");
    // The single prescription carries everything its card shows, so it needs more joins than the
    // list. The list gets the short frame texts of the other branch instead.
    if (ctx.integer(QStringLiteral("@Type")) == 2) {
        select << QStringLiteral("cu.Customer_id AS Customer_ID") << QStringLiteral("cu.Customer_Lastname") << QStringLiteral("cu.Customer_Firstname");
        for (const char *c : {"customer_code", "customer_barcode", "customer_address", "customer_addressNumber", "customer_phone1", "customer_phone2",
                              "customer_cellphone"})
            select << QStringLiteral("cu.") + QLatin1String(c);
        // The company columns come from the customer's company, joined below, and not from the
        // shop of the prescription.
        for (const char *c : {"company_title", "company_address", "company_phone1", "company_fax", "company_email", "company_website", "company_LogoSmall"})
            select << QStringLiteral("co.") + QLatin1String(c);
        select << QStringLiteral("sh.shop_name");
        const QString pre = QStringLiteral("r.customerprescription_");
        // Builds two texts for each section. For "makran" the aliases are Makran_FakoiType and
        // Makran_SkeletosType, read from customerprescription_makran_productRight_id and
        // customerprescription_makran_skeletos_id. The lens text uses the right eye's product
        // only.
        for (const char *sec : {"makran", "mesaia", "plhsion", "polyestiaka"}) {
            const QString section = QLatin1String(sec);
            QString title = section;
            title[0] = title.at(0).toUpper();
            select << productText(pre + section + QStringLiteral("_productRight_id")) + QStringLiteral(" AS ") + title + QStringLiteral("_FakoiType")
                   << productText(pre + section + QStringLiteral("_skeletos_id")) + QStringLiteral(" AS ") + title + QStringLiteral("_SkeletosType");
        }
        // Contact lenses have no frame, so they get a lens text only. The sunglasses products sit
        // in their own table, hence the sun alias instead of r.
        select << productText(pre + QStringLiteral("fakoi_productRight_id")) + QStringLiteral(" AS Fakoi_FakoiType")
               << productText(QStringLiteral("sun.CustomerPrescriptionSun_productRight_id")) + QStringLiteral(" AS Sun_FakoiType")
               << productText(QStringLiteral("sun.CustomerPrescriptionSun_skeletos_id")) + QStringLiteral(" AS Sun_SkeletosType")
               << average(QStringLiteral("r.customerperscription_pd_fakoi_r"), QStringLiteral("r.customerperscription_pd_fakoi_r1"))
                      + QStringLiteral(" AS customerperscription_pdMO_fakoi_r")
               << average(QStringLiteral("r.customerperscription_pd_fakoi_l"), QStringLiteral("r.customerperscription_pd_fakoi_l1"))
                      + QStringLiteral(" AS customerperscription_pdMO_fakoi_l");
        // These joins use cu, which selectRows has already joined before it appends this text. A
        // prescription without a sunglasses row still comes back, with null sun texts; a second
        // sunglasses row would return the prescription twice.
        joins += QStringLiteral(" LEFT JOIN Companies co ON co.company_id = cu.Customer_Company_ID"
                                " LEFT JOIN Shops sh ON sh.shop_id = r.customerPrescription_shop_id"
                                " LEFT JOIN CustomersPrescriptionsSun sun ON sun.CustomerPrescriptionSun_CustomerPrescription_id = r.CustomerPrescription_id");
    } else {
        for (const char *sec : {"makran", "mesaia", "plhsion", "polyestiaka"}) {
            // The first frame code's column is the base name and the second's is the same name
            // with a 1 added, as in makran_skeletos_code and makran_skeletos_code1.
            const QString code = QStringLiteral("r.customerprescription_%1_skeletos_code").arg(QLatin1String(sec));
            // Joins the two frame codes without a loose dash. "A12" and "B7" give "A12 - B7"; if
            // one is null or empty the other stands alone.
            select << QStringLiteral("CASE WHEN COALESCE(%1, '') = '' THEN %2 WHEN COALESCE(%2, '') = '' THEN %1 ELSE %2 || ' - ' || %1 END"
                                     " AS customerprescription_%3_skeletoi")
                          .arg(code + u'1', code, QLatin1String(sec));
        }
    }
    // The binds passed last, u and f, belong to the denied count inside the joins. The id as
    // second sort key gives prescriptions of one day a fixed order, the highest id first.
    selectRows(ctx, select.join(QStringLiteral(", ")), QStringLiteral("CustomersPrescriptions"), QStringLiteral("CustomerPrescription_id"),
               QStringLiteral("CustomerPrescription_customer_id"), QStringLiteral("@Prescription_ID"),
               QStringLiteral("r.customerprescription_date DESC, r.CustomerPrescription_id DESC"), joins,
               {{QStringLiteral("u"), ctx.integer(QStringLiteral("@User_ID"))}, {QStringLiteral("f"), prescriptionFormName()}});
    return 1;
});

// Deletes a prescription with its sunglasses, money and lens-extras rows. Refused when a saved document
// came from it (the document keeps the link), and without the form's "Delete" right. The
// examinations belong to the customer and stay.
KOVIRA_DEFINE_PROCEDURE(DeletePrescription, true, [](ProcContext &ctx) {
    // All three tests come before the first delete, so a refusal leaves every row in place.
    const qint64 id = ctx.integer(QStringLiteral("@Prescription_ID"));
    const qint64 user = ctx.integer(QStringLiteral("@User_ID"));
    // Tested before the right, so a prescription of another company is answered as not found
    // whatever rights the user holds.
    if (prescriptionOwner(ctx, user, id) == 0)
        return ctx.refuse(PrescriptionNotFound);
    if (!mayPrescription(ctx, user, QStringLiteral("Delete")))
        return ctx.refuse(PrescriptionNoRight);
    // The voucher points at the prescription by id, so deleting it would leave that link pointing
    // at nothing. A single such voucher is enough to refuse.
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE voucher_CreatedFromPrescription_id = :id"), {{QStringLiteral("id"), id}}).toLongLong() > 0)
        return ctx.refuse(PrescriptionHasDocument);
    // One bind list serves all five deletes, so each statement must call its placeholder :id.
    const Binds b{{QStringLiteral("id"), id}};
    // The dependent rows go first and the prescription last, so no dependent row is ever left
    // without its parent along the way.
    ctx.exec(QStringLiteral("DELETE FROM CustomersPrescriptionsEconomics WHERE CustomerPrescription_id = :id"), b);
    ctx.exec(QStringLiteral("DELETE FROM CustomersPrescriptionsAdds WHERE CustomerPrescriptionAdd_CustomerPrescription_id = :id"), b);
    // The image rows go too; their files stay in the customer's folder.
    ctx.exec(QStringLiteral("DELETE FROM CustomersPrescriptionsImages WHERE CustomerPrescriptionImage_CustomerPrescription_id = :id"), b);
    ctx.exec(QStringLiteral("DELETE FROM CustomersPrescriptionsSun WHERE CustomerPrescriptionSun_CustomerPrescription_id = :id"), b);
    ctx.exec(QStringLiteral("DELETE FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id"), b);
    return int(PrescriptionDone);
});

// A new prescription of the same customer from the given one: every value, product and
// section flag and its sunglasses row; dated today and written by the user, not converted,
// no Opsys code, and no money row (the new prescription agrees its own prices). Needs the
// form's "New" right. Its id in @NewPrescription_id.
KOVIRA_DEFINE_PROCEDURE(CustomerPrescriptionFromOld, true, [](ProcContext &ctx) {
    const qint64 id = ctx.integer(QStringLiteral("@Prescription_id"));
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    // copyRow makes no company test and keeps the customer, so the owner must be settled here
    // before anything is read for the copy.
    if (prescriptionOwner(ctx, user, id) == 0)
        return ctx.refuse(PrescriptionNotFound);
    if (!mayPrescription(ctx, user, QStringLiteral("New")))
        return ctx.refuse(PrescriptionNoRight);
    // The copy is exact at first, including the old date, writer and conversion flag. The UPDATE
    // below then resets these on the new row only.
    const qint64 copy = copyRow(ctx, QStringLiteral("CustomersPrescriptions"), QStringLiteral("CustomerPrescription_id"), id);
    // The row version starts again at 1, because the copy has no saves of its own yet and would
    // otherwise carry the source's count.
    ctx.exec(QStringLiteral("UPDATE CustomersPrescriptions SET customerprescription_date = :d, customerprescription_user_id = :u,"
                            " customerprescription_IsTransformed = 0, customerprescription_opsysCode = NULL, customerprescription_RowVersion = 1"
                            " WHERE CustomerPrescription_id = :id"),
             {{QStringLiteral("d"), QDate::currentDate().startOfDay()}, {QStringLiteral("u"), user}, {QStringLiteral("id"), copy}});
    // The search uses the old id, since the new prescription has no sunglasses row yet. No row
    // gives no valid value, and the copy below is then skipped.
    const QVariant sun = ctx.scalar(QStringLiteral("SELECT CustomerPrescriptionSun_id FROM CustomersPrescriptionsSun"
                                                   " WHERE CustomerPrescriptionSun_CustomerPrescription_id = :id"),
                                    {{QStringLiteral("id"), id}});
    // The override points the copied row at the new prescription. Without it the old prescription
    // would end up with two sunglasses rows and the new one with none.
    if (sun.isValid() && !sun.isNull())
        copyRow(ctx, QStringLiteral("CustomersPrescriptionsSun"), QStringLiteral("CustomerPrescriptionSun_id"), sun.toLongLong(),
                {{QStringLiteral("CustomerPrescriptionSun_CustomerPrescription_id"), copy}});
    ctx.setOutput(QStringLiteral("@NewPrescription_id"), copy);
    return int(PrescriptionDone);
});

// The customer's hearing tests, newest first, with the hearing aid's title and the
// customer's names for the form's header.
KOVIRA_DEFINE_PROCEDURE(SelectHearing, false, [](ProcContext &ctx) {
    // The customer's names can be selected here because selectRows joins Customers as cu itself.
    // Only the product needs an extra join, and it is a LEFT JOIN so that a test without a hearing
    // aid still appears.
    selectRows(ctx, QStringLiteral("r.*, pr.product_title, cu.customer_lastname, cu.customer_firstname"), QStringLiteral("CustomersHearings"), QStringLiteral("CustomerHearing_ID"),
               QStringLiteral("CustomerHearing_Customer_id"), QStringLiteral("@Hearing_ID"),
               QStringLiteral("r.CustomerHearing_date DESC, r.CustomerHearing_ID DESC"),
               QStringLiteral(" LEFT JOIN Products pr ON pr.product_id = r.CustomerHearing_Product_id"));
    return 1;
});

// Creates a hearing test dated today together with its full grid, every point at 0. The grid has
// to be complete from the start, because StoreHearingPoint only updates rows and never inserts
// one.
KOVIRA_DEFINE_PROCEDURE(CreateHearing, true, [](ProcContext &ctx) {
    const qint64 id = ctx.scalar(QStringLiteral("INSERT INTO CustomersHearings (CustomerHearing_Customer_id, CustomerHearing_date)"
                                                " VALUES (:p, :d) RETURNING CustomerHearing_ID"),
                                 {{QStringLiteral("p"), ctx.integer(QStringLiteral("@Customer_ID"))}, {QStringLiteral("d"), QDate::currentDate()}})
                          .toLongLong();
    // Right ear X 0 to 11, then the left, in one statement.
    QStringList rows;
    // The hearing id and the labels are bound once and used by many rows, which is why the rows
    // below share placeholder names.
    Binds b{{QStringLiteral("h"), id}};
    const QStringList &labels = hearingPointLabels();
    // Two ears times twelve labels give 24 rows. The ear number goes to the RL column, where
    // StoreHearingPoint accepts only 1 and 2.
    for (int ear : {1, 2})
        for (int x = 0; x < labels.size(); ++x) {
            // The second arg fills both places marked %2, so ear 2 at X 9 becomes "(:h, 2, 9, :l9,
            // 0)".
            rows << QStringLiteral("(:h, %1, %2, :l%2, 0)").arg(ear).arg(x);
            // The left ear uses the same label placeholders as the right, so each is bound only on
            // the first pass.
            if (ear == 1)
                b.add(QStringLiteral("l%1").arg(x), labels.at(x));
        }
    ctx.exec(QStringLiteral("INSERT INTO CustomersHearingsGrid (CustomerHearingGrid_CustomerHearing_id, CustomerHearingGrid_RL,"
                            " CustomerHearingGrid_X, CustomerHearingGrid_XLabels, CustomerHearingGrid_Y) VALUES ")
                 + rows.join(QStringLiteral(", ")),
             b);
    ctx.setOutput(QStringLiteral("@New_Hearing_ID"), id);
    return int(HearingDone);
});

// Writes the form's values over the whole hearing row. The UPDATE sets all its columns each time,
// so a field absent from @Hearing is stored as null and does not keep its old value. The grid is
// not touched: its points are saved one at a time by StoreHearingPoint.
KOVIRA_DEFINE_PROCEDURE(StoreHearing, true, [](ProcContext &ctx) {
    const QVariantMap in = ctx.param(QStringLiteral("@Hearing")).toMap();
    // Finds a field of the map without regard to case, since the keys may be spelled differently
    // from the columns. A missing field gives an invalid QVariant, which counts as null in the
    // helpers below.
    auto value = [&](const char *column) {
        for (auto it = in.constBegin(); it != in.constEnd(); ++it)
            if (it.key().compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    };
    // Reads a reference to another table. Null, 0 and negative numbers all mean "none chosen" and
    // become a typed null, so 7 stays 7 while 0 and -1 are stored as null.
    auto key = [&](const char *column) {
        const QVariant v = value(column);
        return v.isNull() || v.toLongLong() <= 0 ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(v.toLongLong());
    };
    QVariant date = value("CustomerHearing_date");
    // The date may come as text or as a date value. Of a text only the first ten characters count,
    // so "2024-03-05T10:30:00" gives 5 March 2024. An empty text, or one in another order such as
    // "05/03/2024", is invalid and ends as HearingNoDate.
    QDate day = date.typeId() == QMetaType::QString ? QDate::fromString(date.toString().left(10), Qt::ISODate) : date.toDate();
    if (!day.isValid())
        return ctx.refuse(HearingNoDate);
    const QVariant doctor = key("CustomerHearing_Doctor_id"), salesman = key("CustomerHearing_Salesman_id"), product = key("customerHearing_Product_id");
    const qint64 c = company(ctx);
    // The doctor, the salesman and the hearing aid are the company's own.
    const qint64 foreign = ctx.scalar(QStringLiteral("SELECT (SELECT COUNT(*) FROM Doctors WHERE doctor_id = :d AND doctor_company_id <> :c)"
                                                     " + (SELECT COUNT(*) FROM Salesmen WHERE salesman_id = :s AND salesman_company_id <> :c)"
                                                     " + (SELECT COUNT(*) FROM Products WHERE product_id = :pr AND product_company_id <> :c)"),
                                      {{QStringLiteral("d"), doctor}, {QStringLiteral("s"), salesman}, {QStringLiteral("pr"), product}, {QStringLiteral("c"), c}})
                                .toLongLong();
    // The count is above 0 when at least one of the three belongs to another company. A null
    // reference matches no row in its subselect and adds nothing, so empty fields pass.
    if (foreign > 0)
        return ctx.refuse(HearingNotFound);
    // Keeps a missing text as null instead of turning it into an empty string, with the type given
    // so that the bind is still a text.
    auto text = [&](const char *column) {
        const QVariant v = value(column);
        return v.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(v.toString());
    };
    // @Customer_ID is written too, so the caller must pass the hearing's customer on every save.
    ctx.exec(QStringLiteral("UPDATE CustomersHearings SET CustomerHearing_Customer_id = :p, CustomerHearing_date = :dt, CustomerHearing_Doctor_id = :d,"
                            " CustomerHearing_Salesman_id = :s, customerHearing_Product_id = :pr, CustomerHearing_Product_Info = :pi,"
                            " CustomerHearing_Info = :i WHERE CustomerHearing_ID = :id"),
             {{QStringLiteral("p"), ctx.integer(QStringLiteral("@Customer_ID"))},
              {QStringLiteral("dt"), day},
              {QStringLiteral("d"), doctor},
              {QStringLiteral("s"), salesman},
              {QStringLiteral("pr"), product},
              {QStringLiteral("pi"), text("CustomerHearing_Product_Info")},
              {QStringLiteral("i"), text("CustomerHearing_Info")},
              {QStringLiteral("id"), ctx.integer(QStringLiteral("@Hearing_ID"))}});
    return int(HearingDone);
});

// Saves the value of one grid point in a single UPDATE that also tests the company, so no separate
// lookup of the hearing is needed.
KOVIRA_DEFINE_PROCEDURE(StoreHearingPoint, true, [](ProcContext &ctx) {
    const qint64 ear = ctx.integer(QStringLiteral("@RL")), x = ctx.integer(QStringLiteral("@X"));
    // X runs from 1 to 11 here. X 0 is refused, so the first grid row of each ear keeps the 0 it
    // was created with.
    if ((ear != 1 && ear != 2) || x < 1 || x >= hearingPointLabels().size())
        return ctx.refuse(HearingBadPoint);
    Binds b{{QStringLiteral("y"), ctx.real(QStringLiteral("@Y"))}, {QStringLiteral("id"), ctx.integer(QStringLiteral("@Hearing_ID"))},
            {QStringLiteral("rl"), ear}, {QStringLiteral("x"), x}, {QStringLiteral("c"), company(ctx)}};
    // Must run before the write, because it may add binds to b and its text goes into the
    // RETURNING list. It stands directly after the grid id there, so it has to begin with a comma
    // when it is not empty.
    const QString check = owedCheckColumns(ctx, b);
    // The subselect limits the update to hearings whose customer is of the company. For another
    // company's hearing nothing is changed and nothing is returned.
    const ResultSet done = ctx.writeCarryingCheck(
        QStringLiteral("UPDATE CustomersHearingsGrid SET CustomerHearingGrid_Y = :y WHERE CustomerHearingGrid_CustomerHearing_id = :id"
                       " AND CustomerHearingGrid_RL = :rl AND CustomerHearingGrid_X = :x AND CustomerHearingGrid_CustomerHearing_id IN"
                       " (SELECT h.CustomerHearing_ID FROM CustomersHearings h JOIN Customers cu ON cu.Customer_id = h.CustomerHearing_Customer_id"
                       " WHERE cu.Customer_Company_ID = :c) RETURNING CustomerHearingGrid_id%1")
            .arg(check),
        b);
    // The returned row is the proof that the point was written. No row means that the hearing or
    // its point does not exist, or that it belongs to another company; all are answered as not
    // found.
    return done.rowCount() == 1 ? int(HearingDone) : ctx.refuse(HearingNotFound);
});

// Returns the grid ordered by ear and then by X, which is the order of hearingPointLabels and not
// of frequency: the row labelled "750" comes after "8KHz". A reader that draws a curve has to
// place the points by label. A hearing of another company gives an empty set, and the outcome is
// still 1.
KOVIRA_DEFINE_PROCEDURE(SelectHearingPoints, false, [](ProcContext &ctx) {
    ctx.returnRows(QStringLiteral("SELECT g.CustomerHearingGrid_RL, g.CustomerHearingGrid_X, g.CustomerHearingGrid_XLabels, g.CustomerHearingGrid_Y"
                                  " FROM CustomersHearingsGrid g"
                                  " JOIN CustomersHearings h ON h.CustomerHearing_ID = g.CustomerHearingGrid_CustomerHearing_id"
                                  " JOIN Customers cu ON cu.Customer_id = h.CustomerHearing_Customer_id"
                                  " WHERE g.CustomerHearingGrid_CustomerHearing_id = :id AND cu.Customer_Company_ID = :c"
                                  " ORDER BY g.CustomerHearingGrid_RL, g.CustomerHearingGrid_X"),
                   {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Hearing_ID"))}, {QStringLiteral("c"), company(ctx)}});
    return 1;
});

// Deletes a hearing test and its grid. It does not use deleteRow, because the grid rows have to go
// as well.
KOVIRA_DEFINE_PROCEDURE(DeleteHearing, true, [](ProcContext &ctx) {
    const qint64 id = ctx.integer(QStringLiteral("@Hearing_ID"));
    if (!rows::partyOfUser(ctx, ctx.integer(QStringLiteral("@User_ID")),
                           rows::ownerOf(ctx, QStringLiteral("CustomersHearings"), QStringLiteral("CustomerHearing_ID"),
                                         QStringLiteral("CustomerHearing_Customer_id"), id)))
        return ctx.refuse(0);
    // Neither delete tests the company, so both rely on the owner test above. The grid goes first,
    // while its hearing still exists.
    ctx.exec(QStringLiteral("DELETE FROM CustomersHearingsGrid WHERE CustomerHearingGrid_CustomerHearing_id = :id"), {{QStringLiteral("id"), id}});
    ctx.exec(QStringLiteral("DELETE FROM CustomersHearings WHERE CustomerHearing_ID = :id"), {{QStringLiteral("id"), id}});
    return 1;
});

// One history entry of the customer (none for -1: a new entry starts empty) with the
// customer's names; then, as a second set, the customer @Customer_ID itself (names and
// sex), which a new entry reads too.
KOVIRA_DEFINE_PROCEDURE(SelectHistory, false, [](ProcContext &ctx) {
    // The entry is found by id and company. An id of -1 matches nothing, so the first set is then
    // empty but is still returned, which keeps the customer in second place.
    Binds b{{QStringLiteral("id"), ctx.integer(QStringLiteral("@History_ID"))}, {QStringLiteral("c"), company(ctx)}};
    QString customer;
    const qint64 party = ctx.integer(QStringLiteral("@Customer_ID"));
    // A given customer narrows the search, so an entry of a different customer is not returned
    // even within the same company. Without one, the id and the company are enough.
    if (party > 0) {
        customer = QStringLiteral(" AND r.history_customer_id = :p");
        b.add(QStringLiteral("p"), party);
    }
    ctx.returnRows(QStringLiteral("SELECT r.*, r.history_date AS History_Date, cu.customer_lastname, cu.customer_firstname FROM customershistory r"
                                  " JOIN Customers cu ON cu.Customer_id = r.history_customer_id"
                                  " WHERE r.history_id = :id AND cu.Customer_Company_ID = :c%1")
                       .arg(customer),
                   b);
    // Does not depend on the first query, so a new entry gets the customer's names and sex
    // although there is no history row to join them from.
    ctx.returnRows(QStringLiteral("SELECT Customer_id, customer_lastname, customer_firstname, customer_sex FROM Customers"
                                  " WHERE Customer_id = :p AND Customer_Company_ID = :c"),
                   {{QStringLiteral("p"), party}, {QStringLiteral("c"), company(ctx)}});
    return 1;
});

// Answers 1 when the entry was deleted and 0 when there is none for the user's company. deleteRow
// also reads @User_id, so this call needs both arguments.
KOVIRA_DEFINE_PROCEDURE(DeleteHistory, true, [](ProcContext &ctx) {
    return deleteRow(ctx, QStringLiteral("customershistory"), QStringLiteral("history_id"), QStringLiteral("history_customer_id"),
                     QStringLiteral("@History_id"));
});

// Table, key and customer column come from the shared description of trials, so a change there
// reaches this delete too.
KOVIRA_DEFINE_PROCEDURE(DeleteCustomerTest, true, [](ProcContext &ctx) {
    const care::CareTable &t = care::trials();
    return deleteRow(ctx, t.table, t.key, t.pointer, QStringLiteral("@Test_id"));
});

// Works as DeleteCustomerTest does, on the table described by pointTests.
KOVIRA_DEFINE_PROCEDURE(DeletePointTest, true, [](ProcContext &ctx) {
    const care::CareTable &t = care::pointTests();
    return deleteRow(ctx, t.table, t.key, t.pointer, QStringLiteral("@PointTest_id"));
});

// Every column of the customer's measurements (@Type 1), or of one measurement (@Type 2).
KOVIRA_DEFINE_PROCEDURE(SelectMeasurement, false, [](ProcContext &ctx) {
    // Measurements are sorted by id alone, so the list shows the latest entered first, whatever
    // date a measurement carries.
    const care::CareTable &t = care::measurements();
    selectRows(ctx, QStringLiteral("r.*"), t.table, t.key, t.pointer, QStringLiteral("@Measurement_ID"),
               QStringLiteral("r.CustomerMeasurement_ID DESC"));
    return 1;
});

// Removes only the measurement row. A prescription made from it by MeasurementToPrescription holds
// its own copy of the values and is not touched.
KOVIRA_DEFINE_PROCEDURE(DeleteMeasurement, true, [](ProcContext &ctx) {
    const care::CareTable &t = care::measurements();
    return deleteRow(ctx, t.table, t.key, t.pointer, QStringLiteral("@Measurement_id"));
});

// A copy of the measurement, every value and date kept, for the same customer.
KOVIRA_DEFINE_PROCEDURE(CustomerMeasurementFromOld, true, [](ProcContext &ctx) {
    const care::CareTable &t = care::measurements();
    const qint64 id = ctx.integer(QStringLiteral("@Measurement_id"));
    // copyRow takes any id it is given, so the owner test has to come first. On a refusal
    // @NewMeasurement_id is not set here.
    if (!rows::partyOfUser(ctx, ctx.integer(QStringLiteral("@User_id")), rows::ownerOf(ctx, t.table, t.key, t.pointer, id)))
        return ctx.refuse(0);
    ctx.setOutput(QStringLiteral("@NewMeasurement_id"), copyRow(ctx, t.table, t.key, id));
    return 1;
});

// A prescription of one kind (0 far and near, 1 multifocal, 2 far, 3 near, 4 intermediate,
// 5 contact lenses, 6 sun) from the new-lens values of a measurement, read as decimals of
// two places; the sun kind also writes the sun row. Both inserts are one transaction.
KOVIRA_DEFINE_PROCEDURE(MeasurementToPrescription, true, [](ProcContext &ctx) {
    // The measurement is the only source of values and of the customer; the caller supplies no
    // more than its id, the kind and the user.
    const qint64 id = ctx.integer(QStringLiteral("@CustomerMeasurement_ID"));
    const int kind = int(ctx.integer(QStringLiteral("@Type")));
    // Set before any test, so that a refusal leaves 0 in the output and not an undefined value.
    // The real id replaces it at the very end.
    ctx.setOutput(QStringLiteral("@NewCustomerPrescription_id"), 0);
    const ResultSet m = ctx.select(QStringLiteral("SELECT * FROM CustomersMeasurements WHERE CustomerMeasurement_ID = :id"), {{QStringLiteral("id"), id}});
    if (m.rowCount() == 0)
        ctx.fail(QStringLiteral("Η μέτρηση δεν βρέθηκε."));
    // The customer is read from the measurement itself, so the new prescription cannot land on a
    // different customer than the one measured.
    const qint64 customer = m.value(0, QStringLiteral("CustomerMeasurement_Customer_ID")).toLongLong();
    if (!rows::partyOfUser(ctx, ctx.integer(QStringLiteral("@User_ID")), customer))
        return ctx.refuse(0);
    // A null that still has the decimal type. It serves both for values missing from the
    // measurement and for sections outside the chosen kind.
    const QVariant nullDecimal(QMetaType(QMetaType::Double));
    // Reads one measured value by its name without the customeroptici_ prefix. Null and blank text
    // stay null, so "not measured" is not confused with 0. Rounding works through whole
    // hundredths: 1.236 becomes 123.6, then 124, then 1.24.
    auto dec = [&](const char *column) {
        const QVariant v = m.value(0, QStringLiteral("customeroptici_") + QLatin1String(column));
        if (v.isNull() || v.toString().trimmed().isEmpty())
            return nullDecimal;
        // Rounded to two places, as the decimal (18,2) they are read into.
        return QVariant(qRound64(v.toDouble() * 100.0) / 100.0);
    };
    // Adds two values that are already rounded, and rounds again to remove floating-point
    // remainders. If either is missing the sum is null: a sphere without an addition gives no near
    // sphere, not the bare sphere.
    auto sum = [&](const char *a, const char *b) {
        const QVariant x = dec(a), y = dec(b);
        if (x.isNull() || y.isNull())
            return nullDecimal;
        return QVariant(qRound64((x.toDouble() + y.toDouble()) * 100.0) / 100.0);
    };
    // Tells whether the chosen kind is one of those listed. Kind 0 appears under both far and
    // near, which is how one call fills two sections.
    auto in = [&](std::initializer_list<int> kinds) { return std::find(kinds.begin(), kinds.end(), kind) != kinds.end(); };
    // cols and values are filled side by side and matched by position in the INSERT. A column
    // added here needs its value at the same place below, before the calls to put.
    QStringList cols{QStringLiteral("CustomerPrescription_customer_id"), QStringLiteral("CustomerPrescription_date"),
                     QStringLiteral("customerprescription_doctor_id"), QStringLiteral("customerprescription_Salesman_ID"),
                     QStringLiteral("customerprescription_user_id"), QStringLiteral("CustomerPrescription_makran_active"),
                     QStringLiteral("CustomerPrescription_plhsion_active"), QStringLiteral("CustomerPrescription_polyestiaka_active"),
                     QStringLiteral("CustomerPrescription_mesaia_active"), QStringLiteral("CustomerPrescription_fakoi_active"),
                     QStringLiteral("CustomerPrescription_sun_active")};
    // The six flags at the end follow the order of the last six columns: far, near, multifocal,
    // intermediate, contact lenses, sun. Kind 0 sets the first two, and each other kind sets one.
    QVariantList values{customer,
                        QDate::currentDate().startOfDay(),
                        m.value(0, QStringLiteral("CustomerMeasurement_Doctor_ID")),
                        m.value(0, QStringLiteral("customeroptici_salesman_id")),
                        ctx.integer(QStringLiteral("@User_ID")),
                        in({0, 2}) ? 1 : 0,
                        in({0, 3}) ? 1 : 0,
                        in({1}) ? 1 : 0,
                        in({4}) ? 1 : 0,
                        in({5}) ? 1 : 0,
                        in({6}) ? 1 : 0};
    // Adds the column even when its section is inactive, with a null value. The INSERT therefore
    // has the same columns for every kind, and only the values differ.
    auto put = [&](bool active, const QString &column, const QVariant &value) {
        cols << column;
        values << (active ? value : nullDecimal);
    };
    // Right then left eye of one section value.
    auto pair = [&](bool active, const QString &column, const char *right, const char *left) {
        put(active, column + QStringLiteral("_r"), dec(right));
        put(active, column + QStringLiteral("_l"), dec(left));
    };
    const QString per = QStringLiteral("customerperscription_"), pre = QStringLiteral("customerprescription_");
    // Far and intermediate take the same measured sphere, cylinder, axis and far distance, so one
    // loop serves both and only the kinds that switch them on differ.
    for (const char *section : {"makran", "mesaia"}) {
        // The string_view makes this a comparison of characters. Two plain char pointers would be
        // compared by address.
        const bool on = section == std::string_view("makran") ? in({0, 2}) : in({4});
        const QString sec = QLatin1String(section);
        pair(on, per + QStringLiteral("sphere_") + sec, "newSPH", "newSPH_l");
        pair(on, per + QStringLiteral("cylinder_") + sec, "newCYL", "newCYL_l");
        pair(on, per + QStringLiteral("axis_") + sec, "newAXIS", "newAXIS_l");
        pair(on, per + QStringLiteral("pd_") + sec, "newPDFar_r", "newPDFar_l");
    }
    // The near sphere is the far sphere plus the addition: +1.00 with +2.00 gives +3.00, and -2.00
    // with +2.50 gives +0.50. Cylinder and axis are taken over unchanged, and the pupil distance
    // is the near one.
    const bool near = in({0, 3});
    put(near, per + QStringLiteral("sphere_plhsion_r"), sum("newSPH", "newADD"));
    put(near, per + QStringLiteral("sphere_plhsion_l"), sum("newSPH_l", "newADD_l"));
    pair(near, per + QStringLiteral("cylinder_plhsion"), "newCYL", "newCYL_l");
    pair(near, per + QStringLiteral("axis_plhsion"), "newAXIS", "newAXIS_l");
    pair(near, per + QStringLiteral("pd_plhsion"), "newPDNear_r", "newPDNear_l");
    // A multifocal lens keeps the far sphere and the addition apart, so nothing is summed here,
    // unlike in the near section.
    const bool multi = in({1});
    pair(multi, pre + QStringLiteral("sphere_polyestiaka"), "newSPH", "newSPH_l");
    pair(multi, pre + QStringLiteral("cylinder_polyestiaka"), "newCYL", "newCYL_l");
    pair(multi, pre + QStringLiteral("axis_polyestiaka"), "newAXIS", "newAXIS_l");
    // These columns do not follow the _r and _l pattern: the right eye has no ending and the left
    // has _l. That is why they are put one by one and not through pair.
    put(multi, pre + QStringLiteral("polyestiaka_AD"), dec("newADD"));
    put(multi, pre + QStringLiteral("polyestiaka_AD_l"), dec("newADD_l"));
    pair(multi, pre + QStringLiteral("Pd_polyestiaka"), "newPDFar_r", "newPDFar_l");
    // The far distances are in _r and _l, and the near ones go beside them in _r1 and _l1, since
    // one lens serves both distances.
    put(multi, pre + QStringLiteral("Pd_polyestiaka_r1"), dec("newPDNear_r"));
    put(multi, pre + QStringLiteral("Pd_polyestiaka_l1"), dec("newPDNear_l"));
    // Contact lenses have measured values of their own, the newFakoi group, and take nothing from
    // the spectacle values used above.
    const bool lenses = in({5});
    pair(lenses, per + QStringLiteral("sphere_fakoi"), "newFakoiSPH", "newFakoiSPH_l");
    pair(lenses, per + QStringLiteral("cylinder_fakoi"), "newFakoiCYL", "newFakoiCYL_l");
    pair(lenses, per + QStringLiteral("axis_fakoi"), "newFakoiAXIS", "newFakoiAXIS_l");
    pair(lenses, per + QStringLiteral("fakoi_kabylothta"), "newFakoiKamp_r", "newFakoiKamp_l");
    pair(lenses, pre + QStringLiteral("Add_fakoi"), "newFakoiADD", "newFakoiADD_l");

    Binds b;
    QStringList marks;
    // Numbers the placeholders by position: the customer is :v0, the date :v1, and so on. It must
    // run after the last put, or later columns would be missing from the binds.
    for (int i = 0; i < cols.size(); ++i) {
        marks << QStringLiteral(":v%1").arg(i);
        b.add(QStringLiteral("v%1").arg(i), values.at(i));
    }
    const qint64 prescription = ctx.scalar(QStringLiteral("INSERT INTO CustomersPrescriptions (%1) VALUES (%2) RETURNING CustomerPrescription_id")
                                               .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                                           b)
                                    .toLongLong();
    // For sun, the main row holds only the flag and no section values, so the measured ones go
    // here. This insert must come second, as it needs the id returned by the first. It takes the
    // far distances and the addition, without a sum.
    if (kind == 6) {
        ctx.exec(QStringLiteral("INSERT INTO CustomersPrescriptionsSun (CustomerPrescriptionSun_CustomerPrescription_id,"
                                " CustomerPrescriptionSun_sphere_sun_r, CustomerPrescriptionSun_sphere_sun_l,"
                                " CustomerPrescriptionSun_cylinder_sun_r, CustomerPrescriptionSun_cylinder_sun_l,"
                                " CustomerPrescriptionSun_axis_sun_r, CustomerPrescriptionSun_axis_sun_l,"
                                " CustomerPrescriptionSun_pd_sun_r, CustomerPrescriptionSun_pd_sun_l,"
                                " CustomerPrescriptionSun_Add_r, CustomerPrescriptionSun_Add_l)"
                                " VALUES (:p, :s, :sl, :c, :cl, :a, :al, :d, :dl, :ad, :adl)"),
                 {{QStringLiteral("p"), prescription},
                  {QStringLiteral("s"), dec("newSPH")},
                  {QStringLiteral("sl"), dec("newSPH_l")},
                  {QStringLiteral("c"), dec("newCYL")},
                  {QStringLiteral("cl"), dec("newCYL_l")},
                  {QStringLiteral("a"), dec("newAXIS")},
                  {QStringLiteral("al"), dec("newAXIS_l")},
                  {QStringLiteral("d"), dec("newPDFar_r")},
                  {QStringLiteral("dl"), dec("newPDFar_l")},
                  {QStringLiteral("ad"), dec("newADD")},
                  {QStringLiteral("adl"), dec("newADD_l")}});
    }
    // Reached only after the inserts have gone through, so a caller that finds a number other than
    // 0 has a complete prescription.
    ctx.setOutput(QStringLiteral("@NewCustomerPrescription_id"), prescription);
    return 1;
});

// Lists pressures by date, with the id deciding between those of one date, so the order does not
// change from one read to the next. @Type 2 reads the single one named by @Pressure_ID.
KOVIRA_DEFINE_PROCEDURE(SelectPressures, false, [](ProcContext &ctx) {
    const care::CareTable &t = care::pressures();
    selectRows(ctx, QStringLiteral("r.*"), t.table, t.key, t.pointer, QStringLiteral("@Pressure_ID"),
               QStringLiteral("r.CustomerPressure_date DESC, r.CustomerPressure_ID DESC"));
    return 1;
});

// Follows the same path as the other single-row deletes: owner test, then DELETE by key, with 0
// when the user's company has no such pressure.
KOVIRA_DEFINE_PROCEDURE(DeletePressure, true, [](ProcContext &ctx) {
    const care::CareTable &t = care::pressures();
    return deleteRow(ctx, t.table, t.key, t.pointer, QStringLiteral("@Pressure_id"));
});
