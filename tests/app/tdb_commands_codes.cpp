// The document-code lists the document-list commands fill, on both engines.
#include "app/model/commands/VoucherCodeLists.h"
#include "tests/support/TestDatabase.h"
#include "tests/support/TestMain.h"

#include <QTest>

using namespace kovira;

// Both tests fill a database of their own with the same seven codes, so an expected list follows
// from the fixture alone and no test sees another's rows.
class TestCommandCodes : public QObject {
    Q_OBJECT

    void addCode(Database &db, int id, int company, int type, const QVariant &shortcut, const QString &description,
                 int order, bool pending = false)
    {
        // The shortcut is a QVariant so that a caller can store NULL as well as an empty string.
        db.exec(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_id, vouchercode_company_id, vouchercode_Type,"
                               " vouchercode_shortcut, vouchercode_description, vouchercode_order, VoucherCode_Pending)"
                               " VALUES (:id, :company, :type, :shortcut, :description, :ord, :pending)"),
                {{"id", id},
                 {"company", company},
                 {"type", type},
                 {"shortcut", shortcut},
                 {"description", description},
                 {"ord", order},
                 {"pending", pending ? 1 : 0}});
    }

    void fixture(Database &db)
    {
        for (int company : {1, 2})
            db.exec(QStringLiteral("INSERT INTO Companies (company_id, company_name) VALUES (:id, :name)"),
                    {{"id", company}, {"name", QStringLiteral("Εταιρία %1").arg(company)}});
        db.exec(QStringLiteral("INSERT INTO Security_Users (Security_User_id, Security_User_Company_ID,"
                               " Security_User_username, Security_User_password) VALUES (5, 1, 'maria', 'x')"));
        // Ids and order numbers disagree on purpose of the check: code 1 has order 2 and code 2
        // has order 1, so a list sorted by id would fail.
        addCode(db, 1, 1, 1, "ΤΔΑ", QStringLiteral("Τιμολόγιο"), 2);
        addCode(db, 2, 1, 1, "ΑΛΠ", QStringLiteral("Απόδειξη"), 1, true);
        // Codes 3 and 4 have a NULL and an empty shortcut. Neither is expected among the allowed
        // codes, but code 3 is pending and the pending list keeps it.
        addCode(db, 3, 1, 1, QVariant(), QStringLiteral("Χωρίς συντόμευση"), 3, true);
        addCode(db, 4, 1, 1, "", QStringLiteral("Κενή συντόμευση"), 4);
        addCode(db, 5, 1, 1, "ΠΙΣ", QStringLiteral("Απαγορευμένο"), 5);
        addCode(db, 6, 1, 2, "ΤΑΓ", QStringLiteral("Τιμολόγιο Αγοράς"), 6, true);
        // Matches code 1 in type and shortcut and is pending too, so only the company filter keeps
        // it out of both lists.
        addCode(db, 7, 2, 1, "ΤΔΑ", QStringLiteral("Άλλης εταιρίας"), 1, true);
        // A row here bars the user from the code; codes without a row stay allowed.
        db.exec(QStringLiteral("INSERT INTO Security_VouchersCodes (Security_VoucherCode_User_id,"
                               " Security_VoucherCode_VoucherCode_id) VALUES (5, 5)"));
    }

private slots:
    void allowedCodesOfAType_data()
    {
        QTest::addColumn<int>("user");
        QTest::addColumn<int>("type");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("sales, one barred") << 5 << 1 << QStringList{"Απόδειξη", "Τιμολόγιο"};
        // User 6 has no barring row, so code 5 comes back, last by its order number 5.
        QTest::newRow("sales, none barred") << 6 << 1 << QStringList{"Απόδειξη", "Τιμολόγιο", "Απαγορευμένο"};
        QTest::newRow("purchases") << 5 << 2 << QStringList{"Τιμολόγιο Αγοράς"};
    }
    void allowedCodesOfAType()
    {
        QFETCH(int, user);
        QFETCH(int, type);
        QFETCH(QStringList, codes);
        test::TestDatabase t;
        fixture(t.db());
        QCOMPARE(menu::allowedVoucherCodes(t.db(), 1, user, type), codes);
    }

    void pendingCodesOfTheCompany()
    {
        test::TestDatabase t;
        fixture(t.db());
        // Codes 2, 3 and 6 by order number: pending codes are listed across types.
        QCOMPARE(menu::pendingVoucherCodes(t.db(), 1),
                 (QStringList{"Απόδειξη", "Χωρίς συντόμευση", "Τιμολόγιο Αγοράς"}));
    }
};

KOVIRA_DB_TEST_MAIN(TestCommandCodes)
#include "tdb_commands_codes.moc"
