// The supplier index over a real database: the customer index's form with the supplier
// criteria, columns and actions. "Μη Ενεργοί" in both grid modes, the company and shop
// scope, the supplier lookups of the code and name boxes, the no-filter question in the
// ordinary grid only, and the labels on Letter paper holding exactly the grid's suppliers.
#include "parties/ui/TcustomersAdvSearch_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include "core/model/grid/BackgroundDataset.h"
#include "core/model/grid/GridModel.h"
#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::parties;
using namespace kovira::test;

namespace {
// Takes a char pointer, not a literal as QStringLiteral does, so it also converts names picked
// from an array at run time, as the last loop of labels() does.
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// One database serves the whole run: initTestCase() fills it, and each test or data row opens its
// own form on it through open(). That form's message boxes and print previews are replaced by
// callbacks that write to shown and printed, so no dialog waits for a user and the tests read the
// outcome from those two lists. init() empties them before each row.
class TestSupplierIndex : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Serves as the workstation's folder and takes the exported PDF; QTemporaryDir deletes it with
    // the test object.
    QTemporaryDir m_home;
    CompanyFixture m_a, m_b;
    // A shop of company A that open() leaves out of visibleShops.
    qint64 m_hiddenShop = 0;
    // Its size also numbers the codes in add(), so the last names must differ: a repeated name
    // would not enlarge the hash and the next party would get the same code again.
    QHash<QString, qint64> m_ids; // by last name
    // The texts of the message boxes, in the order they came up.
    QStringList shown;
    // Copies of the print jobs handed to showPrint, kept so that they can be rendered again.
    QList<CardPrint> printed;

    // Valid only once initTestCase() has created the database. If the engine is absent, the skip
    // there makes Qt Test skip the test functions too, so the null pointer is not reached.
    Database &db() { return m_tdb->db(); }

    // Builds the form for company A's user. Mode 0 is the ordinary grid, 1 the server mode; answer
    // is what each message box returns, with Yes as the default so that a search without criteria
    // goes ahead.
    std::unique_ptr<TSuppliersAdvSearch_form> open(int mode, int answer = mrYes, const QString &user = QString())
    {
        CustomerIndexSession ses;
        ses.userName = user;
        ses.gridMode = mode;
        ses.companyId = m_a.company;
        ses.userId = m_a.user;
        // Only shop1 and shop2 are listed, so the supplier of m_hiddenShop must stay out of the
        // results even though the company matches.
        ses.visibleShops = QStringLiteral("%1,%2").arg(m_a.shop1).arg(m_a.shop2);
        auto form = std::make_unique<TSuppliersAdvSearch_form>(db(), ses);
        // The unique_ptr owns the form. With the attribute left on, the close() in layoutPerMode()
        // would hand it to Qt for deletion as well.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Records the text and answers at once instead of opening a modal box. The answer is
        // captured by value because the callback outlives this call.
        form->messageBox = [this, answer](const QString &, const QString &, const QString &text, bool, bool, bool, const QString &) {
            shown << text;
            return answer;
        };
        form->showPrint = [this](CardPrint &p) { printed << p; };
        return form;
    }

    // Sorted, so comparisons do not depend on the row order of the grid. Duplicates are kept, so a
    // supplier listed twice fails the comparison.
    QStringList names(const GridDataModel &m)
    {
        QStringList out;
        const int col = m.columnIndex(QStringLiteral("Customer_Lastname"));
        for (int r = 0; r < m.rowCount(); ++r)
            out << m.value(r, col).toString();
        out.sort();
        return out;
    }

    // Renders a captured job to a PDF and reads it back: with boxes the text goes to wordsAt() for
    // positions, without them it is searched for plain words. A failed export comes back as text,
    // so it shows up as a failed check on the content. Each call writes the same file name.
    QString pdfOf(const CardPrint &p, bool boxes)
    {
        report::ReportDocument doc(p.layout, p.data, p.options);
        const QString pdf = m_home.filePath(QStringLiteral("suppliers.pdf"));
        QString error;
        if (!doc.exportPdf(pdf, &error))
            return QStringLiteral("ERROR: ") + error;
        return pdfText(pdf, boxes);
    }

