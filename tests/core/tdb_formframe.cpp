// The form frame against the engine under test: size memory, the change-lock date with the
// administrator code, and the refreshing lookup combo box.
#include "core/ui/frame/FormFrame.h"
#include "core/model/rights/DateLock.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FrameHooks.h"
#include "core/pick/ui/LookupControls.h"
#include "core/pick/model/LookupDataset.h"
#include "database/Procedure.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QMouseEvent>

using namespace kovira;

namespace {

// Seeds one company with two users for the tests. The company is inserted first because both user
// rows carry its id, and each id comes back from the insert itself through the dialect's returning
// clause. The names are the same in each instance, so two instances in one database differ only by
// their ids.
struct Company {
    explicit Company(Database &db)
    {
        id = db.scalar(QStringLiteral("INSERT INTO Companies (company_name) VALUES ('Α')") + db.dialect().returning(QStringLiteral("company_id")))
                 .toInt();
        user = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                        " VALUES (:c, 'maria', 'x')")
                             + db.dialect().returning(QStringLiteral("Security_User_id")),
                         {{QStringLiteral("c"), id}})
                   .toInt();
        // This grant is the whole difference between the two users: the clerk is inserted with the
        // same company and password but gets no right.
        test::grantAdminRight(db, user);
        clerk = db.scalar(QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password)"
                                         " VALUES (:c, 'nikos', 'x')")
                              + db.dialect().returning(QStringLiteral("Security_User_id")),
                          {{QStringLiteral("c"), id}})
                    .toInt();
    }
    int id = 0;
    int user = 0;  // an administrator
    int clerk = 0; // no administration right
};

// Calls the procedure as the given user and hands back its return value, which the tests read as 1
// for a stored code and 3 for a refused one. Leaving out the old code sends an empty one, which is
// enough for an administrator but not for a clerk.
int setAdminCode(Database &db, int user, int company, const QString &code, const QString &old = {})
{
    return db
        .call(QStringLiteral("SetCompanyAdminPass"), {{QStringLiteral("@User_id"), user},
                                                      {QStringLiteral("@Company_id"), company},
                                                      {QStringLiteral("@AdminPass"), code},
                                                      {QStringLiteral("@OldAdminPass"), old}})
        .returnValue;
}

} // namespace

// The tests build a database of their own, so rows do not carry over and the slots can run in any
// order. What they do share is process-wide: the current form frame and the message handler of the
// lookup box. A test that replaces either one puts it back before its locals go away, because both
// refer to objects on that test's stack.
class TestFormFrameDb : public QObject {
    Q_OBJECT

private slots:
    // Walks one form through first sight, an oversized save and a normal save, then changes the
    // user and the form class in turn to show that both belong to the key of a stored size.
    void formSizeIsRememberedPerUserAndClassAndCutToTheLimits()
    {
        test::TestDatabase t;
        Session session;
        session.User_ID = 7;
        // With these limits the 1600 by 1000 saved below comes back as 1040 by 720, ten less than
        // each limit, while 800 by 500 fits and comes back unchanged.
        session.MaxWidth = 1050;
        session.MaxHeight = 730;
        FormFrame frame(&t.db(), &session, nullptr);

        QWidget form;
        form.setProperty(FrameProperty::FormClass, QStringLiteral("TUsersGroups_form"));
        form.resize(640, 480);
        frame.RestoreFormSize(&form); // no row: the design size becomes the remembered one
        QCOMPARE(frame.storedSize(QStringLiteral("TUsersGroups_form")), QSize(640, 480));
        QCOMPARE(form.size(), QSize(640, 480));

        frame.SaveFormSize(&form, 900, 600);
        frame.SaveFormSize(&form, 1600, 1000); // updates, never a second row
        // Three writes have happened by now, the one made by the first restore and two saves, and
        // the count covers the whole table, so each save must have found the row already there.
        QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM FormsSizes")).toInt(), 1);
        frame.RestoreFormSize(&form);
        QCOMPARE(form.size(), QSize(1040, 720));

        frame.SaveFormSize(&form, 800, 500);
        frame.RestoreFormSize(&form);
        QCOMPARE(form.size(), QSize(800, 500));

        // Another user and another class have rows of their own.
        Session other = session;
        // Only the user id differs from the copied session, so the invalid size below can come
        // from nothing but the user being part of the key.
        other.User_ID = 8;
        FormFrame otherFrame(&t.db(), &other, nullptr);
        QVERIFY(!otherFrame.storedSize(QStringLiteral("TUsersGroups_form")).isValid());
        QWidget second;
        second.setProperty(FrameProperty::FormClass, QStringLiteral("TShops_form"));
        second.resize(300, 200);
        // The size passed in differs from the widget's own 300 by 200 on purpose: what is stored
        // is the arguments, not the size read from the widget.
        frame.SaveFormSize(&second, 310, 210);
        QCOMPARE(frame.storedSize(QStringLiteral("TShops_form")), QSize(310, 210));
        QCOMPARE(frame.storedSize(QStringLiteral("TUsersGroups_form")), QSize(800, 500));
    }

