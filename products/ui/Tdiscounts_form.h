#pragma once

#include "core/ui/frame/ModuleForm.h"

#include <QList>

#include <functional>

class QLineEdit;

namespace kovira {

class Database;

// " Καρτέλα γρήγορου υπολογισμού εκπτώσεων": a starting price, typed or a product's retail
// price, less 15 … 50 percent. Changes nothing in the database.
class Tdiscounts_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Tdiscounts_form(QWidget *parent = nullptr);
    Tdiscounts_form(Database &db, qint64 companyId, qint64 userId, QWidget *parent = nullptr);

    QLineEdit *price() const { return m_price; }
    QLineEdit *result(int percent) const;
    QLineEdit *barcode() const { return m_barcode; }

    // The product pick dialog (MainLookups::ProductsDialog unless replaced): the id, 0 for none.
    std::function<qint64(const QString &text)> productsDialog;
    // The message box (caption, big text); ShowMessageBox unless replaced.
    std::function<void(const QString &, const QString &)> messageBox;

public slots:
    void transformClick();
    void barcodeEnter();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    Database &m_db;
    qint64 m_company = 0, m_user = 0;
    QLineEdit *m_price = nullptr;
    QLineEdit *m_barcode = nullptr;
    QList<QLineEdit *> m_results;
};

} // namespace kovira
