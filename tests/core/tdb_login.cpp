// The login on the engine under test: UserAuthentication, the attempts, the session
// loaded from the database, the parameter store and the data module's connections.
#include "core/model/grid/GridColumn.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Login.h"
#include "core/model/rights/Rights.h"
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/model/startup/StartupDemo.h"
#include "core/ui/dialogs/StartupDialogs.h"
#include "core/ui/login/LoginForm.h"
#include "core/ui/login/Sound.h"
#include "database/Procedure.h"
#include "core/procedures/PasswordHash.h"
#include "core/types/Money.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QTemporaryDir>
#include <QDir>
#include <QLineEdit>
#include <QMessageBox>

using namespace kovira;
using Outcome = LoginService::Outcome;

// Logs in with LoginService or through TLogin_Form and checks both the outcome and what was loaded
// into Session. Tests that need a database build a Fixture of their own, so the failure count,
// parameters and session of one never reach another. RegionalFormats, the default locale, the
// sound player and the workstation folder are shared by the whole process, so the tests that
// change them reset them.
class TestLogin : public QObject {
    Q_OBJECT

    // A database with the first company and its administrator; one per test.
    struct Fixture {
        test::TestDatabase tdb;
        // The order of the members matters: DataModule is built from the session, so session has
        // to be built first and destroyed last of the two.
        Session session;
        DataModule data{session, InstallationSettings{}};
        QString password;
        int company = 0;
        int admin = 0;
        Fixture()
        {
            // This call writes the generated password into the member, since the database keeps
            // only a hash. The data module then gets a second connection to the same database, so
            // changes a test makes through tdb are read by the login as those of another client.
            DemoCompany::createIfEmpty(tdb.db(), QStringLiteral("14.0.0.1"), &password);
            data.adoptMain(tdb.connect());
            company = tdb.db().scalar(QStringLiteral("SELECT MIN(company_id) FROM Companies")).toInt();
            // Read without a condition, which relies on the demo company starting with a single
            // user.
            admin = tdb.db().scalar(QStringLiteral("SELECT Security_User_id FROM Security_Users")).toInt();
        }
        // Changes an existing row only. A code the administrator has no row for stays missing
        // without an error, so the regional tests insert their rows instead.
        void setUserParameter(const QString &code, const QVariant &value)
        {
            tdb.db().exec(QStringLiteral("UPDATE Security_UsersParameters SET Security_UserParameter_Value1 = :v"
                                         " WHERE Security_UserParameter_User_id = :u AND Security_UserParameter_Code = :c"),
                          {{QStringLiteral("v"), value}, {QStringLiteral("u"), admin}, {QStringLiteral("c"), code}});
        }
    };

private slots:
    void hashesAreSaltedAndVerified()
    {
        const QString a = PasswordHash::make(QStringLiteral("Κωδικός-1"), 1000);
        const QString b = PasswordHash::make(QStringLiteral("Κωδικός-1"), 1000);
        QVERIFY(a != b); // fresh salt each time
        QVERIFY(!a.contains(QStringLiteral("Κωδικός")));
        QVERIFY(PasswordHash::verify(QStringLiteral("Κωδικός-1"), a));
        // Only the first letter differs, κ for Κ, so letter case counts.
        QVERIFY(!PasswordHash::verify(QStringLiteral("κωδικός-1"), a));
        QVERIFY(!PasswordHash::verify(QString(), a));
        // Malformed stored values have to give false, never an exception: an empty text, the bare
        // password, a zero and a non-number in the second field, and a hash cut short by four
        // characters. The second case means that a password stored as plain text does not let its
        // owner in.
        for (const QString &bad : {QString(), QStringLiteral("Κωδικός-1"), QStringLiteral("pbkdf2-sha256$0$AAAA$AAAA"),
                                   QStringLiteral("pbkdf2-sha256$x$$"), a.left(a.size() - 4)})
            QVERIFY2(!PasswordHash::verify(QStringLiteral("Κωδικός-1"), bad), qPrintable(bad));
        const QString generated = PasswordHash::generate(12);
        QCOMPARE(generated.size(), 12);
        QVERIFY(generated != PasswordHash::generate(12));
    }

