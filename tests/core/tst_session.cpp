// The session's parameter copy, the version texts and the installation settings.
#include "core/model/session/Session.h"
#include "core/model/session/Settings.h"
#include "core/model/startup/Startup.h"

#include <QTemporaryDir>
#include <QTest>

#include <QFile>

using namespace kovira;

namespace {
// Checks how stored parameter rows become Session fields, and how the session, its version texts
// and the installation settings are worded or read. Most copy tests build a list of rows, add
// validRows() so that no whole-number parameter stops the copy, run copyParameters() and compare
// fields. The copy walks parameterTable() in its own order, whatever the order of the rows, and
// several tests rely on that to tell what was filled before an error or a hook. The settings tests
// load an ini file, either written for the test or absent.
ParameterRow row(const QString &code, const QVariant &v1, const QVariant &v2 = {}, const QVariant &v3 = {})
{
    return ParameterRow{code, v1, v2, v3};
}

// A value for every whole-number parameter, so that a copy can run through: one row per
// code, "0" in each column a field reads as a number.
QList<ParameterRow> validRows()
{
    QList<ParameterRow> rows;
    // Remembers where each code's row is. Parameters that share a code but read different columns
    // then fill one row, as a second row for the code would be ignored.
    QHash<QString, int> at;
    for (const SessionParameter &p : parameterTable()) {
        // Flags and texts accept an empty value, so only int fields need a filler.
        if (!std::holds_alternative<int Session::*>(p.field))
            continue;
        const QString code = QString::fromLatin1(p.code);
        if (!at.contains(code)) {
            at.insert(code, int(rows.size()));
            rows << row(code, {});
        }
        // The reference is taken after the append, which may move the rows in memory. The
        // conditional then picks the one column this parameter reads.
        ParameterRow &r = rows[at.value(code)];
        (p.column == 1 ? r.value1 : p.column == 2 ? r.value2 : r.value3) = QStringLiteral("0");
    }
    return rows;
}
} // namespace

class TestSession : public QObject {
    Q_OBJECT
private slots:
    void tableNamesEveryFieldOnce()
    {
        QSet<QString> keys;
        for (const SessionParameter &p : parameterTable()) {
            // A code may occur several times as long as the column differs, so the two together
            // form the key.
            const QString key = QString::fromLatin1(p.code) + u'/' + QString::number(p.column);
            QVERIFY2(!keys.contains(key), qPrintable(key));
            keys.insert(key);
            QVERIFY(p.column >= 1 && p.column <= 3);
        }
        // Adding or removing a parameter means changing this count. The first entry is pinned as
        // well, because the table's order is the order of the copy.
        QCOMPARE(parameterTable().size(), 103);
        QCOMPARE(QString::fromLatin1(parameterTable().first().code), QStringLiteral("ShopStorageForVouchers"));
    }

    void copyFindsCodesWithoutRegardToCase()
    {
        // The first row of a code counts, so the rows under test come before the "0" rows.
        QList<ParameterRow> rows{row(QStringLiteral("VATSTATEFORVOUCHERS"), QStringLiteral(" 24 ")),
                                 row(QStringLiteral("RETAILCUSTOMER_CODE"), QStringLiteral("ΛΙΑΝ-1")),
                                 row(QStringLiteral("gdrivekeys"), QStringLiteral("key"), QStringLiteral("secret")),
                                 row(QStringLiteral("gdrivesyncsettings"), QStringLiteral("/srv/docs"), QStringLiteral("15"),
                                     QStringLiteral("6000"))};
        rows << validRows();
        Session s;
        copyParameters(s, ParameterRows(rows));
        // The blanks around " 24 " don't prevent the conversion.
        QCOMPARE(s.VatStateForVouchers, 24);
        QCOMPARE(s.RetailCustomer_code, QStringLiteral("ΛΙΑΝ-1"));
        QCOMPARE(s.GDriveKey, QStringLiteral("key"));
        QCOMPARE(s.GDriveSecret, QString()); // secrets are read for their call only, never kept
        // One row feeds three fields here: column 1 the folder, column 2 the rate and column 3 the
        // delay.
        QCOMPARE(s.GDriveFolderSetting, QStringLiteral("/srv/docs"));
        QCOMPARE(s.GDriveSyncRate, 15);
        QCOMPARE(s.GDriveRefusalDelay, 6000);
    }

