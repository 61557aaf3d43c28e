/*
 * Keeps one row of additional document data in memory while a dialog edits it. The form state
 * decides whether that row comes from the stored table or from the user's scratch table, so it
 * must be set before the static id, which triggers the read. Choosing an insurer or policy and
 * calculating change only the memory row; store() sends it to the database. The insurer's payment
 * is created by a separate procedure that needs a stored document.
 */
#include "documents/model/save/VoucherAdds.h"
#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "documents/procedures/save/AddsProcedures.h"
#include "reference/procedures/tables/InsurerGroups.h"

#include <QSqlQuery>

namespace kovira::docs {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

const QString kApproval = QStringLiteral("VoucherAdd_ApprovalAmount");
const QString kPercentage = QStringLiteral("VoucherAdd_DeductablePercentage");
const QString kLimit = QStringLiteral("VoucherAdd_DeductableLimit");
const QString kDeductible = QStringLiteral("VoucherAdd_DeductableAmount");
const QString kPayable = QStringLiteral("VoucherAdd_CustomerPayable");

// Tells a field left empty, or holding only spaces, from one holding zero: 0 is a value and
// passes.
bool blank(const QVariant &v) { return !v.isValid() || v.isNull() || v.toString().trimmed().isEmpty(); }

QList<QPair<qint64, QString>> pairs(QSqlQuery &q)
{
    QList<QPair<qint64, QString>> out;
    while (q.next())
        out << qMakePair(q.value(0).toLongLong(), q.value(1).toString());
    return out;
}

} // namespace

// With total 1000, approval 800, percentage 10 and limit 50, x is 80, so the deductible is capped
// at 50, the customer pays 1000 - 800 + 50 = 250 and the insurer 750. With a limit of 100 the
// deductible stays 80, giving 280 and 720. A limit of 0 means a deductible of 0 for amounts that
// are not negative, not an absent cap.
InsuranceShare computeInsuranceShare(Money total, Money approval, Money percentage, Money limit)
{
    const Money x = (approval * (percentage * Money::fromString(u"0.01")).round(4)).round(4);
    InsuranceShare share;
    share.deductible = x >= limit ? limit : x;
    share.payable = total - approval + share.deductible;
    share.payment = (approval - share.deductible).round(2);
    return share;
}

VoucherAdds::VoucherAdds(Database &db, Session &session) : m_db(db), m_session(session) {}

// Discards any unsaved edits in the row and reads it again. A stored document is found by its
// static id, an unsaved one by user and scratch key, in which case the id plays no part in the
// query.
void VoucherAdds::Set_Voucher_StaticID(qint64 staticId)
{
    m_staticId = staticId;
    m_row.clear();
    const QString columns = voucherAddsColumns().join(s(", "));
    QSqlQuery &q = stored() ? m_db.exec(s("SELECT ") + columns + s(" FROM VouchersAdds WHERE VoucherAdd_VoucherStatic_id = :s"), {{s("s"), staticId}})
                            : m_db.exec(s("SELECT ") + columns + s(" FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u AND VoucherAdd_session = :k"),
                                        {{s("u"), m_session.User_ID}, {s("k"), m_session.ScratchKey}});
    const bool found = q.next();
    // Values are taken by position, which holds because the SELECT was joined from the same column
    // list. Without a row every column is still entered, with an invalid value, so the dialog
    // starts from a complete empty set.
    for (int i = 0; i < voucherAddsColumns().size(); ++i)
        m_row.insert(voucherAddsColumns().at(i), found ? q.value(i) : QVariant());
    // The opener reads the insurer and group from the results, so they are filled on loading too
    // and are right even if no insurer is chosen afterwards.
    const qint64 insurer = m_row.value(s("VoucherAdd_Insurance_id")).toLongLong();
    if (insurer > 0) {
        m_resultInsurer = insurer;
        m_resultGroup = tables::insurerCustomerGroup(m_db, insurer, m_session.Company_ID);
    }
}

