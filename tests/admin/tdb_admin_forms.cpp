// The user and group windows as an administrator uses them: the users list of the own
// company, a new user typed into the card and stored (refusals shown, the typed card kept),
// a right ticked in the card's tree, and the groups list that adds, renames and deletes
// (a group still in use is kept, with its message). The parameter wizard walked page by page
// and the about window over the installed versions.
#include "admin/ui/ParametersForms.h"
#include "database/ProcedureRight.h"
#include "admin/ui/UsersForms.h"
#include "app/ui/menu/MainMenu.h"
#include "core/ui/grid/DataGrid.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTreeWidget>

using namespace kovira;
using test::forms::button;
using test::forms::openForm;
using test::forms::typeCell;

// Drives the administration windows through their own buttons, fields and grids, then compares
// what the widgets show with what SQL finds in the tables. initTestCase builds two companies, each
// with a user in a group of its own, and logs in as the first; the second is there to show that
// its data stays out of the lists. The tests share that database and session, so a test that adds
// users or groups removes them again, because others compare whole lists. Where a click may raise
// a message, a LabelBoxes is created first to collect the texts and give the answer.
class TestAdminForms : public QObject, test::forms::LoggedIn {
    Q_OBJECT
    test::CompanyFixture m_a, m_b;
    // Group ids, zero until initTestCase fills them. m_groupA holds the logged-in administrator,
    // which is what makes it undeletable in the groups test.
    qint64 m_groupA = 0, m_groupB = 0;

    // Collects one field over the rows from top to bottom, so a single comparison checks the
    // number of rows, their order and their text. An empty grid gives an empty list.
    static QStringList column(DataGrid *grid, const QString &field)
    {
        QStringList out;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            out << grid->displayText(r, field);
        return out;
    }
    // The user card the list opened, taken over by the test.
    static std::unique_ptr<TUsersManage_form> openedCard()
    {
        // The card is a window of its own and not a child of the list, so it is looked for among
        // the application's top-level widgets. The first visible one is taken; hidden cards are
        // passed over.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *card = qobject_cast<TUsersManage_form *>(w); card && card->isVisible()) {
                // The returned unique_ptr becomes the owner. With the attribute left on, closing
                // the card would delete it and the pointer would delete it a second time.
                card->setAttribute(Qt::WA_DeleteOnClose, false);
                return std::unique_ptr<TUsersManage_form>(card);
            }
        // An empty pointer means that no card is showing; the caller has to check it before use.
        return {};
    }
    // Fills a field found by its object name: key "username" gives "username_edit". A missing
    // field fails the test instead of being dereferenced as null.
    static void type(QWidget *card, const char *key, const QString &text)
    {
        auto *edit = card->findChild<QLineEdit *>(QStringLiteral("%1_edit").arg(QString::fromLatin1(key)));
        QVERIFY(edit);
        edit->setText(text);
    }
    // Selects by the id kept as item data, not by the visible text. findData gives -1 for an id
    // the combo does not offer, so the helper also checks that the choice is available.
    static void choose(QWidget *card, const char *combo, qint64 id)
    {
        auto *box = card->findChild<QComboBox *>(QString::fromLatin1(combo));
        QVERIFY(box);
        const int index = box->findData(id);
        QVERIFY(index >= 0);
        box->setCurrentIndex(index);
    }

    // Inserts a parameter for company A and returns its id, which the wizard test needs to find
    // the parameter's input field. The default value "v" marks a parameter that nothing has stored
    // over yet; the fixed category reappears in the wizard's heading.
    qint64 parameter(const QString &code, const QString &type, const QString &value = QStringLiteral("v"))
    {
        return test::insertId(db(),
                              QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_program_id, parameter_code,"
                                             " parameter_Category, parameter_title, parameter_Value1) VALUES (:c, :t, '1,2,3', :code, 'Γενικές', :title, :v)"
                                             " RETURNING parameter_id"),
                              {{QStringLiteral("c"), m_a.company}, {QStringLiteral("t"), type}, {QStringLiteral("code"), code},
                               {QStringLiteral("title"), QStringLiteral("Τίτλος ") + code}, {QStringLiteral("v"), value}});
    }
    // Reads the value from the table and not from the wizard, so it shows what was really stored.
    // The company is part of the condition because codes are looked up within company A.
    QString value1(const QString &code)
    {
        return db().scalar(QStringLiteral("SELECT parameter_Value1 FROM Parameters WHERE parameter_code = :code AND parameter_company_id = :c"),
                           {{QStringLiteral("code"), code}, {QStringLiteral("c"), m_a.company}})
            .toString();
    }