    void storedPasswordIsOnlyAHash()
    {
        Fixture f;
        QCOMPARE(f.password.size(), 12);
        const QString stored = f.tdb.db().scalar(QStringLiteral("SELECT Security_User_password FROM Security_Users")).toString();
        QVERIFY(stored.startsWith(QStringLiteral("pbkdf2-sha256$")));
        QVERIFY(!stored.contains(f.password));
        // The database is no longer empty, so the call returns false, and the password pointer may
        // be null in that case.
        QVERIFY(!DemoCompany::createIfEmpty(f.tdb.db(), QStringLiteral("14.0.0.1"), nullptr)); // once only
    }

    void firstAdministratorMayManageUsers()
    {
        Fixture f;
        // The inner joins return a value only when the right exists and has a row for a user;
        // otherwise scalar() gives nothing that reads as 1.
        const QVariant granted = f.tdb.db().scalar(QStringLiteral(
            "SELECT ur.Security_UserRight_value FROM Security_usersRights ur"
            " JOIN Security_Rights r ON r.Security_Right_id = ur.Security_UserRight_Right_id"
            " JOIN Security_Users u ON u.Security_User_id = ur.Security_UserRight_User_id"
            " WHERE r.Security_Right_Type = 1 AND r.Security_Right_component = 'UsersShow_btn'"));
        QCOMPARE(granted.toInt(), 1);
        // …and the actions of the forms, so he can create products and customers.
        const int admin = f.tdb.db().scalar(QStringLiteral("SELECT MIN(Security_User_id) FROM Security_Users")).toInt();
        FormRights rights;
        rights.apply(LoadFormRights(f.tdb.db(), admin, QStringLiteral("Products_Edit_Form")));
        QVERIFY(rights.Security_New && rights.Security_Store && rights.Security_Delete);
    }

    void authenticationStatus_data()
    {
        // Each rejected case changes one thing from the right login, and all give 2, so the status
        // does not say which part was wrong.
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("goodPassword");
        QTest::addColumn<int>("companyOffset");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("status");
        QTest::newRow("right") << "admin" << true << 0 << true << 1;
        QTest::newRow("wrong password") << "admin" << false << 0 << true << 2;
        QTest::newRow("unknown user") << "nobody" << true << 0 << true << 2;
        QTest::newRow("name differs in case") << "ADMIN" << true << 0 << true << 2;
        QTest::newRow("other company") << "admin" << true << 1 << true << 2;
        QTest::newRow("inactive user") << "admin" << true << 0 << false << 2;
    }
    void authenticationStatus()
    {
        QFETCH(QString, user);
        QFETCH(bool, goodPassword);
        QFETCH(int, companyOffset);
        QFETCH(bool, active);
        QFETCH(int, status);
        Fixture f;
        if (!active)
            f.tdb.db().exec(QStringLiteral("UPDATE Security_Users SET Security_User_active = 0"));
        // @Status goes in as 0 and comes back through the output value, so a procedure that never
        // sets it fails every row, as each expects 1 or 2.
        const ProcResult r = f.tdb.db().call(QStringLiteral("UserAuthentication"),
                                             {{QStringLiteral("@Company_ID"), f.company + companyOffset},
                                              {QStringLiteral("@Security_User_Username"), user},
                                              {QStringLiteral("@Security_User_Password"),
                                               goodPassword ? f.password : f.password + u'x'},
                                              {QStringLiteral("@Status"), 0}});
        QCOMPARE(r.output(QStringLiteral("@Status")).toInt(), status);
    }

