#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "parties/model/PartyLists.h"

class QLabel;

namespace kovira {

class Database;
class Session;
class PartyListGrid;

// " Τηλέφωνα επικοινωνίας πελάτη": the further phone numbers of one customer.
class TCustomersPhones_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TCustomersPhones_form(QWidget *parent = nullptr);
    TCustomersPhones_form(Database &db, const Session &session, QWidget *parent = nullptr);

    // The customer whose phones are shown; the card calls it (or the launcher sets the
    // dynamic property "Cust_ID").
    void openFor(qint64 customerId, const QString &heading);
    qint64 Cust_ID = 0;
    parties::PartyChildList &list() { return m_list; }

public slots:
    void new_btnClick();
    void delete_btnClick();
    void store_btnClick();

protected:
    bool event(QEvent *e) override;

private:
    parties::PartyChildList m_list;
    PartyListGrid *m_grid = nullptr;
    QLabel *m_heading2 = nullptr;
};

} // namespace kovira
