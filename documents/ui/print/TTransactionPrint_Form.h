#pragma once

#include "documents/model/print/TransactionPrint.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

namespace kovira {

class Database;
class Session;

// "Εκτύπωση Κίνησης": "Η καταχώρηση της κίνησης ολοκληρώθηκε" / "Επιθυμείτε εκτύπωση ;".
// The opener sets CustomerTransaction_id, calls openTransaction and shows it modally.
class TTransactionPrint_Form : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int CustomerTransaction_id MEMBER CustomerTransaction_id)
public:
    explicit TTransactionPrint_Form(QWidget *parent = nullptr);
    TTransactionPrint_Form(Database &db, const Session &session, QWidget *parent = nullptr);

    int CustomerTransaction_id = 0;
    Q_INVOKABLE void openTransaction(int id);
    int ShowMyModal();

    // The printer unless a caller prints elsewhere (tests write a PDF).
    std::function<bool(report::ReportDocument &, QString *error)> output;
    // Messages the dialog shows (a test answers them without a window).
    std::function<void(const QString &)> showMessage;
    // The fallback when the kind has no template of its own in the shop.
    QString fallbackTemplate = QStringLiteral("transaction.rtm");
    print::TransactionPrintJob::Outcome lastOutcome() const { return m_outcome; }
    QString RTM2Print; // the template the last print used

    QPushButton *yes = nullptr, *no = nullptr, *cxButton3 = nullptr;

public slots:
    void YesClick();
    void NoClick();
    void cxButton3Click();

private:
    void build();
    void message(const QString &text);
    Database *m_db = nullptr;
    const Session *m_session = nullptr;
    print::TransactionPrintJob::Outcome m_outcome = print::TransactionPrintJob::Outcome::NotPrinted;
};

} // namespace kovira