private Q_SLOTS:
    void initTestCase()
    {
        Database &d = newDatabase();
        m_a = test::makeCompany(d, QStringLiteral("Άλφα"), QStringLiteral("A"));
        m_b = test::makeCompany(d, QStringLiteral("Βήτα"), QStringLiteral("B"));
        test::grantAdminRight(d, m_a.user);
        // Inserts a group straight into the table, since no window is open yet, and returns the
        // new id.
        const auto group = [&](qint64 company, const QString &title) {
            return test::insertId(d,
                                  QStringLiteral("INSERT INTO Security_UsersGroups (Security_userGroup_Company_ID, Security_usergroup_title)"
                                                 " VALUES (:c, :t) RETURNING Security_usergroup_id"),
                                  {{QStringLiteral("c"), company}, {QStringLiteral("t"), title}});
        };
        m_groupA = group(m_a.company, QStringLiteral("Πωλητές"));
        m_groupB = group(m_b.company, QStringLiteral("Αποθήκη Β"));
        // Puts each company's user into that company's own group; comparing addresses tells which
        // of the two fixtures the loop is at. The groups test relies on this membership when it
        // expects the deletion to be refused.
        for (const auto *f : {&m_a, &m_b})
            d.exec(QStringLiteral("UPDATE Security_Users SET Security_User_usergroup_id = :g WHERE Security_User_id = :u"),
                   {{QStringLiteral("g"), f == &m_a ? m_groupA : m_groupB}, {QStringLiteral("u"), f->user}});
        // Login comes last, so the session starts with the administrator's right and group already
        // in the database.
        logIn(m_a);
    }

    void cleanupTestCase() { logOut(); }

    // fill: what the card holds when Store is clicked.
    void newUserIsStoredFromTheCardOrRefusedWithItsText_data()
    {
        // The expected message also selects the branch of the test: an empty one means the user
        // must be stored, any other text means the store must be refused with exactly that
        // message.
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message"); // empty: stored
        QTest::newRow("stored") << "eleni" << "Kal1mera!" << "";
        QTest::newRow("no user name") << "" << "Kal1mera!" << "Δεν έχει συμπληρωθεί το User Name.";
        QTest::newRow("no password") << "giorgos" << "" << "Δεν έχει συμπληρωθεί το Password.";
        // "ADMIN_a" differs from the existing "admin_A" in letter case alone, so this row fails if
        // user names are compared case-sensitively.
        QTest::newRow("the name of a user in another case")
            << "ADMIN_a" << "Kal1mera!" << "Βρέθηκε χρήστης με ίδιο User Name. Παρακαλώ εισάγετε νέα στοιχεία.";
    }

    void newUserIsStoredFromTheCardOrRefusedWithItsText()
    {
        QFETCH(QString, username);
        QFETCH(QString, password);
        QFETCH(QString, message);
        auto list = openForm<TUsersShow_form>(QStringLiteral("TUsersShow_form"));
        QVERIFY(list);
        // Only the own company's users are listed.
        QCOMPARE(column(list->grid(), QStringLiteral("Security_User_username")), QStringList{QStringLiteral("admin_A")});
        button(list.get(), "New_btn")->click();
        auto card = openedCard();
        QVERIFY(card);
        QVERIFY(button(card.get(), "Store_btn")->isEnabled());
        type(card.get(), "username", username);
        type(card.get(), "password", password);
        type(card.get(), "lastname", QStringLiteral("Νικολάου"));
        choose(card.get(), "Group_combo", m_groupA);
        // The second shop is picked on purpose, and the query after the store looks for that same
        // shop, so a choice that never reached the table would be noticed.
        choose(card.get(), "Shop_combo", m_a.shop2);
        // Taken before the click, so that the refused rows can show that no user was added for any
        // company.
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM Security_Users"));
        test::forms::LabelBoxes boxes;
        button(card.get(), "Store_btn")->click();
        if (message.isEmpty()) {
            QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'\n')));
            // Matches name, company, group and shop together. The company was never typed into the
            // card, so a count of 1 also shows that the store filled it in.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Security_Users WHERE Security_User_username = :u AND Security_User_Company_ID = :c"
                                          " AND Security_User_usergroup_id = :g AND Security_User_shop_id = :s"),
                           {{QStringLiteral("u"), username}, {QStringLiteral("c"), m_a.company}, {QStringLiteral("g"), m_groupA},
                            {QStringLiteral("s"), m_a.shop2}}),
                     1);
            // After the store the card carries the id of the new row; the clean-up below deletes
            // by that id.
            QVERIFY(card->card().id > 0);
            // The password field is emptied after the store; the list shows the new user.
            QCOMPARE(card->findChild<QLineEdit *>(QStringLiteral("password_edit"))->text(), QString());
            button(list.get(), "Refresh_btn")->click();
            QCOMPARE(column(list->grid(), QStringLiteral("Security_User_username")), (QStringList{QStringLiteral("admin_A"), username}));
            // Clean-up for the next data row. The rights rows go before the user they refer to,
            // and rightsChanged is called by hand because the rights were altered by plain SQL and
            // not through a window.
            db().exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), {{QStringLiteral("u"), card->card().id}});
            kovira::rightsChanged();
            db().exec(QStringLiteral("DELETE FROM Security_Users WHERE Security_User_id = :u"), {{QStringLiteral("u"), card->card().id}});
        } else {
            QCOMPARE(boxes.texts.size(), 1);
            QVERIFY2(boxes.saw(message), qPrintable(boxes.texts.join(u'\n')));
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Security_Users")), before);
            // What was typed is still there to be mended.
            QCOMPARE(card->findChild<QLineEdit *>(QStringLiteral("lastname_edit"))->text(), QStringLiteral("Νικολάου"));
            QCOMPARE(card->findChild<QLineEdit *>(QStringLiteral("username_edit"))->text(), username);
        }
    }

    void aRightTickedInTheCardIsStoredForThatUser()
    {
        // The clerk is inserted by SQL without any rights rows of its own, so the card has
        // unticked rights to offer.
        const qint64 clerk = test::insertId(db(),
                                            QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username,"
                                                           " Security_User_password, Security_User_shop_id, Security_User_usergroup_id)"
                                                           " VALUES (:c, 'clerk', 'x', :s, :g) RETURNING Security_User_id"),
                                            {{QStringLiteral("c"), m_a.company}, {QStringLiteral("s"), m_a.shop1}, {QStringLiteral("g"), m_groupA}});
        auto card = openForm<TUsersManage_form>(QStringLiteral("TUsersManage_form"));
        QVERIFY(card);
        card->loadUser(clerk);
        auto *tree = card->findChild<QTreeWidget *>(QStringLiteral("RightsTree"));
        QVERIFY(tree);
        QTreeWidgetItem *item = nullptr;
        // Stops at the first entry that has a positive right id and an empty box in column 1.
        // Entries without such an id are skipped, as they could not be matched to a stored right.
        for (QTreeWidgetItemIterator it(tree); *it && !item; ++it)
            if ((*it)->data(0, Qt::UserRole).toLongLong() > 0 && (*it)->checkState(1) == Qt::Unchecked)
                item = *it;
        QVERIFY2(item, "the rights tree offers a right the clerk does not have");
        const qint64 right = item->data(0, Qt::UserRole).toLongLong();
        const QString granted = QStringLiteral("SELECT COUNT(*) FROM Security_usersRights WHERE Security_UserRight_User_id = :u"
                                               " AND Security_UserRight_Right_id = :r AND Security_UserRight_value = 1");
        // The zero beforehand proves that the 1 found later comes from the tick.
        QCOMPARE(count(granted, {{QStringLiteral("u"), clerk}, {QStringLiteral("r"), right}}), 0);
        test::forms::LabelBoxes boxes;
        // Changing the box is the whole action: Store is not clicked, so the card has to write the
        // grant as soon as the state changes.
        item->setCheckState(1, Qt::Checked);
        QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join(u'\n')));
        QCOMPARE(count(granted, {{QStringLiteral("u"), clerk}, {QStringLiteral("r"), right}}), 1);
        // The card is destroyed before its user disappears from the table, so no open window is
        // left showing a deleted user.
        card.reset();
        db().exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), {{QStringLiteral("u"), clerk}});
        kovira::rightsChanged();
        db().exec(QStringLiteral("DELETE FROM Security_Users WHERE Security_User_id = :u"), {{QStringLiteral("u"), clerk}});
    }

    // The main menu's "Δικαιώματα Ομάδων" opens the catalogue of right items inside the main
    // window; an item is added, renamed and, after its question, deleted with its grants.
    void rightsCatalogueOpensFromItsMenuItem()
    {
        QMainWindow window;
        auto *mdi = new QMdiArea(&window);
        window.setCentralWidget(mdi);
        // Built on a real window and MDI area because the click must place the form inside that
        // area; the subwindow count below checks it.
        MainMenu menu(&window, mdi, &m_session);
        menu.build(1);
        window.show();
        QVERIFY(menu.isEnabled(QStringLiteral("dxBarButton61")));
        QVERIFY(menu.click(QStringLiteral("dxBarButton61")));
        QCOMPARE(mdi->subWindowList().size(), 1);
        auto *form = qobject_cast<TSecurity_Rights_form *>(mdi->subWindowList().first()->widget());
        QVERIFY(form);
        QCOMPARE(form->windowTitle(), QStringLiteral("Δικαιώματα Χρηστών"));
        auto *grid = form->findChild<DataGrid *>();
        QVERIFY(grid);
        const int items = count(QStringLiteral("SELECT COUNT(*) FROM Security_Rights"));
        QVERIFY(items > 0);
        // The grid is compared with the whole table, with no company condition: the catalogue
        // shows the same number of items as are stored.
        QCOMPARE(grid->model()->rowCount(), items);
        button(form, "New_btn")->click();
        QCOMPARE(grid->model()->rowCount(), items + 1);
        // The new item is expected in the last row. With 5 items before, the grid now has 6 rows
        // and the index is 5.
        const int added = grid->model()->rowCount() - 1;
        QCOMPARE(grid->displayText(added, QStringLiteral("Security_Right_title")), QStringLiteral("Νέο δικαίωμα"));
        typeCell(grid, added, QStringLiteral("Security_Right_title"), QStringLiteral("Εκτυπώσεις"));
        const QString titled = QStringLiteral("SELECT COUNT(*) FROM Security_Rights WHERE Security_Right_title = 'Εκτυπώσεις'");
        // Typing into the cell is enough to store the title; no separate store button is pressed.
        QCOMPARE(count(titled), 1);
        {
            test::forms::LabelBoxes boxes;
            // The answer is set before the click, because the deletion question comes up while the
            // click is being handled.
            boxes.answer = QStringLiteral("ΝΑΙ");
            grid->setFocusedRow(added);
            button(form, "Delete_btn")->click();
            QVERIFY2(boxes.saw(QStringLiteral("Είστε σίγουρος για τη διαγραφή του δικαιώματος ;")), qPrintable(boxes.texts.join(u'\n')));
        }
        QCOMPARE(count(titled), 0);
        QCOMPARE(grid->model()->rowCount(), items);
    }

    void groupsAreAddedRenamedAndDeletedUnlessInUse()
    {
        auto form = openForm<TUsersGroups_form>(QStringLiteral("TUsersGroups_form"));
        QVERIFY(form);
        auto *grid = form->findChild<DataGrid *>();
        QVERIFY(grid);
        // Company B's group exists in the same table, so a single title here shows that the list
        // is limited to the company logged in.
        QCOMPARE(column(grid, QStringLiteral("Security_usergroup_title")), QStringList{QStringLiteral("Πωλητές")});
        button(form.get(), "New_btn")->click();
        QCOMPARE(column(grid, QStringLiteral("Security_usergroup_title")), (QStringList{QStringLiteral("Πωλητές"), QStringLiteral("Νέα ομάδα")}));
        // Row 1 is the group just added, below the existing one in row 0. The count that follows
        // checks that the rename reached the table.
        typeCell(grid, 1, QStringLiteral("Security_usergroup_title"), QStringLiteral("Ταμείο"));
        const QString titled = QStringLiteral("SELECT COUNT(*) FROM Security_UsersGroups WHERE Security_usergroup_title = :t AND Security_userGroup_Company_ID = :c");
        QCOMPARE(count(titled, {{QStringLiteral("t"), QStringLiteral("Ταμείο")}, {QStringLiteral("c"), m_a.company}}), 1);

        // The group of the company's administrator is in use: it stays, and the user is told.
        {
            test::forms::LabelBoxes boxes;
            boxes.answer = QStringLiteral("ΝΑΙ");
            // Row 0 is the administrator's own group. Even with the question answered yes, it must
            // still be in the table afterwards.
            grid->setFocusedRow(0);
            button(form.get(), "Delete_btn")->click();
            QVERIFY2(boxes.saw(QStringLiteral("Η ομάδα χρησιμοποιείται από χρήστες και δεν μπορεί να διαγραφεί.")), qPrintable(boxes.texts.join(u'\n')));
            QCOMPARE(count(titled, {{QStringLiteral("t"), QStringLiteral("Πωλητές")}, {QStringLiteral("c"), m_a.company}}), 1);
        }
        // An unused one goes.
        {
            test::forms::LabelBoxes boxes;
            boxes.answer = QStringLiteral("ΝΑΙ");
            // Row 1 is the renamed group, which no user belongs to, so the same answer now deletes
            // it.
            grid->setFocusedRow(1);
            button(form.get(), "Delete_btn")->click();
            QVERIFY2(boxes.saw(QStringLiteral("Είστε σίγουρος για τη διαγραφή της ομάδας ;")), qPrintable(boxes.texts.join(u'\n')));
            QCOMPARE(count(titled, {{QStringLiteral("t"), QStringLiteral("Ταμείο")}, {QStringLiteral("c"), m_a.company}}), 0);
        }
        QCOMPARE(column(grid, QStringLiteral("Security_usergroup_title")), QStringList{QStringLiteral("Πωλητές")});
        // The other company's group was never offered nor touched.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Security_UsersGroups WHERE Security_usergroup_id = :g"), {{QStringLiteral("g"), m_groupB}}), 1);
    }

    // finish: "finish" stores the page shown and closes; "cancel" closes storing nothing more.
    void wizardStoresEachPageItLeaves_data()
    {
        // The sounds and tray columns are the values expected in the table at the end: "v" is the
        // inserted default, "1" and "2" are what the test types.
        QTest::addColumn<QString>("pushAnswer"); // to "every user?" on leaving the user page
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("sounds");
        QTest::addColumn<QString>("tray");
        QTest::newRow("pushed, finished") << "ΝΑΙ" << "finish" << "1" << "2";
        QTest::newRow("not pushed: the user page is not stored") << "ΟΧΙ" << "finish" << "v" << "2";
        // Cancelling does not undo earlier pages: the first was stored on leaving it and keeps
        // "1", while the page shown at the time keeps its "v".
        QTest::newRow("cancelled on the last page") << "ΝΑΙ" << "cancel" << "1" << "v";
    }

    void wizardStoresEachPageItLeaves()
    {
        QFETCH(QString, pushAnswer);
        QFETCH(QString, end);
        QFETCH(QString, sounds);
        QFETCH(QString, tray);
        // Parameters left by an earlier data row would change the number of pages, so the company
        // starts from none.
        db().exec(QStringLiteral("DELETE FROM Parameters WHERE parameter_company_id = :c"), {{QStringLiteral("c"), m_a.company}});
        // Four parameters are inserted but two pages are expected. LastUpdatedParameter holds the
        // code Region, and the pages are for the two parameters added after Region; neither of
        // these first two gets a page.
        parameter(QStringLiteral("LastUpdatedParameter"), QStringLiteral("system"), QStringLiteral("Region"));
        parameter(QStringLiteral("Region"), QStringLiteral("system"));
        const qint64 soundsId = parameter(QStringLiteral("PlaySounds"), QStringLiteral("user"));
        const qint64 trayId = parameter(QStringLiteral("TrayIcon"), QStringLiteral("system"));
        auto wizard = openForm<TParameterWizard_Form>(QStringLiteral("TParameterWizard_Form"));
        QVERIFY(wizard);
        QCOMPARE(wizard->pageCount(), 2);
        // Joins all category headings found in the wizard, hidden ones included. The later
        // comparisons therefore also fail if the heading of a page already left is still there,
        // since the text would then hold two headings separated by a bar.
        const auto title = [&] {
            QStringList texts;
            for (QLabel *l : wizard->findChildren<QLabel *>())
                if (l->text().startsWith(QStringLiteral("Κατηγορία")))
                    texts << l->text();
            return texts.join(u'|');
        };
        QCOMPARE(title(), QStringLiteral("Κατηγορία : Γενικές      Κωδικός : PlaySounds"));
        // The field's name ends in the parameter's id: for id 42 it would be Value1Edit42.
        wizard->findChild<QLineEdit *>(QStringLiteral("Value1Edit%1").arg(soundsId))->setText(QStringLiteral("1"));
        {
            test::forms::LabelBoxes boxes;
            boxes.answer = pushAnswer;
            button(wizard.get(), "Next_btn")->click();
            QCOMPARE(boxes.texts.size(), 1);
            QVERIFY2(boxes.saw(QStringLiteral("Η συγκεκριμένη παράμετρος είναι παράμετρος χρήστη, θα θέλατε να καταχωρηθεί σε όλους τους χρήστες;")), qPrintable(boxes.texts.join(u'\n')));
        }
        // The wizard moves on whichever answer was given; the answer decides whether the value is
        // stored, not whether the page is left.
        QCOMPARE(wizard->currentPage(), 1);
        QCOMPARE(title(), QStringLiteral("Κατηγορία : Γενικές      Κωδικός : TrayIcon"));
        // Checked before Finish or Cancel is clicked, so the value can only have been stored by
        // leaving the page.
        QCOMPARE(value1(QStringLiteral("PlaySounds")), sounds);
        // This parameter has the type system, so the question about all users is not expected and
        // no answer is prepared.
        wizard->findChild<QLineEdit *>(QStringLiteral("Value1Edit%1").arg(trayId))->setText(QStringLiteral("2"));
        button(wizard.get(), end == QLatin1String("finish") ? "Finish_btn" : "Cancel_btn")->click();
        QVERIFY(!wizard->isVisible());
        QCOMPARE(value1(QStringLiteral("TrayIcon")), tray);
        // Read again after the wizard has closed: neither ending may alter what the first page
        // stored, or store it after a refusal.
        QCOMPARE(value1(QStringLiteral("PlaySounds")), sounds);
    }

    void aboutWindowShowsTheActiveVersion_data()
    {
        QTest::addColumn<QStringList>("active");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("refused");
        // The date is expected day first with seconds: 9 March 2026, 14:05:07 is shown as
        // 09/03/2026 14:05:07.
        QTest::newRow("one") << QStringList{QStringLiteral("14.02")} << "14.02" << "09/03/2026 14:05:07" << false;
        QTest::newRow("none") << QStringList{} << "" << "" << false;
        // With two active versions neither is shown: both labels stay empty, a message appears and
        // the window closes.
        QTest::newRow("several") << QStringList{QStringLiteral("14.01"), QStringLiteral("14.02")} << "" << "" << true;
    }

    void aboutWindowShowsTheActiveVersion()
    {
        QFETCH(QStringList, active);
        QFETCH(QString, version);
        QFETCH(QString, date);
        QFETCH(bool, refused);
        // The table is emptied first so that the active versions are exactly those of the data
        // row; for "none" the loop inserts nothing.
        db().exec(QStringLiteral("DELETE FROM Updates"));
        for (const QString &v : active)
            db().exec(QStringLiteral("INSERT INTO Updates (Update_Version, Update_isActive, Update_date) VALUES (:v, :on, :d)"),
                      {{QStringLiteral("v"), v}, {QStringLiteral("on"), true}, {QStringLiteral("d"), QDateTime(QDate(2026, 3, 9), QTime(14, 5, 7))}});
        // Created before the window opens, because the message about several versions comes
        // without any click.
        test::forms::LabelBoxes boxes;
        auto about = openForm<Tabout_form>(QStringLiteral("Tabout_form"));
        QVERIFY(about);
        QCOMPARE(about->findChild<QLabel *>(QStringLiteral("lbl_9"))->text(), version);
        QCOMPARE(about->findChild<QLabel *>(QStringLiteral("lbl_7"))->text(), date);
        if (refused) {
            // Polls instead of checking once, as the window may still be visible when openForm
            // returns and close a little later.
            QTRY_VERIFY(!about->isVisible());
            QVERIFY(boxes.saw(QStringLiteral("Υπάρχουν παραπάνω από μία ενεργοποιημένες ενημερώσεις.")));
        } else {
            // Lets pending events run first, so that a close already queued would take effect
            // before the window is said to stay open.
            QCoreApplication::processEvents();
            QVERIFY(about->isVisible());
            QVERIFY(boxes.texts.isEmpty());
        }
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here, after the definition.
KOVIRA_DB_TEST_MAIN(TestAdminForms)
#include "tdb_admin_forms.moc"
