#pragma once

// The barcode search: a scanned barcode opens the customer, the product or the document
// it names, through the shared openers.
#include <QDialog>

class QButtonGroup;
class QLineEdit;

namespace kovira {

class Database;
class Session;

class TBarcodeSearch_Form : public QDialog {
    Q_OBJECT
public:
    explicit TBarcodeSearch_Form(QWidget *parent = nullptr);
    TBarcodeSearch_Form(Database &db, Session &session, QWidget *parent = nullptr);

    // Enter in the box: the text to the opener of the chosen kind, then the box is emptied.
    void barcodeEntered();

    QLineEdit *barcode = nullptr;
    QButtonGroup *RadioGroup = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void build();

    Database *m_db = nullptr;
    Session *m_session = nullptr;
};

} // namespace kovira
