// What the SQL trace writes of one command: the statement or the call with its values, and
// which values it masks (passwords, approval codes, values of secret parameters).
#include "core/model/session/SqlTrace.h"
#include "core/procedures/SecretParameters.h"

#include <QTest>

using namespace kovira;

using BindList = QList<QPair<QString, QVariant>>;
// The macro takes one argument and would split the full type at the comma inside QPair, hence the
// alias. Registration lets the list travel as a column of the test table.
Q_DECLARE_METATYPE(BindList)

namespace {
// The table keeps a plain list because the test later walks the same pairs to look for each value
// in the written text; the functions under test want `Binds`.
Binds toBinds(const BindList &list)
{
    Binds b;
    for (const auto &p : list)
        b.add(p.first, p.second);
    return b;
}
} // namespace

// Feeds commands with bound values to two functions and checks that they agree:
// `sqlTraceSecretNames` says which values are secret, and `sqlTraceText` writes the command with
// those masked. The large table covers the ways a value is recognised, by its own name, by the
// column it is written to or compared with, or by the parameter code bound beside it. The last
// slot fixes the exact layout of the text.
class TestSqlTrace : public QObject {
    Q_OBJECT

private slots:
    void secretsAreFoundByNameColumnAndParameter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("procedure");
        QTest::addColumn<BindList>("binds");
        // The expected names are bare, without the '@' or ':' that the bound names may carry.
        QTest::addColumn<QStringList>("masked");