    void add(const QString &name, qint64 company, qint64 shop, int type, bool notActive, const QString &zip)
    {
        // The code uses the hash's size before the insertion: Αλφα gets P0, Βήτα P1, Γάμμα P2.
        // lookups_data() expects these codes and the " ΑΕ" ending of the first name, so changing
        // the order of the add() calls changes its expected values.
        m_ids.insert(name, addParty(db(), company, shop, type,
                                    {{QStringLiteral("Customer_Code"), QStringLiteral("P%1").arg(m_ids.size())},
                                     {QStringLiteral("Customer_Lastname"), name},
                                     {QStringLiteral("Customer_Firstname"), name + s(" ΑΕ")},
                                     {QStringLiteral("Customer_Address"), s("Οδός ") + name},
                                     {QStringLiteral("Customer_District"), s("Περιοχή")},
                                     {QStringLiteral("Customer_Zipcode"), zip},
                                     {QStringLiteral("Customer_City"), s("Πόλη")},
                                     {QStringLiteral("Customer_NotActive"), notActive ? 1 : 0}}));
    }

private slots:
    void initTestCase()
    {
        if (!engineAvailable())
            QSKIP("engine not available");
        // Set before any form opens, so the tests work in the temporary folder from the start.
        Workstation::setFolder(m_home.path());
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        // The shop belongs to company A, so only the shop scope can keep its supplier out, not the
        // company scope.
        m_hiddenShop = insertId(db(), QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'A9', 'A9') RETURNING shop_id"),
                                {{QStringLiteral("c"), m_a.company}});
        // The three suppliers the user may see. Αλφα is the only active one, and Βήτα is in the
        // second visible shop, so a search limited to the first shop would lose it.
        add(s("Αλφα"), m_a.company, m_a.shop1, 2, false, QStringLiteral("30000"));
        add(s("Βήτα"), m_a.company, m_a.shop2, 2, true, QStringLiteral("10000"));
        add(s("Γάμμα"), m_a.company, m_a.shop1, 2, true, QStringLiteral("20000"));
        // This party and the next two are stored as not active, so they pass the "not active"
        // filter and only their type, shop or company can exclude them.
        add(s("Πελάτης"), m_a.company, m_a.shop1, 1, true, QStringLiteral("40000"));   // a customer, not a supplier
        add(s("Κρυφός"), m_a.company, m_hiddenShop, 2, true, QStringLiteral("50000")); // a shop the user does not see
        add(s("Ξένος"), m_b.company, m_b.shop1, 2, true, QStringLiteral("60000"));     // another company
    }

    void init()
    {
        // Qt Test calls init() before each data row as well, so the counts and texts checked later
        // belong to that row alone.
        shown.clear();
        printed.clear();
    }

    // "Ενεργοί :" in both grids: only the suppliers of the user's company and shops.
    void activity_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("activity");
        QTest::addColumn<QStringList>("found");
        // Written in the sorted order that names() returns, because QCOMPARE on lists also
        // compares positions.
        const QStringList all{s("Αλφα"), s("Βήτα"), s("Γάμμα")};
        // The activity numbers are indexes of the combo box: 0 all, 1 not active, 2 active. Both
        // modes must find the same suppliers.
        for (int mode : {0, 1}) {
            const char *m = mode ? "server" : "ordinary";
            QTest::newRow(qPrintable(QStringLiteral("%1 all").arg(m))) << mode << 0 << all;
            QTest::newRow(qPrintable(QStringLiteral("%1 not active").arg(m))) << mode << 1 << QStringList{s("Βήτα"), s("Γάμμα")};
            QTest::newRow(qPrintable(QStringLiteral("%1 active").arg(m))) << mode << 2 << QStringList{s("Αλφα")};
        }
    }
    void activity()
    {
        QFETCH(int, mode);
        QFETCH(int, activity);
        QFETCH(QStringList, found);
        auto form = open(mode);
        // Must come before the refresh, which runs the search with the criteria as they stand.
        qobject_cast<QComboBox *>(form->control(QStringLiteral("ActiveCustomer")))->setCurrentIndex(activity);
        form->refresh_btnClick();
        // The model is null when no search was made; the messages shown are then printed as the
        // reason. In the ordinary grid the "all" row has no criterion, and the default Yes of
        // open() lets it through.
        QVERIFY2(form->resultModel(), qPrintable(shown.join(u'|')));
        QCOMPARE(names(*form->resultModel()), found);
        QCOMPARE(form->grid()->objectName(), QStringLiteral("SuppliersAdvSearch_grid"));
    }

    // The supplier's own criteria and captions: "Επωνυμία" over the last name, no customer-only
    // criterion; the shown columns are the supplier's.
    void suppliersCriteriaAndColumns()
    {
        auto form = open(0);
        QVERIFY(form->control(QStringLiteral("geocode")));
        // control() gives null for a name the form does not have, which is how the absence of the
        // customer's criteria is proved.
        for (const char *customerOnly : {"sex", "start_age", "EntranceDate1", "nosms", "job", "day", "HasHearings", "PrescriptionsSearch_btn"})
            QVERIFY2(!form->control(QLatin1String(customerOnly)), customerOnly);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("name_edit_lbl"))->text(), s("Επωνυμία :"));
        // Lower case and without the accent, yet it must find Γάμμα: the search ignores both and
        // accepts part of the name.
        qobject_cast<QLineEdit *>(form->control(QStringLiteral("name_edit")))->setText(s("γαμ"));
        form->refresh_btnClick();
        QVERIFY(form->resultModel());
        QCOMPARE(names(*form->resultModel()), QStringList{s("Γάμμα")});
        // value(0) yields an empty string on an empty list, so the test fails with a comparison
        // instead of an out-of-range access.
        QCOMPARE(form->grid()->visibleFields().value(0), QStringLiteral("Customer_Code"));
        QVERIFY(form->grid()->visibleFields().contains(QStringLiteral("Customer_VouchersSum")));
        QVERIFY(!form->grid()->visibleFields().contains(QStringLiteral("Customer_Firstname")));
        // The right button offers SMS and the label queue only; no activation.
        QMenu *menu = form->rowMenu();
        // The whole list is compared, so an extra action, a separator with its empty object name
        // or another order fails as well.
        QStringList actions;
        for (QAction *a : menu->actions())
            actions << a->objectName();
        QCOMPARE(actions, (QStringList{QStringLiteral("SMS_btn"), QStringLiteral("LabelsQueue_popup")}));
        // rowMenu() leaves the menu to its caller.
        delete menu;
        // With a row selected, the -1 of setActive() cannot come from an empty selection.
        form->grid()->selectRows({0});
        QCOMPARE(form->setActive(false), -1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT Customer_NotActive FROM Customers WHERE Customer_id = :i"), {{QStringLiteral("i"), m_ids.value(s("Γάμμα"))}})
                     .toInt(),
                 1);
    }

    // A search without criteria asks first in the ordinary grid only; "No" searches nothing.
    void noFilterQuestion_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        // -1 means that there is no result model at all, as opposed to a search that found 0 rows.
        QTest::addColumn<int>("rows");
        QTest::newRow("ordinary yes") << 0 << int(mrYes) << true << 3;
        QTest::newRow("ordinary no") << 0 << int(mrNo) << true << -1;
        // The answer is No on purpose: if the question were asked here, the search would stop and
        // the 3 rows would be missing.
        QTest::newRow("server mode") << 1 << int(mrNo) << false << 3;
    }
    void noFilterQuestion()
    {
        QFETCH(int, mode);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(int, rows);
        auto form = open(mode, answer);
        form->refresh_btnClick();
        // The messages are joined so that one contains() covers them all, and the result is false
        // when none was shown.
        QCOMPARE(shown.join(u'|').contains(s("όλους τους καταχωρημένους προμηθευτές")), asked);
        QCOMPARE(form->resultModel() ? form->resultModel()->rowCount() : -1, rows);
    }

    // The code and name boxes' lookup reads the chosen supplier: code, name and distinctive
    // title filled; a cancelled lookup changes nothing.
    void lookups_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("filled"); // code, name, distinctive title
        // An empty "chosen" in the later rows stands for a cancelled lookup: the typed text then
        // stays in its box and the other two remain empty.
        QTest::newRow("code box, supplier") << "code_edit" << s("Βήτα") << QStringList{"P1", s("Βήτα"), s("Βήτα ΑΕ")};
        QTest::newRow("name box, supplier") << "name_edit" << s("Γάμμα") << QStringList{"P2", s("Γάμμα"), s("Γάμμα ΑΕ")};
        QTest::newRow("code box, cancelled") << "code_edit" << QString() << QStringList{"typed", "", ""};
        QTest::newRow("name box, cancelled") << "name_edit" << QString() << QStringList{"", "typed", ""};
    }
    void lookups()
    {
        QFETCH(QString, box);
        QFETCH(QString, chosen);
        QFETCH(QStringList, filled);
        auto form = open(0);
        QString asked;
        // Stands in for the lookup window: it notes the text it was opened with and returns the
        // chosen supplier's id, or 0 for a cancel. The captures by reference hold because it is
        // called during the key click below, while the locals live.
        form->pickCustomer = [&](const QString &text) {
            asked = text;
            return chosen.isEmpty() ? 0 : m_ids.value(chosen);
        };
        auto *edit = qobject_cast<QLineEdit *>(form->control(box));
        edit->setText(QStringLiteral("typed"));
        // Return in the box is what starts the lookup, with the box's text as its argument.
        QTest::keyClick(edit, Qt::Key_Return);
        QCOMPARE(asked, QStringLiteral("typed"));
        QStringList got;
        // Read in the order of the "filled" column whichever box was used, so a value put in the
        // wrong box is noticed.
        for (const char *n : {"code_edit", "name_edit", "first_name"})
            got << qobject_cast<QLineEdit *>(form->control(QLatin1String(n)))->text();
        QCOMPARE(got, filled);
    }

    // A column hidden in one grid mode stays hidden when the window opens again in that mode,
    // and the other mode keeps its own layout.
    void layoutPerMode()
    {
        // All three windows of this test share this user name; the other tests open theirs with an
        // empty one.
        const QString user = QStringLiteral("layout_user");
        {
            auto form = open(0, mrYes, user);
            form->refresh_btnClick();
            QVERIFY(form->resultModel());
            // Shows that the column is visible before it is hidden; otherwise the later check in
            // mode 0 would prove nothing.
            QVERIFY(form->grid()->visibleFields().contains(QStringLiteral("Customer_Fax")));
            form->grid()->setColumnVisible(QStringLiteral("Customer_Fax"), false);
            // Closed as a user would close it, and destroyed at the end of the block, before the
            // next window opens.
            form->close();
        }
        for (int mode : {0, 1}) {
            auto form = open(mode, mrYes, user);
            form->refresh_btnClick();
            QVERIFY(form->resultModel());
            // Mode 0 must still hide the column, and mode 1, where nothing was hidden, must still
            // show it.
            QCOMPARE(form->grid()->visibleFields().contains(QStringLiteral("Customer_Fax")), mode == 1);
        }
    }

    // The labels and the detailed list print the grid's suppliers in both modes (server mode:
    // the print dataset), on Letter paper, at the sheet's millimetres.
    void labels_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("secondX"); // where the second label starts on the page
        QTest::addColumn<double>("firstY");  // the first label's name
        for (int mode : {0, 1}) {
            const char *m = mode ? "server" : "ordinary";
            // Positions are in millimetres from the page's corner: the first name is expected at
            // 14.732 + 6.35 = 21.082 here and at 12.7 + 2.4 = 15.1 with three columns.
            QTest::newRow(qPrintable(QStringLiteral("%1 2 columns").arg(m))) << mode << 2 << 112.776 << 14.732 + 6.35;
            QTest::newRow(qPrintable(QStringLiteral("%1 3 columns").arg(m))) << mode << 3 << 74.676 << 12.7 + 2.4;
        }
    }
    void labels()
    {
        QFETCH(int, mode);
        QFETCH(int, columns);
        QFETCH(double, secondX);
        QFETCH(double, firstY);
        auto form = open(mode);
        // Not active leaves Βήτα and Γάμμα: two labels, which the check of the second label needs,
        // and it keeps Αλφα out for the last loop.
        qobject_cast<QComboBox *>(form->control(QStringLiteral("ActiveCustomer")))->setCurrentIndex(1);
        form->refresh_btnClick();
        QVERIFY(form->resultModel());
        const QStringList grid = names(*form->resultModel());
        form->printZipLabels(columns);
        QCOMPARE(printed.size(), 1);
        QVERIFY2(printed.first().ok(), qPrintable(printed.first().error));
        // Refers into the printed list, so it must not be used after printed.clear() further down.
        const CardPrint &p = printed.first();
        // Compared in whole tenths of a millimetre to avoid an exact floating-point test: 215.9
        // mm, the width of Letter paper, becomes 2159.
        QCOMPARE(qRound(p.layout.pageSizeMm().width() * 10), 2159);
        QCOMPARE(p.options.documentName, s("Εκτύπωση Ετικέτας"));
        QStringList labelled;
        for (int r = 0; r < p.data.main.rowCount(); ++r)
            labelled << p.data.main.value(r, QStringLiteral("Customer_Lastname")).toString();
        labelled.sort();
        QCOMPARE(labelled, grid);
        const QString boxes = pdfOf(p, true);
        // Taken in the print data's own order, not from the sorted list, because row 0 fills the
        // first label and row 1 the one beside it.
        const QString firstName = p.data.main.value(0, QStringLiteral("Customer_Lastname")).toString();
        const QString secondName = p.data.main.value(1, QStringLiteral("Customer_Lastname")).toString();
        // A word that is not found gives (-1, -1), which lies outside the tolerance of the checks
        // below.
        const QPointF first = wordsAt(boxes, firstName).value(0, QPointF(-1, -1));
        const QPointF second = wordsAt(boxes, secondName).value(0, QPointF(-1, -1));
        // The second label's expected start minus this margin is the step between columns: 112.776
        // - 17.526 = 95.25 mm, or 74.676 - 4.826 = 69.85 mm.
        const double left = columns == 2 ? 17.526 : 4.826;
        QVERIFY2(qAbs(first.x() - left) < 1.0, qPrintable(QString::number(first.x())));
        QVERIFY2(qAbs(first.y() - firstY) < 1.5, qPrintable(QString::number(first.y())));
        QVERIFY2(qAbs(second.x() - secondX) < 1.0, qPrintable(QString::number(second.x())));
        // Both labels must stand in the same row, so their heights are compared with each other
        // under a tighter tolerance.
        QVERIFY2(qAbs(second.y() - first.y()) < 0.5, qPrintable(QString::number(second.y())));
        // Pictures are saved only on request, and from one mode only, since both modes would write
        // the same file names.
        if (mode == 1 && qEnvironmentVariableIsSet("KOVIRA_SHOTS")) {
            report::ReportDocument doc(p.layout, p.data, p.options);
            doc.pageImage(0, 60).save(QDir(qEnvironmentVariable("KOVIRA_SHOTS")).filePath(QStringLiteral("supplier-labels-%1.png").arg(columns)));
        }

        // Without this the label job would still be counted and first() would return it instead of
        // the list.
        printed.clear();
        form->printResults();
        QCOMPARE(printed.size(), 1);
        QVERIFY2(printed.first().ok(), qPrintable(printed.first().error));
        const QString text = pdfOf(printed.first(), false);
        QVERIFY(text.contains(s("Αποτελέσματα Αναζήτησης Προμηθευτών")));
        for (const QString &n : grid)
            QVERIFY2(text.contains(n), qPrintable(text));
        // Αλφα is excluded by the activity filter; the others by their type, shop and company.
        for (const char *n : {"Αλφα", "Πελάτης", "Κρυφός", "Ξένος"})
            QVERIFY2(!text.contains(s(n)), n);
    }
};

KOVIRA_DB_TEST_MAIN(TestSupplierIndex)
#include "tdb_supplier_index.moc"