QVariant VoucherAdds::value(const QString &column) const
{
    for (auto it = m_row.constBegin(); it != m_row.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// Writes under the spelling of the column list, so a name in another case does not create a second
// entry. A name outside the list is ignored without notice.
void VoucherAdds::setValue(const QString &column, const QVariant &value)
{
    for (const QString &c : voucherAddsColumns())
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            m_row.insert(c, value);
}

QList<QPair<qint64, QString>> VoucherAdds::insurers() const
{
    QSqlQuery &q = m_db.exec(s("SELECT Insurance_id, Insurance_Title FROM Insurances ORDER BY Insurance_Title, Insurance_id"));
    return pairs(q);
}

QList<QPair<qint64, QString>> VoucherAdds::doctors() const
{
    // Doctors belong to a company and are filtered by it, unlike the insurers and states, whose
    // queries have no such condition.
    QSqlQuery &q = m_db.exec(s("SELECT doctor_id, doctor_name FROM Doctors WHERE doctor_company_id = :c ORDER BY doctor_name, doctor_id"),
                             {{s("c"), m_session.Company_ID}});
    return pairs(q);
}

QList<QPair<qint64, QString>> VoucherAdds::states() const
{
    QSqlQuery &q = m_db.exec(s("SELECT VoucherState_id, VoucherState_Title FROM VouchersStates ORDER BY VoucherState_order, VoucherState_id"));
    return pairs(q);
}

QList<VoucherAdds::Policy> VoucherAdds::policies(qint64 insurer) const
{
    QList<Policy> out;
    QSqlQuery &q = m_db.exec(s("SELECT InsurancePolicy_id, InsurancePolicy_Number, InsurancePolicy_Company FROM InsurancesPolicies"
                               " WHERE InsurancePolicy_Insurance_id = :i ORDER BY InsurancePolicy_Number, InsurancePolicy_id"),
                             {{s("i"), insurer}});
    while (q.next())
        out << Policy{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
    return out;
}

// The lowest class id wins when a policy has several. The selected columns must keep the order of
// the PolicyClass fields, where the maximum comes before the percentage.
std::optional<VoucherAdds::PolicyClass> VoucherAdds::policyClass(qint64 policy) const
{
    QSqlQuery &q = m_db.exec(s("SELECT InsurancePolicyClass_id, InsurancePolicyClass_Title, InsurancePolicyClass_MaxOfInvoicePaidByCustomer,"
                               " InsurancePolicyClass_PercentageOfInvoicePaidByCustomer FROM InsurancesPoliciesClasses"
                               " WHERE InsurancePolicyClass_InsurancePolicy_id = :p ORDER BY InsurancePolicyClass_id"),
                             {{s("p"), policy}});
    if (!q.next())
        return std::nullopt;
    return PolicyClass{q.value(0).toLongLong(), q.value(1).toString(), Money::fromVariant(q.value(2)), Money::fromVariant(q.value(3))};
}

void VoucherAdds::chooseInsurer(qint64 insurer)
{
    // A stored document that already has an insurer keeps it, and even clearing is refused; one
    // without an insurer may still receive one.
    if (!insurerChangeable() && value(s("VoucherAdd_Insurance_id")).toLongLong() > 0)
        return;
    if (insurer <= 0) {
        m_resultInsurer = m_resultGroup = 0;
        setValue(s("VoucherAdd_Insurance_id"), QVariant());
        setValue(s("VoucherAdd_InsurancePolicy_id"), QVariant());
        setValue(s("VoucherAdd_InsurancePolicyClass_id"), QVariant());
        return;
    }
    m_resultInsurer = insurer;
    m_resultGroup = tables::insurerCustomerGroup(m_db, insurer, m_session.Company_ID);
    // Compared before the new insurer is written. A policy and class belong to their insurer, so
    // they are dropped on a change, while choosing the same insurer again keeps them.
    if (value(s("VoucherAdd_Insurance_id")).toLongLong() != insurer) {
        setValue(s("VoucherAdd_InsurancePolicy_id"), QVariant());
        setValue(s("VoucherAdd_InsurancePolicyClass_id"), QVariant());
    }
    setValue(s("VoucherAdd_Insurance_id"), insurer);
}

// A policy without a class, or no policy, clears the class but leaves the percentage and limit as
// they were, so typed values survive. A class overwrites both.
void VoucherAdds::choosePolicy(qint64 policy)
{
    setValue(s("VoucherAdd_InsurancePolicy_id"), policy > 0 ? QVariant(policy) : QVariant());
    const std::optional<PolicyClass> c = policy > 0 ? policyClass(policy) : std::nullopt;
    setValue(s("VoucherAdd_InsurancePolicyClass_id"), c ? QVariant(c->id) : QVariant());
    if (c) {
        setValue(kPercentage, c->percentagePaidByCustomer.toVariant());
        setValue(kLimit, c->maxPaidByCustomer.toVariant());
    }
}

bool VoucherAdds::approvalEditable(qint64 state) const
{
    if (state <= 0)
        return false;
    // MAX without grouping returns one row even for an unknown state, and COALESCE makes that 0,
    // so such a state does not open the field.
    return m_db.scalar(s("SELECT COALESCE(MAX(VoucherState_MeansAuthorised), 0) FROM VouchersStates WHERE VoucherState_id = :s"), {{s("s"), state}})
               .toInt()
        == 1;
}

// The checks stop at the first blank field, before anything is written, so a refusal leaves the
// earlier results in place. The document total must have been set beforehand, as it enters the
// customer's part. The insurer's payment is computed but not kept in the row.
std::optional<QString> VoucherAdds::calculate()
{
    if (blank(value(kApproval)))
        return s("Το πεδίο Ποσό Έγκρισης δεν μπορεί να είναι κενό.");
    if (blank(value(kPercentage)))
        return s("Το πεδίο Εκπίπτων Ποσοστό δεν μπορεί να είναι κενό.");
    if (blank(value(kLimit)))
        return s("Το πεδίο Εκπίπτων Όριο δεν μπορεί να είναι κενό.");
    const InsuranceShare share =
        computeInsuranceShare(m_total, Money::fromVariant(value(kApproval)), Money::fromVariant(value(kPercentage)), Money::fromVariant(value(kLimit)));
    setValue(kDeductible, share.deductible.toVariant());
    setValue(kPayable, share.payable.toVariant());
    return std::nullopt;
}

QString VoucherAdds::createQuestionCaption() { return s(" Δημιουργία ασφαλιστικής κίνησης"); }

// The whole row goes to the procedure along with the keys of both places, and the Stored flag
// tells which one is meant. Ids that are not positive are sent as 0. The chosen state counts only
// when there is a document id; otherwise the opening state is sent.
std::optional<QString> VoucherAdds::store(qint64 chosenState)
{
    QVariantMap values = m_row;
    const ProcResult r = proc::VoucherAddsStore(m_db, {.User_id = m_session.User_ID,
                                                       .Scratch_Key = m_session.ScratchKey,
                                                       .Stored = stored() ? 1 : 0,
                                                       .Voucher_StaticID = int(m_staticId > 0 ? m_staticId : 0),
                                                       .Voucher_id = int(m_voucherId > 0 ? m_voucherId : 0),
                                                       .OpeningState_id = int(m_openingState),
                                                       .VoucherState_id = int(m_voucherId > 0 ? chosenState : m_openingState),
                                                       .Values = values});
    // -1 has its own message about the policy, and anything else but 1 gives the general refusal.
    if (r.returnValue == -1)
        return s("Η επιλεγμένη Πολιτική ασφαλιστικής εταιρίας έχει λήξει ή έχει απενεργοποιηθεί.\rΗ καταχώρηση δεν μπορεί να ολοκληρωθεί.");
    if (r.returnValue != 1)
        return s("Τα πρόσθετα στοιχεία δεν καταχωρήθηκαν.");
    return std::nullopt;
}

// Returns a message in every case, success included, unlike store(), where no value means success.
// The amounts are those now in the memory row, whether or not they were stored.
QString VoucherAdds::createInsuranceTransaction()
{
    // A blank amount is sent as an empty string, which keeps "not filled in" apart from a typed
    // zero; the answers -4 and -5 are worded for missing amounts.
    const QString approval = blank(value(kApproval)) ? QString() : Money::fromVariant(value(kApproval)).toString(4);
    const QString deductible = blank(value(kDeductible)) ? QString() : Money::fromVariant(value(kDeductible)).toString(4);
    // Checked here before the procedure is called; its own answer -2 leads to the same text.
    if (m_staticId <= 0 || m_voucherId <= 0)
        return s("Η διαδικασία αυτή δεν είναι διαθέσιμη αν το Παραστατικό δεν έχει καταχωρηθεί.");
    const int r = proc::VoucherCreateInsuranceTransaction(
                      m_db, {.User_id = m_session.User_ID, .Voucher_id = int(m_voucherId), .ApprovalAmount = approval, .DeductableAmount = deductible})
                      .returnValue;
    switch (r) {
    case 1:
        return s("Η Ασφαλιστική Κίνηση καταχωρήθηκε με επιτυχία!");
    case -2:
        return s("Η διαδικασία αυτή δεν είναι διαθέσιμη αν το Παραστατικό δεν έχει καταχωρηθεί.");
    case -3:
        return s("Έχει δημιουργηθεί ήδη Ασφαλιστική Κίνηση.");
    case -4:
        return s("Παρακαλώ συμπληρώστε το Ποσό Έγκρισης για να δημιουργήσετε Ασφαλιστική Κίνηση!");
    case -5:
        return s("Θα πρέπει να έχετε κάνει Υπολογισμό πρώτα ή να είναι συμπληρωμένο το Εκπίπτων Ποσό.");
    case -6:
        return s("Δεν έχει οριστεί ΑΑ Τρόπου Πληρωμής στην Παράμετρο #VoucherInsurancePaymentWay.");
    default:
        break;
    }
    return s("Δημιουργήθηκε Σφάλμα κατά την καταχώρηση της Ασφαλιστικής Κίνησης!");
}

} // namespace kovira::docs
