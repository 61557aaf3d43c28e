#pragma once

#include "documents/model/charges/ChargeLines.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kovira {
class Database;
class Session;
} // namespace kovira

// " Πρόσθετες Επιβαρύνσεις Παραστατικού": the extra charges of the document being entered,
// rows of the window's scratch charges written as they are typed.
class TVoucherCreateCharges_form : public QDialog {
    Q_OBJECT
public:
    explicit TVoucherCreateCharges_form(QWidget *parent = nullptr);
    TVoucherCreateCharges_form(kovira::Database &db, kovira::Session &session, QWidget *parent = nullptr);
    ~TVoucherCreateCharges_form() override;

    void Set_Voucher_StaticID(int staticId);
    void Set_VoucherFormState(int state); // 2 (view): read-only
    int Get_Voucher_StaticID() const;
    int Get_VoucherFormState() const { return m_formState; }
    // 1 after a store that left lines, 2 after close.
    int ShowMyModal();
    int result() const { return m_result; }

    kovira::docs::ChargeLines *lines() const { return m_lines.get(); }
    QTableWidget *grid() const { return m_grid; }
    QLabel *voucher_lbl = nullptr, *voucherCustomer_lbl = nullptr;
    // How the dialog asks and tells (message boxes unless a test replaces them).
    std::function<bool(const QString &)> ask;
    std::function<void(const QString &)> tell;

    // The cell edits as the grid makes them: a kind by id, a typed net or final value.
    void chooseKind(int row, qint64 chargeId);
    void typeNet(int row, const QString &text);
    void typeFinal(int row, const QString &text);

public slots:
    void newClick();
    void deleteClick();
    void storeClick();
    void closeClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void refresh();
    void refreshTotals();

    kovira::Database *m_db = nullptr;
    kovira::Session *m_session = nullptr;
    std::unique_ptr<kovira::docs::ChargeLines> m_lines;
    QList<QPair<qint64, QString>> m_kinds;
    int m_formState = 1;
    int m_result = 2;
    bool m_filling = false;
    QTableWidget *m_grid = nullptr;
    QLabel *m_total = nullptr, *m_footer = nullptr;
    QPushButton *m_new = nullptr, *m_delete = nullptr, *m_store = nullptr, *m_close = nullptr;
};
