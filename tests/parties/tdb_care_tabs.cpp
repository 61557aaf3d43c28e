// The care tabs of the customer card in the optical edition, driven as the user drives
// them: the record forms opened with their presets (stand-ins record what they were given),
// the copy opened rather than the selected prescription, the history and hearing forms
// opened to read their own entries and points (the pregnancy rule is the history form's),
// the trials, 21-point and measurement editors made from the columns' description and
// stored with their dates, and the five measurement prints
// to PDF with and without their template files. With KOVIRA_SHOTS set the measurement
// pages and the card of the general edition are saved as pictures.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "parties/model/MeasurementPrints.h"
#include "parties/procedures/CareColumns.h"
#include "parties/procedures/CareProcedures.h"
#include "parties/ui/CustomerCareTabs.h"
#include "parties/ui/PartyListGrid.h"
#include "parties/ui/Tcustomers_edit_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::parties;

namespace {

// Turns UTF-8 literals into the Greek text that labels, messages and stored values are compared
// with.
QString s(const char *text) { return QString::fromUtf8(text); }

// A record form of the care subsystem: what the card gave it.
class StandIn : public QWidget {
    Q_OBJECT
public:
    // Builds the children under the object names by which the card and the tests find them. The
    // card gets only a QWidget from the registry, so names, properties and invokable methods are
    // its whole contact with the form.
    explicit StandIn(QWidget *parent) : QWidget(parent)
    {
        for (const char *l : {"Label1", "Label4"})
            (new QLabel(this))->setObjectName(QLatin1String(l));
        auto *add = new QPushButton(this);
        add->setObjectName(QStringLiteral("add_new"));
        // Remembers the click instead of starting a record, which is how a test tells "new" from
        // "edit".
        connect(add, &QPushButton::clicked, this, [this] { addNewClicked = true; });
        auto *pregnancy = new QCheckBox(this);
        pregnancy->setObjectName(QStringLiteral("history_pregnancy"));
        // Starts checked so that interference is visible: a card that applied the pregnancy rule
        // itself would clear or disable it.
        pregnancy->setChecked(true);
        for (int i = 1; i <= 24; ++i) {
            auto *e = new QLineEdit(this);
            e->setObjectName(QStringLiteral("a%1").arg(i));
            // A marker text. An editor that still shows x after opening was not filled by the
            // card.
            e->setText(QStringLiteral("x"));
        }
        // Points to the form made most recently. Tests read it right after the click that opens a
        // form and close that form before opening the next.
        last = this;
    }
    // These methods are invokable so that code knowing only the QWidget can call them by name
    // through the meta-object. Each just notes that it was called, which tells the tests what kind
    // of opening the card chose.
    Q_INVOKABLE void OpenAfterPrescription() { openedAfter = true; }
    Q_INVOKABLE void OpenAfterHearing() { openedHearing = true; }
    Q_INVOKABLE void OpenAfterHistory() { openedHistory = true; }
    // Looks for a label first and then for a line edit. The name must be one the constructor gave
    // out, because the second lookup is used without a null check.
    QString text(const char *name) const
    {
        if (auto *l = findChild<QLabel *>(QLatin1String(name)))
            return l->text();
        return findChild<QLineEdit *>(QLatin1String(name))->text();
    }
    bool addNewClicked = false, openedAfter = false, openedHearing = false, openedHistory = false;
    static inline QPointer<StandIn> last;
};

// Lets pdftotext write to standard output, with -layout keeping texts of one row together, and
// waits at most 30 seconds. If the program cannot be started the result is empty, so a contains
// check on it fails instead of passing unnoticed.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

// All slots share one database, one session and the customer m_party, and each opens its own card.
// Records made by one slot are still there for the next, so a slot that needs exact rows adds its
// own customer or counts in a table no earlier slot has used. The message box helper is created
// before the card in each slot that opens one, ready for anything the card says while it is
// opening.
class TestCareTabs : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    test::CompanyFixture m_a;
    // Handed to every card. The slot for the general edition changes it for a while and must put
    // it back.
    Session m_session;
    qint64 m_party = 0;
    // Serves as the workstation folder, so the print templates and PDFs of a run land here and go
    // away with the object.
    QTemporaryDir m_home;
    Database &db() { return m_tdb->db(); }
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }

    void shot(QWidget &w, const QString &name)
    {
        // Without the variable nothing is grabbed or written, so an ordinary run leaves no
        // pictures. The QVERIFY below leaves only this helper; the calling slot is marked as
        // failed but goes on.
        const QString dir = qEnvironmentVariable("KOVIRA_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(w.grab().save(QDir(dir).filePath(name)));
    }
    std::unique_ptr<Tcustomers_edit_form> card(qint64 party)
    {
        auto form = std::make_unique<Tcustomers_edit_form>(db(), m_session, 1);
        form->resize(1100, 760);
        form->show();
        // With party 0 the card stays without a customer, which is how the test of a newly typed
        // customer starts.
        if (party > 0)
            form->openCustomer(party);
        return form;
    }
    static void type(QWidget *editor, const QString &text)
    {
        auto *e = qobject_cast<QLineEdit *>(editor);
        QVERIFY(e);
        // setText does not raise editingFinished, which Qt sends on Enter or when the focus
        // leaves. It is emitted by hand so that the card takes the text as if the user had left
        // the field. A null editor, or one that is not a line edit, fails at the check above.
        e->setText(text);
        emit e->editingFinished();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // Set before any card is opened, because the template paths are worked out from this
        // folder.
        Workstation::setFolder(m_home.path());
        m_tdb = std::make_unique<test::TestDatabase>();
        m_a = test::makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_session.User_Shop_Id = QString::number(m_a.shop1);
        // The edition that shows the care tabs.
        m_session.Program_ID = 2;
        // The details are used later: the two names in the hearing form's header and on the
        // prints, and the birth year in the age label.
        m_party = test::addParty(db(), m_a.company, m_a.shop1, 1,
                                 {{QStringLiteral("Customer_Lastname"), s("Βλέπων")}, {QStringLiteral("Customer_Firstname"), s("Ορέστης")},
                                  {QStringLiteral("Customer_sex"), s("ΑΝΔΡΑΣ")}, {QStringLiteral("Customer_dateofBirth"), QDate(1970, 5, 5)}});
        for (const char *form : {"Tprescription_edit_form", "Thearing_edit_form", "Thistory_edit_form"})
            FormRegistry::global().replace(QLatin1String(form), [](QWidget *parent) { return new StandIn(parent); });
    }

    // Every described column of the trials, 21-point and measurement tables has its editor
    // on the card, named after the column; the lists carry the same columns.
    void editorsFollowTheDescription()
    {
        test::forms::LabelBoxes boxes;
        auto form = card(m_party);
        CustomerCareTabs *care = form->care();
        QVERIFY(care);
        // The editors are looked up by column name, and the object name must be the same. A column
        // added to a description without an editor on the card is reported here by its name. The
        // pressure table is not part of this rule.
        for (const care::CareTable *t : {&care::trials(), &care::pointTests(), &care::measurements()})
            for (const care::CareColumn &c : t->columns) {
                QWidget *e = care->editor(c.name);
                QVERIFY2(e, qPrintable(c.name));
                QCOMPARE(e->objectName(), c.name);
            }
        for (auto [list, table] : {std::pair{&care::trialsList(), &care::trials()}, std::pair{&care::pointTestsList(), &care::pointTests()},
                                   std::pair{&care::measurementsList(), &care::measurements()}}) {
            // The list must carry the extra fields first and then the described columns, in that
            // order. Lists of strings are compared item by item, so a changed order fails as well
            // as a lacking field.
            QStringList expected = table->extra;
            for (const care::CareColumn &c : table->columns)
                expected << c.name;
            QCOMPARE(list->fields(), expected);
        }
    }

    // Editing a man's history entry opens its form with the entry's key and header and lets
    // the form read it and apply the pregnancy rule: the card leaves the box alone.
    void historyOpensThroughTheForm()
    {
        // A customer of its own, so the history grid holds exactly the one entry. He is a man,
        // which is what makes the pregnancy rule matter, and he has no first name.
        const qint64 party = test::addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Ιστορικός")}, {QStringLiteral("Customer_sex"), s("ΑΝΔΡΑΣ")}});
        db().exec(QStringLiteral("INSERT INTO customershistory (history_customer_id, history_date, history_aitiaEpiskepshs) VALUES (:p, :d, :a)"),
                  {{QStringLiteral("p"), party}, {QStringLiteral("d"), QDateTime(QDate(2025, 2, 3), QTime(10, 0))}, {QStringLiteral("a"), s("Έλεγχος")}});
        test::forms::LabelBoxes boxes;
        auto form = card(party);
        CustomerCareTabs *care = form->care();
        QCOMPARE(care->historyGrid()->model()->rowCount(), 1);
        // The edit click works on the focused row, so a row has to be focused first.
        care->historyGrid()->setFocusedRow(0);
        care->editHistoryClick();
        QVERIFY(StandIn::last);
        QVERIFY(StandIn::last->openedHistory);
        auto *box = StandIn::last->findChild<QCheckBox *>(QStringLiteral("history_pregnancy"));
        // For a man the box would have to change if the card applied the rule. Still enabled and
        // checked, it shows that the decision was left to the form.
        QVERIFY(box->isEnabled());
        QVERIFY(box->isChecked());
        QCOMPARE(StandIn::last->property("History_ID").toLongLong() > 0, true);
        QCOMPARE(StandIn::last->property("Customer_ID").toLongLong(), party);
        // The trailing space is expected: the header joins last name, space and first name, and
        // this customer's first name is empty.
        QCOMPARE(StandIn::last->text("Label1"), s("[03/02/2025] - Ιστορικός "));
        StandIn::last->close();
    }

    // "Νέα από επιλεγμένη" opens the copy, not the selected prescription; "Νέα Συνταγή"
    // starts a new one with -1.
    void newFromSelectedOpensTheCopy()
    {
        // Written straight to the table, so the card finds one prescription that has not been
        // through any of its own clicks.
        const qint64 rx = db().scalar(QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerprescription_date,"
                                                     " customerprescription_Diagnwsh) VALUES (:p, :d, :t) RETURNING CustomerPrescription_id"),
                                      {{QStringLiteral("p"), m_party}, {QStringLiteral("d"), QDateTime(QDate(2020, 1, 1), QTime(0, 0))}, {QStringLiteral("t"), s("Πρεσβυωπία")}})
                              .toLongLong();
        test::forms::LabelBoxes boxes;
        // The answer given to the card's question about making the copy.
        boxes.answer = QStringLiteral("ΝΑΙ");
        auto form = card(m_party);
        CustomerCareTabs *care = form->care();
        care->prescriptionsGrid()->setFocusedRow(0);
        // Without the prescription form's "New" the copy is refused, and the card says so.
        test::grantFormRights(db(), m_a.user, QStringLiteral("Tprescription_edit_form"), {});
        care->prescriptionFromOldClick();
        QVERIFY(boxes.saw(s("Δεν έχετε δικαίωμα για αυτή την ενέργεια στις συνταγές.")));
        test::grantFormRights(db(), m_a.user, QStringLiteral("Tprescription_edit_form"), {QStringLiteral("New")});
        care->prescriptionFromOldClick();
        QVERIFY(boxes.saw(s("Είστε σίγουροι για την δημιουργία νέας συνταγής με τα στοιχεία της επιλεγμένης;")));
        QVERIFY(StandIn::last);
        const qint64 opened = StandIn::last->property("Prescription_ID").toLongLong();
        // A key above the selected one means that the form received the copy. Had the card opened
        // the selected prescription, the two keys would be equal. The diagnosis read next shows
        // that the new record was really filled from it.
        QVERIFY(opened > rx);
        QVERIFY(StandIn::last->openedAfter);
        QCOMPARE(db().scalar(QStringLiteral("SELECT customerprescription_Diagnwsh FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id"),
                             {{QStringLiteral("id"), opened}})
                     .toString(),
                 s("Πρεσβυωπία"));
        StandIn::last->close();
        // For a new prescription there is no key yet, so the form gets -1 and its add_new button
        // is pressed. The customer is still handed over, as the form needs to know whom the record
        // is for.
        care->newPrescriptionClick();
        QCOMPARE(StandIn::last->property("Prescription_ID").toLongLong(), -1);
        QVERIFY(StandIn::last->addNewClicked);
        QCOMPARE(StandIn::last->property("Customer_ID").toLongLong(), m_party);
        StandIn::last->close();
        // No prescription to copy: nothing is asked and nothing happens.
        const qint64 none = test::addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Χωρίς")}});
        auto empty = card(none);
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions"));
        // Compares the number of messages before and after, because the box helper already holds
        // those from the first half of this slot.
        const qsizetype asked = boxes.texts.size();
        empty->care()->prescriptionFromOldClick();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")), before);
        QCOMPARE(boxes.texts.size(), asked);
    }

    // Editing a test opens its form with the test's key and header and lets the form read
    // the points: the card fills none of the point editors itself.
    void hearingOpensThroughTheForm()
    {
        const qint64 h = db().scalar(QStringLiteral("INSERT INTO CustomersHearings (CustomerHearing_Customer_id, CustomerHearing_date) VALUES (:p, :d)"
                                                    " RETURNING CustomerHearing_ID"),
                                     {{QStringLiteral("p"), m_party}, {QStringLiteral("d"), QDate(2025, 3, 4)}})
                             .toLongLong();
        // Points for both ears are stored on purpose. With data present, editors that still show
        // the marker mean that the card left them alone, not that there was nothing to show.
        for (auto [ear, x, y] : {std::tuple{1, 1, 10}, std::tuple{1, 9, 30}, std::tuple{2, 8, 45}})
            db().exec(QStringLiteral("INSERT INTO CustomersHearingsGrid (CustomerHearingGrid_CustomerHearing_id, CustomerHearingGrid_RL, CustomerHearingGrid_X,"
                                     " CustomerHearingGrid_Y) VALUES (:h, :e, :x, :y)"),
                      {{QStringLiteral("h"), h}, {QStringLiteral("e"), ear}, {QStringLiteral("x"), x}, {QStringLiteral("y"), y}});
        test::forms::LabelBoxes boxes;
        auto form = card(m_party);
        CustomerCareTabs *care = form->care();
        care->hearingGrid()->setFocusedRow(0);
        care->editHearingClick();
        QVERIFY(StandIn::last);
        QVERIFY(StandIn::last->openedHearing);
        // An existing test must not start a new record in the form. The Type of 2 checked below
        // goes with this opening for editing.
        QVERIFY(!StandIn::last->addNewClicked);
        QCOMPARE(StandIn::last->property("Hearing_ID").toLongLong(), h);
        QCOMPARE(StandIn::last->property("Customer_ID").toLongLong(), m_party);
        QCOMPARE(StandIn::last->property("Type").toInt(), 2);
        // The date is written day first, 4 March 2025, followed by last name and first name.
        QCOMPARE(StandIn::last->text("Label4"), s("[04/03/2025] - Βλέπων Ορέστης"));
        for (const char *point : {"a1", "a19", "a16", "a2"})
            QCOMPARE(StandIn::last->text(point), QStringLiteral("x"));
        StandIn::last->close();
    }

    // A trial stored without a date gets today's; a typed date stays; a delete removes the
    // focused row of its own tab.
    void trialsAndPointsOnTheCard()
    {
        test::forms::LabelBoxes boxes;
        boxes.answer = QStringLiteral("ΝΑΙ");
        auto form = card(m_party);
        CustomerCareTabs *care = form->care();
        form->pages()->setCurrentIndex(Tcustomers_edit_form::PageTests);
        form->findChild<QPushButton *>(QStringLiteral("CustomersTests_new"))->click();
        // Empties the date in case the new row came with one, so that the store really has a trial
        // without a date to deal with.
        type(care->editor(QStringLiteral("customertest_date")), QString());
        // Typed with a decimal comma, as on a Greek keyboard. It must reach the table as the
        // number -1.25.
        type(care->editor(QStringLiteral("customertest_sphere_second_l")), QStringLiteral("-1,25"));
        // This row is stored with the card's own store button, the second one with the button of
        // the tab. Both ways have to write the trial.
        form->store_btnClick();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM customersTests WHERE Customertest_Customer_ID = :p"), {{QStringLiteral("p"), m_party}}), 1);
        QVariant date = db().scalar(QStringLiteral("SELECT customertest_date FROM customersTests WHERE Customertest_Customer_ID = :p"), {{QStringLiteral("p"), m_party}});
        // The column may come back as text or as a date, so the grid's own date conversion brings
        // it into one form before comparing.
        QCOMPARE(GridColumn(QString(), QString(), ColumnType::Date).normalise(date).toDate(), QDate::currentDate());
        QCOMPARE(db().scalar(QStringLiteral("SELECT customertest_sphere_second_l FROM customersTests WHERE Customertest_Customer_ID = :p"), {{QStringLiteral("p"), m_party}})
                     .toDouble(),
                 -1.25);
        form->findChild<QPushButton *>(QStringLiteral("CustomersTests_new"))->click();
        type(care->editor(QStringLiteral("customertest_date")), QStringLiteral("02/01/2019"));
        form->findChild<QPushButton *>(QStringLiteral("CustomersTests_store"))->click();
        // The first trial is dated today, so the smallest date is the typed one. It must be 2
        // January 2019: the text is read day first and is not replaced by today's date.
        date = db().scalar(QStringLiteral("SELECT MIN(customertest_date) FROM customersTests WHERE Customertest_Customer_ID = :p"), {{QStringLiteral("p"), m_party}});
        QCOMPARE(GridColumn(QString(), QString(), ColumnType::Date).normalise(date).toDate(), QDate(2019, 1, 2));

        // A 21-point row, then a delete on each tab takes its own focused row.
        form->findChild<QPushButton *>(QStringLiteral("CustomersPointsTests_new"))->click();
        auto *lkp = qobject_cast<QComboBox *>(care->editor(QStringLiteral("CustomerPointTest_13B_Lkp")));
        QVERIFY(lkp);
        // The choice is stored as the position in the box, so index 2 must give 2 in the table.
        lkp->setCurrentIndex(2);
        form->findChild<QPushButton *>(QStringLiteral("CustomersPointsTests_store"))->click();
        QCOMPARE(db().scalar(QStringLiteral("SELECT CustomerPointTest_13B_Lkp FROM CustomersPointsTests WHERE CustomerPointTest_customer_id = :p"),
                             {{QStringLiteral("p"), m_party}})
                     .toInt(),
                 2);
        // Remembers the key of the first row before it is deleted. One trial must then be left,
        // along with the 21-point row, which shows that the button took only the focused row of
        // its own tab.
        const qint64 newest = care->trialsGrid()->list().rowId(0);
        care->trialsGrid()->grid()->setFocusedRow(0);
        form->findChild<QPushButton *>(QStringLiteral("CustomersTests_del"))->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM customersTests WHERE customertest_id = :id"), {{QStringLiteral("id"), newest}}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM customersTests WHERE Customertest_Customer_ID = :p"), {{QStringLiteral("p"), m_party}}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPointsTests WHERE CustomerPointTest_customer_id = :p"), {{QStringLiteral("p"), m_party}}), 1);
        // The other direction: deleting on the 21-point tab must not touch the trial that remains.
        care->pointsGrid()->grid()->setFocusedRow(0);
        form->findChild<QPushButton *>(QStringLiteral("CustomersPointsTests_del"))->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPointsTests WHERE CustomerPointTest_customer_id = :p"), {{QStringLiteral("p"), m_party}}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM customersTests WHERE Customertest_Customer_ID = :p"), {{QStringLiteral("p"), m_party}}), 1);
    }

    // A new measurement with only keratometry typed: dated for keratometry alone. The
    // examination pages open with the double click, not with "Επεξεργασία" alone.
    void measurementPages()
    {
        test::forms::LabelBoxes boxes;
        boxes.answer = QStringLiteral("ΝΑΙ");
        auto form = card(m_party);
        CustomerCareTabs *care = form->care();
        form->pages()->setCurrentIndex(Tcustomers_edit_form::PageMeasurements);
        QTabWidget *inner = care->measurementPages();
        QCOMPARE(inner->count(), 5);
        // The examination pages are closed until a measurement is opened for work; page 1 stands
        // for them in these checks.
        QVERIFY(!inner->isTabEnabled(1));
        care->newMeasurementClick();
        QVERIFY(inner->isTabEnabled(1));
        QCOMPARE(inner->currentIndex(), 1);
        // The label takes the difference of the years alone. Someone born on 5 May 1970 is shown
        // as 55 from the first day of 2025, not from the birthday.
        QCOMPARE(care->ageLabel()->text(), s("Ηλικία:  %1 ετών").arg(QDate::currentDate().year() - 1970));
        inner->setCurrentIndex(2);
        // The only value typed, and it belongs to keratometry. The store must therefore date that
        // part and leave the dates of the acuity and slit lamp parts NULL, or the list would show
        // examinations that never took place.
        type(care->editor(QStringLiteral("customrrc_l_vertical_paxos")), QStringLiteral("0,55"));
        form->store_btnClick();
        const QString where = QStringLiteral(" FROM CustomersMeasurements WHERE CustomerMeasurement_Customer_ID = :p");
        const Binds p{{QStringLiteral("p"), m_party}};
        // No earlier slot gives this customer a measurement, so exactly one row is expected and
        // the scalar reads below are unambiguous.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*)") + where, p), 1);
        QCOMPARE(GridColumn(QString(), QString(), ColumnType::Date).normalise(db().scalar(QStringLiteral("SELECT customerrc_date") + where, p)).toDate(),
                 QDate::currentDate());
        QVERIFY(db().scalar(QStringLiteral("SELECT customeroptici_date") + where, p).isNull());
        QVERIFY(db().scalar(QStringLiteral("SELECT lyxnia_date") + where, p).isNull());

        // The old values into the new lenses, an empty one leaving the new value; then a
        // prescription of far and near from them.
        inner->setCurrentIndex(0);
        care->measurementsGrid()->grid()->setFocusedRow(0);
        // With false the click stands for "Επεξεργασία": it moves to page 3 and page 1 stays
        // closed. With true it stands for the double click and opens the page.
        care->editMeasurementClick(false);
        QCOMPARE(inner->currentIndex(), 3);
        QVERIFY(!inner->isTabEnabled(1));
        care->editMeasurementClick(true);
        QVERIFY(inner->isTabEnabled(1));
        shot(*form, QStringLiteral("h38-measurement-acuity.png"));
        // Typed into the new lens while the old cylinder stays empty. After the copy it must still
        // be -0,75, whereas the old sphere of 1 arrives as +1,00 with its sign and two decimals.
        type(care->editor(QStringLiteral("customeroptici_newCYL")), QStringLiteral("-0,75"));
        type(care->editor(QStringLiteral("customeroptici_oldSPH")), QStringLiteral("1"));
        type(care->editor(QStringLiteral("customeroptici_oldADD")), QStringLiteral("2"));
        care->copyToNewClick(QStringLiteral("old"));
        QCOMPARE(qobject_cast<QLineEdit *>(care->editor(QStringLiteral("customeroptici_newSPH")))->text(), QStringLiteral("+1,00"));
        QCOMPARE(qobject_cast<QLineEdit *>(care->editor(QStringLiteral("customeroptici_newCYL")))->text(), QStringLiteral("-0,75"));
        // Index 0 is the far-and-near kind, which fills the near sphere read below.
        care->prescriptionKind()->setCurrentIndex(0);
        care->measurementToPrescriptionClick();
        QVERIFY(StandIn::last);
        const qint64 rx = StandIn::last->property("Prescription_ID").toLongLong();
        // The near sphere is 1 + 2 = 3. The slot never pressed store after typing these values, so
        // finding their sum in the table means the click saved the measurement before converting
        // it.
        QCOMPARE(db().scalar(QStringLiteral("SELECT customerperscription_sphere_plhsion_r FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id"),
                             {{QStringLiteral("id"), rx}})
                     .toDouble(),
                 3.0);
        StandIn::last->close();
        inner->setCurrentIndex(3);
        shot(*form, QStringLiteral("h38-measurement-lyxnia.png"));
        inner->setCurrentIndex(0);
        shot(*form, QStringLiteral("h38-measurement-dates.png"));
    }

    // A customer typed and stored on the card has his records at once.
    void newCustomerHasRecordsAfterTheStore()
    {
        // A new customer needs both rights: "New" to begin the card and "Store" to write it.
        test::grantFormRights(db(), m_a.user, QStringLiteral("Customers_Edit_Form"), {QStringLiteral("New"), QStringLiteral("Store")});
        test::forms::LabelBoxes boxes;
        auto form = card(0);
        form->add_newClick();
        form->card().setValue(QStringLiteral("Customer_Code"), QStringLiteral("Ν-1"));
        form->card().setValue(QStringLiteral("Customer_Lastname"), s("Νεοφερμένος"));
        form->store_btnClick();
        // A refused store leaves the id at 0 or below. The texts of the message boxes are then
        // printed, as they tell why.
        QVERIFY2(form->card().customerId() > 0, qPrintable(boxes.texts.join(u'\n')));
        // The care tabs must take over the key the store has just given. Otherwise the measurement
        // below would have no customer to belong to.
        QCOMPARE(form->care()->customer(), form->card().customerId());
        form->care()->newMeasurementClick();
        QCOMPARE(form->care()->measurements().rowCount(), 1);
        QVERIFY(form->care()->measurementPages()->isTabEnabled(1));
    }

    // In the general edition the card has no care tabs.
    void generalEditionHasNoCareTabs()
    {
        m_session.Program_ID = 1;
        // The guard puts the optical edition back even when a check leaves the slot early. Without
        // it, one failure here would make every later card open without its care tabs.
        auto restore = qScopeGuard([this] { m_session.Program_ID = 2; });
        test::forms::LabelBoxes boxes;
        auto form = card(m_party);
        // Runs over the page numbers from the first care page to the last, so the care pages must
        // stay next to each other in the enumeration. They are still part of the tab widget and
        // are only hidden.
        for (int page = Tcustomers_edit_form::PagePrescriptions; page <= Tcustomers_edit_form::PageOpthalm21; ++page)
            QVERIFY(!form->pages()->isTabVisible(page));
        shot(*form, QStringLiteral("h38-card-edition1.png"));
    }

    // The five prints to PDF: the built-in layout, then the PrescriptionRTM/ file in its
    // place; a name leaving the folder is refused.
    void printsToPdf_data()
    {
        QTest::addColumn<int>("report");
        // The rows come from the table of reports itself, so a report added there is tested
        // without a change here. The enumeration travels as an int, which needs no registration
        // with the meta-type system.
        for (const care::MeasurementReportInfo &i : care::measurementReports())
            QTest::newRow(qPrintable(i.button)) << int(i.report);
    }

    void printsToPdf()
    {
        QFETCH(int, report);
        const care::MeasurementReport r = care::MeasurementReport(report);
        const care::MeasurementReportInfo &info = care::info(r);
        const QString path = report::ReportTemplates::filePath(info.template_);
        QVERIFY(path.startsWith(QDir(m_home.path()).filePath(QStringLiteral("PrescriptionRTM"))));
        // Removes a file that may already be there, so the first print must fall back to the
        // built-in layout.
        QFile::remove(path);
        QVariantMap row;
        // The pressure report reads a different table. The others share one measurement row
        // holding a value for each of them, and each report has to pick its own.
        if (r == care::MeasurementReport::Pressures)
            row = {{QStringLiteral("CustomerPressure_Treatment"), s("Σταγόνες")}, {QStringLiteral("CustomerPressure_NoMedication_r"), 18.5}};
        else
            row = {{QStringLiteral("customerrc_r_horizontal_kabylothta"), 7.85}, {QStringLiteral("lyxnia_fakos_left"), s("Διαυγής")},
                   {QStringLiteral("customeroptici_info"), s("Καλή όραση")}};
        const report::ReportTable table = care::reportRows({row}, s("Βλέπων Ορέστης"));
        // Fetches the layout anew on every call. That is the point: the first call runs without a
        // file and the second after one has been written. Errors end the program through qFatal
        // because QVERIFY returns without a value and so cannot stand in a lambda that returns
        // text.
        auto pdf = [&](const QString &name) {
            report::ReportTemplate layout;
            QString error;
            if (!care::layout(r, &layout, &error))
                qFatal("%s", qPrintable(error));
            report::ReportData data;
            data.main = table;
            report::ReportDocument doc(layout, data, {});
            const QString file = QDir(m_home.path()).filePath(name);
            if (!doc.exportPdf(file, &error))
                qFatal("%s", qPrintable(error));
            return pdfText(file);
        };
        const QString builtIn = pdf(QStringLiteral("builtin.pdf"));
        QVERIFY2(builtIn.contains(info.title), qPrintable(builtIn));
        QVERIFY(builtIn.contains(s("Βλέπων Ορέστης")));
        // The text that only this report's own fields can bring. The reports not named here print
        // keratometry and show 7,85; the check below accepts a decimal point as well.
        const QString expected = r == care::MeasurementReport::Pressures  ? s("Σταγόνες")
                                 : r == care::MeasurementReport::SlitLamp ? s("Διαυγής")
                                 : r == care::MeasurementReport::Acuity   ? s("Καλή όραση")
                                                                          : QStringLiteral("7,85");
        QVERIFY2(builtIn.contains(expected) || builtIn.contains(QStringLiteral("7.85")), qPrintable(builtIn));
        // The designer's file: written from the built-in layout, then changed and printed.
        QVERIFY(care::ensureTemplateFile(r));
        report::ReportTemplate saved;
        QVERIFY(report::ReportTemplates::load(info.template_, &saved));
        // The first object of the first band carries the report's title. Replacing it gives the
        // file both a text to look for and one that must be gone.
        saved.bands.first().objects.first().text = s("ΔΙΚΟ ΜΑΣ ΠΡΟΤΥΠΟ");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(saved.toJson());
        f.close();
        const QString fromFile = pdf(QStringLiteral("file.pdf"));
        QVERIFY2(fromFile.contains(s("ΔΙΚΟ ΜΑΣ ΠΡΟΤΥΠΟ")), qPrintable(fromFile));
        // The title has vanished, so the file took the place of the built-in layout and was not
        // printed on top of it.
        QVERIFY(!fromFile.contains(info.title));
    }

    void templateNamesStayInTheirFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("taken");
        // A name without a folder is taken as lying in PrescriptionRTM, and a backslash counts
        // like a slash. Everything else must name a file directly in that folder: going up, going
        // deeper, another folder and an absolute path are refused, and so is a file name starting
        // with two dots.
        QTest::newRow("bare name") << "Customers_MeasurementReport.rtm" << true;
        QTest::newRow("prescription folder") << "PrescriptionRTM/Customers_MeasurementReport.rtm" << true;
        QTest::newRow("backslash") << "PrescriptionRTM\\Customers_MeasurementReport.rtm" << true;
        QTest::newRow("parent") << "PrescriptionRTM/../sql.dat" << false;
        QTest::newRow("dots in the file") << "PrescriptionRTM/..rtm" << false;
        QTest::newRow("other folder") << "Uses/x.rtm" << false;
        QTest::newRow("deeper") << "PrescriptionRTM/a/b.rtm" << false;
        QTest::newRow("absolute") << "/etc/passwd" << false;
    }

    void templateNamesStayInTheirFolder()
    {
        QFETCH(QString, name);
        QFETCH(bool, taken);
        // An empty path is the sign of refusal, so callers have to test for it before opening
        // anything.
        QCOMPARE(!report::ReportTemplates::filePath(name).isEmpty(), taken);
        report::ReportTemplate t;
        QString error;
        if (!taken) {
            // Loading must refuse the name by itself, without relying on the caller to have asked
            // for the path. The message is checked too, because a file that simply does not exist
            // would also fail to load.
            QVERIFY(!report::ReportTemplates::load(name, &t, &error));
            QVERIFY(error.contains(s("Μη αποδεκτό")));
        }
    }

    // Runs once after the last slot and closes the shared database.
    void cleanupTestCase() { m_tdb.reset(); }
};

KOVIRA_DB_TEST_MAIN(TestCareTabs)
#include "tdb_care_tabs.moc"
