/*
 * Turns the values of the history filter page into one SQL condition with bound parameters, puts
 * it into the search statement, and describes the grid that shows the result. historyCondition()
 * and historySearchSql() belong together: the condition uses the aliases h and c that the
 * statement defines, and the binds filled by the first must go along when the statement runs. The
 * two map functions carry the same criteria to and from a plain map under the same names. The
 * grid's field names match the column aliases of the SELECT.
 */
#include "optics/model/HistorySearch.h"

namespace kovira::optics {
namespace {

using criteria::Criterion;
using criteria::Shape;
using criteria::TextMatch;

QString s(const char *text) { return QString::fromLatin1(text); }

// Ties each filter name to the column it tests and to the way its text is matched. The names are
// shared with kTexts and the map functions, so a renamed criterion has to change there too.
// DateOfEntry tests the customer's date, HistoryDate the entry's own.
const QList<Criterion> &historyCriteria()
{
    static const QList<Criterion> list{
        {"DateOfEntry", nullptr, Shape::Days, "c.Customer_dateofEntry"},
        {"HistoryDate", nullptr, Shape::Days, "h.history_date"},
        {"last_name", nullptr, Shape::Text, "c.Customer_Lastname", TextMatch::LiteralPrefix},
        {"first_name", nullptr, Shape::Text, "c.Customer_Firstname", TextMatch::LiteralPrefix},
        {"wearinglast", nullptr, Shape::Text, "h.history_WearingLast", TextMatch::Pattern},
        {"fysicalcondition", nullptr, Shape::Text, "h.history_fysicalcondition", TextMatch::Contains},
        {"aitiaEpiskepshs", nullptr, Shape::Text, "h.history_aitiaEpiskepshs", TextMatch::Contains},
        {"xrhshfarmakwn", nullptr, Shape::Text, "h.history_xrhshfarmakwn", TextMatch::Contains},
        {"sports", nullptr, Shape::Text, "h.history_sports", TextMatch::Contains},
        {"info", nullptr, Shape::Text, "h.history_info", TextMatch::Contains},
    };
    return list;
}

// The text criteria that the map functions carry. A text criterion added to historyCriteria() but
// not here would still search, yet would be lost on the way through a map.
const char *const kTexts[] = {"last_name", "first_name", "wearinglast", "fysicalcondition", "aitiaEpiskepshs", "xrhshfarmakwn", "sports", "info"};

} // namespace

QString historyCondition(const Dialect &dialect, const criteria::Values &v, qint64 company, const QString &shops, QVariantMap &binds)
{
    criteria::ConditionBuilder b(dialect, binds, QStringLiteral("hs"));
    // The row with id -1 is kept out of every search, whatever the filter holds.
    b.add(QStringLiteral("h.history_id <> -1"));
    // The company limit is added regardless of the user's criteria, so an empty filter still
    // searches one company only. The value goes into binds and the SQL text gets just its
    // placeholder.
    b.add(QStringLiteral("c.Customer_Company_ID = ") + b.bind(company));
    b.add(historyCriteria(), v);
    // Narrows the result further by the customer's shop, not by anything on the history entry.
    b.visibleShops(QStringLiteral("c.Customer_Shop_id"), shops);
    return b.sql();
}

// The condition is appended directly after WHERE, so it must not be empty; the one from
// historyCondition() has at least the id and company terms. The inner join leaves out entries
// whose customer row does not exist.
QString historySearchSql(const QString &condition)
{
    return QStringLiteral("SELECT h.history_id AS history_id, h.history_customer_id AS history_customer_id, c.Customer_id AS Customer_id,"
                          " h.history_date AS history_date, h.history_fysicalcondition AS history_fysicalcondition,"
                          " h.history_aitiaEpiskepshs AS history_aitiaEpiskepshs, h.history_xrhshfarmakwn AS history_xrhshfarmakwn,"
                          " h.history_sports AS history_sports, h.history_info AS history_info, h.history_WearingLast AS history_WearingLast,"
                          " c.Customer_Lastname AS customer_lastname, c.Customer_Firstname AS customer_firstname,"
                          " c.Customer_dateofEntry AS Customer_dateofEntry, c.Customer_Phone1 AS customer_phone1,"
                          " c.Customer_CellPhone AS customer_cellphone, c.Customer_FatherName AS customer_fatherName, c.Customer_sex AS customer_sex"
                          " FROM customershistory h JOIN Customers c ON c.Customer_id = h.history_customer_id WHERE ")
           + condition;
}

// Texts are stored only when filled in, but both day pairs always write their two keys, for
// example HistoryDate1 for the first bound and HistoryDate2 for the second.
QVariantMap historyValuesToMap(const criteria::Values &v)
{
    QVariantMap m;
    for (const char *t : kTexts)
        if (!v.text(s(t)).isEmpty())
            m.insert(s(t), v.text(s(t)));
    for (const char *d : {"HistoryDate", "DateOfEntry"}) {
        m.insert(s(d) + u'1', v.bounds(s(d)).first.toDate());
        m.insert(s(d) + u'2', v.bounds(s(d)).second.toDate());
    }
    return m;
}

// Reverses historyValuesToMap(). A key missing from the map reads as an empty text or an invalid
// date, so maps with only some of the criteria are accepted.
criteria::Values historyValuesFromMap(const QVariantMap &m)
{
    criteria::Values v;
    for (const char *t : kTexts)
        v.setText(s(t), m.value(s(t)).toString());
    for (const char *d : {"HistoryDate", "DateOfEntry"})
        v.setDays(s(d), m.value(s(d) + u'1').toDate(), m.value(s(d) + u'2').toDate());
    return v;
}

QList<GridColumn> historyResultColumns()
{
    struct C {
        const char *field, *caption;
        ColumnType type;
        bool shown;
    };
    static const C columns[] = {
        {"history_date", "Ημερομηνία", ColumnType::Date, true},
        {"history_fysicalcondition", "Φυσική Κατάσταση", ColumnType::Text, true},
        {"history_aitiaEpiskepshs", "Αιτία επίσκεψης", ColumnType::Text, true},
        {"history_xrhshfarmakwn", "Χρήση Φαρμάκων", ColumnType::Text, true},
        {"history_sports", "Πιθανά sports", ColumnType::Text, true},
        {"history_info", "Παρατηρήσεις", ColumnType::Text, true},
        {"history_WearingLast", "Φόραγε τελευταία", ColumnType::Text, true},
        {"customer_lastname", "Επώνυμο", ColumnType::Text, true},
        {"customer_firstname", "Όνομα", ColumnType::Text, true},
        {"Customer_dateofEntry", "Ημ.Εγγραφής Πελάτη", ColumnType::Date, true},
        {"customer_phone1", "Τηλέφωνο 1", ColumnType::Text, false},
        {"customer_cellphone", "Κινητό", ColumnType::Text, false},
        {"customer_fatherName", "Όνομα Πατρός", ColumnType::Text, false},
    };
    QList<GridColumn> out;
    for (const C &c : columns) {
        // Field names are plain ASCII, while the Greek captions need UTF-8 decoding.
        GridColumn g(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.type);
        g.visible = c.shown;
        out << g;
    }
    for (const QString &key : historyKeyFields()) {
        // The keys travel with each row so that code using the grid can identify the entry and its
        // customer, but they have no caption and stay hidden. Of the four, customer_sex alone is
        // text.
        GridColumn g(key, QString(), key == QLatin1String("customer_sex") ? ColumnType::Text : ColumnType::Integer);
        g.visible = false;
        out << g;
    }
    return out;
}

QStringList historyKeyFields()
{
    return {QStringLiteral("Customer_id"), QStringLiteral("history_id"), QStringLiteral("history_customer_id"), QStringLiteral("customer_sex")};
}

} // namespace kovira::optics
