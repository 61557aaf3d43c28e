// The guard of a movement entered or deleted outside documents, on the engine under test:
// the closed stock year first, then the change-lock date with the administrator code, and
// the log rows that every typed code leaves.
#include "core/model/rights/PostingDate.h"
#include "core/model/session/Session.h"
#include "database/Procedure.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

using namespace kovira;

Q_DECLARE_METATYPE(PostingAction)

namespace {
int insertId(Database &db, const QString &sql, const Binds &binds = {})
{
    return db.scalar(sql + db.dialect().returning(sql.contains(QLatin1String("Companies")) ? QStringLiteral("company_id") : QStringLiteral("Security_User_id")),
                     binds)
        .toInt();
}
} // namespace

class TestPostingDate : public QObject {
    Q_OBJECT

private slots:
    void guardRefusesLockedDatesAndLogsEveryCode_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("checkFiscalYear");
        QTest::addColumn<PostingAction>("action");
        QTest::addColumn<bool>("yearClosed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("typed"); // invalid: the prompt is cancelled
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QString>("logged"); // the start of the one log row, or empty for none

        const QString store = QStringLiteral("refuse: Η Καταχώρηση δεν θα εκτελεστεί.");
        const QString wrong = QStringLiteral("Λάθος κωδικός Administrator.");
        const QString right = QStringLiteral("Σωστός κωδικός Administrator.");
        const QString ask = QStringLiteral("ask");
        const QString locked = lockedStockYearMessage();
        const QDate lock(2024, 3, 31);
        QTest::newRow("on the lock date, wrong code") << lock << true << PostingAction::Store << false << "s3cret" << QVariant("x") << false
                                                      << QStringList{store, ask, wrong} << "Λάθος";
        QTest::newRow("the next day passes without a prompt") << lock.addDays(1) << true << PostingAction::Store << false << "s3cret"
                                                              << QVariant("x") << true << QStringList{} << "";
        QTest::newRow("before the lock date, right code") << lock.addDays(-20) << true << PostingAction::Store << false << "s3cret"
                                                          << QVariant("s3cret") << true << QStringList{store, ask, right} << "Σωστός";
        QTest::newRow("the code is case-sensitive") << lock << true << PostingAction::Store << false << "s3cret" << QVariant("S3CRET") << false
                                                    << QStringList{store, ask, wrong} << "Λάθος";
        QTest::newRow("no administrator code: no prompt") << lock << true << PostingAction::Store << false << "" << QVariant("x") << false
                                                          << QStringList{store} << "";
        QTest::newRow("cancel counts as a wrong code") << lock << true << PostingAction::Store << false << "s3cret" << QVariant() << false
                                                       << QStringList{store, ask, wrong} << "Λάθος";
        QTest::newRow("delete wording") << lock << true << PostingAction::Delete << false << "s3cret" << QVariant("x") << false
                                        << QStringList{QStringLiteral("refuse: Η Διαγραφή δεν θα εκτελεστεί."), ask, wrong} << "Λάθος";
        QTest::newRow("closed year wins over a right code") << lock << true << PostingAction::Store << true << "s3cret" << QVariant("s3cret")
                                                            << false << QStringList{locked} << "";
        QTest::newRow("closed year after the lock date") << lock.addDays(30) << true << PostingAction::Delete << true << "s3cret"
                                                         << QVariant("s3cret") << false << QStringList{locked} << "";
        QTest::newRow("money movement ignores the closed year") << lock.addDays(30) << false << PostingAction::Store << true << "s3cret"
                                                                << QVariant("x") << true << QStringList{} << "";
        QTest::newRow("money movement still under the change lock") << lock << false << PostingAction::Store << true << "s3cret"
                                                                    << QVariant("s3cret") << true << QStringList{store, ask, right} << "Σωστός";
    }

    void guardRefusesLockedDatesAndLogsEveryCode()
    {
        QFETCH(QDate, date);
        QFETCH(bool, checkFiscalYear);
        QFETCH(PostingAction, action);
        QFETCH(bool, yearClosed);
        QFETCH(QString, stored);
        QFETCH(QVariant, typed);
        QFETCH(bool, goesOn);
        QFETCH(QStringList, said);
        QFETCH(QString, logged);

        test::TestDatabase t;
        Database &db = t.db();
        const int company = insertId(db, QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Α')"));
        const int user = insertId(db,
                                  QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                                 " VALUES (:c, 'maria', 'x')"),
                                  {{QStringLiteral("c"), company}});
        test::grantAdminRight(db, user);
        db.call(QStringLiteral("SetCompanyAdminPass"),
                {{QStringLiteral("@User_id"), user}, {QStringLiteral("@Company_id"), company}, {QStringLiteral("@AdminPass"), stored}});
        db.exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_CustomersLocked, FiscalPeriod_ProductsLocked)"
                               " VALUES (2024, 0, :p)"),
                {{QStringLiteral("p"), yearClosed ? 1 : 0}});
        const qint64 logsBefore = db.scalar(QStringLiteral("SELECT COUNT(*) FROM Logs")).toLongLong();

        Session session;
        session.User_ID = user;
        session.Company_ID = company;
        session.Username = QStringLiteral("maria");
        session.Company_Up2ChangeDateActive = true;
        session.Company_Up2ChangeDate = QDateTime(QDate(2024, 3, 31), QTime(0, 0));
        QStringList log;
        DateLockDialogs d;
        d.refuse = [&log](const QString &explanation) { log << QStringLiteral("refuse: ") + explanation; };
        d.askCode = [&log, typed]() -> std::optional<QString> {
            log << QStringLiteral("ask");
            return typed.isValid() ? std::optional<QString>(typed.toString()) : std::nullopt;
        };
        d.tell = [&log](const QString &text) { log << text; };

        QCOMPARE(CheckPostingDate(db, session, QDateTime(date, QTime(0, 0)), checkFiscalYear, action, d), goesOn);
        QCOMPARE(log, said);

        QSqlQuery &q = db.exec(QStringLiteral("SELECT Log_User_id, Log_Description FROM Logs ORDER BY Log_id"));
        QStringList rows;
        qint64 logUser = 0;
        int n = 0;
        while (q.next()) {
            if (n++ < logsBefore)
                continue;
            logUser = q.value(0).toLongLong();
            rows << q.value(1).toString();
        }
        q.finish();
        if (logged.isEmpty()) {
            QCOMPARE(rows, QStringList());
            return;
        }
        QCOMPARE(rows.size(), 1);
        QCOMPARE(logUser, qint64(user));
        QVERIFY2(rows.at(0).startsWith(logged), qPrintable(rows.at(0)));
        QVERIFY2(rows.at(0).contains(date.toString(QStringLiteral("dd/MM/yyyy"))), qPrintable(rows.at(0)));
        QVERIFY2(rows.at(0).contains(action == PostingAction::Delete ? QStringLiteral("διαγραφή") : QStringLiteral("καταχώρηση")), qPrintable(rows.at(0)));
        QVERIFY2(rows.at(0).contains(QStringLiteral("maria")), qPrintable(rows.at(0)));
    }
};

KOVIRA_DB_TEST_MAIN(TestPostingDate)
#include "tdb_posting_date.moc"
