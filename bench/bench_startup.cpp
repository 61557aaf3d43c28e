// Start-up to a usable session on a seeded embedded database: the connection from
// sql.dat, the versions, the fiscal year and the login with its parameter copy (the
// password hash's cost included), beside the same reads and the same hash check by hand on
// the bare engine; the main window's own cost apart.
#include "app/ui/MainWindow.h"
#include "bench/BenchSupport.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Login.h"
#include "core/model/session/Session.h"
#include "core/model/startup/Startup.h"
#include "core/model/startup/StartupDemo.h"
#include "core/model/session/Workstation.h"
#include "core/procedures/PasswordHash.h"
#include "database/Schema.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kovira;

namespace {

// Both sides of the comparison start from this one folder, which holds the database and the
// sql.dat that names it. The password that the demo company is created with is kept, because
// CodePrompts logs in with it and the bare side checks it against the stored hash. The folder is
// deleted together with this object.
struct Seeded {
    QTemporaryDir dir;
    QString password;
    QString file;
    Seeded()
    {
        file = dir.filePath(QStringLiteral("kovira.db"));
        auto db = Database::open(ConnectionSettings::sqlite(file));
        Schema::upgrade(*db);
        // The recorded version has to match the running program: CodePrompts::upgradeDatabase is
        // empty, so a measured start-up cannot bring an older database forward.
        DatabaseUpgrade::recordVersion(*db, VersionText::updateVersionOf(programVersion()), QString());
        DemoCompany::createIfEmpty(*db, programVersion(), &password);
        QFile f(dir.filePath(QStringLiteral("sql.dat")));
        f.open(QIODevice::WriteOnly);
        // The second line is a file name relative to the folder; the bare side picks it out as
        // line index 1.
        f.write("(embedded)\nkovira.db\n");
        // The benchmarks pass no path to StartupSequence, so the folder has to be set here, before
        // the first run.
        Workstation::setFolder(dir.path());
    }
};

Seeded &seeded()
{
    // Built on the first call, which each benchmark makes ahead of its timing loop, so the seeding
    // is not measured and later benchmarks reuse the same database.
    static Seeded s;
    return s;
}

// Answers nothing but the login, which it does in code.
class CodePrompts : public StartupPrompts {
public:
    CodePrompts(DataModule &d, Session &s, QString password) : m_login(d, s), m_password(std::move(password)) {}
    bool confirm(const QString &) override { return false; }
    void tell(const QString &) override {}
    int messageBox(const QString &, const QString &, const QString &, bool, bool, bool, const QString &) override { return 0; }
    void upgradeDatabase(DatabaseUpgrade &) override {}
    void programUpdate() override {}
    // Anything but Accepted counts as a failed login. The bare side looks up the same admin user.
    bool login() override { return m_login.attempt(1, QStringLiteral("admin"), m_password) == LoginService::Outcome::Accepted; }

private:
    LoginService m_login;
    QString m_password;
};

void BM_StartupToMainWindow(benchmark::State &state)
{
    Seeded &s = seeded();
    for (auto _ : state) {
        // Each iteration builds its own session, data module and sequence, so nothing loaded by
        // one start-up shortens the next. Reverse destruction order takes the window down before
        // the data and session it was given.
        Session session;
        DataModule data(session, InstallationSettings{});
        CodePrompts prompts(data, session, s.password);
        StartupSequence sequence(data, session, prompts);
        if (sequence.run() != StartupSequence::Result::Running)
            state.SkipWithError("start-up did not reach the session");
        MainWindow window(data, session, nullptr);
        benchmark::DoNotOptimize(window.mdiArea());
    }
}
BENCHMARK(BM_StartupToMainWindow)->Unit(benchmark::kMillisecond);

// The same database work by hand on the bare engine: open the file named by sql.dat, the
// empty-database check, the company's system parameters, the active program version, the
// user's row with the same password hash checked, the companies, the session's user row
// and the user's parameters with the company's.
void BM_BareStartupReads(benchmark::State &state)
{
    Seeded &s = seeded();
    // Keeps counting across iterations so that every connection gets a name of its own: bare1,
    // bare2 and so on.
    int n = 0;
    // Runs one statement, reads to its last row and returns the first column of the first row, or
    // an invalid QVariant when there is none. Values are bound by position, in the order of the
    // question marks.
    const auto rows = [](QSqlQuery &q, const QString &sql, const QVariantList &values = {}) {
        q.prepare(sql);
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        q.exec();
        qint64 count = 0;
        QVariant first;
        while (q.next()) {
            if (count++ == 0)
                first = q.value(0);
        }
        return first;
    };
    for (auto _ : state) {
        const QString name = QStringLiteral("bare%1").arg(++n);
        {
            QFile dat(QDir(s.dir.path()).filePath(QStringLiteral("sql.dat")));
            dat.open(QIODevice::ReadOnly);
            const QStringList lines = QString::fromUtf8(dat.readAll()).split(u'\n');
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(QDir(s.dir.path()).filePath(lines.value(1).trimmed()));
            db.open();
            QSqlQuery q(db);
            // Has to be set before the query runs; it spares the driver from caching rows that are
            // read just once.
            q.setForwardOnly(true);
            rows(q, QStringLiteral("SELECT COUNT(*) FROM Companies"));
            rows(q, QStringLiteral("SELECT parameter_code, parameter_Value1 FROM Parameters WHERE parameter_type = 'system' AND parameter_company_id = 1"));
            rows(q, QStringLiteral("SELECT Update_Version FROM Updates WHERE Update_isActive = 1"));
            // Two columns are selected but only the first, the hash, comes back from rows. An
            // unknown user would give an empty string here.
            const QString hash = rows(q, QStringLiteral("SELECT Security_User_password, Security_User_active FROM Security_Users"
                                                        " WHERE Security_User_Company_ID = 1 AND Security_User_username = ?"),
                                      {QStringLiteral("admin")})
                                     .toString();
            // The hash check stays inside the timed loop because the login on the other side pays
            // for it as well.
            if (!PasswordHash::verify(s.password, hash))
                state.SkipWithError("the bare side's password check failed");
            rows(q, QStringLiteral("SELECT company_id, company_name, company_Up2ChangeDateActive, company_Up2ChangeDate FROM Companies"));
            const QVariant user = rows(q, QStringLiteral("SELECT Security_User_id, Security_User_UserName, Security_User_Shop_id, Security_User_Shops2See_Ids,"
                                                         " Security_User_Shops2SeeReports_Ids, Security_User_HiddenDataFields FROM Security_Users"
                                                         " WHERE Security_User_Company_id = 1 AND Security_User_UserName = ?"),
                                       {QStringLiteral("admin")});
            // UNION ALL returns both sets as they are, without the duplicate removal a plain UNION
            // would add. The one bound value is the user id from the query before.
            rows(q, QStringLiteral("SELECT up.Security_UserParameter_Code, up.Security_UserParameter_Value1, up.Security_UserParameter_Value2,"
                                   " up.Security_UserParameter_Value3 FROM Security_UsersParameters up WHERE up.Security_UserParameter_User_id = ?"
                                   " UNION ALL SELECT p.parameter_code, p.parameter_Value1, p.parameter_Value2, p.parameter_Value3 FROM Parameters p"
                                   " WHERE p.parameter_type = 'system' AND p.parameter_company_id = 1"),
                 {user});
        }
        // The inner block has ended by now, so the query and the connection handle are gone; Qt
        // warns about a connection still in use if it is removed while they live.
        QSqlDatabase::removeDatabase(name);
    }
}
BENCHMARK(BM_BareStartupReads)->Unit(benchmark::kMillisecond);

// The start-up without the main window: the part the bare side does by hand.
void BM_StartupToSession(benchmark::State &state)
{
    Seeded &s = seeded();
    for (auto _ : state) {
        // The same steps as in BM_StartupToMainWindow up to the running session, so the difference
        // between the two times is the window's share.
        Session session;
        DataModule data(session, InstallationSettings{});
        CodePrompts prompts(data, session, s.password);
        StartupSequence sequence(data, session, prompts);
        if (sequence.run() != StartupSequence::Result::Running)
            state.SkipWithError("start-up did not reach the session");
    }
}
BENCHMARK(BM_StartupToSession)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Qt reads the platform when QApplication is constructed, so this must come first; offscreen
    // lets the window be built without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    std::map<std::string, double> timings;
    bench::TimingReporter reporter(timings);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // A benchmark left out by a command-line filter has no entry, and the map then yields 0. The
    // test on bare avoids dividing by it.
    const double session = timings["BM_StartupToSession"], bare = timings["BM_BareStartupReads"];
    if (bare > 0)
        std::printf("\nstart-up to the session %.2f ms, the same reads bare %.2f ms, ratio %.2f\n", session / 1e6, bare / 1e6, session / bare);
    benchmark::Shutdown();
    return 0;
}