    // Covers the automatic path: showing an attached form restores its size, and closing it saves
    // the size and frees the form, with no direct call to the restore or save methods.
    void attachedFormRestoresOnShowAndSavesOnClose()
    {
        test::TestDatabase t;
        Session session;
        session.User_ID = 3;
        session.MaxWidth = 2000;
        session.MaxHeight = 2000;
        FormFrame frame(&t.db(), &session, nullptr);
        // Attaching takes only the form, so the frame has to be made current first for the form to
        // reach this database and user.
        FormFrame::setCurrent(&frame);
        // Height comes before width in this column list, so the row means 567 wide and 345 high.
        // The unequal numbers would expose a swap of the two.
        t.db().exec(QStringLiteral("INSERT INTO FormsSizes (formsize_user_id, formsize_form, formsize_height, formsize_width)"
                                   " VALUES (3, 'TCustomers_form', 345, 567)"));
        // The form must live on the heap because closing it deletes it; a form on the stack would
        // be destroyed a second time at the end of the scope.
        auto *form = new QWidget;
        form->setProperty(FrameProperty::FormClass, QStringLiteral("TCustomers_form"));
        FormFrame::attach(form);
        // This guarded pointer turns null when the widget is destroyed, so it can be tested after
        // the close, when the plain pointer may no longer be used.
        QPointer<QWidget> alive(form);
        form->show();
        QCOMPARE(form->size(), QSize(567, 345));
        form->resize(500, 300);
        form->close();
        // A deferred delete waits for an event loop, and none runs inside this test, so the
        // pending deletes are delivered by hand before the pointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive.isNull()); // the form is freed on close
        QCOMPARE(frame.storedSize(QStringLiteral("TCustomers_form")), QSize(500, 300));
        // The frame is a local, so the global pointer to it is cleared before it goes out of
        // scope.
        FormFrame::setCurrent(nullptr);
    }

