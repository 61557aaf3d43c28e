/*
 * Holds one table describing the six journal sorts and builds from it the SQL that tests whether a
 * movement's kind is listed in a journal. Lookups by number and by enumerator read the same table,
 * and the membership test takes its table and column names from the entry found there.
 */
#include "reference/procedures/Journals.h"

namespace kovira::journals {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }

KindInfo make(Kind kind, int type, const char *stem, const char *plural, const char *tab, const char *title, const char *caption,
              const char *question, bool sign)
{
    // "Sales" gives the tables CalendarsSales and CalendarsSalesDetails; the column names come
    // from the singular stem instead.
    const QString header = QStringLiteral("Calendars") + QString::fromLatin1(plural);
    return KindInfo{kind, type, header, header + QStringLiteral("Details"), QString::fromLatin1(stem), QString::fromLatin1(tab), u8(title), u8(caption),
                    u8(question), sign};
}
} // namespace

const QList<KindInfo> &allKinds()
{
    // Built once on first use and kept until exit, so pointers and references handed out by
    // kindInfo stay valid.
    static const QList<KindInfo> kinds{
        make(Kind::Storage, 3, "CalendarStorage", "Storages", "storages_tab", "Ημερολόγια Αποθήκης", " Σχεδιασμός Ημερολογίων Αποθήκης",
             "Είστε σίγουρος για τη διαγραφή του Ημερολογίου Αποθήκης;", false),
        make(Kind::Customers, 1, "CalendarCustomer", "Customers", "customers_tab", "Ημερολόγια Πελατών", " Σχεδιασμός Ημερολογίων Πελατών",
             "Είστε σίγουρος για τη διαγραφή του Ημερολογίου Πελατών;", true),
        make(Kind::Suppliers, 2, "CalendarSupplier", "Suppliers", "suppliers_tab", "Ημερολόγια Προμηθευτών",
             " Σχεδιασμός Ημερολογίων Προμηθευτών", "Είστε σίγουρος για τη διαγραφή του Ημερολογίου Προμηθευτών;", true),
        make(Kind::Accounts, 4, "CalendarLogariasmoi", "Logariasmoi", "Logariasmoi_tab", "Ημερολόγια Λογαριασμών",
             " Σχεδιασμός Ημερολογίων Λογαριαμών", "Είστε σίγουρος για τη διαγραφή του Ημερολογίου Λογαριασμών;", false),
        make(Kind::Sales, 1, "CalendarSale", "Sales", "Sales_tab", "Ημερολόγια Πωλήσεων", " Σχεδιασμός Ημερολογίων Πωλήσεων",
             "Είστε σίγουρος για τη διαγραφή του Ημερολογίου Πωλήσεων;", false),
        make(Kind::Buys, 2, "CalendarBuy", "Buys", "Buys_tab", "Ημερολόγια Αγορών", " Σχεδιασμός Ημερολογίων Αγορών",
             "Είστε σίγουρος για τη διαγραφή του Ημερολογίου Αγορών;", false),
    };
    return kinds;
}

const KindInfo *kindInfo(int kind)
{
    for (const KindInfo &k : allKinds())
        if (int(k.kind) == kind)
            return &k;
    return nullptr;
}

// Dereferences without a check, so each enumerator of Kind needs its row in allKinds().
const KindInfo &kindInfo(Kind kind) { return *kindInfo(int(kind)); }

QString memberSql(Kind kind, const QString &movementKind, const QString &journalParam)
{
    const KindInfo &k = kindInfo(kind);
    // Both parameters enter the statement as SQL text, so they must be an expression and a
    // placeholder, not values. The expression must not use the alias jl, which would bind to the
    // line table inside the subquery.
    return QStringLiteral("EXISTS (SELECT 1 FROM %1 jl WHERE jl.%2 = %3 AND jl.%4 = %5)")
        .arg(k.lineTable, k.lineJournal(), journalParam, k.lineTransaction(), movementKind);
}

} // namespace kovira::journals
