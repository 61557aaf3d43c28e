#pragma once

// " Σεριακοί Αριθμοί ": the serial numbers of one document line, typed (free mode) or
// chosen from the product's serials in stock (checked mode), one per piece.
#include "core/types/Money.h"
#include "documents/model/save/LineTracking.h"

#include <QDialog>

#include <functional>
#include <memory>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTabWidget;

namespace kovira {
class Database;
class Session;
} // namespace kovira

class TSNsTemp_form : public QDialog {
    Q_OBJECT
public:
    explicit TSNsTemp_form(QWidget *parent = nullptr);
    TSNsTemp_form(kovira::Database &db, kovira::Session &session, QWidget *parent = nullptr);
    ~TSNsTemp_form() override;

    // All before showing; the mode is decided once both the behaviour and the status are known.
    void Set_voucherdetail_StaticID(qint64 id);
    void Set_Product_id(qint64 id);
    void Set_Voucher_StaticID(qint64 id);
    void Set_Product_SerialNo(int behaviour);
    void Set_VoucherCode_SNStatus_id(int status);
    void Set_Quantity(double quantity);
    // Reads the line's rows and the lists.
    void open();
    // 1 stored, 2 closed.
    int ShowMyModal();

    kovira::docs::SerialMode mode() const { return m_mode; }
    // Told when the mode is decided (the entry form's line notices).
    std::function<void(const QString &title, const QString &text)> balloon;
    // Questions and messages (the system message box by default).
    std::function<bool(const QString &)> confirm;
    std::function<void(const QString &)> tell;

    QTableWidget *grid() const { return m_grid; }
    QPlainTextEdit *multipleEdit() const { return m_multiple; }
    QTabWidget *pages() const { return m_pages; }
    const kovira::docs::SerialLines *lines() const { return m_lines.get(); }
    QStringList offeredSerials() const { return m_inStock; }

public slots:
    void newClick();
    void deleteClick();
    void storeClick();
    void multipleClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void decideMode();
    void showRows();
    void putRow(int row);
    void applyFilter();

    kovira::Database &m_db;
    kovira::Session &m_session;
    kovira::docs::SerialOpening m_line;
    bool m_behaviourSet = false, m_statusSet = false;
    kovira::docs::SerialMode m_mode = kovira::docs::SerialMode::Free;
    std::unique_ptr<kovira::docs::SerialLines> m_lines;
    QStringList m_inStock;
    QStringList m_statusTitles; // by status id
    QTabWidget *m_pages = nullptr;
    QTableWidget *m_grid = nullptr;
    QLineEdit *m_filter = nullptr;
    QPlainTextEdit *m_multiple = nullptr;
    bool m_filling = false;
};
