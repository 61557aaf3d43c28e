#pragma once

#include "parties/model/PaymentLinks.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace kovira {

class Database;
class Session;
class DataGrid;

// " Συνδεόμενα Παραστατικά": the value of one settlement movement spread over the open
// documents it pays. Links stay in the dialog until "Εισαγωγή [F8]" writes them with the
// documents' paid values; closing without it writes nothing. Read-only use: the caller
// hides ButtonsPanel and disables Vouchers2Pay_Grid.
class TVoucher2Pay_form : public QDialog {
    Q_OBJECT
public:
    TVoucher2Pay_form(Database &db, const Session &session, QWidget *parent = nullptr);
    ~TVoucher2Pay_form() override;

    void Set_Customer_id(int id) { m_partyId = id; }
    void Set_CustomerType(int type) { m_type = type; }
    void Set_CustomerTransaction_id(int id) { m_movement = id; }
    void Set_CustomerTransaction_TotalValue(double value) { m_value = value; }
    int Get_Customer_id() const { return m_partyId; }
    int Get_CustomerType() const { return m_type; }
    int Get_CustomerTransaction_id() const { return m_movement; }
    double Get_CustomerTransaction_TotalValue() const { return m_value; }
    int ShowMyModal();

    parties::PaymentLinks &links() { return m_links; }
    DataGrid *grid() const { return m_grid; }
    // The open-documents lookup (VouchersNotPaidDialog unless a caller replaces it).
    std::function<int(int type, int party)> unpaidDocument;

public slots:
    void add_newClick();
    void deleteClick();
    void store_btnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void refresh();

    parties::PaymentLinks m_links;
    Database &m_db;
    const Session &m_session;
    int m_partyId = 0, m_type = 1, m_movement = 0;
    double m_value = 0;
    DataGrid *m_grid = nullptr;
    QWidget *m_buttons = nullptr;
    QLabel *m_name = nullptr, *m_valueLabel = nullptr;
};

} // namespace kovira