        const QString pw = QStringLiteral("Μυστικό-1");
        QTest::newRow("login call: the typed password")
            << QStringLiteral("UserAuthentication") << true
            << BindList{{"@Company_ID", 1}, {"@Security_User_Username", QStringLiteral("maria")}, {"@Security_User_Password", pw}}
            << QStringList{"Security_User_Password"};
        // The lower-case "password" here and the capital in the row above must both be caught, so
        // letter case can't matter. The code under "secretpass" is masked too, while the name and
        // e-mail stay readable.
        QTest::newRow("user card: password and secret code")
            << QStringLiteral("StoreUser") << true
            << BindList{{"@User_ID", 1}, {"@Security_User_username", QStringLiteral("eleni")}, {"@Security_User_password", pw},
                        {"@Security_User_secretpass", QStringLiteral("4321")}, {"@Security_User_email", QStringLiteral("e@x.gr")}}
            << QStringList{"Security_User_password", "Security_User_secretpass"};
        // The name "h" says nothing; only the column on the left of `= :h` shows that the value is
        // secret. A stored hash is masked like a typed password.
        QTest::newRow("hash written under a plain placeholder name")
            << QStringLiteral("UPDATE Security_Users SET Security_User_password = :h WHERE Security_User_id = :id") << false
            << BindList{{"h", QStringLiteral("pbkdf2-sha256$1$a$b")}, {"id", 3}} << QStringList{"h"};
        // Here names and columns meet only by position: `:a` and `:b` stand second and third in
        // VALUES, against the two password columns. `:code`, first in both lists, stays visible.
        QTest::newRow("insert: column list against values")
            << QStringLiteral("INSERT INTO Customers (Customer_code, Customer_eshopPassword, Customer_b2bPassword) VALUES (:code, :a, :b)")
            << false << BindList{{"code", QStringLiteral("Π-100")}, {"a", pw}, {"b", pw}} << QStringList{"a", "b"};
        // A comparison gives a code away as much as an assignment does, so WHERE conditions count
        // as well.
        QTest::newRow("approval code compared in a where clause")
            << QStringLiteral("SELECT COUNT(*) FROM CompaniesUnlockVouchers WHERE CompanyUnlockVoucher_Pass = :p AND CompanyUnlockVoucher_Company_id = :c")
            << false << BindList{{"p", QStringLiteral("ZX-4471")}, {"c", 1}} << QStringList{"p"};
        QTest::newRow("approval code as a call parameter")
            << QStringLiteral("CompaniesUnlockVouchers_Check") << true
            << BindList{{"@CompanyUnlockVoucher_Pass", QStringLiteral("ZX-4471")}, {"@CompanyUnlockVoucher_User_id", 1}}
            << QStringList{"CompanyUnlockVoucher_Pass"};
        // The row id 9 doesn't tell whether the parameter is secret, so both values are masked,
        // even the one that looks harmless. The ids themselves are shown.
        QTest::newRow("parameter values stored by row id: which parameter is not known")
            << QStringLiteral("StoreParameterValues") << true
            << BindList{{"@User_id", 1}, {"@Parameter_id", 9}, {"@Value1", QStringLiteral("app-id")}, {"@Value2", QStringLiteral("app-secret")}}
            << QStringList{"Value1", "Value2"};
        // Same statement as in the next row, with a different bound code. The value column alone
        // doesn't make a value secret; the code does.
        QTest::newRow("an ordinary parameter named by its code shows its values")
            << QStringLiteral("UPDATE Security_UsersParameters SET Security_UserParameter_Value1 = :v WHERE LOWER(Security_UserParameter_Code) = LOWER(:code)"
                              " AND Security_UserParameter_User_id = :u")
            << false << BindList{{"v", QStringLiteral("1")}, {"code", QStringLiteral("PlaySounds")}, {"u", 2}} << QStringList{};
        // Only the value is hidden. The code "mail_password" stays in the trace, so a reader can
        // still see which parameter was changed.
        QTest::newRow("a secret parameter named by its code")
            << QStringLiteral("UPDATE Security_UsersParameters SET Security_UserParameter_Value1 = :v WHERE LOWER(Security_UserParameter_Code) = LOWER(:code)"
                              " AND Security_UserParameter_User_id = :u")
            << false << BindList{{"v", QStringLiteral("smtp-pw")}, {"code", QStringLiteral("mail_password")}, {"u", 2}} << QStringList{"v"};
        // The values stand in a SELECT list instead of VALUES, and the code has no `=` beside it.
        // Both values are masked, though one is only a user name, because the code marks the whole
        // parameter as secret.
        QTest::newRow("insert from select with a secret code")
            << QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                              " Security_UserParameter_Value1, Security_UserParameter_Value2) SELECT u.Security_User_id, :code, :v1, :v2"
                              " FROM Security_Users u WHERE u.Security_User_Company_ID = :c")
            << false << BindList{{"code", QStringLiteral("SMSpass")}, {"v1", QStringLiteral("sms-user")}, {"v2", QStringLiteral("sms-pw")}, {"c", 1}}
            << QStringList{"v1", "v2"};
        // No column can be matched to `:x`, so the secret code beside it is enough to mask the
        // text. The number 5 is shown, though the statement has no placeholder for it.
        QTest::newRow("a text bound beside a secret code, column unknown")
            << QStringLiteral("SELECT f(:code, :x)") << false
            << BindList{{"code", QStringLiteral("GSISPassword")}, {"x", QStringLiteral("gsis-pw")}, {"n", 5}} << QStringList{"x"};
        // The call carries only a user id and the parameter's code, with no secret value among its
        // inputs, so nothing is masked even for a secret code.
        QTest::newRow("the read of a secret parameter: the code alone")
            << QStringLiteral("SelectParameterSecret") << true
            << BindList{{"@User_id", 2}, {"@Parameter_Code", QStringLiteral("GDriveKeys")}} << QStringList{};
        QTest::newRow("a one-parameter read that is not secret")
            << QStringLiteral("SelectParameter") << true
            << BindList{{"@User_id", 2}, {"@Parameter_Code", QStringLiteral("TrayIcon")}} << QStringList{};
    }

    void secretsAreFoundByNameColumnAndParameter()
    {
        QFETCH(QString, text);
        QFETCH(bool, procedure);
        QFETCH(BindList, binds);
        QFETCH(QStringList, masked);
        const Binds values = toBinds(binds);
        const QSet<QString> found = sqlTraceSecretNames(text, values, procedure);
        // Compared as sets, so the order in which names are found doesn't matter, but one name too
        // many fails as surely as one missing.
        QCOMPARE(QSet<QString>(masked.begin(), masked.end()), found);

        // The written text never holds a masked value, and holds every other one.
        const QString written = sqlTraceText(text, values, procedure);
        for (const auto &b : binds) {
            QString bare = b.first;
            // Strips at most one leading marker, so "@Company_ID" becomes "Company_ID" and "h"
            // stays as it is, matching the form of the expected names.
            bare.remove(0, bare.startsWith(u':') || bare.startsWith(u'@') ? 1 : 0);
            const QString shown = b.second.toString();
            if (masked.contains(bare))
                QVERIFY2(!written.contains(shown), qPrintable(written));
            else
                QVERIFY2(written.contains(shown), qPrintable(written));
        }
    }

    void textShowsTheCommandAndOneLinePerValue()
    {
        // One value for each case of a call: a number as it is, a text in quotes with its inner
        // quote doubled, a masked password, and an invalid QVariant written as NULL.
        const QString call = sqlTraceText(QStringLiteral("UserAuthentication"),
                                          Binds{{QStringLiteral("@Company_ID"), 1},
                                                {QStringLiteral("@Security_User_Username"), QStringLiteral("o'brien")},
                                                {QStringLiteral("@Security_User_Password"), QStringLiteral("pw")},
                                                {QStringLiteral("@Note"), QVariant()}},
                                          true);
        QCOMPARE(call, QStringLiteral("EXEC UserAuthentication\n  @Company_ID = 1\n  @Security_User_Username = 'o''brien'\n"
                                      "  @Security_User_Password = ") + secrets::mask() + QStringLiteral("\n  @Note = NULL"));
        // The blanks around the statement are dropped. One name is bound with its colon and one
        // without, and both are written with it; the date appears in ISO form and the byte array
        // only as its length.
        const QString statement = sqlTraceText(QStringLiteral("  SELECT 1 WHERE d = :d AND e = :e\n"),
                                               Binds{{QStringLiteral(":d"), QDate(2026, 3, 9)}, {QStringLiteral("e"), QByteArray(3, 'x')}}, false);
        QCOMPARE(statement, QStringLiteral("SELECT 1 WHERE d = :d AND e = :e\n  :d = 2026-03-09\n  :e = <3 bytes>"));
        // Without values the text ends with the command itself, with no newline after it.
        QCOMPARE(sqlTraceText(QStringLiteral("PRAGMA foreign_keys=ON"), {}, false), QStringLiteral("PRAGMA foreign_keys=ON"));
    }
};

QTEST_GUILESS_MAIN(TestSqlTrace)
#include "tst_sql_trace.moc"
