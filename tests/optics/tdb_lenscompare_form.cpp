// The lens comparison as the prescription form reaches it, over the real price list: the
// eye's values read from the section's row, the band asked of the price list, the previous
// type focused, the choice kept or dropped by the way the dialog closes, the wholesale view
// and the type search.
#include "core/pick/ui/Lookups.h"
#include "core/model/session/Session.h"
#include "core/pick/model/PickKinds.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"
#include "optics/ui/TPrescriptionLenses_form.h"
#include "database/Procedure.h"
#include "parties/procedures/CareProcedures.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QToolButton>

using namespace kovira;

namespace {

// What the price list was last asked, as the call layer saw it.
QVariantMap &lastCall()
{
    // Filled by the hook set in initTestCase and kept until the next SelectGlsPrices call replaces
    // it, so a test must read it straight after its own run.
    static QVariantMap m;
    return m;
}

// How the shown comparison is closed.
enum class Close { Enter, SelectButton, Esc, ReturnButton, Window };

} // namespace

// addColumn and QFETCH carry the enum inside a QVariant, which needs its metatype. The macro
// specialises a global template, so it stands outside the anonymous namespace.
Q_DECLARE_METATYPE(Close)

class TestLensCompareForm : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    // Gives MainLookups the company and user it works for. Both are set once in initTestCase.
    Session m_session;
    int m_user = 0;
    Database &db() { return m_tdb->db(); }

    // Copied out of the window while it is open, so the tests can compare after the dialog has
    // returned. The starting -1 of result is no expected answer, while 0 means that nothing was
    // chosen.
    struct Outcome {
        int result = -1;
        QStringList messages;
        int dialogs = 0;
        QString caption, sph, cyl, diam, priceColumn;
        int focusedType = 0;
        QStringList extras;
    };

    QString m_shot; // the picture's file name while a test wants one

    // Opens the comparison through the lookup, as the prescription form does, and returns what was
    // seen. The dialog call blocks until the window closes, so reading and closing happen in the
    // driver's callback. A row of -1 leaves the focus where the form put it.
    Outcome run(const QString &section, int prescription, int eye, int previous, Close close = Close::Enter, int row = -1)
    {
        Outcome o;
        test::ModalDriver driver([&](QWidget *w) {
            // A message box blocks the flow like the dialog does, so its text is noted first and
            // the box is then accepted to let the run go on.
            if (auto *box = qobject_cast<QMessageBox *>(w)) {
                o.messages << box->text();
                box->accept();
                return;
            }
            auto *form = qobject_cast<TPrescriptionLenses_form *>(w);
            if (!form) {
                // Some other window is closed unread, since it would otherwise keep the blocking
                // call from returning.
                w->close();
                return;
            }
            ++o.dialogs;
            o.caption = form->windowTitle();
            o.sph = form->sphLabel()->text();
            o.cyl = form->cylLabel()->text();
            o.diam = form->diamLabel()->text();
            o.priceColumn = form->visiblePriceColumn();
            // Moved before the values below are read, so the extras belong to the row the test
            // chose.
            if (row >= 0)
                form->prices()->setFocusedRow(row);
            o.focusedType = form->chosenManufacturerType();
            for (int r = 0; r < form->extrasModel()->rowCount(); ++r)
                o.extras << form->extrasModel()->value(r, 0).toString();
            // KOVIRA_SHOTS=<folder> keeps a picture of the window a test names.
            if (const QString dir = qEnvironmentVariable("KOVIRA_SHOTS"); !dir.isEmpty() && !m_shot.isEmpty()) {
                // mkpath makes the missing folders and is content when they exist; save does not
                // create them.
                QDir().mkpath(dir);
                form->grab().save(QDir(dir).filePath(m_shot));
            }
            // If the chosen way of closing has no effect, the window is rejected after three
            // seconds and the added message fails the comparison of messages, so the run ends
            // instead of hanging. With form as the context object the timer is dropped once the
            // form is destroyed.
            QTimer::singleShot(3000, form, [form, &o] {
                o.messages << QStringLiteral("dialog left open");
                form->done(QDialog::Rejected);
            });
            // The two keys are sent to the grid's view and not to the form, so these cases also
            // cover that the grid lets Enter and Esc reach the dialog's decision.
            switch (close) {
            case Close::Enter:
                QTest::keyClick(form->prices()->view(), Qt::Key_Return);
                break;
            case Close::SelectButton:
                test::ModalDriver::click(form, QStringLiteral("btn_select"));
                break;
            case Close::Esc:
                QTest::keyClick(form->prices()->view(), Qt::Key_Escape);
                break;
            case Close::ReturnButton:
                test::ModalDriver::click(form, QStringLiteral("btn_return"));
                break;
            case Close::Window:
                form->close();
                break;
            }
        });
        // The driver above must already exist here, because nothing after the dialog call runs
        // until the window has been closed.
        MainLookups lookups(db(), m_session);
        o.result = lookups.PrescriptionLensesDialog(section, prescription, eye, previous);
        return o;
    }