    void missingCodeGivesZeroOrEmpty()
    {
        Session s;
        // The fields get values beforehand to show that the copy resets them and doesn't merely
        // leave the defaults alone.
        s.Dot2Comma = 7;
        s.Price01 = QStringLiteral("old");
        // Having no row is not an error, even for a whole number: it gives 0. A row that exists
        // but holds an empty or null value does stop the copy, as the next test shows.
        copyParameters(s, ParameterRows{});
        QCOMPARE(s.Dot2Comma, 0);
        QCOMPARE(s.Price01, QString());
        QCOMPARE(s.CannotChangeDate, false);
    }

    void integerWithoutNumberStopsTheCopy_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("empty") << QVariant(QString());
        QTest::newRow("null") << QVariant();
        QTest::newRow("text") << QVariant(QStringLiteral("ένα"));
        // Only whole numbers convert; a decimal is refused, not rounded.
        QTest::newRow("decimal") << QVariant(QStringLiteral("1.5"));
    }
    void integerWithoutNumberStopsTheCopy()
    {
        QFETCH(QVariant, value);
        // The row of ShopStorageForVouchers stands behind the bad one but is still copied, because
        // the table puts that parameter first. An error therefore leaves the session partly
        // filled.
        QList<ParameterRow> rows;
        rows << row(QStringLiteral("VatStateForVouchers"), value) << row(QStringLiteral("ShopStorageForVouchers"), QStringLiteral("3"))
             << row(QStringLiteral("RetailCustomer_code"), QStringLiteral("R1"));
        // Fills the other whole numbers, so that the error can come only from the value under
        // test.
        rows << validRows();
        Session s;
        try {
            copyParameters(s, ParameterRows(rows));
            QFAIL("no conversion error");
        } catch (const ParameterError &e) {
            QCOMPARE(e.code(), QStringLiteral("VatStateForVouchers"));
            QVERIFY(e.message().contains(QStringLiteral("VatStateForVouchers")));
        }
        QCOMPARE(s.ShopStorageForVouchers, 3);   // before it in the order: copied
        QCOMPARE(s.RetailCustomer_code, QString()); // after it: untouched
    }

    void flagAndTextRules_data()
    {
        QTest::addColumn<QString>("cannotChange");
        QTest::addColumn<bool>("expected");
        QTest::newRow("1") << "1" << true;
        QTest::newRow("true") << "true" << true;
        // The comparison regards case: "true" sets this flag, "True" does not.
        QTest::newRow("True") << "True" << false;
        QTest::newRow("yes") << "yes" << false;
        QTest::newRow("0") << "0" << false;
    }
    void flagAndTextRules()
    {
        QFETCH(QString, cannotChange);
        QFETCH(bool, expected);
        // Adding the rows at the end works only while validRows() has none for these two codes,
        // since the first row of a code counts.
        QList<ParameterRow> rows = validRows();
        rows << row(QStringLiteral("CannotChangeDate"), cannotChange)
             << row(QStringLiteral("NewCustomerRequiredFields"), QStringLiteral(" Customer_afm, Customer_phone1 "));
        Session s;
        copyParameters(s, ParameterRows(rows));
        QCOMPARE(s.CannotChangeDate, expected);
        // The blanks go, both at the ends and after the comma, so the names can be compared or
        // split as they are.
        QCOMPARE(s.NewCustomerRequiredFields, QStringLiteral("Customer_afm,Customer_phone1"));
    }

    // The on/off parameters are read once, at the copy: "1" is on, anything else off.
    void switchesAreReadOnce_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << QVariant(QStringLiteral("1")) << true;
        QTest::newRow("1 with blanks") << QVariant(QStringLiteral(" 1 ")) << true;
        QTest::newRow("0") << QVariant(QStringLiteral("0")) << false;
        // These switches are stricter than the CannotChangeDate flag, for which "true" counts as
        // on.
        QTest::newRow("true") << QVariant(QStringLiteral("true")) << false;
        QTest::newRow("2") << QVariant(QStringLiteral("2")) << false;
        QTest::newRow("empty") << QVariant(QString()) << false;
        QTest::newRow("null") << QVariant() << false;
    }
    void switchesAreReadOnce()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, on);
        // The rule is checked by itself first, then through the copy. A null value becomes an
        // empty string here and so reads as off.
        QCOMPARE(switchIsOn(stored.toString()), on);
        QList<ParameterRow> rows = validRows();
        // Codes whose session field is named otherwise, among the others.
        rows << row(QStringLiteral("FullQuantityCheck"), stored) << row(QStringLiteral("SerialNo_ForSales"), stored)
             << row(QStringLiteral("TransactionLockStorage"), stored) << row(QStringLiteral("FullQuantityCheckRestrict"), stored);
        Session s;
        s.MergeSameProductLines = true; // a missing row switches off
        copyParameters(s, ParameterRows(rows));
        QCOMPARE(s.FullQuantityCheck, on);
        QCOMPARE(s.SerialNo_forSales, on);
        QCOMPARE(s.TransactionLockStorage, on);
        // The code FullQuantityCheckRestrict fills a field with a longer name, so the table entry
        // makes the link and not the name.
        QCOMPARE(s.VoucherFullQuantityCheckRestrict, on);
        // Buys gets no row, which shows that the sales switch doesn't set it too.
        QCOMPARE(s.SerialNo_forBuys, false);
        QCOMPARE(s.MergeSameProductLines, false);
    }

    void hooksRunRightAfterTheirParameter()
    {
        QList<ParameterRow> rows = validRows();
        rows.prepend(row(QStringLiteral("AADEMYDATA_Enabled"), QStringLiteral("1")));
        rows << row(QStringLiteral("GDriveKeys"), QStringLiteral("k"), QStringLiteral("s"))
             << row(QStringLiteral("CustomerDoc1"), QStringLiteral("ΑΔΤ"))
             << row(QStringLiteral("CannotChangeDate"), QStringLiteral("1"));
        // Each hook notes its name and some fields as they are at that moment, so the list proves
        // both the order of the hooks and how far the copy had come.
        QStringList seen;
        ParameterHooks hooks;
        hooks.afterMyData = [&](const Session &s) { seen << QStringLiteral("mydata:%1:%2").arg(s.AADEMYDATA_Enabled).arg(s.CannotChangeDate); };
        // The row holds the secret "s", but the note must read "gdrive:k": the secret isn't in the
        // session even while the hook runs.
        hooks.afterGDrive = [&](const Session &s) { seen << QStringLiteral("gdrive:") + s.GDriveKey + s.GDriveSecret; };
        hooks.afterRegional = [&](const Session &s) { seen << QStringLiteral("regional:") + s.CustomerDoc1; };
        Session s;
        // The rows' order plays no part in when a hook runs. CannotChangeDate is still 0 in the
        // first note and CustomerDoc1 still empty in the last, though both have rows.
        copyParameters(s, ParameterRows(rows), hooks);
        // CannotChangeDate comes after the e-invoicing flag; the documents' captions after the formats.
        QCOMPARE(seen, (QStringList{QStringLiteral("mydata:1:0"), QStringLiteral("gdrive:k"), QStringLiteral("regional:")}));
        // Both fields are filled once the copy is through, so the hooks only saw them early.
        QCOMPARE(s.CustomerDoc1, QStringLiteral("ΑΔΤ"));
        QCOMPARE(s.CannotChangeDate, true);
    }

    void statusTextsFollowTheMode()
    {
        Session s;
        s.Company_Name = QStringLiteral("Εταιρία");
        s.Username = QStringLiteral("maria");
        s.User_ID = 4;
        // Both pairs of server and database are set at once, so the text has to choose by the
        // Offline flag alone.
        s.OnlineServer = QStringLiteral("db.local");
        s.OnlineDatabase = QStringLiteral("SHOP");
        s.OfflineServer = QStringLiteral("(embedded)");
        s.OfflineDatabase = QStringLiteral("local.db");
        QCOMPARE(s.statusText(), QStringLiteral("Εταιρία:maria/4 - db.local:SHOP"));
        s.Offline = true;
        QCOMPARE(s.statusText(), QStringLiteral("Εταιρία:maria/4 - (embedded):local.db"));
        s.User_Shop_Id = QStringLiteral("2");
        s.User_Shops2See_Ids = QStringLiteral("1,2");
        s.User_Shops2SeeReports_Ids = QStringLiteral("1,2,3");
        // The user's own shop, the shops they may see and those for reports are separate texts,
        // shown as stored.
        QCOMPARE(s.shopsText(), QStringLiteral("Κατάστημα: 2 - Πρόσβαση: 1,2 - Αναφορές: 1,2,3"));
    }

    void versionTexts_data()
    {
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("exe");
        QTest::addColumn<QString>("build");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two-digit build") << "14.0.0.85" << "1400" << "85" << "14.00";
        QTest::newRow("one-digit build") << "14.0.0.5" << "1400" << "5" << "14.00";
        // Only the last two digits of the build are kept, so 123 gives "23". The first three parts
        // make the exe version: 14, 0, 0 become "1400".
        QTest::newRow("three-digit build") << "14.0.0.123" << "1400" << "23" << "14.00";
        QTest::newRow("older") << "13.0.0.7" << "1300" << "7" << "13.00";
    }
    void versionTexts()
    {
        QFETCH(QString, full);
        QFETCH(QString, exe);
        QFETCH(QString, build);
        QFETCH(QString, shown);
        QCOMPARE(VersionText::exeVersion(full), exe);
        QCOMPARE(VersionText::exeBuild(full), build);
        // display() takes the short form, not the full one: "1400" becomes "14.00".
        QCOMPARE(VersionText::display(exe), shown);
        // Going through the update version and back must end at the same short form.
        QCOMPARE(VersionText::sqlVersion(VersionText::updateVersionOf(full)), exe);
    }

    void hostedServersUseTheDatabaseLogin_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("login");
        // The server's case differs from the file's, and the login is made from the database name
        // passed in: SHOP gives USR_SHOP.
        QTest::newRow("domain") << "Shop1.Hosted.Example" << "USR_SHOP";
        QTest::newRow("domain with port") << "shop1.hosted.example:5433" << "USR_SHOP";
        QTest::newRow("listed name") << "DBHOST2" << "USR_SHOP";
        QTest::newRow("listed name with port") << "dbhost2:6000" << "USR_SHOP";
        QTest::newRow("other server") << "10.0.0.5" << "kovira_admin";
        // The domain has to end the server name. Here ".org" follows it, so the admin login from
        // the file applies.
        QTest::newRow("domain inside the name only") << "hosted.example.org" << "kovira_admin";
    }
    void hostedServersUseTheDatabaseLogin()
    {
        QFETCH(QString, server);
        QFETCH(QString, login);
        QTemporaryDir dir;
        const QString path = dir.filePath(InstallationSettings::fileName());
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The list has uneven blanks and mixed case around DBHost2, which the rows "DBHOST2" and
        // "dbhost2:6000" must still match; the port is left out of the comparison.
        f.write("[Program]\r\nEdition=2\r\n[Connection]\r\nAdminLogin=kovira_admin\r\nHostingDomain=.Hosted.Example\r\n"
                "HostedServers=dbhost1, DBHost2 ,dbhost3\r\n");
        // Closing writes out the buffered text, so that loadFile() finds the whole file.
        f.close();
        const InstallationSettings s = InstallationSettings::loadFile(path);
        QCOMPARE(s.edition, 2);
        QCOMPARE(s.loginFor(server, QStringLiteral("SHOP")), login);
    }

    void missingSettingsGiveTheDefaults()
    {
        // A file that can't be found is no error: the settings come back with edition 1 and no
        // server counts as hosted.
        const InstallationSettings s = InstallationSettings::loadFile(QStringLiteral("/nonexistent/kovira.ini"));
        QCOMPARE(s.edition, 1);
        QCOMPARE(s.eshopLogin, QStringLiteral("webadmin"));
        QCOMPARE(s.adminLogin, QString());
        QVERIFY(!s.isHosted(QStringLiteral("anything")));
    }

    void editionTitles()
    {
        QCOMPARE(editionTitle(1), QStringLiteral(" Vorlane  - : KOVIRA Drasmere : -"));
        QCOMPARE(editionTitle(3), QStringLiteral(" Vorlane  - : KOVIRA Ulvar Resales : -"));
        // A number without a title gives an empty text. The blank at the start of the other titles
        // is part of them.
        QCOMPARE(editionTitle(4), QString());
    }
};

// Nothing here needs a window, so the tests run on a core application without a display.
QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
