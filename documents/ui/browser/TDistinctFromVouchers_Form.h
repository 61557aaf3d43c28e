#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "documents/model/browser/OrderLists.h"

class QLabel;
class QPlainTextEdit;
class QTabWidget;

namespace kovira {

class Database;
class Session;

// The products of the chosen documents, one tab per supplier (TDistinctSupplierFromVouchers_Form)
// or per manufacturer (TDistinctManufacturerFromVouchers_Form), each an editable text that
// "Αποστολή" hands to the mail program as a new message to that supplier or manufacturer.
class TDistinctFromVouchers_Form : public ModuleForm {
    Q_OBJECT
    // The comma list of the chosen documents' ids; setting it fills the tabs.
    Q_PROPERTY(QString Voucher_Ids READ voucherIds WRITE setVoucherIds)
public:
    using By = docs::orderlists::By;
    TDistinctFromVouchers_Form(Database &db, Session &session, By by, QWidget *parent = nullptr);
    TDistinctFromVouchers_Form(By by, QWidget *parent = nullptr);

    By by() const { return m_by; }
    QString voucherIds() const { return m_voucherIds; }
    void setVoucherIds(const QString &ids);
    QTabWidget *pages() const { return m_pages; }
    // The memo of tab `index` ("Memo" + index).
    QPlainTextEdit *memo(int index) const;

public Q_SLOTS:
    // Fills one tab per group of the documents; none when they have no product lines.
    void fill();
    // The current tab's text to its supplier or manufacturer; nothing for the group
    // without one or an address.
    void sendClick();

private:
    Database &m_db;
    Session &m_session;
    By m_by;
    QString m_voucherIds;
    QList<docs::orderlists::Group> m_groups;
    QTabWidget *m_pages = nullptr;
};

} // namespace kovira
