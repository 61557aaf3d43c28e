#pragma once

// The additional data of one document (insurer, policy, doctor, references, the insured
// share, the workflow state) as the dialog edits it: the scratch row of the entry form or the
// stored row of a listed document, the share calculation and the insurer's payment.
#include "core/types/Money.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::docs {

// X = A × P % (four decimals), D = min(X, L), C = T − A + D; the insurer pays A − D.
struct InsuranceShare {
    Money deductible; // D
    Money payable;    // C
    Money payment;    // A − D, two decimals
};
InsuranceShare computeInsuranceShare(Money total, Money approval, Money percentage, Money limit);

class VoucherAdds {
public:
    static constexpr int StoredDocument = 10; // the form state of the lists' openings
    static constexpr int ViewState = 2;

    VoucherAdds(Database &db, Session &session);

    // The opening, in this order.
    void Set_VoucherFormState(int state) { m_formState = state; }
    void Set_Voucher_id(qint64 id) { m_voucherId = id; }
    void Set_VoucherState_id(qint64 id) { m_openingState = id; }
    // Chooses and reads the row (after the form state).
    void Set_Voucher_StaticID(qint64 staticId);
    void Set_Voucher_Customer_ID(qint64 id) { m_customerId = id; }
    void Set_Voucher_TotalValue(Money total) { m_total = total; }

    int formState() const { return m_formState; }
    qint64 voucherId() const { return m_voucherId; }
    qint64 openingState() const { return m_openingState; }
    bool stored() const { return m_formState == StoredDocument; }
    bool editable() const { return m_formState != ViewState; }
    bool stateChoosable() const { return m_voucherId > 0; }
    bool insurerChangeable() const { return !stored(); }

    QVariant value(const QString &column) const;
    void setValue(const QString &column, const QVariant &value);
    const QVariantMap &row() const { return m_row; }

    // The lists of the lookups: (id, title).
    QList<QPair<qint64, QString>> insurers() const;
    QList<QPair<qint64, QString>> doctors() const;
    QList<QPair<qint64, QString>> states() const;
    // The insurer's policies: id, number and company.
    struct Policy {
        qint64 id = 0;
        QString number;
        QString company;
    };
    QList<Policy> policies(qint64 insurer) const;
    // The class of a policy (its first, when it has several): title, P and L.
    struct PolicyClass {
        qint64 id = 0;
        QString title;
        Money maxPaidByCustomer;
        Money percentagePaidByCustomer;
    };
    std::optional<PolicyClass> policyClass(qint64 policy) const;

    // The insurer chosen: the results for the opener (0 and 0 without one).
    void chooseInsurer(qint64 insurer);
    // A policy chosen: its class shown, and P and L filled from it when it has one.
    void choosePolicy(qint64 policy);
    qint64 Adds_Insurance_id() const { return m_resultInsurer; }
    qint64 Adds_Insurance_CustomerGroup_id() const { return m_resultGroup; }
    // The approval amount may be typed only in a state that means authorised.
    bool approvalEditable(qint64 state) const;

    // Calculate: the refusal to tell, or D and C written into the row.
    std::optional<QString> calculate();
    static QString createQuestionCaption();
    // Store: the refusal to tell (the dialog stays open), or nothing when written.
    std::optional<QString> store(qint64 chosenState);
    // "Δημ. Κίνησης": the message to tell.
    QString createInsuranceTransaction();

private:
    Database &m_db;
    Session &m_session;
    int m_formState = 1;
    qint64 m_voucherId = 0, m_openingState = 0, m_staticId = 0, m_customerId = 0;
    qint64 m_resultInsurer = 0, m_resultGroup = 0;
    Money m_total;
    QVariantMap m_row;
};

} // namespace kovira::docs
