#pragma once

// The entry form's side dialogs around one stored document: change due, previous prices,
// the bonus slip and the extra shipping data.
#include "core/types/Money.h"
#include "core/ui/frame/ModuleForm.h"

#include <QDialog>
#include <QMap>
#include <QVariantMap>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
class Session;

namespace report {
class ReportDocument;
}

// " Ρέστα": the change to give back for the cash handed over. Nothing is stored.
class TVoucherResta_form : public QDialog {
    Q_OBJECT
public:
    explicit TVoucherResta_form(QWidget *parent = nullptr);

    void Set_Voucher_Ypoloipo(double amountDue);
    double Get_Voucher_Ypoloipo() const { return m_due.toDouble(); }
    // 2 whenever it closes.
    int ShowMyModal();

    // Payment minus amount due, negative when too little was handed over.
    static Money change(Money amountDue, Money payment);
    // A typed amount: Greek comma or point, thousands dots when a comma is there.
    static std::optional<Money> parseAmount(const QString &text);

    QLineEdit *Voucher_Ypoloipo = nullptr, *Payment = nullptr, *Resta = nullptr;
    QPushButton *close_btn = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void paymentChanged();
    Money m_due;
};

// The product's earlier sales, to the document's customer or to any customer. A child
// window of the main window; the opener calls openFor.
class TPricesSold_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TPricesSold_form(QWidget *parent = nullptr);
    TPricesSold_form(Database &db, const Session &session, QWidget *parent = nullptr);

    qint64 MyCustomer_id = 0;
    qint64 Product_id = 0;
    // Opens the list for the customer's sales of the product and captions the window.
    void openFor(qint64 customerId, qint64 productId, const QString &productDescription);
    // "Πελάτης παραστατικού" (false) or "Ανεξαρτήτως πελάτη" (true).
    void reopen(bool anyCustomer);
    int rowCount() const;
    GridTableModel *model() const { return m_model; }

    QPushButton *customer_btn = nullptr, *anyCustomer_btn = nullptr, *close_btn = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    Database *m_db = nullptr;
    const Session *m_session = nullptr;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
};

// " Εκτύπωση Bonus": the bonus a sales document earned, printed on RTMs/Bonus.rtm.
class TPrintBonus_form : public QDialog {
    Q_OBJECT
public:
    explicit TPrintBonus_form(QWidget *parent = nullptr);
    TPrintBonus_form(Database &db, const Session &session, QWidget *parent = nullptr);

    void Set_Voucher_StaticID(int staticId);
    int Get_Voucher_StaticID() const { return m_staticId; }
    int ShowMyModal(); // 1 whenever it closes

    // The report goes here (the maximised preview unless a caller replaces it).
    std::function<void(report::ReportDocument &)> output;
    // Messages the dialog shows (a test answers them without a window).
    std::function<void(const QString &)> showMessage;
    const QVariantMap &row() const { return m_row; }

    static QString missingText() { return QStringLiteral("Δεν υπάρχει αρχείο \\RTMs\\Bonus.rtm"); }
    static QString loadErrorText() { return QStringLiteral("Σφάλμα κατά τον ορισμό νέου αρχείου εκτύπωσης. Προσπαθήστε ξανά."); }

    QLabel *header_lbl = nullptr;
    QLineEdit *TotalValue = nullptr, *CustomerBonus = nullptr, *VoucherBonus = nullptr, *OldBonus = nullptr;
    QPushButton *print_btn = nullptr, *design_btn = nullptr, *close_btn = nullptr;

public slots:
    void printClick();
    void designClick();

private:
    void build();
    void message(const QString &text);
    Database *m_db = nullptr;
    const Session *m_session = nullptr;
    int m_staticId = 0;
    QVariantMap m_row;
};

// " Επιπλέον πληροφορίες παραστατικού": the shipping and receiver data kept beside a
// document. "Αποθήκευση" writes and closes; "Κλείσιμο" or Esc closes and keeps the stored row.
class TVouchersMores_form : public QDialog {
    Q_OBJECT
public:
    explicit TVouchersMores_form(QWidget *parent = nullptr);
    TVouchersMores_form(Database &db, const Session &session, QWidget *parent = nullptr);

    void Set_Voucher_StaticID(int staticId);
    int Get_Voucher_StaticID() const { return m_staticId; }
    int ShowMyModal(); // 1 whenever it closes

    // The editor of a VouchersMores column (null when there is none).
    QWidget *editor(const QString &column) const { return m_editors.value(column.toLower()); }
    QVariantMap values() const;

    QLabel *header_lbl = nullptr;
    QPushButton *store_btn = nullptr, *close_btn = nullptr;

public slots:
    void storeClick();

private:
    void build();
    void showRow(const QVariantMap &row);
    Database *m_db = nullptr;
    const Session *m_session = nullptr;
    int m_staticId = 0;
    QMap<QString, QWidget *> m_editors; // by lower-cased column
};

} // namespace kovira
