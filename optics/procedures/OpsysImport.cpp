/*
 * Files the jobs of an Opsys export as prescriptions of the acting user's company. opsysJobValues
 * flattens a reader's job into a map, and the procedure takes a list of such maps. For each map it
 * looks for the job code among the filed prescriptions, then for a customer by name and phone,
 * creates the customer when none matches, and passes a prescription map to StorePrescription. The
 * string keys are the contract between these steps: a key renamed in one place is read as an empty
 * value in the other, with no error.
 */
#include "optics/procedures/OpsysImport.h"

#include "optics/procedures/PrescriptionStore.h"
#include "parties/procedures/CareProcedures.h"
#include "parties/procedures/CustomerStore.h"
#include "parties/procedures/CustomerStoreDecl.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDateTime>

namespace kovira::optics {

QVariantMap opsysJobValues(const opsys::Job &job)
{
    // The side becomes the key's suffix, so the right eye's sphere is "sph_r" and the left one's
    // "sph_l". prescriptionOf builds the same keys when it reads the map, so both have to change
    // together.
    auto eye = [](QVariantMap &m, const opsys::Eye &e, const QString &side) {
        m.insert(QStringLiteral("sph_") + side, e.sph.toVariant());
        m.insert(QStringLiteral("cyl_") + side, e.cyl.toVariant());
        m.insert(QStringLiteral("axis_") + side, e.axis);
        m.insert(QStringLiteral("add_") + side, e.add.toVariant());
        m.insert(QStringLiteral("diametros_") + side, e.diameter);
        m.insert(QStringLiteral("pd_") + side, e.pd.toVariant());
        m.insert(QStringLiteral("sh_") + side, e.height.toVariant());
    };
    // The job's one info text goes in under two keys because prescriptionOf fills two columns from
    // it, the prescription's info and the distance section's memo.
    QVariantMap m{{QStringLiteral("OpsysCode"), job.code},       {QStringLiteral("LastName"), job.lastName},
                  {QStringLiteral("FirstName"), job.firstName},  {QStringLiteral("address"), job.address},
                  {QStringLiteral("zipcode"), job.zipcode},      {QStringLiteral("city"), job.city},
                  {QStringLiteral("phone1"), job.phone1},        {QStringLiteral("phone2"), job.phone2},
                  {QStringLiteral("prinfo"), job.info},          {QStringLiteral("prinfo_rl"), job.info},
                  {QStringLiteral("date"), job.date}};
    eye(m, job.right, QStringLiteral("r"));
    eye(m, job.left, QStringLiteral("l"));
    return m;
}

namespace {

// The company's customer the job names: same folded last and first name and one of the
// job's phones among the customer's; the oldest such customer. 0 when none.
qint64 matchingCustomer(ProcContext &ctx, qint64 company, const QVariantMap &job)
{
    // Blank phones are left out because the query reads a customer's missing phone as an empty
    // string. A blank passed as :p1 or :p2 would match every namesake who lacks one of the phones.
    QStringList phones;
    for (const char *key : {"phone1", "phone2"})
        if (const QString p = job.value(QLatin1String(key)).toString().trimmed(); !p.isEmpty())
            phones << p;
    // A name alone is not enough to identify a customer, so a job without phones gives 0 and the
    // caller creates one.
    if (phones.isEmpty())
        return 0;
    // With a single phone, first() and last() are the same entry, so both placeholders are still
    // bound. Phones are compared exactly after trimming: "555 01" does not match "55501". A
    // customer without a first name matches a job without one. MIN over no rows is NULL, which
    // becomes 0 below.
    const QVariant id = ctx.scalar(
        QStringLiteral("SELECT MIN(Customer_id) FROM Customers WHERE Customer_Company_ID = :co"
                       " AND kfold(Customer_Lastname) = kfold(:last) AND COALESCE(kfold(Customer_Firstname), '') = COALESCE(kfold(:first), '')"
                       " AND (TRIM(COALESCE(Customer_Phone1, '')) IN (:p1, :p2) OR TRIM(COALESCE(Customer_Phone2, '')) IN (:p1, :p2)"
                       " OR TRIM(COALESCE(Customer_CellPhone, '')) IN (:p1, :p2))"),
        {{QStringLiteral("co"), company},
         {QStringLiteral("last"), job.value(QStringLiteral("LastName")).toString().trimmed()},
         {QStringLiteral("first"), job.value(QStringLiteral("FirstName")).toString().trimmed()},
         {QStringLiteral("p1"), phones.first()},
         {QStringLiteral("p2"), phones.last()}});
    return id.isNull() ? 0 : id.toLongLong();
}

// Goes through StoreCustomer, so the store's own refusals for the right, the last name and the
// code apply here too. Customer_id 0 asks for a new customer, and the id the store gives is
// returned for the prescription.
qint64 createdCustomer(ProcContext &ctx, qint64 user, qint64 company, const QVariantMap &job)
{
    auto text = [&](const char *key) { return job.value(QLatin1String(key)).toString().trimmed(); };
    // The code follows the job and not the person: two jobs of one person without phones, coded 17
    // and 18, give two customers, OPSYS-17 and OPSYS-18.
    const QString code = QStringLiteral("OPSYS-") + text("OpsysCode");
    QVariantMap values{{QStringLiteral("Customer_Code"), code},
                       {QStringLiteral("Customer_Lastname"), text("LastName")},
                       {QStringLiteral("Customer_Firstname"), text("FirstName")},
                       {QStringLiteral("Customer_Address"), text("address")},
                       {QStringLiteral("Customer_Zipcode"), text("zipcode")},
                       {QStringLiteral("Customer_City"), text("city")},
                       {QStringLiteral("Customer_Phone1"), text("phone1")},
                       {QStringLiteral("Customer_Phone2"), text("phone2")}};
    const ProcResult r = proc::StoreCustomer(ctx, {.User_id = user, .Company_id = company, .Customer_id = 0, .Customer_CustomerType = 1, .Values = values});
    // A refusal ends the whole import, since a prescription cannot be filed without its customer.
    // The known outcomes get a reason in words and any other shows its number, so a new store
    // outcome still gives a usable message.
    if (r.returnValue != parties::StoreOk) {
        const QString why = r.returnValue == parties::StoreNoRight        ? QStringLiteral("δεν έχετε δικαίωμα καταχώρησης νέου πελάτη")
                            : r.returnValue == parties::StoreLastnameEmpty ? QStringLiteral("η εργασία δεν έχει επώνυμο πελάτη")
                            : r.returnValue == parties::StoreCodeTaken     ? QStringLiteral("ο κωδικός %1 υπάρχει ήδη").arg(code)
                                                                            : QStringLiteral("κωδικός άρνησης %1").arg(r.returnValue);
        ctx.fail(QStringLiteral("Ο πελάτης της εργασίας %1 δεν καταχωρήθηκε: %2. Δεν εισήχθη καμία εργασία.").arg(text("OpsysCode"), why));
    }
    return r.output(QStringLiteral("@New_Customer_id")).toLongLong();
}

// The prescription's distance section from the job; the additions in its prism columns.
QVariantMap prescriptionOf(const QVariantMap &job)
{
    // The job carries only a day, so the date is stored as midnight of it. The makran section is
    // marked active because it is the one section filled here. Both spellings of the column prefix
    // are keys the store receives and have to stay as they are.
    QVariantMap p{{QStringLiteral("customerprescription_opsysCode"), job.value(QStringLiteral("OpsysCode"))},
                  {QStringLiteral("customerprescription_date"), QDateTime(job.value(QStringLiteral("date")).toDate(), QTime(0, 0))},
                  {QStringLiteral("customerprescription_makran_active"), 1},
                  {QStringLiteral("customerperscription_info"), job.value(QStringLiteral("prinfo"))},
                  {QStringLiteral("customerprescription_makran_memo"), job.value(QStringLiteral("prinfo_rl"))}};
    for (const QString side : {QStringLiteral("r"), QStringLiteral("l")}) {
        // Copies one value for the current side: put("sphere", "sph") for "r" reads "sph_r" and
        // writes "customerperscription_sphere_makran_r".
        auto put = [&](const QString &column, const QString &key) {
            p.insert(QStringLiteral("customerperscription_%1_makran_%2").arg(column, side), job.value(key + u'_' + side));
        };
        put(QStringLiteral("sphere"), QStringLiteral("sph"));
        put(QStringLiteral("cylinder"), QStringLiteral("cyl"));
        put(QStringLiteral("axis"), QStringLiteral("axis"));
        put(QStringLiteral("pd"), QStringLiteral("pd"));
        put(QStringLiteral("sh"), QStringLiteral("sh"));
        put(QStringLiteral("prism"), QStringLiteral("add"));
    }
    return p;
}

} // namespace
} // namespace kovira::optics

