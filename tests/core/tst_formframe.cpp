// The form frame on real widgets: type-1 rights, hidden data fields, fixed dates, the
// offline read-only rule, form rights, menu hiding, the loading panel and size limits.
#include "core/ui/frame/RightsWidgets.h"
#include "core/ui/frame/FormFrame.h"
#include "core/model/rights/Rights.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/FrameHooks.h"
#include "core/pick/ui/LookupControls.h"
#include "core/model/lists/ListChanges.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace kovira;

namespace {

// Stands for a grid: records the fields the frame hides and whether it went read-only.
class RecordingGrid : public QWidget, public HidesDataFields, public ReadOnlyWhenOffline {
public:
    using QWidget::QWidget;
    // Appends every call, so the list keeps the order, the letter case and any repeats exactly as
    // the frame sends them. The test compares the whole list, and a field sent twice would show.
    void hideDataField(const QString &field) override { hidden << field; }
    void setReadOnlyOffline() override { readOnly = true; }
    QStringList hidden;
    bool readOnly = false;
};

// Builds a T as a child of the form, which therefore owns and deletes it. The object name is the
// key by which the tests look the control up again.
template <class T> T *add(QWidget *form, const QString &name, const QString &field = {})
{
    auto *w = new T(form);
    w->setObjectName(name);
    // An unbound control gets no DataField property at all, rather than one holding an empty
    // string.
    if (!field.isEmpty())
        w->setProperty(FrameProperty::DataField, field);
    return w;
}

// The constructor's parent makes the form own the action and lets findChild reach it.
// QWidget::addAction only lists the action on the widget and takes no ownership.
QAction *addAction(QWidget *form, const QString &name)
{
    auto *a = new QAction(name, form);
    a->setObjectName(name);
    form->addAction(a);
    return a;
}

// A module form with every kind of control the frame looks at.
struct Fixture {
    // The class name goes in as a property because the form is a bare QWidget. The default is a
    // form without offline exemption; the offline test passes other names to get the exempt ones.
    explicit Fixture(const QString &formClass = QStringLiteral("TCustomers_form"))
    {
        form.setProperty(FrameProperty::FormClass, formClass);
        // Near misses stand beside the real matches: other letter case, one character before the
        // component, one character too few. No name here is also given to an action, since the
        // offline test tries widgets first and would then never reach the action.
        for (const char *name : {"Customers_btn", "Customers_btnNew", "customers_btn", "xCustomers_btn", "Customers_bt",
                                 "Add_New_btn", "CustomersAdd_new", "Save_btn", "Delete_btn", "Edit_btnX", "store_btn",
                                 "Sales_Vouchers_Create_btn", "close_btn"})
            add<QPushButton>(&form, QLatin1String(name));
        add<QToolButton>(&form, QStringLiteral("Customers_btnTool"));
        for (const char *name : {"Customers_btnBar", "CUSTOMERS_btnBar", "Sales_Vouchers_Create_btnBar", "Print_btn", "Add_new_bar"})
            addAction(&form, QLatin1String(name));
        // The binding is in mixed case on purpose. The hidden list spells the same field
        // differently, so only a comparison that ignores case hides this edit.
        add<QLineEdit>(&form, QStringLiteral("afmEdit"), QStringLiteral("Customer_AFM"));
        add<QLineEdit>(&form, QStringLiteral("phoneEdit"), QStringLiteral("customer_phone"));
        add<QLineEdit>(&form, QStringLiteral("nameEdit"), QStringLiteral("customer_name"));
        add<QPlainTextEdit>(&form, QStringLiteral("afmMemo"), QStringLiteral("customer_afm"));
        add<QCheckBox>(&form, QStringLiteral("afmCheck"), QStringLiteral("customer_afm"));
        add<QLabel>(&form, QStringLiteral("afmLabel"), QStringLiteral("customer_afm"));
        add<QDateEdit>(&form, QStringLiteral("afmDate"), QStringLiteral("customer_afm"));
        add<QComboBox>(&form, QStringLiteral("afmPlainCombo"), QStringLiteral("customer_afm"));
        // Same class and same field as afmEdit, so the PlainControl mark alone accounts for this
        // one staying visible.
        auto *plainEdit = add<QLineEdit>(&form, QStringLiteral("afmPlainEdit"), QStringLiteral("customer_afm"));
        plainEdit->setProperty(FrameProperty::PlainControl, true);
        // Two lookups on one field differ in flavour: the default one is hidden with its field,
        // the Second one stays.
        auto *lookup = new LookupComboBox(&form);
        lookup->setObjectName(QStringLiteral("afmLookup"));
        lookup->setProperty(FrameProperty::DataField, QStringLiteral("CUSTOMER_AFM"));
        auto *second = new LookupComboBox(&form, ControlFlavour::Second);
        second->setObjectName(QStringLiteral("afmSecondLookup"));
        second->setProperty(FrameProperty::DataField, QStringLiteral("customer_afm"));
        // A spin box takes part in field hiding here through the HidesWithDataField mark, which
        // stands for a currency edit.
        auto *currency = add<QDoubleSpinBox>(&form, QStringLiteral("afmCurrency"), QStringLiteral("customer_afm"));
        currency->setProperty(FrameProperty::HidesWithDataField, true);
        grid = add<RecordingGrid>(&form, QStringLiteral("CustomersDBTableView"));
        // The serial number view, which offline mode leaves editable. Its name, not its class,
        // sets it apart from the grid above.
        snGrid = add<RecordingGrid>(&form, QStringLiteral("VouchersSNsTempDBTableView5"));
        add<QTableView>(&form, QStringLiteral("CustomersTableView"));
        // Lies inside the serial number grid rather than directly on the form, to check that the
        // exemption also covers views nested in it.
        add<QTableView>(snGrid, QStringLiteral("innerView"));
        auto *navigator = add<QWidget>(&form, QStringLiteral("CustomersNavigator"));
        navigator->setProperty(FrameProperty::DataNavigator, true);
        // Date controls that differ by name, class, flavour or mark. Two of them are called date2,
        // so a lookup by name would return just one; the date test walks all QDateEdit children
        // instead.
        auto *d1 = new DateEdit(&form);
        d1->setObjectName(QStringLiteral("Date1"));
        add<QDateEdit>(&form, QStringLiteral("date2"));
        add<QDateEdit>(&form, QStringLiteral("date3"));
        auto *plainDate = add<QDateEdit>(&form, QStringLiteral("DATE1"));
        plainDate->setProperty(FrameProperty::PlainControl, true);
        auto *secondDate = new DateEdit(&form, ControlFlavour::Second);
        secondDate->setObjectName(QStringLiteral("date2"));
        secondDate->setProperty("second", true);
        // A fixed day in the past makes any later change to today's date visible, and proves that
        // the other date edits were left alone.
        for (QDateEdit *e : form.findChildren<QDateEdit *>())
            e->setDate(QDate(2001, 2, 3));
    }

