#pragma once

#include "reference/ui/ReferenceListForm.h"

class QLineEdit;

namespace kovira {

// The company's customer groups. The supervisor code is typed masked beside the grid and
// only its salted hash is written; the customer condition must use the fixed fields and
// comparisons before a store goes on.
class TcustomersGroups_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit TcustomersGroups_form(QWidget *parent = nullptr);
    TcustomersGroups_form(Database &db, Session &session, QWidget *parent = nullptr);

    QLineEdit *supervisorEdit() const { return m_code; }

public Q_SLOTS:
    // The typed code of the focused group, kept as its hash until stored.
    void setSupervisorCode(const QString &typed);
    void deleteGroup();
    bool storeGroups();

protected:
    void afterStore() override { reload(); }

private:
    void showCode();

    QLineEdit *m_code = nullptr;
};

// The rule lists on the company's groups: rows start active; a delete asks, goes through the
// list's procedure and reopens the list whatever it answered. An emptied product code
// clears the row's product.
class GroupRulesForm : public reference::ReferenceListForm {
    Q_OBJECT
public:
    GroupRulesForm(Database &db, Session &session, reference::TableSpec spec, Texts texts, const QString &prefix, QWidget *parent);

public Q_SLOTS:
    void deleteRule();
    // The product of a typed code or barcode: looked up among the company's products
    // (several matches open the pick dialog, none is said); the row takes the product's
    // id, code and title and drops its category, manufacturer and type. An empty code, or
    // no choice, leaves the row without a product.
    void pickProduct(int row, const QString &typed);

protected:
    void afterStore() override { reload(); }
    void refreshLookups() override;
    // A typed cell of the row; the agreements check their keys here.
    virtual void cellTyped(int row, const QString &field);
    QString column(const char *suffix) const;

private:
    QString m_prefix;
};

class TcustomersGroupsAgreements_form : public GroupRulesForm {
    Q_OBJECT
public:
    explicit TcustomersGroupsAgreements_form(QWidget *parent = nullptr);
    TcustomersGroupsAgreements_form(Database &db, Session &session, QWidget *parent = nullptr);

protected:
    // Category, manufacturer and type build on each other.
    void cellTyped(int row, const QString &field) override;
};

class TcustomersGroupsRestrictions_form : public GroupRulesForm {
    Q_OBJECT
public:
    explicit TcustomersGroupsRestrictions_form(QWidget *parent = nullptr);
    TcustomersGroupsRestrictions_form(Database &db, Session &session, QWidget *parent = nullptr);
};

} // namespace kovira