    void goodLoginLoadsTheSession()
    {
        Fixture f;
        // The nulls and values written here drive the checks further down: the lock date must
        // reach the session, a null admin password must not stop the login, and a user without
        // visible shops falls back to shop 1.
        f.tdb.db().exec(QStringLiteral("UPDATE Companies SET company_Up2ChangeDateActive = 1, company_Up2ChangeDate = :d,"
                                       " company_adminPass = NULL"),
                        {{QStringLiteral("d"), QDate(2024, 3, 31)}});
        f.tdb.db().exec(QStringLiteral("UPDATE Security_Users SET Security_User_Shops2See_Ids = NULL"));
        f.setUserParameter(QStringLiteral("VatStateForVouchers"), QStringLiteral("2"));
        f.setUserParameter(QStringLiteral("Region"), QStringLiteral("1"));
        LoginService login(f.data, f.session);
        QCOMPARE(login.attempt(f.company, QStringLiteral("admin"), f.password), Outcome::Accepted);
        const Session &s = f.session;
        QVERIFY(s.GOOD_LOGIN);
        QCOMPARE(s.Company_ID, f.company);
        QCOMPARE(s.Company_Name, QStringLiteral("Εταιρία Επίδειξης"));
        QVERIFY(s.Company_Up2ChangeDateActive);
        QCOMPARE(s.Company_Up2ChangeDate.date(), QDate(2024, 3, 31));
        QCOMPARE(s.Company_SMS_Name, QStringLiteral("KOVIRA"));
        QCOMPARE(s.User_ID, f.admin);
        QCOMPARE(s.Username, QStringLiteral("admin"));
        QVERIFY(!s.User_Shop_Id.isEmpty());
        QCOMPARE(s.User_Shops2See_Ids, QStringLiteral("1"));        // none set: shop 1
        QCOMPARE(s.User_Shops2SeeReports_Ids, QStringLiteral("1")); // copies the visible shops
        QCOMPARE(s.VatStateForVouchers, 2);
        QCOMPARE(s.Region, QStringLiteral("1"));
        QCOMPARE(login.trayIconIndex(), -1);
        QVERIFY(!login.playsLogonSound());
    }

    void companyWithoutLockIsOpenForAThousandDays()
    {
        Fixture f;
        LoginService login(f.data, f.session);
        QCOMPARE(login.attempt(f.company, QStringLiteral("admin"), f.password), Outcome::Accepted);
        QVERIFY(!f.session.Company_Up2ChangeDateActive);
        // With no lock the session still gets a valid date, today plus 1000 days, beside the
        // inactive flag.
        QCOMPARE(f.session.Company_Up2ChangeDate.date(), QDate::currentDate().addDays(1000));
    }

    void threeRejectionsEndTheProgram()
    {
        Fixture f;
        LoginService login(f.data, f.session);
        // A wrong password, an unknown user and an empty password all count towards the same
        // limit. The third returns TooManyFailures in place of Rejected, and endsProgram() tells
        // the caller to stop.
        QCOMPARE(login.attempt(f.company, QStringLiteral("admin"), QStringLiteral("x")), Outcome::Rejected);
        QCOMPARE(login.attempt(f.company, QStringLiteral("nobody"), f.password), Outcome::Rejected);
        QCOMPARE(login.attempt(f.company, QStringLiteral("admin"), QString()), Outcome::TooManyFailures);
        QVERIFY(LoginService::endsProgram(Outcome::TooManyFailures));
        QCOMPARE(LoginService::message(Outcome::TooManyFailures), QStringLiteral("Η Διαδικασία αναγνώρισης απέτυχε."));
        QVERIFY(!f.session.GOOD_LOGIN);
    }

    void goodLoginAfterTwoBadOnesSucceeds()
    {
        Fixture f;
        LoginService login(f.data, f.session);
        QCOMPARE(login.attempt(f.company, QStringLiteral("admin"), QStringLiteral("1")), Outcome::Rejected);
        QCOMPARE(login.attempt(f.company, QStringLiteral("admin"), QStringLiteral("2")), Outcome::Rejected);
        QCOMPARE(login.attempt(f.company, QStringLiteral("admin"), f.password), Outcome::Accepted);
        QVERIFY(f.session.GOOD_LOGIN);
        login.reset();
        // The count is looked at only after reset(), which must bring it back to zero.
        QCOMPARE(login.failures(), 0);
    }

    void userWithoutParametersEndsTheProgram()
    {
        Fixture f;
        // One missing code is enough. The name and password are right, so the refusal comes from
        // the parameters, and GOOD_LOGIN must stay false.
        f.tdb.db().exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_Code = 'CodeForNewProduct'"));
        LoginService login(f.data, f.session);
        QCOMPARE(login.attempt(f.company, QStringLiteral("admin"), f.password), Outcome::NoParameters);
        QVERIFY(LoginService::endsProgram(Outcome::NoParameters));
        QVERIFY(!f.session.GOOD_LOGIN);
    }