    // Searches the whole tree with exact letter case and returns null when nothing matches. The
    // offline test relies on that null to turn to the actions.
    QWidget *widget(const QString &name) const { return form.findChild<QWidget *>(name); }
    QAction *action(const QString &name) const { return form.findChild<QAction *>(name); }

    // Owns every control built above, so the two grid pointers below are plain references and must
    // not be deleted.
    QWidget form;
    RecordingGrid *grid = nullptr;
    RecordingGrid *snGrid = nullptr;
};

RightRow row(int type, bool value, const QString &component) { return RightRow{type, value, component}; }

} // namespace

// Qt Test runs a slot once for each row its _data partner adds. Tests that apply rights build
// their own forms, because hiding and disabling change the controls and would otherwise carry over
// into the next case.
class TestFormFrame : public QObject {
    Q_OBJECT

private slots:
    void deniedTypeOneRightHidesButtonsByExactPrefix_data()
    {
        QTest::addColumn<QString>("name");
        // Tells the test whether to look the name up among the actions or the widgets, which
        // report visibility differently.
        QTest::addColumn<bool>("isAction");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("the component itself") << "Customers_btn" << false << true;
        QTest::newRow("longer name") << "Customers_btnNew" << false << true;
        QTest::newRow("tool button") << "Customers_btnTool" << false << true;
        QTest::newRow("bar button") << "Customers_btnBar" << true << true;
        QTest::newRow("other letter case") << "customers_btn" << false << false;
        QTest::newRow("bar button in other case") << "CUSTOMERS_btnBar" << true << false;
        QTest::newRow("component after first char") << "xCustomers_btn" << false << false;
        QTest::newRow("shorter than component") << "Customers_bt" << false << false;
        QTest::newRow("unrelated bar button") << "Print_btn" << true << false;
    }
    void deniedTypeOneRightHidesButtonsByExactPrefix()
    {
        QFETCH(QString, name);
        QFETCH(bool, isAction);
        QFETCH(bool, hidden);
        Fixture f;
        Session session;
        // The row with an empty component matters most: an empty string is a prefix of every name,
        // so a frame that did not skip it would hide Print_btn and the other controls expected to
        // stay.
        UserRights rights;
        // Rights of other kinds and granted or empty ones hide nothing.
        rights.Get_User_Rights = {row(2, false, QStringLiteral("Print")), row(1, true, QStringLiteral("Print_btn")),
                                  row(1, false, QString()), row(3, false, QStringLiteral("Print_btn")),
                                  row(1, false, QStringLiteral("Customers_btn"))};
        FormFrame(nullptr, &session, &rights).ApplyUserRights(&f.form);
        // The form is never shown, so isVisible() is false for every widget on it. isHidden()
        // tells whether the widget itself was hidden. An action has its own visible flag and needs
        // no shown window.
        if (isAction)
            QCOMPARE(!f.action(name)->isVisible(), hidden);
        else
            QCOMPARE(f.widget(name)->isHidden(), hidden);
    }

