/*
 * Declares the two account search forms, which plug their own filters, SQL condition, row source
 * and columns into MovementsManagerForm. Each has a replaceable picker that turns typed text into
 * an account id, and a private pick that fills the filters from that account. Viewing a row goes
 * through openFocused, which uses the id in the keyField column.
 */
#pragma once

#include "finance/ui/MovementsManager.h"

namespace kovira {

// " Ευρετήριο Λογαριασμών": the company's money accounts by code and category; a row opens
// its card.
class TLogariasmoiAdvSearch_form : public MovementsManagerForm {
    Q_OBJECT
public:
    explicit TLogariasmoiAdvSearch_form(QWidget *parent = nullptr);
    // Takes the database and session by reference and keeps using them, so both must outlive the
    // form. The other constructor uses the application's current ones, which may be absent.
    TLogariasmoiAdvSearch_form(Database &db, Session &session, QWidget *parent = nullptr);
    // Returns the chosen account's id, or zero or less for none. An empty function turns pick into
    // a no-op.
    std::function<int(const QString &text, const QString &year)> pickAccount;
    // Returns the card it opened, or null when no row has a positive id or the database or session
    // is absent.
    QWidget *openFocused();

protected:
    void buildFilters(QWidget *page) override;
    QString readValues(criteria::Values &values) const override;
    QString condition(const criteria::Values &values, QVariantMap &binds) const override;
    ServerModeSource source(const QString &condition, const QVariantMap &binds) const override;
    QStringList shownColumns() const override;
    QString keyField() const override { return QStringLiteral("Logariasmos_id"); }
    QString layoutSection() const override { return QStringLiteral("LogariasmoiAdvSearch"); }
    // Answers true for every id without a query.
    bool rowExists(qint64) const override { return true; }
    void resetFilters() override;
    void fillRowMenu(QMenu *, qint64) override {}
    void viewFocused() override { openFocused(); }

private:
    void pick(const QString &text);
};

// " Ευρετήριο Τραπεζικών Λογαριασμών": the company's bank accounts by code with their
// balances; a row opens its card.
class TLogariasmoiBanksAdvSearch_form : public MovementsManagerForm {
    Q_OBJECT
public:
    explicit TLogariasmoiBanksAdvSearch_form(QWidget *parent = nullptr);
    TLogariasmoiBanksAdvSearch_form(Database &db, Session &session, QWidget *parent = nullptr);
    // Same contract as the money account picker, but without the year argument.
    std::function<int(const QString &text)> pickAccount;
    QWidget *openFocused();

protected:
    void buildFilters(QWidget *page) override;
    QString readValues(criteria::Values &values) const override;
    QString condition(const criteria::Values &values, QVariantMap &binds) const override;
    ServerModeSource source(const QString &condition, const QVariantMap &binds) const override;
    QStringList shownColumns() const override;
    // Must name a column that the bank source delivers, since openFocused takes the account id
    // from it.
    QString keyField() const override { return QStringLiteral("LogariasmosBank_id"); }
    QString layoutSection() const override { return QStringLiteral("LogariasmoiBanksAdvSearch"); }
    bool rowExists(qint64) const override { return true; }
    void resetFilters() override;
    void fillRowMenu(QMenu *, qint64) override {}
    void viewFocused() override { openFocused(); }

private:
    void pick(const QString &text);
};

} // namespace kovira
