// The prescription form in a window: registered, so the card's buttons open it; opened new
// by "add_new" and stored by the opening protocol's properties; two sections typed, stored,
// closed and reopened; a refused value keeps its editor; a refused store keeps the form open
// with every edit, also when the close question's Yes is refused; loading the sunglasses
// row alone asks nothing on close; money typed on a page counts as a change.
#include "core/model/session/Session.h"
#include "core/model/limits/EditorLimits.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/InputLimits.h"
#include "core/ui/widgets/DateBox.h"
#include "optics/model/PrescriptionRules.h"
#include "optics/ui/Tprescription_edit_form.h"
#include "optics/procedures/LensPriceLists.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"
#include "parties/procedures/CareProcedures.h"
#include "tests/optics/PrescriptionFormFixture.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
// Decodes the literal as UTF-8, so Greek captions and messages can be compared with what the form
// shows.
QString s(const char *text) { return QString::fromUtf8(text); }
} // namespace

// One database, one session and one customer serve all the tests. Each test opens its own form and
// ends it, by closing, deleting the record or destroying the window, while stored prescriptions
// stay behind for later tests.
class TestPrescriptionForm : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    CompanyFixture m_a;
    // A member and not a local, because Session::setCurrent receives its address and the forms
    // opened later need it alive.
    Session m_session;
    qint64 m_party = 0;

    Database &db() { return m_tdb->db(); }
    // Reads the first value of the query's first row, so it suits a SELECT COUNT(*).
    qint64 count(const QString &sql) { return db().scalar(sql).toLongLong(); }

    // Saves a picture of the window when KOVIRA_SHOTS names a folder, and otherwise does nothing,
    // so ordinary runs write no files. A failed save marks the test as failed but returns only
    // from this helper.
    void shot(QWidget &w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KOVIRA_SHOTS");
        if (dir.isEmpty())
            return;
        // Saving an image does not create folders, so the path is made first.
        QDir().mkpath(dir);
        QVERIFY(w.grab().save(QDir(dir).filePath(name)));
    }

    // Opened as the card opens it.
    QPointer<Tprescription_edit_form> open(qint64 id) { return openPrescriptionForm(db(), m_session, m_party, id); }
    // Finds a line edit by its object name, such as "a1", whereas typeInto takes the column's
    // name. An unknown name gives null, and the callers use the result without checking it.
    QLineEdit *edit(QWidget *form, const char *name) { return form->findChild<QLineEdit *>(QLatin1String(name)); }