    void hiddenDataFieldsHideEditorsAndGridColumnsWithoutRegardToCase_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("hidden");
        QTest::newRow("text edit") << "afmEdit" << true;
        QTest::newRow("second field of the list") << "phoneEdit" << true;
        // The binding is CUSTOMER_AFM while the list says Customer_afm, so neither side matches
        // the other as written.
        QTest::newRow("standard lookup, upper-case binding") << "afmLookup" << true;
        QTest::newRow("currency edit") << "afmCurrency" << true;
        QTest::newRow("field not hidden") << "nameEdit" << false;
        // From here on the controls are bound to the hidden field yet stay: being bound is not
        // enough, the kind of control decides as well.
        QTest::newRow("memo") << "afmMemo" << false;
        QTest::newRow("check box") << "afmCheck" << false;
        QTest::newRow("label beside") << "afmLabel" << false;
        QTest::newRow("date edit") << "afmDate" << false;
        QTest::newRow("plain combo") << "afmPlainCombo" << false;
        QTest::newRow("plain text edit") << "afmPlainEdit" << false;
        QTest::newRow("second-flavour lookup") << "afmSecondLookup" << false;
    }
    void hiddenDataFieldsHideEditorsAndGridColumnsWithoutRegardToCase()
    {
        QFETCH(QString, name);
        QFETCH(bool, hidden);
        Fixture f;
        Session session;
        UserRights rights;
        // Without parentheses and split at the commas this gives Customer_afm, a blank,
        // CUSTOMER_PHONE and an empty tail. Trimming and dropping the empty items leaves two
        // fields.
        rights.UserHiddenDataFields = UserRights::splitHiddenDataFields(QStringLiteral("( Customer_afm ), ,CUSTOMER_PHONE ,"));
        FormFrame(nullptr, &session, &rights).ApplyUserRights(&f.form);
        QCOMPARE(f.widget(name)->isHidden(), hidden);
        // The grid is told every hidden field, in list order and in lower case, whatever its own
        // columns are. It is up to the grid to ignore a field it does not have.
        QCOMPARE(f.grid->hidden, (QStringList{QStringLiteral("customer_afm"), QStringLiteral("customer_phone")}));
    }

    void hiddenFieldListIsSplitTrimmedAndWithoutParentheses_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("empty") << QString() << QStringList{};
        QTest::newRow("one") << "customer_afm" << QStringList{"customer_afm"};
        QTest::newRow("parentheses and spaces") << "(customer_afm , customer_phone)" << QStringList{"customer_afm", "customer_phone"};
        // The item "()" is empty only once its parentheses are gone, so empty items have to be
        // dropped after the parentheses are removed, not before.
        QTest::newRow("empty items dropped") << ",, a ,(),b," << QStringList{"a", "b"};
        // Parentheses go wherever they stand, not just around the list.
        QTest::newRow("parenthesis inside a name") << "cust(omer)_afm" << QStringList{"customer_afm"};
    }
    void hiddenFieldListIsSplitTrimmedAndWithoutParentheses()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, fields);
        QCOMPARE(UserRights::splitHiddenDataFields(input), fields);
    }

    void cannotChangeDateFixesOnlyDate1AndDate2OfTheSystemKind()
    {
        Fixture f;
        Session session;
        // The date rule hangs on the session alone. The rights pointer is null below, which
        // ApplyUserRights has to accept.
        session.CannotChangeDate = true;
        FormFrame(nullptr, &session, nullptr).ApplyUserRights(&f.form);
        const QDate today = QDate::currentDate();
        auto *d1 = qobject_cast<QDateEdit *>(f.widget(QStringLiteral("Date1")));
        QCOMPARE(d1->date(), today);
        QVERIFY(!d1->isEnabled());
        // Checks the edits that must not change as strictly as those that must: each one is either
        // disabled and set to today, or enabled and still on 3 February 2001.
        for (QDateEdit *e : f.form.findChildren<QDateEdit *>()) {
            const bool fixed = (e->objectName() == QLatin1String("Date1") || e->objectName() == QLatin1String("date2"))
                && !e->property(FrameProperty::PlainControl).toBool();
            QCOMPARE(e->isEnabled(), !fixed);
            QCOMPARE(e->date(), fixed ? today : QDate(2001, 2, 3));
        }

        // A second form is needed because the first already has its dates disabled, and applying
        // the rule again is not expected to lift that.
        Fixture g;
        session.CannotChangeDate = false;
        FormFrame(nullptr, &session, nullptr).ApplyUserRights(&g.form);
        QVERIFY(g.widget(QStringLiteral("Date1"))->isEnabled());
    }

    void offlineDisablesEditingCommandsOutsideTheExemptForms_data()
    {
        // The same control name appears under several form classes, so a row shows whether the
        // name or the exemption of the form decides.
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("enabled");
        const QString plain = QStringLiteral("TCustomers_form");
        QTest::newRow("add_new button") << plain << "Add_New_btn" << false;
        // The text is found in the middle of the name and in another letter case, unlike type-1
        // rights, which need an exact prefix.
        QTest::newRow("add_new after other text") << plain << "CustomersAdd_new" << false;
        QTest::newRow("delete") << plain << "Delete_btn" << false;
        QTest::newRow("edit contains") << plain << "Edit_btnX" << false;
        QTest::newRow("store") << plain << "store_btn" << false;
        QTest::newRow("save stays") << plain << "Save_btn" << true;
        // The word create counts for actions alone: this button stays enabled while the action
        // with nearly the same name in the next row is disabled.
        QTest::newRow("button never matches create") << plain << "Sales_Vouchers_Create_btn" << true;
        QTest::newRow("bar create") << plain << "Sales_Vouchers_Create_btnBar" << false;
        QTest::newRow("bar add_new") << plain << "Add_new_bar" << false;
        QTest::newRow("bar print stays") << plain << "Print_btn" << true;
        QTest::newRow("navigator") << plain << "CustomersNavigator" << false;
        // The exempt classes follow. Each is paired with a control that a plain form would have
        // disabled, so the row fails if the exemption is lost.
        QTest::newRow("entry form keeps add_new") << "TVouchers_Create_form" << "Add_New_btn" << true;
        QTest::newRow("entry form keeps navigator") << "TVouchers_Create_form" << "CustomersNavigator" << true;
        QTest::newRow("mail form keeps store") << "TEmailStored_Select_form" << "store_btn" << true;
        QTest::newRow("payment link keeps bar create") << "TVoucher2Pay_form" << "Sales_Vouchers_Create_btnBar" << true;
    }
    void offlineDisablesEditingCommandsOutsideTheExemptForms()
    {
        QFETCH(QString, formClass);
        QFETCH(QString, name);
        QFETCH(bool, enabled);
        Fixture f(formClass);
        Session session;
        session.Offline = true;
        FormFrame(nullptr, &session, nullptr).ApplyUserRights(&f.form);
        // Widget first, action second. A name found in neither place would dereference null, so
        // every name in the table has to exist in the fixture.
        if (QWidget *w = f.widget(name))
            QCOMPARE(w->isEnabled(), enabled);
        else
            QCOMPARE(f.action(name)->isEnabled(), enabled);
    }

    void offlineMakesGridsReadOnlyExceptTheSerialNumberView()
    {
        Fixture f;
        Session session;
        session.Offline = true;
        FormFrame(nullptr, &session, nullptr).ApplyUserRights(&f.form);
        // Grids that implement ReadOnlyWhenOffline are told through that interface, while an
        // ordinary QTableView just loses its edit triggers, as checked below.
        QVERIFY(f.grid->readOnly);
        QVERIFY(!f.snGrid->readOnly);
        auto *view = f.form.findChild<QTableView *>(QStringLiteral("CustomersTableView"));
        QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
        auto *inner = f.form.findChild<QTableView *>(QStringLiteral("innerView"));
        // Compared with "not none" rather than a fixed value, so the check does not depend on the
        // default triggers of QTableView.
        QVERIFY(inner->editTriggers() != QAbstractItemView::NoEditTriggers);

        // The online case gets a fresh form, as the first one is already read-only. It proves that
        // the frame leaves grids and commands alone when the session is not offline.
        Fixture online;
        session.Offline = false;
        FormFrame(nullptr, &session, nullptr).ApplyUserRights(&online.form);
        QVERIFY(!online.grid->readOnly);
        QVERIFY(online.widget(QStringLiteral("Add_New_btn"))->isEnabled());
    }

    void formRightsGrantActionsAndSetTabVisibility()
    {
        QTabWidget tabs;
        for (int i = 0; i < 3; ++i)
            tabs.addTab(new QWidget, QString::number(i));
        FormRights fr;
        // Set beforehand so that a value left from an earlier user would show up after apply().
        fr.Security_Delete = true;
        // Type 2 rows grant actions and type 3 rows address tab pages by index from zero. Store
        // stays refused twice over: one row has the wrong letter case, the other the wrong type.
        fr.apply({row(2, true, QStringLiteral("New")), row(2, false, QStringLiteral("Delete")),
                  row(2, true, QStringLiteral("store")), row(1, true, QStringLiteral("Store")),
                  row(3, false, QStringLiteral("1")), row(3, true, QStringLiteral("2")), row(3, false, QStringLiteral("7")),
                  row(3, false, QStringLiteral("x"))});
        // Runs after apply(), which reads the page rows; this call only carries them over to the
        // tabs.
        applyPageRights(fr, &tabs);
        QVERIFY(fr.Security_New);
        QVERIFY(!fr.Security_Delete); // reset before the rows are read
        QVERIFY(!fr.Security_Store);  // the component is compared exactly
        // Page 0 has no row and stays visible. It also guards against the row "x": QString::toInt
        // gives 0 for text that is no number, so an unchecked conversion would hide this page.
        // Index 7 is past the last tab and has no effect.
        QVERIFY(tabs.isTabVisible(0));
        QVERIFY(!tabs.isTabVisible(1));
        QVERIFY(tabs.isTabVisible(2));
    }

    void commandEnabledNeedsRequestGrantAndOnlineWhereTested_data()
    {
        QTest::addColumn<bool>("requested");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("testsOffline");
        QTest::addColumn<bool>("enabled");
        // The rule behind the table: enabled = requested and granted and not (offline and
        // testsOffline). The first row gives true, the second false because both offline flags are
        // set.
        QTest::newRow("granted online") << true << true << false << true << true;
        QTest::newRow("granted offline, form tests offline") << true << true << true << true << false;
        // Offline by itself does not disable a command. With testsOffline false the grant decides,
        // so the result is true.
        QTest::newRow("granted offline, form tests grant alone") << true << true << true << false << true;
        QTest::newRow("refused online") << true << false << false << true << false;
        QTest::newRow("refused offline") << true << false << true << true << false;
        QTest::newRow("not requested") << false << true << false << true << false;
    }
    void commandEnabledNeedsRequestGrantAndOnlineWhereTested()
    {
        QFETCH(bool, requested);
        QFETCH(bool, granted);
        QFETCH(bool, offline);
        QFETCH(bool, testsOffline);
        QFETCH(bool, enabled);
        QCOMPARE(FormRights::commandEnabled(requested, granted, offline, testsOffline), enabled);
    }

    void deniedMenuItemsAreHiddenAndAMissingItemStopsTheWalk()
    {
        QWidget window;
        auto *customers = addAction(&window, QStringLiteral("Customers_btn"));
        auto *products = addAction(&window, QStringLiteral("Products_btn"));
        auto *reports = addAction(&window, QStringLiteral("Reports_btn"));
        auto *navButton = add<QPushButton>(&window, QStringLiteral("Nav_btn"));
        // Typed as QObject because the items may be actions or buttons. Each kind is hidden in its
        // own way, hence the different checks below.
        const QList<QObject *> items = {customers, products, reports, navButton};

        // An empty result means that all rows were walked. Just the type 1 rows with a false value
        // and a component act: Customers_btn and Nav_btn are hidden, Reports_btn has a type 2 row
        // and stays.
        QCOMPARE(HideDeniedMenuItems({row(1, false, QStringLiteral("Customers_btn")), row(1, true, QStringLiteral("Products_btn")),
                                      row(1, false, QString()), row(2, false, QStringLiteral("Reports_btn")),
                                      row(1, false, QStringLiteral("Nav_btn"))},
                                     items),
                 QString());
        QVERIFY(!customers->isVisible());
        QVERIFY(products->isVisible());
        QVERIFY(reports->isVisible());
        QVERIFY(navButton->isHidden());

        // The rows are taken in order and nothing is rolled back: the first is applied, the second
        // names no item and ends the walk, the third is never reached.
        const QString message = HideDeniedMenuItems(
            {row(1, false, QStringLiteral("Products_btn")), row(1, false, QStringLiteral("Missing_btn")),
             row(1, false, QStringLiteral("Reports_btn"))},
            items);
        // The component that could not be found closes the message after the last \r, so the user
        // can report it.
        QCOMPARE(message, QStringLiteral("Εντοπίστηκε πρόβλημα στην φόρτωση των Δικαιωμάτων του χρήστη!\r"
                                         "Επικοινωνήστε με τον διαχειριστή του συστήματος.\rMissing_btn"));
        QVERIFY(!products->isVisible()); // hidden before the failing row
        QVERIFY(reports->isVisible());   // the walk stopped
    }

    void loadingPanelShowsOnceAndHidingTwiceIsHarmless()
    {
        QWidget form;
        // The size has to be set before the panel is shown, since the panel is placed from the
        // form's size at that moment.
        form.resize(800, 500);
        FormFrame::ShowLoadingPanel(&form, QStringLiteral("Αποθήκευση…"));
        // A second call while the panel is up changes nothing: there is still one panel, and the
        // label checked below keeps the first text.
        FormFrame::ShowLoadingPanel(&form, QStringLiteral("Δεύτερο"));
        QCOMPARE(form.findChildren<QWidget *>(QStringLiteral("LoadingPanel")).size(), 1);
        auto *panel = form.findChild<QWidget *>(QStringLiteral("LoadingPanel"));
        // The panel measures 300 by 70 and sits in the bottom right corner: x = 800 - 300 = 500, y
        // = 500 - 70 = 430.
        QCOMPARE(panel->geometry(), QRect(500, 430, 300, 70));
        auto *label = form.findChild<QLabel *>(QStringLiteral("LoadingLabel"));
        QCOMPARE(label->text(), QStringLiteral("Αποθήκευση…"));
        QCOMPARE(label->parentWidget(), panel);
        FormFrame::HideLoadingPanel(&form);
        // No event loop runs between the call and this check, so the panel has to be out of the
        // form's children when HideLoadingPanel returns. A deferred deletion would still be found
        // here.
        QVERIFY(!form.findChild<QWidget *>(QStringLiteral("LoadingPanel")));
        QVERIFY(!form.findChild<QWidget *>(QStringLiteral("LoadingLabel")));
        FormFrame::HideLoadingPanel(&form);
        // Showing must work again after hiding, so no trace of the first panel may block a new
        // one.
        FormFrame::ShowLoadingPanel(&form, QStringLiteral("Ξανά"));
        QCOMPARE(form.findChildren<QWidget *>(QStringLiteral("LoadingPanel")).size(), 1);
    }

    void sizeLimitsAndClamp_data()
    {
        QTest::addColumn<int>("maxWidth");
        QTest::addColumn<int>("maxHeight");
        QTest::addColumn<QSize>("stored");
        QTest::addColumn<QSize>("expected");
        const QSize screen(1920, 1080);
        Q_UNUSED(screen);
        // A side over its limit becomes the limit less 10: 1600 > 1050 gives 1040, and 1000 > 730
        // gives 720.
        QTest::newRow("over both limits") << 1050 << 730 << QSize(1600, 1000) << QSize(1040, 720);
        QTest::newRow("within limits") << 1050 << 730 << QSize(900, 600) << QSize(900, 600);
        // The comparison is strict, so a size equal to the limit is kept and not cut by 10.
        QTest::newRow("exactly at the limits") << 1050 << 730 << QSize(1050, 730) << QSize(1050, 730);
        // Width and height are clamped apart from each other: 1051 becomes 1040 while 700 stays.
        QTest::newRow("width over only") << 1050 << 730 << QSize(1051, 700) << QSize(1040, 700);
        QTest::newRow("height over only") << 1050 << 730 << QSize(700, 731) << QSize(700, 720);
        // Zero maxima stand for limits not yet known, so they come from the screen: 1920 - 150 =
        // 1770 and 1080 - 100 = 980. Then 1900 becomes 1760 and 1000 becomes 970.
        QTest::newRow("before the first resize: screen less 150 and 100") << 0 << 0 << QSize(1900, 1000) << QSize(1760, 970);
        QTest::newRow("before the first resize, within") << 0 << 0 << QSize(1770, 980) << QSize(1770, 980);
    }
    void sizeLimitsAndClamp()
    {
        QFETCH(int, maxWidth);
        QFETCH(int, maxHeight);
        QFETCH(QSize, stored);
        QFETCH(QSize, expected);
        // Two steps in a fixed order: first the limits are settled, from the given maxima or from
        // the screen, then the stored size is held against them.
        const QSize limits = FormFrame::sizeLimits(maxWidth, maxHeight, QSize(1920, 1080));
        QCOMPARE(FormFrame::clampSize(stored, limits), expected);
    }

    void formClassNameDropsTheNamespace()
    {
        QWidget w;
        QCOMPARE(FormFrame::formClassName(&w), QStringLiteral("QWidget"));
        LookupComboBox box;
        // The meta-object name carries the kovira:: prefix. Rules that compare form classes by
        // name need it without the prefix.
        QCOMPARE(FormFrame::formClassName(&box), QStringLiteral("LookupComboBox"));
        // The property wins over the real class name and is read at each call: the same widget
        // answered QWidget just before.
        w.setProperty(FrameProperty::FormClass, QStringLiteral("TUsersGroups_form"));
        QCOMPARE(FormFrame::formClassName(&w), QStringLiteral("TUsersGroups_form"));
    }

    void missingHelpFileDisablesTheThreeHelpItems()
    {
        QTemporaryDir dir;
        QWidget window;
        QList<QAction *> items;
        // The fourth item is the control case. It must stay enabled, which shows that the items
        // are picked by name and not disabled as a group.
        for (const char *name : {"KoviraHelpContents_btn", "KoviraHelpFind_btn", "KoviraHelpSearch_btn", "KoviraAbout_btn"})
            items << addAction(&window, QLatin1String(name));
        QCOMPARE(SetupHelpFile(&window, dir.path()), QString());
        QVERIFY(!items[0]->isEnabled());
        QVERIFY(!items[1]->isEnabled());
        QVERIFY(!items[2]->isEnabled());
        QVERIFY(items[3]->isEnabled());

        // An empty file is enough, because the check is for existence and not for content.
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("help")));
        QFile file(dir.filePath(QStringLiteral("help/help.hlp")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // A new window, since the items of the first one are already disabled. HelpFile() then has
        // to return the path found by this latest call.
        QWidget other;
        auto *contents = addAction(&other, QStringLiteral("KoviraHelpContents_btn"));
        QCOMPARE(SetupHelpFile(&other, dir.path()), file.fileName());
        QCOMPARE(HelpFile(), file.fileName());
        QVERIFY(contents->isEnabled());
    }

    void escClicksTheCloseButtonOfAnAttachedForm()
    {
        // On the heap because attach() sets WA_DeleteOnClose: a close would delete the form, which
        // must not happen to an object on the stack.
        auto *form = new QWidget;
        auto *close = add<QPushButton>(form, QStringLiteral("close_btn"));
        int clicks = 0;
        // The click is only counted and closes nothing, so the form outlives both key presses and
        // is deleted by hand at the end.
        connect(close, &QPushButton::clicked, form, [&clicks] { ++clicks; });
        FormFrame::attach(form);
        form->show();
        // The window has to be on screen before it is activated and receives keys.
        QVERIFY(QTest::qWaitForWindowExposed(form));
        form->activateWindow();
        QTest::keyClick(form, Qt::Key_Escape);
        QCOMPARE(clicks, 1);
        auto *edit = add<QLineEdit>(form, QStringLiteral("nameEdit"));
        // A child added to a form that is already visible stays hidden until it is shown.
        edit->show();
        QTest::keyClick(edit, Qt::Key_Escape); // a control that does not use Esc passes it on
        QCOMPARE(clicks, 2);
        QVERIFY(form->testAttribute(Qt::WA_DeleteOnClose));
        delete form;
    }

    void refreshOfTheCallingListClicksItsHiddenButton()
    {
        QWidget list;
        auto *hidden = add<QPushButton>(&list, QStringLiteral("Hidden_Refresh_btn"));
        hidden->hide();
        int clicks = 0;
        connect(hidden, &QPushButton::clicked, &list, [&clicks] { ++clicks; });
        // click() works on a hidden button as long as it is enabled, so a list can offer its
        // refresh without showing a control for it. The result is true if the button was found,
        // and false for a list without one or for null.
        QVERIFY(FormFrame::RefreshCallingList(&list));
        QCOMPARE(clicks, 1);
        QWidget bare;
        QVERIFY(!FormFrame::RefreshCallingList(&bare));
        QVERIFY(!FormFrame::RefreshCallingList(nullptr));
    }

    // An open card's lookups read again when their table is written elsewhere: the new
    // entry is offered and the choice made stays.
    void lookupsRereadWhenTheirTableIsWritten()
    {
        QWidget form;
        auto *kinds = new QComboBox(&form);
        QList<QPair<int, QString>> rows{{1, QStringLiteral("Επιταγή")}, {2, QStringLiteral("Συναλλαγματική")}};
        int reads = 0;
        // Captures the locals by reference, so it sees the row appended later. It must not be
        // called after this function has ended.
        auto fill = [&] {
            ++reads;
            kinds->clear();
            kinds->addItem(QString(), QVariant());
            for (const auto &[id, title] : rows)
                kinds->addItem(title, id);
            // Puts the selection back on the blank entry, so a choice that survives the reread was
            // restored by rereadLookups and not by fill.
            kinds->setCurrentIndex(0);
        };
        fill();
        FormFrame::rereadLookups(&form, fill);
        // Chosen by id and not by position, because a reread may move the entries.
        kinds->setCurrentIndex(kinds->findData(2));
        rows.append({3, QStringLiteral("Μεταχρονολογημένη")});
        ListChanges::tableChanged(QStringLiteral("BillsTypes"));
        // One read from the direct call and one from the notice: rereadLookups itself reads
        // nothing, and the notice is handled before tableChanged returns, as no event loop runs
        // here.
        QCOMPARE(reads, 2);
        QVERIFY(kinds->findData(3) >= 0);
        QCOMPARE(kinds->currentData().toInt(), 2);
    }
};

// Creates the QApplication before the tests run, which the widgets built in them require.
QTEST_MAIN(TestFormFrame)
#include "tst_formframe.moc"
