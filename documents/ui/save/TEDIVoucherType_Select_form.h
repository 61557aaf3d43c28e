#pragma once

// " Επιλογή EDI Τύπου": the EDI document type of an export.
#include <QDialog>

class QComboBox;

namespace kovira {
class Database;
class Session;
} // namespace kovira

class TEDIVoucherType_Select_form : public QDialog {
    Q_OBJECT
public:
    explicit TEDIVoucherType_Select_form(QWidget *parent = nullptr);
    TEDIVoucherType_Select_form(kovira::Database &db, kovira::Session &session, QWidget *parent = nullptr);

    // 1 a type was chosen, 2 otherwise.
    int ShowMyModal();
    qint64 chosenType() const;
    QComboBox *typeCombo() const { return m_type; }

public slots:
    void insertClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    kovira::Database &m_db;
    QComboBox *m_type = nullptr;
};
