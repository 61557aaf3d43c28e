#pragma once

#include "finance/model/BillCopies.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;

namespace kovira {

class Database;
class Session;

// " Αντιγραφή Αξιογράφου": the user's list of copies to make of one cheque, each with its own
// number, dates and value; "Εισαγωγή" creates them.
class TCopyBills_Form : public QDialog {
    Q_OBJECT
public:
    explicit TCopyBills_Form(QWidget *parent = nullptr);
    TCopyBills_Form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TCopyBills_Form() override;

    Q_INVOKABLE void Set_Bill_id(int billId) { m_billId = billId; }
    Q_INVOKABLE int Get_Bill_id() const { return m_billId; }
    // The cheque's description in "Οδηγός :".
    Q_INVOKABLE void setGuide(const QString &text);
    // The hidden init button: the state and location lists and the user's copy rows.
    Q_INVOKABLE void init();
    // 1 after copies were created, 2 after close.
    Q_INVOKABLE int ShowMyModal();
    int result() const { return m_result; }
    int created() const { return m_created; }

    finance::BillCopies *copies() const { return m_copies.get(); }
    QTableWidget *grid() const { return m_grid; }
    std::function<bool(const QString &)> ask;
    std::function<void(const QString &)> tell;

public slots:
    void newClick();
    void storeClick();
    void deleteAllClick();
    void importClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void build();
    void refresh();
    void cellEdited(int row, int column);

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    std::unique_ptr<finance::BillCopies> m_copies;
    QList<QPair<qint64, QString>> m_states, m_locations;
    int m_billId = 0;
    int m_result = 2;
    int m_created = 0;
    bool m_filling = false;
    QLabel *m_guide = nullptr, *m_sum = nullptr;
    QTableWidget *m_grid = nullptr;
};

} // namespace kovira