    void emptyIntegerParameterStopsEveryLogin()
    {
        Fixture f;
        // The row exists but its text cannot be read as an integer. That raises ParameterError out
        // of attempt() rather than returning an outcome.
        f.setUserParameter(QStringLiteral("VatStateForVouchers"), QString());
        LoginService login(f.data, f.session);
        // Tried twice to show that the first failure leaves nothing behind that lets the second
        // pass.
        for (int i = 0; i < 2; ++i) {
            QVERIFY_THROWS_EXCEPTION(ParameterError, login.attempt(f.company, QStringLiteral("admin"), f.password));
            QVERIFY(!f.session.GOOD_LOGIN);
        }
        QCOMPARE(login.failures(), 0); // not a rejection
        f.setUserParameter(QStringLiteral("VatStateForVouchers"), QStringLiteral("1"));
        QCOMPARE(login.attempt(f.company, QStringLiteral("admin"), f.password), Outcome::Accepted);
    }

    void clockCheck_data()
    {
        QTest::addColumn<QString>("check");
        QTest::addColumn<int>("dayShift");
        // The enum is carried as int, so the test table needs no metatype for Outcome.
        QTest::addColumn<int>("outcome");
        QTest::newRow("checked, same day") << "1" << 0 << int(Outcome::Accepted);
        QTest::newRow("checked, other day") << "1" << -1 << int(Outcome::ClockDiffers);
        // Five days off, but the check is switched off, so the clock is no reason to refuse.
        QTest::newRow("not checked") << "0" << 5 << int(Outcome::Accepted);
    }
    void clockCheck()
    {
        QFETCH(QString, check);
        QFETCH(int, dayShift);
        QFETCH(int, outcome);
        Fixture f;
        f.setUserParameter(QStringLiteral("CheckPCDateWithServer"), check);
        LoginService login(f.data, f.session);
        // The server's date, read as the login reads it, moved by the shift.
        login.localDate = [dayShift] { return QDate::currentDate().addDays(dayShift); };
        QCOMPARE(int(login.attempt(f.company, QStringLiteral("admin"), f.password)), outcome);
        // True exactly in the accepted cases: a right password with a wrong clock must not leave
        // the session logged in.
        QCOMPARE(f.session.GOOD_LOGIN, outcome == int(Outcome::Accepted));
    }

