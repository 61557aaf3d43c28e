#pragma once

// The credit discount rules (one list the companies share) and the yearly recalculation
// of the acquisition costs. The rules are in docs/product-tools.md.
#include "database/Database.h"
#include "reference/model/tables/CodeTables.h"

#include <QList>
#include <QString>

namespace kovira::products {

class CostRules {
public:
    static QString caption() { return QStringLiteral("Κανόνες Πιστωτικών Έκπτωσης"); }
    static QString doneText() { return QStringLiteral("Η Διαδικασία Ολοκληρώθηκε επιτυχώς."); }
    static QString noYearText() { return QStringLiteral("Δεν υπάρχει ανοιχτή χρήση για τον υπολογισμό."); }
    static QString basis() { return QStringLiteral("Μέση τιμή αγοράς"); }

    // The list as the generic code-table editor keeps it: every rule, whatever the
    // company; the category and manufacturer lookups offer the session company's rows.
    static const reference::tables::CodeTableMember &member();
    // A new rule: active, for the current year.
    static QVariantMap newRuleDefaults();
    // A used rule is never edited again.
    static bool isLocked(const reference::tables::CodeTable &rules, int row);

    // The years of the fiscal periods whose products are not locked, ascending.
    static QList<int> openYears(Database &db);
    // `Recalc_AllProductsCosts` for a year; the number of products costed, or -1 when the
    // year is not open.
    static int recalculate(Database &db, qint64 user, int year);
};

} // namespace kovira::products
