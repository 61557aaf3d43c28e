// The forms inside the real main window at 1366 x 768, on a fresh demo workstation of the
// engine under test: every registered form opens inside the MDI area and within it, no
// visible label of it lies outside the window's client area, and closing a form takes its
// sub-window with it.
#include "app/ui/MainWindow.h"
#include "core/model/session/DataModule.h"
#include "core/ui/frame/FormFrame.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Session.h"
#include "core/model/startup/StartupDemo.h"
#include "core/model/startup/Startup.h"
#include "core/model/session/Workstation.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/login/LoginForm.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QSignalSpy>
#include <QStatusBar>

using namespace kovira;

namespace {

// Returns void because QVERIFY leaves the enclosing function with a plain return. A failed open is
// therefore recorded as a test failure, but only this helper stops and the caller runs on. An
// existing file is emptied first.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Builds the two lines of sql.dat. For SQLite they are the embedded marker and the database;
// otherwise they are host:port and the database, so host "localhost", port 5432 and database
// "shop" give "localhost:5432" and then "shop". The user name is not among them; the constructor
// puts it in kovira.ini.
QByteArray serverLines(const ConnectionSettings &s)
{
    if (s.engine == Engine::SQLite)
        return QByteArray(ConnectionSettings::EmbeddedMarker) + '\n' + s.database.toUtf8() + '\n';
    return s.host.toUtf8() + ':' + QByteArray::number(s.port) + '\n' + s.database.toUtf8() + '\n';
}

// A fresh demo workstation, the main window at 1366 x 768 logged in as the administrator;
// every question is answered with its first choice and remembered.
struct LoggedIn {
    // The order of these members matters, since they are destroyed in reverse: the database and
    // the folder outlive the objects that work on them, and session stands before data because
    // DataModule is built on a reference to it.
    test::TestDatabase tdb;
    QTemporaryDir dir;
    QString password;
    QStringList seen;
    // The callback holds this, so a LoggedIn must stay where it was built. It is declared after
    // password and seen, which answer() uses.
    test::ModalDriver driver{[this](QWidget *w) { answer(w); }};
    Session session;
    std::unique_ptr<DataModule> data;
    std::unique_ptr<TLogin_Form> login;
    std::unique_ptr<MainWindow> window;

    // Prepares the workstation and builds the window without showing it. A test can therefore
    // still change parameters in the database between construction and start(), where the login
    // happens.
    LoggedIn()
    {
        Workstation::setFolder(dir.path());
        // Also hands back the administrator's password, which answer() types into the login form
        // later.
        DemoCompany::createIfEmpty(tdb.db(), programVersion(), &password);
        writeFile(dir.filePath(QStringLiteral("kovira.ini")), "[Connection]\r\nAdminLogin=" + tdb.settings().user.toUtf8() + "\r\n");
        writeFile(dir.filePath(QStringLiteral("sql.dat")), serverLines(tdb.settings()));
        data = std::make_unique<DataModule>(session);
        // Set before the login form and the window are built, so that code reaching for the shared
        // instance finds this one.
        DataModule::setInstance(data.get());
        login = std::make_unique<TLogin_Form>(*data, session);
        window = std::make_unique<MainWindow>(*data, session, login.get());
        window->resize(1366, 768);
    }
    ~LoggedIn()
    {
        // The window goes first because it was given a raw pointer to the login form, and both
        // were built on the data module and the session. The shared instance is cleared while the
        // data module still exists, since data itself is destroyed only after this body has run.
        window.reset();
        login.reset();
        DataModule::setInstance(nullptr);
        Workstation::setFolder(QString());
    }
    // Shows the window and runs the event loop until startup reports its end; the driver answers
    // the login and other modal windows meanwhile. The result is false after 30 seconds without
    // the signal, or when the signal's first argument is false.
    bool start()
    {
        // The spy counts only emissions that arrive while wait() runs, so this relies on startup
        // finishing from the event loop after show() has returned.
        QSignalSpy finished(window.get(), &MainWindow::startupFinished);
        window->show();
        return finished.wait(30000) && finished.first().first().toBool();
    }
    void answer(QWidget *w)
    {
        if (auto *box = qobject_cast<QMessageBox *>(w)) {
            seen << box->text();
            // Ok is tried first and Yes only when that click fails. Closing is the last resort, so
            // that a window with neither button does not block the test in its modal loop.
            if (!test::ModalDriver::click(box, QStringLiteral("Ok_btn")) && !test::ModalDriver::click(box, QStringLiteral("Yes_btn")))
                box->close();
        } else if (auto *l = qobject_cast<TLogin_Form *>(w)) {
            l->usernameEdit()->setText(QStringLiteral("admin"));
            l->passwordEdit()->setText(password);
            // The click is put off until control is back in the event loop, so the login does not
            // run inside the driver's callback. With the form as context, the call is dropped if
            // the form is destroyed first.
            QTimer::singleShot(0, l, &TLogin_Form::enter_btnClick);
        } else {
            seen << w->objectName() + u'|' + w->windowTitle();
            if (!test::ModalDriver::click(w, QStringLiteral("ok_btn")) && !test::ModalDriver::click(w, QStringLiteral("Yes_btn")))
                w->close();
        }
    }
    QMdiArea *mdi() const { return window->mdiArea(); }
};

// The visible labels of a form that lie outside the rectangle (in the area's viewport
// coordinates); labels a scroll area of the form clips are the scroll area's business.
QStringList labelsOutside(QWidget *form, QWidget *viewport, const QRect &room)
{
    QStringList out;
    for (QLabel *label : form->findChildren<QLabel *>()) {
        // isVisible() is also false when a parent is hidden, so labels on a tab page that is not
        // showing are not measured.
        if (!label->isVisible() || label->text().trimmed().isEmpty())
            continue;
        bool scrolled = false;
        // Climbs from the label towards the form, looking for a parent that is the viewport of a
        // scroll area. The climb must stop at the form: the MDI area is itself a scroll area, so
        // going further would mark the labels of all forms as scrolled and nothing would be
        // checked.
        for (QWidget *p = label->parentWidget(); p && p != form; p = p->parentWidget())
            if (qobject_cast<QAbstractScrollArea *>(p->parentWidget()) && p == static_cast<QAbstractScrollArea *>(p->parentWidget())->viewport())
                scrolled = true;
        if (scrolled)
            continue;
        // mapTo() needs the viewport to be an ancestor of the label, so the form must already sit
        // in the area.
        const QRect r(label->mapTo(viewport, QPoint(0, 0)), label->size());
        // The whole label has to fit. In a room 1300 wide, a label at x 1250 with width 60 ends at
        // 1309 and is reported, though most of it can be seen.
        if (!room.contains(r))
            out << label->text();
    }
    return out;
}

} // namespace