    void regionalFormatsFromParameters()
    {
        Fixture f;
        f.setUserParameter(QStringLiteral("RegionalSettingsEnforced"), QStringLiteral("1"));
        // Each code gets a row in two tables: the user's value in Security_UsersParameters here,
        // and below an entry of type user in Parameters for the company.
        f.tdb.db().exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id,"
                                       " Security_UserParameter_Code, Security_UserParameter_Value1) VALUES"
                                       " (:u, 'Regional_ShortDateFormat', 'dd/mm/yyyy'), (:u2, 'Regional_DateSeparator', '-')"),
                        {{QStringLiteral("u"), f.admin}, {QStringLiteral("u2"), f.admin}});
        f.tdb.db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code) VALUES"
                                       " (:c, 'user', 'Regional_ShortDateFormat'), (:c2, 'user', 'Regional_DateSeparator')"),
                        {{QStringLiteral("c"), f.company}, {QStringLiteral("c2"), f.company}});
        // program() is shared by the whole process, so the test starts from the defaults and
        // returns to them at the end.
        RegionalFormats::program() = RegionalFormats{};
        LoginService login(f.data, f.session);
        QCOMPARE(login.attempt(f.company, QStringLiteral("admin"), f.password), Outcome::Accepted);
        QVERIFY(RegionalFormats::program().enforced);
        // The slashes in dd/mm/yyyy stand for the separator parameter, so 9 February 2024 comes
        // out with dashes; mm is the month.
        QCOMPARE(RegionalFormats::program().formatDate(QDate(2024, 2, 9)), QStringLiteral("09-02-2024"));
        RegionalFormats::program() = RegionalFormats{};
    }

    void regionalNumberSeparators_data()
    {
        // decimal and thousand are the stored parameters; amount is 1234567.5 as Money and
        // negative is -1234.25 as Decimal. In the Greek locale set by the test the fallback is a
        // comma for decimals and a point for thousands.
        QTest::addColumn<QString>("enforced");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("thousand");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("negative");
        QTest::newRow("point and comma") << "1" << "." << "," << "1,234,567.50" << "-1,234.25";
        QTest::newRow("comma and blank") << "1" << "," << " " << "1 234 567,50" << "-1 234,25";
        // Of .x only the point is used, and of 'y only the apostrophe.
        QTest::newRow("first character only") << "1" << ".x" << "'y" << "1'234'567.50" << "-1'234.25";
        QTest::newRow("thousands alone") << "1" << "" << " " << "1 234 567,50" << "-1 234,25";
        QTest::newRow("empty: the locale's") << "1" << "" << "" << "1.234.567,50" << "-1.234,25";
        QTest::newRow("decimal as the locale's thousands: the locale's") << "1" << "." << "" << "1.234.567,50" << "-1.234,25";
        QTest::newRow("the same twice: the locale's") << "1" << "." << "." << "1.234.567,50" << "-1.234,25";
        // A digit as separator would blend into the number, so the pair is dropped, the usable
        // comma included.
        QTest::newRow("a digit: the locale's") << "1" << "5" << "," << "1.234.567,50" << "-1.234,25";
        QTest::newRow("not enforced") << "0" << "." << "," << "1.234.567,50" << "-1.234,25";
    }

    void regionalNumberSeparators()
    {
        QFETCH(QString, enforced);
        QFETCH(QString, decimal);
        QFETCH(QString, thousand);
        QFETCH(QString, amount);
        QFETCH(QString, negative);
        Fixture f;
        f.setUserParameter(QStringLiteral("RegionalSettingsEnforced"), enforced);
        f.tdb.db().exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id,"
                                       " Security_UserParameter_Code, Security_UserParameter_Value1) VALUES"
                                       " (:u, 'Regional_DecimalSeparator', :d), (:u2, 'Regional_ThousandSeparator', :t)"),
                        {{QStringLiteral("u"), f.admin}, {QStringLiteral("u2"), f.admin}, {QStringLiteral("d"), decimal}, {QStringLiteral("t"), thousand}});
        f.tdb.db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code) VALUES"
                                       " (:c, 'user', 'Regional_DecimalSeparator'), (:c2, 'user', 'Regional_ThousandSeparator')"),
                        {{QStringLiteral("c"), f.company}, {QStringLiteral("c2"), f.company}});
        RegionalFormats::program() = RegionalFormats{};
        // A default-built QLocale is the current default, kept for putting back. Setting Greek
        // makes the fallback cases the same on every machine.
        const QLocale previous;
        QLocale::setDefault(QLocale(QLocale::Greek, QLocale::Greece));
        LoginService login(f.data, f.session);
        const Outcome outcome = login.attempt(f.company, QStringLiteral("admin"), f.password);
        const GridColumn money(QStringLiteral("Amount"), QString(), ColumnType::Money);
        const GridColumn ratio(QStringLiteral("Ratio"), QString(), ColumnType::Decimal);
        // The texts are taken before the compares, because a failed QCOMPARE returns at once and
        // would leave the changed locale and formats to later tests.
        const QString shownAmount = money.displayText(QVariant::fromValue(Money::fromString(QStringLiteral("1234567.5"))));
        const QString shownNegative = ratio.displayText(-1234.25);
        RegionalFormats::program() = RegionalFormats{};
        QLocale::setDefault(previous);
        QCOMPARE(outcome, Outcome::Accepted);
        QCOMPARE(shownAmount, amount);
        QCOMPARE(shownNegative, negative);
    }

    void selectParameterReadsUserAndSystemRows()
    {
        Fixture f;
        f.setUserParameter(QStringLiteral("Region"), QStringLiteral("2"));
        auto read = [&](int user, const QString &code) {
            return f.tdb.db()
                .call(QStringLiteral("SelectParameter"), {{QStringLiteral("@User_id"), user}, {QStringLiteral("@Parameter_Code"), code}})
                .output(QStringLiteral("@Value1"));
        };
        QCOMPARE(read(f.admin, QStringLiteral("region")).toString(), QStringLiteral("2")); // the user's own row
        QCOMPARE(read(f.admin, QStringLiteral("OnLine")).toString(), QStringLiteral("0")); // a system row
        QCOMPARE(read(0, QStringLiteral("OnLine")).toString(), QStringLiteral("0"));       // nobody logged in yet
        QVERIFY(read(0, QStringLiteral("Region")).isNull());                             // user rows need a user
        QVERIFY(read(f.admin, QStringLiteral("NoSuchCode")).isNull());
        // The login's table gives the same values.
        const ParameterRows rows = loadUserParameters(f.tdb.db(), f.admin, f.company);
        // Lookup ignores case here as it does in the procedure above: REGION and online find
        // Region and OnLine.
        QCOMPARE(rows.text(QStringLiteral("REGION")), QStringLiteral("2"));
        QCOMPARE(rows.text(QStringLiteral("online")), QStringLiteral("0"));
    }

    void busyAndDoneTextsAroundEveryCall()
    {
        Fixture f;
        QStringList texts;
        f.data.onStatusText = [&](const QString &t) { texts << t; };
        f.data.Varnholt().call(QStringLiteral("SelectParameter"),
                               {{QStringLiteral("@User_id"), 0}, {QStringLiteral("@Parameter_Code"), QStringLiteral("OnLine")}});
        // Exactly two texts, the busy one before the call and the done one after it, compared to
        // the last blank.
        QCOMPARE(texts, (QStringList{QStringLiteral("Παρακαλώ Περιμένετε .... "), QStringLiteral("Η διαδικασία Ολοκληρώθηκε.")}));
    }

    void centralConnectionsOpenOnDemand()
    {
        Fixture f;
        LoginService login(f.data, f.session);
        QCOMPARE(login.attempt(f.company, QStringLiteral("admin"), f.password), Outcome::Accepted);
        // No server named: the connect routines answer false and never throw.
        QVERIFY(!f.data.ConnectNewsServer());
        QVERIFY(f.data.DisconnectNewsServer()); // closed already: still true
        const ConnectionSettings empty = f.data.centralSettings(QStringLiteral("VorlaneSmsServer"), QStringLiteral("VorlaneSmsDatabase"));
        QCOMPARE(empty.user, QStringLiteral("USR_"));
        // An embedded e-shop database in the workstation: connected once, kept open.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("eshop.db"));
        for (const auto &[code, value] : {std::pair{QStringLiteral("VorlaneEshopServer"), QStringLiteral("(embedded)")},
                                          std::pair{QStringLiteral("VorlaneEshopDatabase"), file}})
            f.setUserParameter(code, value);
        // The server and file were stored after the login, so the settings must be read when the
        // connection is opened.
        QVERIFY(f.data.ConnectEshopServer());
        Database *first = f.data.VorlaneEshopServer();
        // The file name now points elsewhere, yet the next call returns true and the same Database
        // object: a changed setting does not replace an open connection.
        f.setUserParameter(QStringLiteral("VorlaneEshopDatabase"), dir.filePath(QStringLiteral("other.db")));
        QVERIFY(f.data.ConnectEshopServer());
        QCOMPARE(f.data.VorlaneEshopServer(), first);
        QCOMPARE(f.data.eshopSettings().user, QStringLiteral("webadmin"));
    }

    void loginWindowEndsAfterThreeWrongTries()
    {
        Fixture f;
        TLogin_Form form(f.data, f.session);
        form.openCompanies();
        QStringList shown;
        QStringList passwords{QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z")};
        // Types the next password and posts the click, so that it runs from the event loop and not
        // inside the driver's callback. It does nothing once the passwords run out or the form is
        // closed, which ends the chain after the last message.
        auto next = [&] {
            if (passwords.isEmpty() || !form.isVisible())
                return;
            form.usernameEdit()->setText(QStringLiteral("admin"));
            form.passwordEdit()->setText(passwords.takeFirst());
            QTimer::singleShot(0, &form, &TLogin_Form::enter_btnClick);
        };
        // The form starts the first try; each message box is recorded and closed, and the next try
        // is posted so that it runs from the event loop afterwards. The driver must exist before
        // runModal(), which does not return until the form ends.
        test::ModalDriver driver([&](QWidget *w) {
            if (w == &form) {
                next();
            } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
                shown << box->text();
                test::ModalDriver::click(box, QStringLiteral("Ok_btn"));
                QTimer::singleShot(0, &form, next);
            }
        });
        QVERIFY(!form.runModal());
        QVERIFY(form.programEnded());
        // The third failure shows the final message in place of the usual one, so there are three
        // boxes in all and not four.
        QCOMPARE(shown, (QStringList{QStringLiteral("Δεν υπάρχει Χρήστης με αυτά τα στοιχεία."),
                                     QStringLiteral("Δεν υπάρχει Χρήστης με αυτά τα στοιχεία."),
                                     QStringLiteral("Η Διαδικασία αναγνώρισης απέτυχε.")}));
        QVERIFY(!f.session.GOOD_LOGIN);
    }

    void loginWindowPlaysTheLogonSound_data()
    {
        QTest::addColumn<QString>("playSounds");
        QTest::addColumn<bool>("played");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("true") << "true" << false;
        QTest::newRow("empty") << "" << false;
        // The value is compared as it stands: only a bare 1 turns the sound on, with no trimming
        // and no reading of true.
        QTest::newRow(" 1 with a blank") << " 1" << false;
    }

    void loginWindowPlaysTheLogonSound()
    {
        QFETCH(QString, playSounds);
        QFETCH(bool, played);
        Fixture f;
        QTemporaryDir home;
        // The workstation folder is pointed at a temporary one. The test puts no sound file there,
        // as only the path handed to the player is compared.
        Workstation::setFolder(home.path());
        f.setUserParameter(QStringLiteral("PlaySounds"), playSounds);
        QStringList files;
        // Swaps in a player that only notes the file, and keeps the old one.
        const sound::Player previous = sound::setPlayer([&](const QString &file) { files << file; });
        TLogin_Form form(f.data, f.session);
        form.openCompanies();
        test::ModalDriver driver([&](QWidget *w) {
            if (w != &form)
                return;
            form.usernameEdit()->setText(QStringLiteral("admin"));
            form.passwordEdit()->setText(f.password);
            QTimer::singleShot(0, &form, &TLogin_Form::enter_btnClick);
        });
        const bool loggedIn = form.runModal();
        // Player and folder are put back before the first check, since a failed check leaves the
        // function at once and the recording player refers to the local list.
        sound::setPlayer(previous);
        Workstation::setFolder(QString());
        QVERIFY(loggedIn);
        // Compares the whole list, so a sound played twice fails as well as one that is missing.
        QCOMPARE(files, played ? QStringList{QDir(home.path()).filePath(QStringLiteral("Uses/Logon.wav"))} : QStringList{});
    }

    void loginWindowAcceptsAfterTwoWrongTries()
    {
        Fixture f;
        TLogin_Form form(f.data, f.session);
        form.openCompanies();
        QCOMPARE(form.companyLookup()->isEnabled(), false); // one company: nothing to choose
        QStringList shown;
        QStringList passwords{QStringLiteral("a"), QStringLiteral("b"), f.password};
        auto next = [&] {
            if (passwords.isEmpty() || !form.isVisible())
                return;
            form.usernameEdit()->setText(QStringLiteral("admin"));
            form.passwordEdit()->setText(passwords.takeFirst());
            QTimer::singleShot(0, &form, &TLogin_Form::enter_btnClick);
        };
        test::ModalDriver driver([&](QWidget *w) {
            if (w == &form) {
                next();
            } else if (auto *box = qobject_cast<QMessageBox *>(w)) {
                shown << box->text();
                test::ModalDriver::click(box, QStringLiteral("Ok_btn"));
                QTimer::singleShot(0, &form, next);
            }
        });
        QVERIFY(form.runModal());
        // Two messages for two wrong tries; the accepted one shows none.
        QCOMPARE(shown.size(), 2);
        QVERIFY(f.session.GOOD_LOGIN);
        QCOMPARE(f.session.Username, QStringLiteral("admin"));
    }
};

KOVIRA_DB_TEST_MAIN(TestLogin)
#include "tdb_login.moc"
