// Start-up to a usable session on a seeded embedded database: the connection from
// sql.dat, the versions, the fiscal year and the login with its parameter copy (the
// password hash's cost included), beside the bare engine opening the same file.
#include "app/ui/MainWindow.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Login.h"
#include "core/model/session/Session.h"
#include "core/model/startup/Startup.h"
#include "core/model/startup/StartupDemo.h"
#include "core/model/session/Workstation.h"
#include "database/Schema.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace kovira;

namespace {

struct Seeded {
    QTemporaryDir dir;
    QString password;
    QString file;
    Seeded()
    {
        file = dir.filePath(QStringLiteral("kovira.db"));
        auto db = Database::open(ConnectionSettings::sqlite(file));
        Schema::upgrade(*db);
        DatabaseUpgrade::recordVersion(*db, VersionText::updateVersionOf(programVersion()), QString());
        DemoCompany::createIfEmpty(*db, programVersion(), &password);
        QFile f(dir.filePath(QStringLiteral("sql.dat")));
        f.open(QIODevice::WriteOnly);
        f.write("(embedded)\nkovira.db\n");
        Workstation::setFolder(dir.path());
    }
};

Seeded &seeded()
{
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
    bool login() override { return m_login.attempt(1, QStringLiteral("admin"), m_password) == LoginService::Outcome::Accepted; }

private:
    LoginService m_login;
    QString m_password;
};

void BM_StartupToMainWindow(benchmark::State &state)
{
    Seeded &s = seeded();
    for (auto _ : state) {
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

void BM_BareEngineOpenAndRead(benchmark::State &state)
{
    Seeded &s = seeded();
    int n = 0;
    for (auto _ : state) {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bare%1").arg(++n));
            db.setDatabaseName(s.file);
            db.open();
            QSqlQuery q(db);
            q.exec(QStringLiteral("SELECT * FROM Security_UsersParameters WHERE Security_UserParameter_User_id = 1"));
            while (q.next())
                benchmark::DoNotOptimize(q.value(0));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("bare%1").arg(n));
    }
}
BENCHMARK(BM_BareEngineOpenAndRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