private slots:
    // The session is filled from the new company and made current before a form is opened, and the
    // user is granted the rights to create, store and delete that the tests exercise.
    void initTestCase()
    {
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_session.Company_ID = int(m_a.company);
        m_session.User_ID = int(m_a.user);
        m_session.User_Shop_Id = QString::number(m_a.shop1);
        Session::setCurrent(&m_session);
        m_party = addParty(db(), m_a.company, m_a.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Οφθαλμού")}, {QStringLiteral("Customer_Firstname"), s("Ελένη")}});
        grantFormRights(db(), m_a.user, parties::prescriptionFormName(), {s("New"), s("Store"), s("Delete")});
    }

    // Only looks the name up in the registry; no window is opened.
    void theCardsFormIsRegistered() { QVERIFY(FormRegistry::global().has(QStringLiteral("Tprescription_edit_form"))); }

    // Distance and near typed, stored, closed, reopened: the values, flags and money come back.
    void twoSectionsStoreAndReopen()
    {
        // Collects the texts of the message boxes shown while it lives, so it is created before
        // the form.
        forms::LabelBoxes boxes;
        // -1 asks for a new prescription; the reopening below passes a real id.
        QPointer<Tprescription_edit_form> form = open(-1);
        QVERIFY(form->findChild<QLabel *>(QStringLiteral("Label4"))->text().endsWith(s("] - Οφθαλμού Ελένη")));
        // Values are typed with a decimal comma here and with a point further down; both are
        // accepted, and both come back with a comma after the reopening.
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_sphere_makran_r"), QStringLiteral("-1,25")));
        // The axis editor stays disabled until the cylinder has a value, so the cylinder must be
        // typed before the axis.
        QVERIFY(!edit(form, "a5")->isEnabled());
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_cylinder_makran_r"), QStringLiteral("-0.75")));
        QVERIFY(edit(form, "a5")->isEnabled());
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_axis_makran_r"), QStringLiteral("90")));
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_pd_makran_r"), QStringLiteral("32")));
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_sphere_plhsion_l"), QStringLiteral("+2.50")));
        // Lens 100 and frame 50 make 150; a 10 percent discount takes off 15, which leaves the
        // balance of 135,00 checked below. The 15,00 is checked after the reopening.
        QVERIFY(form->typeInto(QStringLiteral("makran_fakoi_r"), QStringLiteral("100")));
        QVERIFY(form->typeInto(QStringLiteral("makran_skeletos"), QStringLiteral("50")));
        QVERIFY(form->typeInto(QStringLiteral("makran_discount_percentage"), QStringLiteral("10")));
        QCOMPARE(edit(form, "a1")->text(), QStringLiteral("-1,25"));
        QCOMPARE(edit(form, "a5")->text(), QStringLiteral("90 °"));
        QCOMPARE(edit(form, "makran_balance")->text(), QStringLiteral("135,00"));
        // Brings the near tab to the front for the picture; the checks do not depend on it.
        form->tabs()->setCurrentIndex(3); // "Πλησίον"
        shot(*form, QStringLiteral("h81-prescription-two-sections.png"));
        form->findChild<QPushButton *>(QStringLiteral("store_btn"))->click();
        // A stored record is no longer new. If the store was refused, the collected box texts are
        // printed as the reason.
        QVERIFY2(!form->record().isNew(), qPrintable(boxes.texts.join(u'\n')));
        // Read now, because closing destroys the form and the id is needed to open it again.
        const qint64 id = form->record().id();
        // The test never ticks these boxes: typing into distance and near has to switch the two
        // sections on, while the untouched middle one stays off.
        QVERIFY(form->findChild<QCheckBox *>(QStringLiteral("makran_active"))->isChecked());
        QVERIFY(form->findChild<QCheckBox *>(QStringLiteral("plhsion_active"))->isChecked());
        QVERIFY(!form->findChild<QCheckBox *>(QStringLiteral("mesaia_active"))->isChecked());
        form->findChild<QPushButton *>(QStringLiteral("close_btn"))->click();
        // The window is not destroyed inside the click, so the check runs the event loop until the
        // guarded pointer turns null.
        QTRY_VERIFY(form.isNull());
        // Nothing changed after the store, so closing must not ask whether to save.
        QVERIFY(!boxes.saw(s("Να αποθηκευτούν οι αλλαγές;")));

        QPointer<Tprescription_edit_form> again = open(id);
        // The last tab shown before closing was near, yet the reopened form starts on distance.
        QCOMPARE(again->tabs()->tabText(again->tabs()->currentIndex()), s("Μακράν"));
        QCOMPARE(edit(again, "a1")->text(), QStringLiteral("-1,25"));
        QCOMPARE(edit(again, "a3")->text(), QStringLiteral("-0,75"));
        QCOMPARE(edit(again, "a5")->text(), QStringLiteral("90 °"));
        // Typed as "32" and shown with two decimals; the near sphere below keeps its plus sign as
        // well.
        QCOMPARE(edit(again, "a15")->text(), QStringLiteral("32,00"));
        QCOMPARE(edit(again, "c2")->text(), QStringLiteral("+2,50"));
        QCOMPARE(edit(again, "makran_discount_value")->text(), QStringLiteral("15,00"));
        QCOMPARE(edit(again, "makran_discount_percentage")->text(), QStringLiteral("10 %"));
        // Showing the sunglasses tab loads its row and changes nothing.
        again->tabs()->setCurrentIndex(1);
        QVERIFY(again->record().sunLoaded());
        QVERIFY(!again->record().isDirty());
        // The same box collector has been in use since the start, so its size is noted first. An
        // unchanged size after closing rules out a box of any kind, not just the save question.
        const qsizetype asked = boxes.texts.size();
        again->close();
        QTRY_VERIFY(again.isNull());
        QCOMPARE(boxes.texts.size(), asked);
    }

    // The first value must bring the message about multiples. The second also ends in .30, but
    // 41.30 is expected to bring the range message.
    void refusedValueKeepsItsEditor_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("sphere -1.30") << "customerperscription_sphere_mesaia_r" << "-1.30" << optics::rules::multipleText();
        QTest::newRow("cylinder 41.30") << "customerperscription_cylinder_fakoi_l" << "41.30" << optics::rules::rangeText();
    }

    // A refused value is kept apart: the record's column stays null while the editor still shows
    // what was typed, so the user can correct it instead of typing it again.
    void refusedValueKeepsItsEditor()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        forms::LabelBoxes boxes;
        QPointer<Tprescription_edit_form> form = open(-1);
        QVERIFY(!form->typeInto(column, typed));
        QVERIFY(boxes.saw(message));
        QVERIFY(form->record().value(column).isNull());
        QCOMPARE(qobject_cast<QLineEdit *>(form->editorOf(column))->text(), typed);
        // Deleting the form does not go through its close question, which would otherwise have to
        // be answered here.
        delete form;
    }

    // No date: the store is refused, the close question's Yes too, and the form stays with
    // the typed sunglasses and money values; a date then stores them all.
    void refusedStoreKeepsTheFormOpen()
    {
        forms::LabelBoxes boxes;
        // Answers the boxes with Yes, so the close question leads into another attempt to store.
        boxes.answer = QStringLiteral("ΝΑΙ");
        const qint64 before = count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions"));
        QPointer<Tprescription_edit_form> form = open(-1);
        // The sunglasses values live in a row of their own that is loaded when this tab is shown,
        // so the tab is opened before typing.
        form->tabs()->setCurrentIndex(1);
        QVERIFY(form->typeInto(QStringLiteral("CustomerPrescriptionSun_sphere_sun_r"), QStringLiteral("-2")));
        QVERIFY(form->typeInto(QStringLiteral("sun_skeletos"), QStringLiteral("120")));
        // A null date empties the date box, which is the one thing that makes the store refuse.
        setBoxDate(form->findChild<QDateEdit *>(QStringLiteral("customerprescription_date")), QDate());
        form->findChild<QPushButton *>(QStringLiteral("store_btn"))->click();
        QVERIFY(boxes.saw(s("Δεν έχετε συμπληρώσει Ημερομηνία Συνταγής")));
        // Yes to the question tries the store again, the missing date refuses it again, and the
        // close must then be called off.
        form->close();
        QVERIFY(boxes.saw(s("Να αποθηκευτούν οι αλλαγές;")));
        QVERIFY(!form.isNull());
        QVERIFY(form->isVisible());
        // The window staying open is not enough: the sunglasses value and the money must still be
        // in their editors, shown with two decimals.
        QCOMPARE(edit(form, "f1")->text(), QStringLiteral("-2,00"));
        QCOMPARE(edit(form, "sun_skeletos")->text(), QStringLiteral("120,00"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")), before);
        setBoxDate(form->findChild<QDateEdit *>(QStringLiteral("customerprescription_date")), QDate(2025, 3, 1));
        // With the date filled in, the same Yes now stores and the form goes away, leaving exactly
        // one prescription more than before.
        form->close();
        QTRY_VERIFY(form.isNull());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions")), before + 1);
        // Sorted with the newest id first, so the value read belongs to the prescription just
        // stored. The money sits in the economics table, joined by the prescription's id.
        QCOMPARE(db().scalar(QStringLiteral("SELECT sun_skeletos FROM CustomersPrescriptionsEconomics e JOIN CustomersPrescriptions p"
                                            " ON p.CustomerPrescription_id = e.CustomerPrescription_id ORDER BY p.CustomerPrescription_id DESC"))
                     .toDouble(),
                 120.0);
        // The sun flag is in the prescription's own row and was never ticked by the test; typing
        // sunglasses values has to set it.
        QCOMPARE(db().scalar(QStringLiteral("SELECT customerprescription_sun_active FROM CustomersPrescriptions ORDER BY CustomerPrescription_id DESC")).toInt(), 1);
    }

    // Deleting must drop unsaved edits silently: the form closes, reports the deletion and does
    // not ask about changes to a record that no longer exists.
    void deleteClosesWithoutQuestions()
    {
        forms::LabelBoxes boxes;
        boxes.answer = QStringLiteral("ΝΑΙ");
        QPointer<Tprescription_edit_form> form = open(-1);
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_sphere_makran_l"), QStringLiteral("1")));
        form->findChild<QPushButton *>(QStringLiteral("store_btn"))->click();
        const qint64 id = form->record().id();
        QVERIFY(id > 0);
        // Leaves an unsaved change behind. Without it, the missing close question would prove
        // nothing.
        QVERIFY(form->typeInto(QStringLiteral("customerperscription_sphere_makran_l"), QStringLiteral("1.5")));
        form->findChild<QPushButton *>(QStringLiteral("delete_btnmain"))->click();
        QTRY_VERIFY(form.isNull());
        QVERIFY(boxes.saw(s("Η Διαγραφή ολοκληρώθηκε.")));
        QVERIFY(!boxes.saw(s("Να αποθηκευτούν οι αλλαγές;")));
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id"), {{QStringLiteral("id"), id}}).toInt(), 0);
    }

    // The ten extras lists: each shows its own section and frame with the sum of its
    // amounts; the list's delete takes the focused extra of the frame showing (written by
    // the store), and does nothing on a tab without extras.
    void extrasListsOfEachSectionAndFrame()
    {
        forms::LabelBoxes boxes;
        boxes.answer = QStringLiteral("ΝΑΙ");
        // The manufacturer, its lens type and the extras are inserted directly, since the test is
        // about the lists and not about entering prices.
        const qint64 man = insertId(db(), QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, 'Hoya')"
                                                         " RETURNING manufacturer_id"),
                                    {{QStringLiteral("c"), m_a.company}});
        const qint64 type = insertId(db(), QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title)"
                                                          " VALUES (:m, 'Hilux') RETURNING ManufacturerType_id"),
                                     {{QStringLiteral("m"), man}});
        QList<qint64> adds;
        // adds keeps this order: the first id costs 15.5 and the second 10.0. The sums and the
        // deletion below rely on it.
        for (const auto &[title, price] : {std::pair{"Αντιανακλαστική", 15.5}, std::pair{"Σκλήρυνση", 10.0}}) {
            adds << insertId(db(), QStringLiteral("INSERT INTO GlsAdds (GlAdd_Manufacturer_id, GlAdd_Title) VALUES (:m, :t) RETURNING GlAdd_id"),
                             {{QStringLiteral("m"), man}, {QStringLiteral("t"), s(title)}});
            db().exec(QStringLiteral("INSERT INTO GlsAddsConnect (GlAddConnect_GlAdd_id, GlAddConnect_manufacturerType_id, GlAddConnect_price,"
                                     " GlAddConnect_percentage) VALUES (:a, :t, :p, 12.4)"),
                      {{QStringLiteral("a"), adds.last()}, {QStringLiteral("t"), type}, {QStringLiteral("p"), price}});
        }
        // Inserted past the store procedure, so the prescription starts with no extras but those
        // recorded next.
        const qint64 id = insertId(db(), QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_customer_id, customerprescription_date)"
                                                        " VALUES (:c, '2026-02-01') RETURNING CustomerPrescription_id"),
                                   {{QStringLiteral("c"), m_party}});
        // Writes the extras named in list, given as ids in brackets, to the section and frame that
        // code stands for.
        const auto record = [&](const QString &list, const char *code) {
            proc::CustomersPrescriptionsStoreGlsAdds(db(), {.User_id = m_a.user, .Prescription_id = id, .GlsAdds = list, .ManufacturerType_id = type,
                                                            .tmp = QLatin1String(code)});
        };
        // Two extras go to the second distance frame and one to the sunglasses, three rows in all;
        // the counts below start from that 3.
        record(QStringLiteral("(%1,%2)").arg(adds.at(0)).arg(adds.at(1)), "makran_active1");
        record(QStringLiteral("(%1)").arg(adds.at(1)), "sun_active");
        QPointer<Tprescription_edit_form> form = open(id);
        for (const optics::ExtrasColumns &c : optics::extrasColumns()) {
            GridTableModel *list = form->extrasList(c.code);
            QVERIFY2(list, qPrintable(c.code));
            // Each list must show only its own rows: 2, 1, and 0 for the others. An extra shown
            // under a wrong section or frame would break one of these numbers.
            QCOMPARE(list->rowCount(), c.code == QLatin1String("makran_active1") ? 2 : c.code == QLatin1String("sun_active") ? 1 : 0);
        }
        // Contact lenses have no extras list, and asking for one gives null rather than an empty
        // list.
        QVERIFY(!form->extrasList(QStringLiteral("fakoi_active")));
        auto *second = form->findChild<DataGrid *>(QStringLiteral("makranAdds_grid1"));
        QVERIFY(second);
        // 15.5 + 10.0 = 25.5.
        QCOMPARE(second->summaryValue(QStringLiteral("price")).toDouble(), 25.5);
        QCOMPARE(form->findChild<DataGrid *>(QStringLiteral("sunAdds_grid"))->summaryValue(QStringLiteral("price")).toDouble(), 10.0);
        // On the general tab the delete does nothing.
        for (int i = 0; i < form->tabs()->count(); ++i)
            if (form->tabs()->tabText(i) == s("Γενικά Στοιχεία"))
                form->tabs()->setCurrentIndex(i);
        // Any question would be answered Yes here, so the unchanged 2 rows show that nothing was
        // picked for deletion on this tab.
        form->DeleteGlsAddClick();
        QCOMPARE(form->extrasList(QStringLiteral("makran_active1"))->rowCount(), 2);
        // The distance tab's lenses page, second frame, first extra.
        form->tabs()->setCurrentIndex(0);
        // The delete looks at the frame that is showing, so the section, its inner page and the
        // frame are chosen in turn before a row is focused.
        auto *inner = form->findChild<QTabWidget *>(QStringLiteral("makran_pages"));
        for (int i = 0; i < inner->count(); ++i)
            if (inner->tabText(i) == s("Φακοί"))
                inner->setCurrentIndex(i);
        // Index 1 is the second frame, the one whose list holds the two extras.
        form->findChild<QTabWidget *>(QStringLiteral("makranPage"))->setCurrentIndex(1);
        second->setFocusedRow(0);
        form->DeleteGlsAddClick();
        QVERIFY(boxes.saw(s("Είστε σίγουρος για τη διαγραφή της πρόσθετης αξίας ;")));
        QCOMPARE(form->extrasList(QStringLiteral("makran_active1"))->rowCount(), 1);
        // Row 0 was focused, so the first extra goes and Σκλήρυνση moves up into its place.
        QCOMPARE(form->extrasList(QStringLiteral("makran_active1"))->value(0, 0).toString(), s("Σκλήρυνση"));
        // The list already shows one row while the table still has 3; the deletion waits for the
        // store, which brings the table to 2, one for distance and one for the sunglasses.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsAdds")), 3);
        form->findChild<QPushButton *>(QStringLiteral("store_btn"))->click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsAdds")), 2);
        QCOMPARE(form->extrasList(QStringLiteral("makran_active1"))->rowCount(), 1);
        shot(*form, QStringLiteral("hB-test-prescription-extras.png"));
        delete form;
    }

    // The columns' number check of the program's editors runs after the form has shown a
    // typed value its own way ("90 °", "55%"): those values are the form's to check.
    void shownValuesPassTheNumberCheck_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("axis") << "customerperscription_axis_makran_r" << "90" << "90 °";
        QTest::newRow("water") << "customerperscription_sh_fakoi_r" << "55" << "55%";
        // This value is shown just as it was typed, so it stands beside the two that gain a sign.
        QTest::newRow("sphere") << "customerperscription_sphere_makran_r" << "-1,25" << "-1,25";
    }
    void shownValuesPassTheNumberCheck()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QStringList refusals;
        // showRefusal gives access to one handler shared by the program. It is saved and later put
        // back, because the replacement refers to the local list of refusals, which is gone once
        // this test returns.
        auto previous = InputLimits::showRefusal();
        InputLimits::showRefusal() = [&refusals](QWidget *, const QString &m) { refusals << m; };
        QPointer<Tprescription_edit_form> form = open(-1);
        // Applied to a form that is already open, so that its editors exist when the limits are
        // attached.
        InputLimits::apply(form, EditorLimits::read(db()));
        // the axis opens with its cylinder
        auto *cylinder = form->findChildren<QLineEdit *>().value(0);
        // The editor is found through its dataField property, which carries the column name;
        // value(0) above is only a starting value for the search.
        for (QLineEdit *e : form->findChildren<QLineEdit *>())
            if (e->property("dataField").toString() == QLatin1String("customerperscription_cylinder_makran_r"))
                cylinder = e;
        // setText clears the modified mark and does not emit editingFinished. The mark is
        // therefore set afterwards and the signal sent by hand, to act as if a user had typed the
        // value and left the editor.
        cylinder->setText(QStringLiteral("-0,50"));
        cylinder->setModified(true);
        emit cylinder->editingFinished();
        // This local name hides the edit() helper for the rest of the test.
        QLineEdit *edit = nullptr;
        for (QLineEdit *e : form->findChildren<QLineEdit *>())
            if (e->property("dataField").toString() == column)
                edit = e;
        QVERIFY(edit);
        edit->setText(typed);
        edit->setModified(true);
        emit edit->editingFinished();
        // Put back before the comparisons, because a failing one returns from the test at once.
        InputLimits::showRefusal() = previous;
        QCOMPARE(edit->text(), shown);
        // The text must have taken its shown form and the number check must have raised no refusal
        // over the added sign.
        QCOMPARE(refusals, QStringList{});
        delete form;
    }

    // The current session pointer is cleared because it points at a member of this object, which
    // goes away after the tests.
    void cleanupTestCase()
    {
        Session::setCurrent(nullptr);
        m_tdb.reset();
    }
};

// The moc file included below needs the whole class definition, so it stays at the end of the
// file.
KOVIRA_DB_TEST_MAIN(TestPrescriptionForm)
#include "tdb_prescription_form.moc"