private Q_SLOTS:
    // Runs once for the whole class. The tests share this database and add no rows of their own,
    // so their order does not matter to the data.
    void initTestCase()
    {
        // The labels are expected with a decimal comma, as in "SPH : -2,5", so the default locale
        // is fixed instead of taken from the machine.
        QLocale::setDefault(QLocale(QLocale::Greek));
        m_tdb = std::make_unique<test::TestDatabase>();
        // A prescription always belongs to a customer.
        const test::CompanyFixture company = test::makeCompany(db(), QStringLiteral("Α"), QStringLiteral("A"));
        const test::CompanyFixture other = test::makeCompany(db(), QStringLiteral("Β"), QStringLiteral("B"));
        m_session.Company_ID = int(company.company);
        m_session.User_ID = int(company.user);
        m_user = int(company.user);
        test::grantFormRights(db(), company.user, parties::prescriptionFormName(), {QStringLiteral("Store")});
        // Sees the commands sent through this Database and keeps the binds of SelectGlsPrices
        // alone, so the reads around it do not replace them.
        db().onCommand = [](const QString &text, const Binds &values, bool procedure) {
            if (!procedure || text != QLatin1String("SelectGlsPrices"))
                return;
            // Emptied first, so a parameter missing from the new call cannot be answered with the
            // value of an earlier one.
            lastCall().clear();
            for (const Bind &b : values)
                lastCall().insert(b.name, b.value);
        };
        const auto customerOf = [this](qint64 co) {
            return db().scalar(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType) VALUES (:c, 1) RETURNING Customer_id"),
                               {{QStringLiteral("c"), co}})
                .toLongLong();
        };
        const qint64 customer = customerOf(company.company), foreign = customerOf(other.company);
        // Fills four eye columns and leaves the rest out. The left sphere and left diameter are
        // never among them, which is why the left-eye rows below expect SPH 0 and an empty
        // diameter.
        const auto add = [this](qint64 cu, int id, const QVariant &sphR, const QVariant &cylR, const QVariant &decR, const QVariant &cylL) {
            // A null that still knows its type, so an argument given as QVariant() reaches the
            // column as an empty number and not as 0.
            const QVariant null(QMetaType(QMetaType::Double));
            db().exec(QStringLiteral("INSERT INTO CustomersPrescriptions (CustomerPrescription_id, CustomerPrescription_customer_id,"
                                     " customerperscription_sphere_makran_r, customerperscription_cylinder_makran_r, customerperscription_dec_makran_r,"
                                     " customerperscription_cylinder_makran_l) VALUES (:id, :cu, :s, :c, :d, :l)"),
                      {{QStringLiteral("id"), id},
                       {QStringLiteral("cu"), cu},
                       {QStringLiteral("s"), sphR.isValid() ? sphR : null},
                       {QStringLiteral("c"), cylR.isValid() ? cylR : null},
                       {QStringLiteral("d"), decR.isValid() ? decR : null},
                       {QStringLiteral("l"), cylL.isValid() ? cylL : null}});
        };
        // The left cylinder of -2.0 lies on the upper edge of band 02. Prescription 2 has -2.25 on
        // the left, the next quarter, which already falls in band 24.
        add(customer, 1, -2.5, -1.75, 65, -2.0);
        add(customer, 2, 1.0, QVariant(), QVariant(), -2.25);
        add(customer, 3, 0.5, -8.5, 70, QVariant());
        add(customer, 404, -30.0, 0.0, 60, QVariant()); // above every sphere step: no row fits
        add(foreign, 500, 0.0, 0.0, 60, QVariant());    // another company's
        // The row's own id is 1 but it belongs to prescription 2, so a lookup by the wrong column
        // would miss it. Its sphere of -3.25 also differs from the 1.0 in that prescription's
        // makran columns.
        db().exec(QStringLiteral("INSERT INTO CustomersPrescriptionsSun (CustomerPrescriptionSun_id, CustomerPrescriptionSun_CustomerPrescription_id,"
                                 " CustomerPrescriptionSun_sphere_sun_r, CustomerPrescriptionSun_cylinder_sun_r, CustomerPrescriptionSun_dec_sun_r)"
                                 " VALUES (1, 2, -3.25, -4.5, 55)"));
        // Three lens types of three manufacturers (the second without a title), one price
        // row each that fits every eye up to 20 dioptres.
        const struct {
            int type;
            const char *manufacturer, *title;
            double retail, wholesale;
        } lines[] = {{11, "Αλφα", "Μονοεστιακός Λευκός", 40, 20}, {12, "Βήτα", nullptr, 50, 30}, {13, "Γάμμα", "Προοδευτικός Φωτοχρωμικός", 90, 60}};
        for (const auto &l : lines) {
            // Each type gets a manufacturer of its own in the session's company, and its returned
            // id links the type inserted next.
            const qint64 m = db().scalar(QStringLiteral("INSERT INTO ProductsManufacturers (manufacturer_company_id, manufacturer_name) VALUES (:c, :n)"
                                                        " RETURNING manufacturer_id"),
                                         {{QStringLiteral("c"), company.company}, {QStringLiteral("n"), QString::fromUtf8(l.manufacturer)}})
                                 .toLongLong();
            // A missing title is bound as a typed null, not as empty text. The type search below
            // depends on the difference.
            db().exec(QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_id, ManufacturerType_ProductManufacturer_id, ManufacturerType_Title)"
                                     " VALUES (:id, :m, :t)"),
                      {{QStringLiteral("id"), l.type}, {QStringLiteral("m"), m},
                       {QStringLiteral("t"), l.title ? QVariant(QString::fromUtf8(l.title)) : QVariant(QMetaType(QMetaType::QString))}});
            // The diameter range of 0 to 99 takes in all the test eyes, so only the sphere limit
            // of 20 can shut a row out. Prescription 404 has diameter 60, inside the range, and
            // sphere -30, beyond the limit.
            db().exec(QStringLiteral("INSERT INTO GlsPrices (GlPrice_manufacturerType_id, GlPrice_DiametrosFrom, GlPrice_DiametrosTo, GlPrice_Sph,"
                                     " GlPrice_Cyl02_lianikhs, GlPrice_Cyl02_xodrikhs) VALUES (:t, 0, 99, 20, :r, :w)"),
                      {{QStringLiteral("t"), l.type}, {QStringLiteral("r"), l.retail}, {QStringLiteral("w"), l.wholesale}});
        }
        db().exec(QStringLiteral("INSERT INTO GlsAdds (GlAdd_id, GlAdd_Title) VALUES (1, 'Αντιανακλαστική'), (2, 'Σκλήρυνση'), (3, 'Χρωματισμός')"));
        // Type 11 gets two extras, type 13 one and type 12 none. The last row ties an extra to
        // type 99, which has no type row, so the lists must follow the focused type and not just
        // the table.
        db().exec(QStringLiteral("INSERT INTO GlsAddsConnect (GlAddConnect_id, GlAddConnect_GlAdd_id, GlAddConnect_manufacturerType_id,"
                                 " GlAddConnect_price, GlAddConnect_percentage) VALUES (1, 1, 11, 15, 0), (2, 2, 11, 10, 0), (3, 3, 13, 0, 10),"
                                 " (4, 3, 99, 1, 1)"));
    }

    void eyeValuesAndBandReachTheDialogAndThePriceList_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<int>("prescription");
        // 1 reads the columns ending in _r and 2 those ending in _l.
        QTest::addColumn<int>("eye");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("sph");
        QTest::addColumn<QString>("cyl");
        QTest::addColumn<QString>("diam");
        QTest::addColumn<QString>("priceColumn");
        // The number sent for the band is its upper limit: Cyl02 sends 2, Cyl24 sends 4, Cyl46
        // sends 6 and Cyl00 sends 0.
        QTest::addColumn<int>("cylxx");
        const QString far = QStringLiteral(" Σύγκριση φακών βάση τιμοκαταλόγων - [ΜΑΚΡΑΝ]");
        // The cylinder's size picks the band while the label keeps its sign: 1.75 lies above 0 and
        // not above 2, so the column is Cyl02.
        QTest::newRow("right -1.75: band 02, signed labels") << "makran_active" << 1 << 1 << far << "SPH : -2,5" << "CYL : -1,75"
                                                              << "Διάμετρος : 65" << "Cyl02" << 2;
        // The right eye of the same prescription has sphere -2.5 and diameter 65, so a mixed-up
        // side would show in the labels at once.
        QTest::newRow("left -2.00 reads only the left columns") << "makran_active" << 1 << 2 << far << "SPH : 0" << "CYL : -2"
                                                                << "Διάμετρος : " << "Cyl02" << 2;
        QTest::newRow("left -2.25: band 24") << "makran_active" << 2 << 2 << far << "SPH : 0" << "CYL : -2,25" << "Διάμετρος : "
                                             << "Cyl24" << 4;
        // An empty cylinder is shown and priced as 0, while an empty diameter stays blank.
        QTest::newRow("empty cylinder and diameter") << "makran_active" << 2 << 1 << far << "SPH : 1" << "CYL : 0" << "Διάμετρος : "
                                                     << "Cyl00" << 0;
        // Past 8 there is no band. The price list is asked with 0, the same as for an eye without
        // cylinder, and only the empty column name tells the two apart.
        QTest::newRow("-8.50: no price column") << "makran_active" << 3 << 1 << far << "SPH : 0,5" << "CYL : -8,5"
                                                << "Διάμετρος : 70" << "" << 0;
        QTest::newRow("sun reads the sunglasses row") << "sun_active" << 2 << 1 << " Σύγκριση φακών βάση τιμοκαταλόγων - [ΗΛΙΟΥ]"
                                                      << "SPH : -3,25" << "CYL : -4,5" << "Διάμετρος : 55" << "Cyl46" << 6;
        // No prescription 77 is stored. The window still opens, with zeros for the eye.
        QTest::newRow("prescription without row") << "makran_active" << 77 << 1 << far << "SPH : 0" << "CYL : 0" << "Διάμετρος : "
                                                  << "Cyl00" << 0;
        // For a section it does not know, the form reads no eye at all, so the labels end after
        // the colon instead of showing 0 as they do for a missing row.
        QTest::newRow("unknown section keeps the plain caption") << "other_active" << 1 << 1 << LensCompareText::Title << "SPH : "
                                                                 << "CYL : " << "Διάμετρος : " << "Cyl00" << 0;
    }

    void eyeValuesAndBandReachTheDialogAndThePriceList()
    {
        QFETCH(QString, section);
        QFETCH(int, prescription);
        QFETCH(int, eye);
        QFETCH(QString, caption);
        QFETCH(QString, sph);
        QFETCH(QString, cyl);
        QFETCH(QString, diam);
        QFETCH(QString, priceColumn);
        QFETCH(int, cylxx);
        const Outcome o = run(section, prescription, eye, 0);
        // An empty list also shows that the three-second fallback did not have to close the
        // window.
        QCOMPARE(o.messages, QStringList());
        QCOMPARE(o.dialogs, 1);
        QCOMPARE(o.caption, caption);
        QCOMPARE(o.sph, sph);
        QCOMPARE(o.cyl, cyl);
        QCOMPARE(o.diam, diam);
        QCOMPARE(o.priceColumn, priceColumn);
        // The hook holds the binds of the call this run made, so these checks cover what was sent,
        // beside what the window showed.
        QCOMPARE(lastCall().value(QStringLiteral("@CYLXX")).toInt(), cylxx);
        QCOMPARE(lastCall().value(QStringLiteral("@Type")).toString(), section);
        QCOMPARE(lastCall().value(QStringLiteral("@R_L")).toInt(), eye);
        QCOMPARE(lastCall().value(QStringLiteral("@CustomerPrescription_id")).toInt(), prescription);
        QCOMPARE(lastCall().value(QStringLiteral("@User_id")).toInt(), m_user);
    }

    void closingDecidesTheChoice_data()
    {
        QTest::addColumn<int>("prescription");
        QTest::addColumn<int>("previous");
        QTest::addColumn<Close>("close");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("messages");
        const QStringList none;
        const QStringList missing{LensCompareText::PreviousTypeMissing};
        // Type 11 stands in the first row, so taking the row focused at the start gives 11.
        QTest::newRow("no previous: first row, Enter") << 1 << 0 << Close::Enter << -1 << 11 << none;
        // 0 and -1 both count as no previous type, and neither brings the message that the type is
        // missing.
        QTest::newRow("previous -1: first row, no message") << 1 << -1 << Close::Enter << -1 << 11 << none;
        QTest::newRow("previous type focused") << 1 << 13 << Close::SelectButton << -1 << 13 << none;
        // No price row has type 99, so the user is told once and the focus falls back to the first
        // row.
        QTest::newRow("previous type gone: said once, first row") << 1 << 99 << Close::Enter << -1 << 11 << missing;
        QTest::newRow("the row the user moved to") << 1 << 0 << Close::Enter << 1 << 12 << none;
        // Type 13 has the focus when Esc is pressed, yet the result is 0 and not 13: leaving the
        // window does not hand back the previous type.
        QTest::newRow("Esc is no choice") << 1 << 13 << Close::Esc << -1 << 0 << none;
        QTest::newRow("return button is no choice") << 1 << 0 << Close::ReturnButton << -1 << 0 << none;
        // The title bar's close is no choice either: a user who closes the window has not
        // picked the row that happened to be focused.
        QTest::newRow("closing the window is no choice") << 1 << 13 << Close::Window << -1 << 0 << none;
        // Prescription 404 fits no price row, so there is no focused type for Enter to return.
        QTest::newRow("empty list: Enter is no choice") << 404 << 0 << Close::Enter << -1 << 0 << none;
    }

    void closingDecidesTheChoice()
    {
        QFETCH(int, prescription);
        QFETCH(int, previous);
        QFETCH(Close, close);
        QFETCH(int, row);
        QFETCH(int, result);
        QFETCH(QStringList, messages);
        const Outcome o = run(QStringLiteral("makran_active"), prescription, 1, previous, close, row);
        QCOMPARE(o.dialogs, 1);
        QCOMPARE(o.messages, messages);
        QCOMPARE(o.result, result);
    }

    // Another company's prescription is refused by the price list's reads: the system error,
    // no dialog, no choice.
    void aRefusedPrescriptionShowsTheSystemErrorAndChoosesNothing_data()
    {
        QTest::addColumn<int>("prescription");
        // Prescription 500 hangs from a customer of the second company, while the session's user
        // belongs to the first.
        QTest::newRow("another company's") << 500;
    }

    void aRefusedPrescriptionShowsTheSystemErrorAndChoosesNothing()
    {
        QFETCH(int, prescription);
        const Outcome o = run(QStringLiteral("makran_active"), prescription, 1, 0);
        QCOMPARE(o.dialogs, 0);
        QCOMPARE(o.result, 0);
        QString text = PickText::SystemError;
        // The box gives its text with plain line feeds, so the constant's line ends are brought to
        // the same form before comparing.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        QCOMPARE(o.messages, QStringList{text});
    }

    void extrasFollowTheFocusedLensType()
    {
        // Set for this one run and cleared after it, so the two runs that follow do not write over
        // the picture.
        m_shot = QStringLiteral("hB-test-lens-comparison.png");
        // The extras are read before the window closes, so Esc is enough: the previous type alone
        // puts the focus on the wanted row.
        const Outcome first = run(QStringLiteral("makran_active"), 1, 1, 11, Close::Esc);
        m_shot.clear();
        QCOMPARE(first.extras, (QStringList{QStringLiteral("Αντιανακλαστική"), QStringLiteral("Σκλήρυνση")}));
        const Outcome third = run(QStringLiteral("makran_active"), 1, 1, 13, Close::Esc);
        QCOMPARE(third.extras, QStringList{QStringLiteral("Χρωματισμός")});
        const Outcome second = run(QStringLiteral("makran_active"), 1, 1, 12, Close::Esc);
        QCOMPARE(second.extras, QStringList());
    }

    void wholesaleViewTogglesBackToWhereItStarted_data()
    {
        QTest::addColumn<int>("prescription");
        QTest::addColumn<bool>("changes");
        QTest::newRow("band 02") << 1 << true;
        QTest::newRow("no band above 8") << 3 << false;
    }

    void wholesaleViewTogglesBackToWhereItStarted()
    {
        QFETCH(int, prescription);
        QFETCH(bool, changes);
        TPrescriptionLenses_form form;
        // Fills a form directly, without the blocking dialog, so the test can click and read in
        // turns. The user is passed by hand because no session takes part here.
        FillPrescriptionLenses(&form, db(), m_user, QStringLiteral("makran_active"), prescription, 1, 0);
        // Width and price column are noted before the first click, as the state the second click
        // must bring back.
        const int width = form.width();
        const QString retail = form.visiblePriceColumn();
        auto *picture = form.findChild<QToolButton *>(QStringLiteral("Wholesale_img"));
        QVERIFY(picture);
        picture->click();
        // With cylinder -8.5 there is no band and so no wholesale column to show; the click must
        // leave both the view and the width alone.
        QCOMPARE(form.showsWholesale(), changes);
        QCOMPARE(form.width(), changes ? width + 150 : width);
        if (changes) {
            // The helper takes the two digits of the band, so "02" matches the Cyl02 column that
            // prescription 1 gets from its cylinder of -1.75.
            QVERIFY(form.prices()->isColumnVisible(TPrescriptionLenses_form::wholesaleField(QStringLiteral("02"))));
            QVERIFY(form.prices()->isColumnVisible(TPrescriptionLenses_form::profitField(QStringLiteral("02"))));
        }
        picture->click();
        QCOMPARE(form.showsWholesale(), false);
        QCOMPARE(form.width(), width);
        QCOMPARE(form.visiblePriceColumn(), retail);
    }

    void typeSearchKeepsTitlesHoldingTheText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<int>>("types");
        // The title holds "Φωτοχρ" with small letters after the first, and in its second word, so
        // the match ignores case and may start anywhere.
        QTest::newRow("inside the title, any case") << "ΦΩΤΟΧΡ" << QList<int>{13};
        QTest::newRow("shared word") << "εστιακ" << QList<int>{11};
        // Type 12 has a null title, so it stays out even when the search text is empty; only 11
        // and 13 have a title to compare.
        QTest::newRow("cleared: every row with a title") << "" << QList<int>{11, 13};
        QTest::newRow("nothing matches") << "χχχ" << QList<int>{};
    }

    void typeSearchKeepsTitlesHoldingTheText()
    {
        QFETCH(QString, text);
        QFETCH(QList<int>, types);
        TPrescriptionLenses_form form;
        FillPrescriptionLenses(&form, db(), m_user, QStringLiteral("makran_active"), 1, 1, 0);
        // QLineEdit signals a change only when the text differs. Putting in "x" first makes the
        // empty text of the cleared case a real change, so the filter runs for it too.
        form.searchBox()->setText(QStringLiteral("x"));
        form.searchBox()->setText(text);
        QList<int> shown;
        DataGrid *grid = form.prices();
        // The model still holds the rows the filter hides. Focus does not settle on a hidden row,
        // so focusedRow() equals r only for a row that is shown, and that is how the visible types
        // are collected.
        for (int r = 0; r < form.pricesModel()->rowCount(); ++r) {
            grid->setFocusedRow(r);
            if (grid->focusedRow() == r)
                shown << form.pricesModel()->value(r, form.pricesModel()->columnIndex(QStringLiteral("ManufacturerType_id"))).toInt();
        }
        QCOMPARE(shown, types);
        // The grid's own count must agree with the rows found by moving the focus.
        QCOMPARE(grid->filteredRowCount(), int(types.size()));
    }
};

KOVIRA_DB_TEST_MAIN(TestLensCompareForm)
#include "tdb_lenscompare_form.moc"
