/*
 * Builds and runs the query that lists a company's customers for the chosen filters. run supplies
 * the company, the visible shops and today's year; statement turns the filled filters into
 * conditions and their values into binds, and both go to the database together. statement calls
 * ages without a message, so an age text that ages refuses simply adds no condition; a caller that
 * wants to tell the user has to call ages itself.
 */
#include "crm/model/BonusSearch.h"

#include "core/model/criteria/Conditions.h"
#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/Dialect.h"
#include "database/GreekFold.h"

namespace kovira::crm {

namespace {
// Takes one to three ASCII digits after trimming: " 45 " gives 45, while "-5", "4.5" and "1000"
// are refused and leave out untouched. isDigit alone would also accept the digits of other
// scripts.
bool wholeYears(const QString &typed, int *out)
{
    const QString t = typed.trimmed();
    if (t.isEmpty() || t.size() > 3)
        return false;
    for (const QChar ch : t)
        if (!ch.isDigit() || ch.unicode() >= 128)
            return false;
    *out = t.toInt();
    return true;
}
} // namespace

bool BonusSearch::ages(const BonusSearchFilter &filter, int *from, int *to, QString *message)
{
    *from = *to = -1;
    const bool hasFrom = !filter.ageFrom.trimmed().isEmpty(), hasTo = !filter.ageTo.trimmed().isEmpty();
    int a = 0, b = 0;
    // A filled end is checked even when it stands alone, so "abc" with no upper age fails, while
    // "30" alone passes and leaves both results at -1.
    if ((hasFrom && !wholeYears(filter.ageFrom, &a)) || (hasTo && !wholeYears(filter.ageTo, &b)) || (hasFrom && hasTo && a > b)) {
        if (message)
            *message = texts::bonusAgeMessage();
        return false;
    }
    if (hasFrom && hasTo) {
        *from = a;
        *to = b;
    }
    return true;
}

QString BonusSearch::statement(const Dialect &dialect, qint64 company, const QString &shops, const BonusSearchFilter &filter,
                               const QString &restriction, int year, QVariantMap &binds)
{
    criteria::ConditionBuilder b(dialect, binds, QStringLiteral("bs"));
    if (!restriction.isEmpty())
        b.ids(QStringLiteral("c.Customer_id"), restriction);
    // Only these fixed column names become part of the SQL text; what the user typed is bound.
    // Column and text are both folded, so that they are compared in the same form.
    const QList<QPair<QString, const char *>> prefixes{
        {filter.code, "c.Customer_Code"},         {filter.afm, "c.Customer_AFM"},          {filter.phone1, "c.Customer_Phone1"},
        {filter.lastName, "c.Customer_Lastname"}, {filter.firstName, "c.Customer_Firstname"}, {filter.sex, "c.Customer_sex"},
        {filter.referrer, "c.Customer_systhse"},  {filter.cellPhone, "c.Customer_CellPhone"}, {filter.zip, "c.Customer_Zipcode"},
        {filter.address, "c.Customer_Address"},   {filter.city, "c.Customer_City"},        {filter.district, "c.Customer_District"},
        {filter.fatherName, "c.Customer_FatherName"}};
    for (const auto &[typed, column] : prefixes)
        if (!typed.trimmed().isEmpty())
            b.add(QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(dialect.fold(QString::fromLatin1(column)), b.bind(likePrefix(greekFold(typed.trimmed())))));
    b.equals(QStringLiteral("c.Customer_doy_id"), filter.doy);
    int from = -1, to = -1;
    // For ages 30 to 40 in 2024 the dates run from 01/01/1984 up to but not including 01/01/1995.
    // The open upper end also covers a birth date stored with a time on the last day.
    if (ages(filter, &from, &to, nullptr) && from >= 0) {
        // The age reached in this calendar year: born from the first day of (year - to) up to
        // the last day of (year - from).
        b.add(QStringLiteral("(c.Customer_dateofBirth >= %1 AND c.Customer_dateofBirth < %2)")
                  .arg(b.bind(QDate(year - to, 1, 1)), b.bind(QDate(year - from + 1, 1, 1))));
    }
    b.days(QStringLiteral("c.Customer_dateofEntry"), filter.entryFrom, filter.entryTo);
    b.equals(QStringLiteral("c.Customer_job_id"), filter.job);
    b.equals(QStringLiteral("c.Customer_CustomerGroup_id"), filter.group);
    b.visibleShops(QStringLiteral("c.Customer_Shop_id"), shops);
    // The placeholder :co stands in the fixed text below, outside the builder's conditions, so it
    // is bound by hand. The id at the end of the ordering keeps customers of the same name in a
    // steady order.
    binds.insert(QStringLiteral("co"), company);
    // The grid's columns only: the customer row also holds the e-shop and B2B passwords.
    return QStringLiteral("SELECT c.Customer_id, c.Customer_Code, c.Customer_Lastname, c.Customer_Firstname, c.Customer_AFM, c.Customer_sex,"
                          " c.Customer_Address, c.Customer_District, c.Customer_City, c.Customer_Zipcode, c.Customer_contact, d.doy_title,"
                          " c.Customer_Phone1, c.Customer_Phone2, c.Customer_CellPhone, c.Customer_email, c.Customer_Fax, c.Customer_dateofBirth,"
                          " c.Customer_discount, c.Customer_info, c.Customer_GLcode, c.Customer_creditlimit, c.Customer_balance,"
                          " c.Customer_sumTziros, c.Customer_miktoKerdos, c.Customer_VouchersCounter, c.Customer_VouchersSum,"
                          " c.Customer_pistwtikaCounter, c.Customer_pistwtikaSum, c.Customer_plafon, c.Customer_Bonus, c.Customer_BonusPaid"
                          " FROM Customers c LEFT JOIN Doy d ON d.doy_id = c.Customer_doy_id"
                          " WHERE c.Customer_id > 0 AND c.Customer_Company_ID = :co AND c.Customer_CustomerType = 1 AND %1"
                          " ORDER BY c.Customer_Lastname, c.Customer_Firstname, c.Customer_id")
        .arg(b.sql());
}

ResultSet BonusSearch::run(Database &db, const Session &session, const BonusSearchFilter &filter, const QString &restriction)
{
    QVariantMap binds;
    const QString sql = statement(db.dialect(), session.Company_ID, session.User_Shops2See_Ids, filter, restriction, QDate::currentDate().year(), binds);
    return ResultSet::fromQuery(db.exec(sql, binds));
}

} // namespace kovira::crm
