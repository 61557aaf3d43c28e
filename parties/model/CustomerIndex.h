#pragma once

// The customer index's search: the criteria of its panel as one set, rendered by the
// condition builder (core/model/criteria) to one bound condition over `Customers`. The ordinary grid (the whole result read at once), the
// server-mode grid (pages read by ServerModeModel) and the print dataset of a search are
// all built from that condition, so a print always holds the grid's customers. The modes
// differ only where the archive, NO SMS and NO e-mail boxes are left unticked: the
// server-mode grid then leaves those customers out, the ordinary grid does not.

#include "core/model/criteria/Conditions.h"
#include "core/model/grid/ServerModeModel.h"
#include "parties/procedures/CustomersByDayMonth.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace kovira {
class Database;
class Dialect;
} // namespace kovira

namespace kovira::parties {

using criteria::Tri;

enum class CustomerGridMode { Ordinary = 0, Server = 1 };

// Whom an index lists: the customers (type 1) or the suppliers (type 2) of `Customers`. The
// supplier index is the customer index with fewer criteria, columns and actions.
enum class PartyType { Customer = 1, Supplier = 2 };

enum class CustomerFilterKind {
    Prefix,   // the folded column begins with the text; a typed "%" or "_" stays a wildcard
    Lookup,   // the column equals the chosen id
    Sex,      // the column begins with the chosen text
    Age,      // the years since the birth year between two whole numbers, both included
    Amount,   // an amount between two bounds as typed, both included
    Dates,    // from the first day up to the end of the second day
    Flag,     // ticked: the flag is 1; unticked: in the server-mode grid, 0 or empty
    Activity, // "Όλοι", "Μη Ενεργοί", "Ενεργοί"
    Hearings, // has hearing tests
    BirthDay, // born on that day of any month (0: no condition)
    BirthMonth, // born in that month (0: none)
};

struct CustomerFilter {
    const char *control;  // the object name of the control (the lower bound of a range)
    const char *control2; // the upper bound of a range, else empty
    const char *caption;
    CustomerFilterKind kind;
    const char *column;
    bool opticalOnly; // shown and applied in edition 2 only
    const char *list; // the lookup list the form fills it from, else empty
};

// Every criterion of an index, in the order the conditions are joined.
const QList<CustomerFilter> &partyFilters(PartyType party);
const QList<CustomerFilter> &customerFilters();
const CustomerFilter *findCustomerFilter(const QString &control, PartyType party = PartyType::Customer);

// "Ενεργοί :" items (0 "Όλοι", 1 "Μη Ενεργοί", 2 "Ενεργοί"), "Φύλο :" and the months.
QStringList customerActivityItems();
QStringList sexItems();
QStringList monthItems();

class CustomerCriteria {
public:
    explicit CustomerCriteria(int programId = 1, PartyType party = PartyType::Customer) : m_edition(programId), m_party(party) {}
    int edition() const { return m_edition; }
    PartyType party() const { return m_party; }

    void setText(const QString &control, const QString &text);
    void setLookup(const QString &control, const QVariant &id); // a null id clears it
    void setSex(const QString &text);
    // Ranges from their typed texts: empty when taken, else the message naming the field
    // (the range keeps its previous bounds). A range applies when both bounds are typed.
    QString setAges(const QString &from, const QString &to);
    QString setCreditLimits(const QString &from, const QString &to);
    void setEntryDates(const QDate &from, const QDate &to);
    void setFlag(const QString &control, bool ticked);
    void setActivity(int item);
    void setHasHearings(bool ticked) { m_hearings = ticked; }
    void setBirthDay(int day);     // 0: any
    void setBirthMonth(int month); // 1 to 12, 0: any
    void clear();

    QString text(const QString &control) const { return m_values.text(control); }
    int birthDay() const { return m_day; }
    int birthMonth() const { return m_month; }

    // Whether any criterion adds a condition besides the scope and shops (in the ordinary
    // grid, else the search lists every customer).
    bool hasFilters(const Dialect &dialect) const;
    // The condition over `Customers` (named Customers in sub-selects): the company, the
    // party type, the criteria in order, the user's visible shops (a comma list; an
    // empty or unreadable list shows nobody). Every value bound in binds.
    QString condition(const Dialect &dialect, qint64 company, const QString &visibleShops, CustomerGridMode mode,
                      QVariantMap &binds) const;

private:
    QStringList parts(const Dialect &dialect, CustomerGridMode mode, QVariantMap &binds) const;
    bool applies(const CustomerFilter &f) const { return !f.opticalOnly || m_edition == 2; }

    int m_edition = 1;
    PartyType m_party = PartyType::Customer;
    criteria::Values m_values; // by control: texts, lookups, flags, the pairs' ends
    int m_activity = 0;
    bool m_hearings = false;
    int m_day = 0;
    int m_month = 0;
};

// The grid's columns in both modes: the customer's own columns (never the b2b and e-shop
// passwords), then the titles of the lookups, captioned in Greek.
QList<GridColumn> customerIndexColumns();
// The columns shown at first in a mode; the rest are offered by the column chooser.
QStringList customerShownColumns(CustomerGridMode mode);
// The columns neither shown nor offered: the ids, and the doctor and insurance fund
// outside edition 2.
QStringList customerWithdrawnColumns(int programId);

// Quick editing of the customer index: the columns it may write (the card's own data but
// the code, the tax number, whose uniqueness the card checks, and the b2b and e-shop logins;
// never the id, the entry date, the balance or the computed totals), and where it writes:
// the customer by its key, within the session company, customer type and visible shops.
QStringList customerQuickEditColumns();
GridEditTarget customerEditTarget(const Dialect &dialect, qint64 company, const QString &visibleShops);

// The statement of the ordinary grid and of every print dataset: the customers passing
// the condition, the lookup titles joined, no order.
QString customerDataSetSql(const QString &condition);
// The server-mode grid's source: Customers by Customer_id, the condition, the lookup titles
// read for each page by its keys. The grid's own pattern filters take PatternRules::Typed
// (ServerModeModel::setPatternRules), as the criteria do.
ServerModeSource customerServerSource(const Dialect &dialect, const QString &condition, const QVariantMap &binds);

// The supplier index's columns: the supplier's own columns only, no lookup titles and no
// computed ones; "Διακρ. Τίτλος" is "Όνομα" in the server-mode grid.
QList<GridColumn> supplierIndexColumns(CustomerGridMode mode);
QStringList supplierShownColumns();
QString supplierDataSetSql(const QString &condition);
ServerModeSource supplierServerSource(const QString &condition, const QVariantMap &binds, CustomerGridMode mode = CustomerGridMode::Server);

// The session company's customers (type 1) born on that day and month, by id.
QList<qint64> customersByDayMonth(Database &db, qint64 userId, int day, int month);

} // namespace kovira::parties
