/*
 * Builds and runs the customer searches by eye measurements and by vision tests. The statement is
 * assembled as text with named placeholders while the values collect in a bind map, so the text
 * and the map filled in the same call must be executed together, as the run step does. The acting
 * session supplies the company and the visible shops; the filter only narrows the result further.
 * Window names and captions for the two kinds come from a small fixed table, and the doctor list
 * is a separate query.
 */
#include "crm/model/CareSearch.h"

#include "core/model/criteria/Conditions.h"
#include "core/model/session/Session.h"
#include "database/Database.h"
#include "database/Dialect.h"
#include "database/GreekFold.h"

#include <QSqlQuery>

namespace kovira::crm {

// Both sides are function statics, built on the first call, so the returned reference stays valid
// and callers may keep it.
const CareSearchSide &careSearchSide(CareSearchKind kind)
{
    static const CareSearchSide measurements{"TcustomersMeasurementsSearch_form", "customersMeasurementsSearch_form", "CustomersMeasurementsSearch",
                                             "CustomerMeasurement_id", "Εμφάνιση Μέτρησης", texts::measurementsSearchCaption()};
    static const CareSearchSide tests{"TcustomersTestSearch_form", "customersTestSearch_form", "CustomersTestSearch", "Customertest_id",
                                      "Εμφάνιση Δοκιμής", texts::testsSearchCaption()};
    return kind == CareSearchKind::Measurements ? measurements : tests;
}

QString CareSearch::statement(const Dialect &dialect, CareSearchKind kind, qint64 company, const QString &shops, const CareSearchFilter &filter,
                              QVariantMap &binds)
{
    criteria::ConditionBuilder b(dialect, binds, QStringLiteral("cr"));
    const bool measurements = kind == CareSearchKind::Measurements;
    // With only one end filled, a measurements search gets no date condition at all; the tests
    // branch below is not entered for it either.
    if (measurements && filter.from.isValid() && filter.to.isValid()) {
        // Any of the three dates by its day: a slit-lamp date in the range is enough.
        const QString lo = b.bind(filter.from), hi = b.bind(filter.to.addDays(1));
        QStringList any;
        for (const char *column : {"m.customeroptici_date", "m.lyxnia_date", "m.customerrc_date"})
            any << QStringLiteral("(%1 >= %2 AND %1 < %3)").arg(QLatin1String(column), lo, hi);
        b.add(QLatin1Char('(') + any.join(QStringLiteral(" OR ")) + QLatin1Char(')'));
    } else if (!measurements) {
        b.days(QStringLiteral("t.customertest_date"), filter.from, filter.to);
    }
    // The column names are literals from this list; what the user typed reaches the SQL only as a
    // bound value.
    const QList<QPair<QString, const char *>> prefixes{
        {filter.lastName, "c.Customer_LastName"}, {filter.firstName, "c.Customer_FirstName"}, {filter.cellPhone, "c.Customer_CellPhone"}};
    for (const auto &[typed, column] : prefixes)
        if (!typed.trimmed().isEmpty())
            b.add(QStringLiteral("%1 LIKE %2 ESCAPE '\\'").arg(dialect.fold(QString::fromLatin1(column)), b.bind(likePrefix(greekFold(typed.trimmed())))));
    if (measurements)
        b.equals(QStringLiteral("m.CustomerMeasurement_Doctor_ID"), filter.doctor);
    b.visibleShops(QStringLiteral("c.Customer_Shop_id"), shops);
    binds.insert(QStringLiteral("co"), company);
    // Doctors is a LEFT JOIN so that a measurement without a doctor is still listed. The id closes
    // the sort to keep the order stable for customers of the same name.
    if (measurements)
        return QStringLiteral("SELECT m.CustomerMeasurement_id, c.Customer_id, m.customeroptici_date AS CustomerOptici_Date, m.lyxnia_date AS Lyxnia_Date,"
                              " m.customerrc_date AS CustomerRC_Date, c.Customer_FatherName, c.Customer_LastName, c.Customer_FirstName,"
                              " c.Customer_DateofEntry, c.Customer_CellPhone, m.CustomerMeasurement_Doctor_ID, d.doctor_name"
                              " FROM CustomersMeasurements m JOIN Customers c ON c.Customer_id = m.CustomerMeasurement_Customer_ID"
                              " LEFT JOIN Doctors d ON d.doctor_id = m.CustomerMeasurement_Doctor_ID"
                              " WHERE m.CustomerMeasurement_id <> -1 AND c.Customer_id <> -1 AND c.Customer_Company_ID = :co AND %1"
                              " ORDER BY c.Customer_LastName, c.Customer_FirstName, m.CustomerMeasurement_id")
            .arg(b.sql());
    return QStringLiteral("SELECT t.customertest_id AS Customertest_id, c.Customer_id, t.customertest_date AS Customertest_Date, c.Customer_LastName,"
                          " c.Customer_FirstName, c.Customer_DateofEntry, c.Customer_CellPhone"
                          " FROM customersTests t JOIN Customers c ON c.Customer_id = t.Customertest_Customer_ID"
                          " WHERE t.customertest_id <> -1 AND c.Customer_id <> -1 AND c.Customer_Company_ID = :co AND %1"
                          " ORDER BY c.Customer_LastName, c.Customer_FirstName, t.customertest_id")
        .arg(b.sql());
}

ResultSet CareSearch::run(Database &db, const Session &session, CareSearchKind kind, const CareSearchFilter &filter)
{
    QVariantMap binds;
    const QString sql = statement(db.dialect(), kind, session.Company_ID, session.User_Shops2See_Ids, filter, binds);
    return ResultSet::fromQuery(db.exec(sql, binds));
}

QList<QPair<QVariant, QString>> CareSearch::doctors(Database &db, qint64 company)
{
    QList<QPair<QVariant, QString>> out;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT doctor_id, doctor_name FROM Doctors WHERE doctor_company_id = :co ORDER BY doctor_name"),
                           {{QStringLiteral("co"), company}});
    while (q.next())
        out.append({q.value(0), q.value(1).toString()});
    // The query is a reference obtained from the database object, so it is released once the rows
    // have been copied out.
    q.finish();
    return out;
}

} // namespace kovira::crm