// Each test builds its own LoggedIn, so parameters, open forms and database changes do not carry
// over from one test or data row to the next.
class TestFormWindows : public QObject {
    Q_OBJECT
private slots:
    void everyRegisteredFormOpensInsideTheAreaAt1366x768()
    {
        LoggedIn w;
        QVERIFY(w.start());
        QMdiArea *mdi = w.mdi();
        QWidget *viewport = mdi->viewport();
        // Guards the checks below: in an area that never got its full size, their results would
        // say nothing about a 1366 pixel window.
        QVERIFY(viewport->width() > 1000);
        // The version stays in the status bar, inside the window, over no form.
        QCOMPARE(w.window->version_lbl->parentWidget(), w.window->statusBar());
        QVERIFY(QRect(QPoint(0, 0), w.window->size()).contains(QRect(w.window->version_lbl->mapTo(w.window.get(), QPoint(0, 0)),
                                                                     w.window->version_lbl->size())));
        const QRect room = viewport->rect();
        // Faults are gathered and reported together at the end, so one run names all the forms
        // that fail instead of stopping at the first.
        QStringList problems;
        for (const QString &name : FormRegistry::global().names()) {
            // Created without a parent, the form belongs to this loop until the area takes it,
            // which is why the early exits delete it by hand.
            QWidget *form = FormRegistry::global().create(name, nullptr);
            QVERIFY2(form, qPrintable(name));
            if (qobject_cast<QDialog *>(form)) {
                delete form; // dialogs are modal windows of their own
                continue;
            }
            QMdiSubWindow *sub = FormWindows::showInArea(form, mdi);
            // Lets pending show and layout events run, so that the sizes and positions read below
            // are the settled ones.
            QCoreApplication::processEvents();
            if (!sub || form->parentWidget() != sub) {
                problems << name + QStringLiteral(": not in the MDI area");
                delete form;
                continue;
            }
            // A sub-window is a child of the viewport, so its geometry is already in the
            // coordinates of room and needs no mapping.
            if (!room.contains(sub->geometry()))
                problems << QStringLiteral("%1: window %2,%3 %4x%5 outside %6x%7")
                                .arg(name)
                                .arg(sub->x())
                                .arg(sub->y())
                                .arg(sub->width())
                                .arg(sub->height())
                                .arg(room.width())
                                .arg(room.height());
            if (const QStringList outside = labelsOutside(form, viewport, room); !outside.isEmpty())
                problems << name + QStringLiteral(": labels outside: ") + outside.join(QStringLiteral(", "));
            // A usable size: no grid form opens as a strip.
            if (form->width() < 300 || form->height() < 150)
                problems << QStringLiteral("%1: opens at %2x%3").arg(name).arg(form->width()).arg(form->height());
            // Takes the form with it as its child, so the next form is placed in an area without
            // leftovers.
            delete sub;
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void closingAFormClosesItsSubWindow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("its close button") << QStringLiteral("button");
        QTest::newRow("Esc from its grid") << QStringLiteral("esc");
        QTest::newRow("the sub-window's own close") << QStringLiteral("sub");
    }
    void closingAFormClosesItsSubWindow()
    {
        QFETCH(QString, how);
        LoggedIn w;
        QVERIFY(w.start());
        // Counted rather than taken as zero, because the login itself may open boards in the area.
        const int before = int(w.mdi()->subWindowList().size());
        QWidget *form = FormRegistry::global().create(QStringLiteral("Tbanks_form"), nullptr);
        QVERIFY(form);
        // Both QPointers turn null when their object is destroyed, which tells a deleted window
        // from one that is merely hidden.
        QPointer<QMdiSubWindow> sub = FormWindows::showInArea(form, w.mdi());
        QVERIFY(sub);
        QPointer<QWidget> guard(form);
        QCOMPARE(w.mdi()->subWindowList().size(), before + 1);
        if (how == u"button") {
            auto *close = form->findChild<QAbstractButton *>(QStringLiteral("close_btn"));
            QVERIFY(close);
            close->click();
        } else if (how == u"esc") {
            auto *grid = form->findChild<QAbstractItemView *>();
            QVERIFY(grid);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Escape);
        } else {
            sub->close();
        }
        // Closing may delete through deleteLater(), and processEvents() does not carry out such
        // deletions. Sending the deferred deletes here makes them happen before the pointers are
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(w.mdi()->subWindowList().size(), before);
        QVERIFY(!sub);
        QVERIFY(!guard);
    }

