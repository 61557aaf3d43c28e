#pragma once

// " Πρόσθετα Στοιχεία Παραστατικού": the additional data of one document and its insured
// share (docs/insurance-shares.md). Thin: VoucherAdds holds the row and the rules.
#include "documents/model/save/VoucherAdds.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kovira {
class Database;
class Session;
} // namespace kovira

class TVoucherCreateAdds_form : public QDialog {
    Q_OBJECT
public:
    explicit TVoucherCreateAdds_form(QWidget *parent = nullptr);
    TVoucherCreateAdds_form(kovira::Database &db, kovira::Session &session, QWidget *parent = nullptr);

    // The opening, in this order (see VoucherAdds).
    void Set_VoucherFormState(int state);
    void Set_Voucher_id(qint64 id);
    void Set_VoucherState_id(qint64 id);
    void Set_Voucher_StaticID(qint64 staticId);
    void Set_Voucher_Customer_ID(qint64 id);
    void Set_Voucher_TotalValue(kovira::Money total);
    void setHeaderTexts(const QString &document, const QString &party);
    int ShowMyModal();
    qint64 Adds_Insurance_id() const { return m_adds.Adds_Insurance_id(); }
    qint64 Adds_Insurance_CustomerGroup_id() const { return m_adds.Adds_Insurance_CustomerGroup_id(); }

    kovira::docs::VoucherAdds &adds() { return m_adds; }
    // Messages and the question before the insurer's payment (the system box by default).
    std::function<void(const QString &)> tell;
    std::function<bool()> askCreate;

public slots:
    void storeClick();
    void close_btnClick();
    void calc_btnClick();
    void CreateInsuranceTransactionClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void showRow();
    void takeEdits();
    void fillPolicies();
    void stateChosen();
    QLineEdit *edit(const char *column);

    kovira::Database &m_db;
    kovira::Session &m_session;
    kovira::docs::VoucherAdds m_adds;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_document = nullptr, *m_party = nullptr, *m_policyCompany = nullptr, *m_class = nullptr;
    QComboBox *m_insurer = nullptr, *m_doctor = nullptr, *m_policy = nullptr, *m_state = nullptr;
    QPushButton *m_store = nullptr;
    QList<QLineEdit *> m_edits;
    bool m_filling = false;
};
