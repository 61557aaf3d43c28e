#pragma once

#include "reference/ui/ReferenceListForm.h"

class QLabel;
class QPushButton;

namespace kovira {

// The texts of the two document-code forms: one question and one answer for each result of
// the code's delete, in both.
reference::ReferenceListForm::Texts voucherCodeFormTexts(const QString &formKey, const QString &caption);

// The numbering, printing and behaviour settings of the document codes of one family
// (VoucherCode_type or CustomerType: 1 sales, 2 purchases, 1089 general ledger, 1282
// cost folders); for sales and purchases the per-shop rows of the current code are listed
// under the codes. Codes are created only in the design form.
class TVouchersCounters_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit TVouchersCounters_form(QWidget *parent = nullptr);
    TVouchersCounters_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TVouchersCounters_form() override;
    int family() const { return m_family; }
    reference::ScopedTable *shopsTable() const { return m_shops; }

public Q_SLOTS:
    void applyPresets();
    void refresh();

protected:
    void afterDelete(int result) override;
    void afterStore() override;
    void refreshLookups() override;

private:
    void showShops();
    reference::LookupDelegate *m_shopLookups;
    reference::ScopedTable *m_shops;
    DataGrid *m_shopsGrid;
    QLabel *m_page;
    QPushButton *m_refresh;
    int m_family = 0;
    qint64 m_shopsCode = -1;
};

// The per-shop numbering of one customer movement kind (Transaction_ID preset or
// setTransaction()).
class TTransactionsShops_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit TTransactionsShops_form(QWidget *parent = nullptr);
    TTransactionsShops_form(Database &db, Session &session, QWidget *parent = nullptr);
    qint64 transactionId() const { return m_transactionId; }

public Q_SLOTS:
    void applyPresets();
    void setTransaction(qint64 transactionId);

protected:
    void afterStore() override { reload(); }
    void refreshLookups() override;

private:
    QLabel *m_kind;
    qint64 m_transactionId = -1;
};

} // namespace kovira