    void aFormOpenedFromAnotherStaysInTheArea()
    {
        LoggedIn w;
        QVERIFY(w.start());
        QWidget *users = FormRegistry::global().create(QStringLiteral("TUsersShow_form"), nullptr);
        QVERIFY(users);
        QVERIFY(FormWindows::showInArea(users, w.mdi()));
        auto *newUser = users->findChild<QAbstractButton *>(QStringLiteral("New_btn"));
        QVERIFY(newUser);
        // Taken after the user list is open, so the one extra sub-window can only come from the
        // click.
        const int before = int(w.mdi()->subWindowList().size());
        newUser->click();
        QCoreApplication::processEvents();
        // The user card is a sub-window of the area, not a frameless window over the menu.
        QCOMPARE(w.mdi()->subWindowList().size(), before + 1);
        // The list is in creation order by default, so the last entry is the newest window.
        QMdiSubWindow *card = w.mdi()->subWindowList().last();
        QCOMPARE(FormFrame::formClassName(card->widget()), QStringLiteral("TUsersManage_form"));
        QVERIFY2(w.mdi()->viewport()->rect().contains(card->geometry()),
                 qPrintable(QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                .arg(card->x())
                                .arg(card->y())
                                .arg(card->width())
                                .arg(card->height())
                                .arg(w.mdi()->viewport()->width())
                                .arg(w.mdi()->viewport()->height())));
    }