using namespace kovira;

KOVIRA_DEFINE_PROCEDURE(Opsys_ImportPrescriptions, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    // The company comes from the user and not from the caller, and it limits the search for filed
    // codes and for customers as well as the creation of new ones.
    const qint64 company = reference::userCompany(ctx, user);
    int imported = 0, skipped = 0;
    // Both counts are set before the first exit, so a refused call also gives zeros.
    ctx.setOutput(QStringLiteral("@Imported"), 0);
    ctx.setOutput(QStringLiteral("@Skipped"), 0);
    if (company <= 0)
        return ctx.refuse(0);
    for (const QVariant &item : ctx.param(QStringLiteral("@Jobs")).toList()) {
        const QVariantMap job = item.toMap();
        const QString code = job.value(QStringLiteral("OpsysCode")).toString().trimmed();
        // Asked anew for each job, inside the same transaction, so it also sees the prescriptions
        // stored earlier in this loop. That is how a repeated code is caught: codes 17, 18, 17
        // give two imported and one skipped.
        const bool filed = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions p JOIN Customers c ON c.Customer_id = p.CustomerPrescription_customer_id"
                                                     " WHERE c.Customer_Company_ID = :co AND p.customerprescription_opsysCode = :code"),
                                      {{QStringLiteral("co"), company}, {QStringLiteral("code"), code}})
                               .toLongLong()
                           > 0;
        // A job without a code is skipped too, as a later import of the same file could not
        // recognise it as filed.
        if (code.isEmpty() || filed) {
            ++skipped;
            continue;
        }
        qint64 customer = optics::matchingCustomer(ctx, company, job);
        if (customer == 0)
            customer = optics::createdCustomer(ctx, user, company, job);
        // Prescription_ID 0 and RowVersion 0 ask for a new prescription, as there is no stored row
        // whose version could be compared.
        const ProcResult r = proc::StorePrescription(ctx, {.User_ID = user, .Customer_ID = customer, .Prescription_ID = 0, .RowVersion = 0,
                                                            .Prescription = optics::prescriptionOf(job)});
        // Any outcome but PrescriptionDone fails the import, including the customers and
        // prescriptions made for earlier jobs, so the counts below are reached only when every job
        // was filed or skipped.
        if (r.returnValue != parties::PrescriptionDone)
            ctx.fail(QStringLiteral("Η συνταγή της εργασίας %1 δεν καταχωρήθηκε: %2 Δεν εισήχθη καμία εργασία.").arg(code, parties::prescriptionMessage(r.returnValue)));
        ++imported;
    }
    ctx.setOutput(QStringLiteral("@Imported"), imported);
    ctx.setOutput(QStringLiteral("@Skipped"), skipped);
    return 1;
});
