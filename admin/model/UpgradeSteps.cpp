/*
 * Brings a database's data up to date after an upgrade: it marks where the old parameters end,
 * adds missing parameters, completes each user's rows and locks old fiscal years. runFollowUpSteps
 * walks the steps table in order and gives each applicable step its own transaction, which also
 * writes the row recording it. The order matters, because later steps build on what earlier ones
 * leave in Parameters. The function registers itself with DatabaseUpgrade during static
 * initialisation.
 */
#include "admin/model/UpgradeSteps.h"

#include "core/model/startup/Startup.h"
#include "core/model/startup/StartupDemo.h"
#include "core/procedures/RightsProcedures.h"
#include "database/Procedure.h"

#include <QDateTime>

#include <functional>

namespace kovira::admin::upgrade {

namespace {

// Reads the whole result into a list and finishes the query, so the callers' loops can run their
// own statements with no cursor left open.
QList<qint64> ids(Database &db, const QString &sql)
{
    QList<qint64> out;
    QSqlQuery &q = db.exec(sql);
    while (q.next())
        out << q.value(0).toLongLong();
    q.finish();
    return out;
}

// The wizard shows the rows added after the one this names: the newest row before the
// upgrade's own additions.
void markLastParameter(Database &db)
{
    for (qint64 company : ids(db, QStringLiteral("SELECT company_id FROM Companies ORDER BY company_id"))) {
        const Binds c{{QStringLiteral("c"), company}};
        // The marker row is excluded, or it could name itself once it is the newest. A company
        // with no other parameter gives an invalid value and is skipped.
        const QVariant newest = db.scalar(QStringLiteral("SELECT parameter_code FROM Parameters WHERE parameter_company_id = :c"
                                                         " AND parameter_code <> 'LastUpdatedParameter' ORDER BY parameter_id DESC")
                                              + db.dialect().limit(1),
                                          c);
        if (!newest.isValid())
            continue;
        Binds b = c;
        b.add(QStringLiteral("v"), newest);
        // Update first, insert only when no row was changed: a company that has the marker keeps
        // its one row with a new value, and one without it gets the row now.
        if (db.exec(QStringLiteral("UPDATE Parameters SET parameter_Value1 = :v WHERE parameter_company_id = :c"
                                   " AND parameter_code = 'LastUpdatedParameter'"),
                    b)
                .numRowsAffected()
            == 0)
            db.exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_program_id, parameter_Category,"
                                   " parameter_code, parameter_title, parameter_Value1) VALUES (:c, 'system', '1,2,3', 'Συστήματος',"
                                   " 'LastUpdatedParameter', 'Τελευταία παράμετρος πριν την αναβάθμιση', :v)"),
                    b);
    }
}

// Every company gets the parameter rows the program knows that it lacks.
void addParameters(Database &db)
{
    for (qint64 company : ids(db, QStringLiteral("SELECT company_id FROM Companies ORDER BY company_id")))
        DemoCompany::addParameterCatalogue(db, int(company));
}

// Every user gets his rows of the company's user templates he lacks, and the grant rows of
// the catalogue's items (refused until the administrator grants them).
void completeUsers(Database &db)
{
    // Templates are matched to users through the company. NOT EXISTS compares codes without regard
    // to case, so a user holding "showall" gets no second row for "ShowAll", and values he already
    // has are not overwritten.
    db.exec(QStringLiteral(
        "INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
        " Security_UserParameter_Program_id, Security_UserParameter_Value1, Security_UserParameter_Value2,"
        " Security_UserParameter_Value3)"
        " SELECT u.Security_User_id, p.parameter_code, p.parameter_program_id, p.parameter_Value1, p.parameter_Value2,"
        " p.parameter_Value3 FROM Parameters p JOIN Security_Users u ON u.Security_User_Company_ID = p.parameter_company_id"
        " WHERE p.parameter_type = 'user' AND NOT EXISTS (SELECT 1 FROM Security_UsersParameters x"
        " WHERE x.Security_UserParameter_User_id = u.Security_User_id"
        " AND LOWER(x.Security_UserParameter_Code) = LOWER(p.parameter_code))"));
    for (qint64 user : ids(db, QStringLiteral("SELECT Security_User_id FROM Security_Users ORDER BY Security_User_id")))
        proc::UpdateUserRights(db, {.User_id = user, .Security_User_id = user});
}

void lockOldFiscalYears(Database &db)
{
    // The year limit is inclusive: with LastLockedFiscalYear at 2017, periods of 2017 and earlier
    // are locked and 2018 is left alone.
    db.exec(QStringLiteral("UPDATE FiscalPeriods SET FiscalPeriod_ProductsLocked = 1, FiscalPeriod_CustomersLocked = 1"
                           " WHERE FiscalPeriod_Year <= :y"),
            {{QStringLiteral("y"), LastLockedFiscalYear}});
}

// applies decides from the version upgraded from; run does the work inside the transaction opened
// by runFollowUpSteps. The name is stored in UpgradeSteps, so renaming a step makes it count as
// not yet run.
struct Step {
    const char *name;
    bool (*applies)(int from);
    void (*run)(Database &db);
};

// The marker must be written before addParameters, or it would name a row the upgrade itself
// added. completeUsers follows addParameters so that it also copies user templates just added. The
// fiscal years are locked when coming from 1299, but not from 1300.
const Step steps[] = {
    {"LastUpdatedParameter", [](int) { return true; }, markLastParameter},
    {"Parameters", [](int) { return true; }, addParameters},
    {"UsersParametersAndRights", [](int) { return true; }, completeUsers},
    {"FiscalYearsLocked", [](int from) { return from < LockFiscalYearsBelow; }, lockOldFiscalYears},
};

} // namespace

QStringList runFollowUpSteps(Database &db, const QString &fromVersion, const QString &toVersion)
{
    QStringList out;
    // Expects digits without dots, such as "1250"; text that is not a whole number gives 0, which
    // counts as older than every limit.
    const int from = fromVersion.trimmed().toInt();
    for (const Step &step : steps) {
        if (!step.applies(from))
            continue;
        const QString name = QString::fromLatin1(step.name);
        const Binds key{{QStringLiteral("n"), name}, {QStringLiteral("v"), toVersion}};
        bool ran = false;
        // The check, the step and its record share one write transaction, so a step that throws
        // leaves no record and is tried again next time, while steps committed before it are not
        // repeated. ran is reset inside the body, so it reflects the latest pass should the body
        // be run more than once.
        db.transaction(Database::Mode::Write, [&] {
            ran = false;
            if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM UpgradeSteps WHERE UpgradeStep_name = :n AND UpgradeStep_version = :v"), key)
                    .toInt()
                > 0)
                return;
            step.run(db);
            Binds row = key;
            row.add(QStringLiteral("d"), QDateTime::currentDateTime());
            db.exec(QStringLiteral("INSERT INTO UpgradeSteps (UpgradeStep_name, UpgradeStep_version, UpgradeStep_done) VALUES (:n, :v, :d)"),
                    row);
            ran = true;
        });
        if (ran)
            out << QStringLiteral("%1 (%2): ok").arg(name, toVersion);
    }
    return out;
}

namespace {
// The upgrade runs these steps, in the program and in kovira-setup alike.
const bool installed = [] {
    // Initialising the constant is what makes this call, before any function here has been used,
    // so setFollowUp cannot count on setup done in main.
    DatabaseUpgrade::setFollowUp(runFollowUpSteps);
    return true;
}();
} // namespace

} // namespace kovira::admin::upgrade