    // The boards the user's parameters open at login: the order board (with its refresh
    // period) and the transfers expected between stores; a code without a row opens nothing
    // and keeps the others working.
    void boardsOpenAtLoginWhenTheParametersAsk_data()
    {
        // An empty frequency is stored as NULL and not checked. The "order board not asked" row
        // still expects 25, so the refresh period must be read even when the board stays closed.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("value1");
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<int>("boards");
        QTest::addColumn<QString>("frequency");
        QTest::newRow("order board asked") << "Orders4Main" << "1" << "TOrders4Main_form" << 1 << "25";
        QTest::newRow("order board not asked") << "Orders4Main" << "0" << "TOrders4Main_form" << 0 << "25";
        QTest::newRow("transfers asked") << "Endodiakiniseis4Main" << "1" << "TReport_VouchersTransfers_Form" << 1 << "";
        QTest::newRow("transfers not asked") << "Endodiakiniseis4Main" << "0" << "TReport_VouchersTransfers_Form" << 0 << "";
    }
    void boardsOpenAtLoginWhenTheParametersAsk()
    {
        QFETCH(QString, code);
        QFETCH(QString, value1);
        QFETCH(QString, formClass);
        QFETCH(int, boards);
        QFETCH(QString, frequency);
        LoggedIn w;
        Database &db = w.tdb.db();
        const QVariant user = db.scalar(QStringLiteral("SELECT Security_User_id FROM Security_Users WHERE Security_User_UserName = 'admin'"));
        const QVariant company = db.scalar(QStringLiteral("SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_UserName = 'admin'"));
        // Adds the code to the company's parameters only when it is not there yet, so a code the
        // demo already brings is not doubled.
        db.exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code) SELECT :c, 'user', :code"
                               " WHERE NOT EXISTS (SELECT 1 FROM Parameters WHERE parameter_company_id = :c2 AND parameter_code = :code2)"),
                {{QStringLiteral("c"), company}, {QStringLiteral("code"), code}, {QStringLiteral("c2"), company}, {QStringLiteral("code2"), code}});
        // Clears both board codes, not just the one under test, so a row from the demo data cannot
        // open the other board or clash with the row inserted next.
        db.exec(QStringLiteral("DELETE FROM Security_UsersParameters WHERE Security_UserParameter_User_id = :u"
                               " AND Security_UserParameter_Code IN ('Orders4Main', 'Endodiakiniseis4Main')"),
                {{QStringLiteral("u"), user}});
        db.exec(QStringLiteral("INSERT INTO Security_UsersParameters (Security_UserParameter_User_id, Security_UserParameter_Code,"
                               " Security_UserParameter_Value1, Security_UserParameter_Value2) VALUES (:u, :code, :v, :f)"),
                {{QStringLiteral("u"), user}, {QStringLiteral("code"), code}, {QStringLiteral("v"), value1},
                 {QStringLiteral("f"), frequency.isEmpty() ? QVariant() : QVariant(frequency)}});
        QVERIFY(w.start());
        int open = 0;
        // Counts by form class, so other windows opened at login do not matter, while a board
        // opened twice would still fail the comparison.
        for (QMdiSubWindow *sub : w.mdi()->subWindowList())
            open += FormFrame::formClassName(sub->widget()) == formClass ? 1 : 0;
        QCOMPARE(open, boards);
        if (!frequency.isEmpty())
            QCOMPARE(w.session.RefreshOrdersFrequency, frequency);
    }

    // The company's sales order code is known after login, from its parameter.
    void orderCodeIsSetAtLogin_data()
    {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<bool>("found");
        // The parameter is a comma-separated list. Here the first entry matches no code and the
        // second one, after a space, does, so the search must go on past the first and ignore the
        // space.
        QTest::newRow("listed among others") << "ΧΧΧ, ΠΑΡΚ" << true;
        QTest::newRow("no such code") << "ΧΧΧ" << false;
        QTest::newRow("empty") << "" << false;
    }
    void orderCodeIsSetAtLogin()
    {
        QFETCH(QString, parameter);
        QFETCH(bool, found);
        LoggedIn w;
        Database &db = w.tdb.db();
        const QVariant company = db.scalar(QStringLiteral("SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_UserName = 'admin'"));
        // RETURNING gives the id of the new row, so the expected value follows the database
        // instead of being fixed in the test.
        const QVariant code = db.scalar(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut,"
                                                       " vouchercode_code, vouchercode_description) VALUES (:c, 1, 'ΠΑΡΚ', 'ΠΑΡΚ', 'Παραγγελία Πελάτη')"
                                                       " RETURNING vouchercode_id"),
                                        {{QStringLiteral("c"), company}});
        // A purchase code of the same code is never the sales order code.
        db.exec(QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_code,"
                               " vouchercode_description) VALUES (:c, 2, 'ΠΑΡΚ', 'ΠΑΡΚ', 'Παραγγελία Προμηθευτή')"),
                {{QStringLiteral("c"), company}});
        // Removes the company's existing row first, so the value inserted below is the only one
        // the login can find.
        db.exec(QStringLiteral("DELETE FROM Parameters WHERE parameter_company_id = :c AND parameter_code = 'DefaultSalesOrderVoucherCode_code'"),
                {{QStringLiteral("c"), company}});
        db.exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code, parameter_Value1)"
                               " VALUES (:c, 'user', 'DefaultSalesOrderVoucherCode_code', :v)"),
                {{QStringLiteral("c"), company}, {QStringLiteral("v"), parameter}});
        QVERIFY(w.start());
        // Zero stands for no order code. In the found case the id must be that of the type 1 row;
        // the type 2 row has the same code but another id, so picking it would fail here.
        QCOMPARE(w.session.OrderVoucherCode_id, found ? code.toInt() : 0);
    }
};

KOVIRA_DB_TEST_MAIN(TestFormWindows)
#include "tdb_form_windows.moc"