    void adminCodeIsCheckedAgainstItsHash_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::newRow("right code") << "Κλειδί-42" << "Κλειδί-42" << int(AdminCodeCheck::Right);
        // The two codes differ only in the case of the first letter, so the check must not fold
        // case the way text searches do.
        QTest::newRow("wrong code") << "Κλειδί-42" << "κλειδί-42" << int(AdminCodeCheck::Wrong);
        QTest::newRow("empty typed") << "Κλειδί-42" << "" << int(AdminCodeCheck::Wrong);
        // With nothing stored the answer is a result of its own, not a wrong code, whatever was
        // typed. The date lock test relies on that difference to stop without asking.
        QTest::newRow("no code set") << "" << "anything" << int(AdminCodeCheck::NoCode);
    }
    void adminCodeIsCheckedAgainstItsHash()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(int, result);
        test::TestDatabase t;
        Company c(t.db());
        // An administrator stores the code without giving an old one. Storing an empty code also
        // returns 1 and leaves the company without a code.
        QCOMPARE(t.db().call(QStringLiteral("SetCompanyAdminPass"), {{QStringLiteral("@User_id"), c.user},
                                                                     {QStringLiteral("@Company_id"), c.id},
                                                                     {QStringLiteral("@AdminPass"), stored}})
                     .returnValue,
                 1);
        const QString column = t.db().scalar(QStringLiteral("SELECT company_adminPassHash FROM Companies WHERE company_id = :c"),
                                             {{QStringLiteral("c"), c.id}})
                                   .toString();
        // Every string contains the empty string, so the row without a code needs the second half
        // of this condition to pass.
        QVERIFY(!column.contains(stored) || stored.isEmpty()); // never kept in clear
        // The older plain column has to stay null too; checking the hash column alone would miss a
        // readable copy kept beside it.
        QVERIFY(t.db().scalar(QStringLiteral("SELECT company_adminPass FROM Companies WHERE company_id = :c"), {{QStringLiteral("c"), c.id}})
                    .isNull());
        QCOMPARE(int(CheckAdminCode(t.db(), c.user, c.id, typed)), result);
        QCOMPARE(CompanyHasAdminPass(t.db(), c.user, c.id), !stored.isEmpty());
    }

    // Both users here are administrators, but each only of their own company, so the refusals come
    // from the company and not from a lacking right.
    void adminCodeOfAnotherCompanyIsNeitherCheckedNorSet()
    {
        test::TestDatabase t;
        Company a(t.db());
        Company b(t.db());
        t.db().call(QStringLiteral("SetCompanyAdminPass"),
                    {{QStringLiteral("@User_id"), a.user}, {QStringLiteral("@Company_id"), a.id}, {QStringLiteral("@AdminPass"), QStringLiteral("s3cret")}});
        // The code typed is the right one, and still the call throws instead of answering right or
        // wrong, so nothing about the other company's code is given away.
        QVERIFY_THROWS_EXCEPTION(DbError, CheckAdminCode(t.db(), b.user, a.id, QStringLiteral("s3cret")));
        QVERIFY_THROWS_EXCEPTION(DbError, t.db().call(QStringLiteral("SetCompanyAdminPass"),
                             {{QStringLiteral("@User_id"), b.user}, {QStringLiteral("@Company_id"), a.id}, {QStringLiteral("@AdminPass"), QStringLiteral("x")}}));
        // The first code still being right shows that the refused call above did not overwrite it
        // before it failed.
        QCOMPARE(int(CheckAdminCode(t.db(), a.user, a.id, QStringLiteral("s3cret"))), int(AdminCodeCheck::Right));
    }

    // A clerk changes the code only with the code in force; an administrator always.
    void adminCodeChangeTakesTheCodeInForceOrAnAdministrator_data()
    {
        QTest::addColumn<bool>("byAdmin");
        QTest::addColumn<QString>("inForce"); // empty: no code set
        QTest::addColumn<QString>("typedOld");
        QTest::addColumn<int>("result");
        QTest::newRow("administrator, no old code") << true << "pw" << "" << 1;
        QTest::newRow("administrator sets the first code") << true << "" << "" << 1;
        QTest::newRow("clerk with the code in force") << false << "pw" << "pw" << 1;
        // Again only the case differs, so the old code is compared as strictly here as in a plain
        // check.
        QTest::newRow("clerk with a wrong code") << false << "pw" << "PW" << 3;
        QTest::newRow("clerk without the code") << false << "pw" << "" << 3;
        // An empty old code does not count as matching when none is set, so the first code can
        // come only from an administrator.
        QTest::newRow("clerk sets the first code") << false << "" << "" << 3;
    }
    void adminCodeChangeTakesTheCodeInForceOrAnAdministrator()
    {
        QFETCH(bool, byAdmin);
        QFETCH(QString, inForce);
        QFETCH(QString, typedOld);
        QFETCH(int, result);
        test::TestDatabase t;
        Company c(t.db());
        // The administrator prepares the starting state, since a clerk could not set a first code.
        // For rows with nothing in force this stores an empty code and still returns 1.
        QCOMPARE(setAdminCode(t.db(), c.user, c.id, inForce), 1);
        const QString next = QStringLiteral("νέος");
        QCOMPARE(setAdminCode(t.db(), byAdmin ? c.user : c.clerk, c.id, next, typedOld), result);
        // A refused change must leave the earlier code in force. For the clerk typing PW against
        // pw the result is 3, so pw is still expected; with a result of 1 the new code is.
        const QString expected = result == 1 ? next : inForce;
        QCOMPARE(int(CheckAdminCode(t.db(), c.user, c.id, expected)), int(expected.isEmpty() ? AdminCodeCheck::NoCode : AdminCodeCheck::Right));
        // The same rule through the company card's store, for a clerk who may store the card.
        DemoCompany::ensureRightsCatalogue(t.db());
        // Finds the store right through its parent, so that the clerk gets the one belonging to
        // the company card and not a right of the same component name under another form.
        t.db().exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                                   " SELECT :u, r.Security_Right_id, 1 FROM Security_Rights r JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                                   " WHERE r.Security_Right_component = 'Store' AND p.Security_Right_component = 'Companies_edit_form'"),
                    {{QStringLiteral("u"), c.clerk}});
        // The grant above was written by plain SQL, so the change is announced by hand before the
        // clerk's rights are used.
        kovira::rightsChanged();
        // The old code given here matches none of the codes used in the rows, so the first save
        // has to be refused with 3 in each of them, also where no code is in force.
        Params p{{QStringLiteral("@User_id"), c.clerk},          {QStringLiteral("@Company_ID"), c.id},
                 {QStringLiteral("@company_name"), QStringLiteral("Α")}, {QStringLiteral("@AdminPassChange"), 1},
                 {QStringLiteral("@AdminPass"), QStringLiteral("άλλος")}, {QStringLiteral("@OldAdminPass"), QStringLiteral("λάθος")}};
        QCOMPARE(t.db().call(QStringLiteral("SaveCompany"), p).returnValue, 3);
        // Skipped only for the clerk who tried to set a first code: no code is in force there, so
        // no old code exists that could let the clerk through.
        if (!expected.isEmpty()) {
            // Replaces the wrong old code under the same key and leaves the other parameters
            // alone, so the old code alone decides between 3 and 1.
            p.insert(QStringLiteral("@OldAdminPass"), expected);
            QCOMPARE(t.db().call(QStringLiteral("SaveCompany"), p).returnValue, 1);
            QCOMPARE(int(CheckAdminCode(t.db(), c.user, c.id, QStringLiteral("άλλος"))), int(AdminCodeCheck::Right));
        }
    }

    void dateLockAsksForTheCodeOnlyForLockedDates_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("periodOpen");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QVariant>("typed"); // invalid: cancelled
        QTest::addColumn<bool>("goesOn");
        QTest::addColumn<QStringList>("said");
        // Must stay equal to the lock date put into the session in the test body, since the rows
        // place their dates relative to it. The lock date itself counts as locked: 31 March asks
        // for the code, 1 April does not.
        const QDate lock(2024, 3, 31);
        QTest::newRow("after the lock date") << lock.addDays(1) << true << "pw" << QVariant() << true << QStringList{};
        // A date in a closed period passes without any dialog although it is locked; this check
        // leaves such dates alone.
        QTest::newRow("fiscal year closed") << lock << false << "pw" << QVariant() << true << QStringList{};
        QTest::newRow("on the lock date, right code") << lock << true << "pw" << QVariant(QStringLiteral("pw")) << true
                                                      << QStringList{"refuse", "ask", "Σωστός κωδικός Administrator."};
        QTest::newRow("before, wrong code") << lock.addDays(-9) << true << "pw" << QVariant(QStringLiteral("PW")) << false
                                            << QStringList{"refuse", "ask", "Λάθος κωδικός Administrator."};
        // Cancelling is reported with the same message as a wrong code and stops the entry in the
        // same way.
        QTest::newRow("cancelled") << lock << true << "pw" << QVariant() << false
                                   << QStringList{"refuse", "ask", "Λάθος κωδικός Administrator."};
        // The right-looking answer is there to show that it is not used: with no code stored, the
        // log ends after the refusal and nobody is asked.
        QTest::newRow("no code: stops at once") << lock << true << "" << QVariant(QStringLiteral("pw")) << false << QStringList{"refuse"};
    }
    void dateLockAsksForTheCodeOnlyForLockedDates()
    {
        QFETCH(QDate, date);
        QFETCH(bool, periodOpen);
        QFETCH(QString, stored);
        QFETCH(QVariant, typed);
        QFETCH(bool, goesOn);
        QFETCH(QStringList, said);
        test::TestDatabase t;
        Company c(t.db());
        t.db().call(QStringLiteral("SetCompanyAdminPass"),
                    {{QStringLiteral("@User_id"), c.user}, {QStringLiteral("@Company_id"), c.id}, {QStringLiteral("@AdminPass"), stored}});
        Session session;
        session.User_ID = c.user;
        session.Company_ID = c.id;
        session.Company_Up2ChangeDateActive = true;
        session.Company_Up2ChangeDate = QDateTime(QDate(2024, 3, 31), QTime(0, 0));
        QStringList log;
        // The three callbacks stand in for the real dialogs and write to one log, so the test
        // checks which ones ran and in which order as well as the outcome.
        DateLockDialogs d;
        // A failed comparison returns from the function it stands in, which works here because
        // this callback returns nothing. The other two only record.
        d.refuse = [&log](const QString &explanation) {
            QCOMPARE(explanation, QStringLiteral("Η Καταχώρηση δεν θα εκτελεστεί."));
            log << QStringLiteral("refuse");
        };
        // An empty optional means cancelled, which is different from an empty string typed and
        // confirmed.
        d.askCode = [&log, typed]() -> std::optional<QString> {
            log << QStringLiteral("ask");
            if (!typed.isValid())
                return std::nullopt;
            return typed.toString();
        };
        d.tell = [&log](const QString &text) { log << text; };
        QCOMPARE(CheckCompanyDateLock(t.db(), session, date, periodOpen, QStringLiteral("Η Καταχώρηση δεν θα εκτελεστεί."), d), goesOn);
        QCOMPARE(log, said);
    }

    void doubleClickReloadsTheLookupListAndSaysSo()
    {
        test::TestDatabase t;
        Company c(t.db());
        auto addShop = [&](const QString &name) {
            t.db().exec(QStringLiteral("INSERT INTO Shops (shop_company_id, shop_name) VALUES (:c, :n)"),
                        {{QStringLiteral("c"), c.id}, {QStringLiteral("n"), name}});
        };
        LookupDataset shops(&t.db(), QStringLiteral("SELECT shop_id, shop_name FROM Shops WHERE shop_company_id = :c ORDER BY shop_id"),
                            {{QStringLiteral("c"), c.id}});
        // The object name is what the refresh message shows, so the text expected below depends on
        // it.
        shops.setObjectName(QStringLiteral("ShopsDataSource"));
        shops.reopen();
        QStringList messages;
        // The handler is one shared object returned by reference. It is copied here and restored
        // at the end, because the replacement writes to a local list.
        auto saved = LookupComboBox::messageHandler();
        LookupComboBox::messageHandler() = [&messages](QWidget *, const QString &text) { messages << text; };

        LookupComboBox box;
        box.setListSource(&shops, QStringLiteral("shop_name"));
        QCOMPARE(box.count(), 0);
        // Sending an event directly handles it before the call returns and does not take
        // ownership, so one event on the stack can serve for all the double clicks.
        QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&box, &dbl); // an empty list still reloads and says so
        QCOMPARE(messages, QStringList{QStringLiteral("Refreshing : ShopsDataSource")});

        // The row goes in behind the dataset's back, so the box can show it only if the double
        // click ran the query again.
        addShop(QStringLiteral("Κέντρο"));
        QApplication::sendEvent(&box, &dbl);
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.itemText(0), QStringLiteral("Κέντρο"));
        QCOMPARE(messages.size(), 2);

        // A plain combo box bound to the same list does not reload.
        QComboBox plain;
        plain.setModel(&shops);
        addShop(QStringLiteral("Πειραιάς"));
        QApplication::sendEvent(&plain, &dbl);
        // The table holds two shops by now, but the list still has the one from the last reload,
        // so the reload belongs to the lookup box and not to the dataset.
        QCOMPARE(plain.count(), 1);
        LookupComboBox::messageHandler() = saved;
    }
};

// The test class is declared in a source file, so its generated meta-object code has to be
// included here, after the class is complete.
KOVIRA_DB_TEST_MAIN(TestFormFrameDb)
#include "tdb_formframe.moc"
