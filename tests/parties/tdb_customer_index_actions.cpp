// The customer index's actions on its results over a real database: activation and
// deactivation of the selected customers (one call, the user's company and visible shops
// only), the label queue, and the zip-code labels in two and three columns printed to PDF
// and read back with pdftotext, with a layout saved to RTMs/ replacing the built-in one.
#include "parties/ui/TcustomersAdvSearch_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/PdfText.h"
#include "tests/support/TestMain.h"

#include "core/model/session/Workstation.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "core/model/grid/GridModel.h"
#include "core/model/grid/ServerModeModel.h"
#include "core/model/grid/IdLists.h"
#include "parties/procedures/CustomerIndexActions.h"
#include "reports/model/ReportTemplate.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::parties;
using namespace kovira::test;

namespace {
// Decodes Greek literals as UTF-8. It takes a plain pointer so that it also works on the `const
// char *` names that detailedList loops over.
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

// All tests share one database and one set of customers, built once in initTestCase. Each test
// opens its own form through open(), runs search(), performs the action, then checks the return
// value, the database, `shown` or `printed`. Only the active flags and the two recorders are reset
// between tests. Balances, phone numbers and queued labels stay as a test left them, so a new test
// must set up or clear those itself.
class TestCustomerIndexActions : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Serves as the workstation folder, holding RTMs/ and the exported labels.pdf. The directory
    // is deleted together with the test object.
    QTemporaryDir m_home;
    // The session user always belongs to m_a. m_b exists to supply a customer that the user's
    // actions must leave alone.
    CompanyFixture m_a, m_b;
    qint64 m_hiddenShop = 0;
    // The order is that of insertion: zip codes 54622, 10563, 26221. The second customer is in
    // shop2 and the others in shop1, and labelQueue depends on that.
    QList<qint64> m_visible; // company A, visible shops, with an address
    // m_noAddress is in a visible shop, so it counts in searches and raises the expected total to
    // four, although it is not in m_visible. m_hidden fails only the shop condition and m_other
    // belongs to the other company.
    qint64 m_noAddress = 0, m_hidden = 0, m_other = 0;
    // Texts of the messages a form raised, in order. init() empties it, and a test that asserts
    // silence must also clear what its own search added.
    QStringList shown;
    QList<CardPrint> printed;

    Database &db() { return m_tdb->db(); }

    // Builds a form for company A's user with shop1 and shop2 visible and m_hiddenShop left out.
    // `answer` is returned for every message the form raises, so a confirmation is decided before
    // the action starts. `mode` becomes the session's grid mode.
    std::unique_ptr<TcustomersAdvSearch_form> open(int answer = mrYes, int mode = 0)
    {
        CustomerIndexSession ses;
        ses.gridMode = mode;
        ses.companyId = m_a.company;
        ses.userId = m_a.user;
        ses.visibleShops = QStringLiteral("%1,%2").arg(m_a.shop1).arg(m_a.shop2);
        auto form = std::make_unique<TcustomersAdvSearch_form>(db(), ses);
        // The unique_ptr owns the form. If closing also deleted it, it would be destroyed twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Replaces the dialog with a recorder, so the test runs without anyone to press a button.
        form->messageBox = [this, answer](const QString &, const QString &, const QString &text, bool, bool, bool, const QString &) {
            shown << text;
            return answer;
        };
        // Keeps a copy of the print job instead of showing it, so pdfOf() can export it later,
        // more than once if needed.
        form->showPrint = [this](CardPrint &p) { printed << p; };
        return form;
    }

    // A search with "Ενεργοί" set to `activity`; the rows found.
    int search(TcustomersAdvSearch_form &form, int activity)
    {
        // Index 2 finds active customers and index 1 inactive ones. Tests that do not care about
        // the flag pass 0, which finds all four visible customers.
        qobject_cast<QComboBox *>(form.control(QStringLiteral("ActiveCustomer")))->setCurrentIndex(activity);
        form.refresh_btnClick();
        // A form without a result model counts as zero rows, so a failed search shows up as a
        // wrong count instead of a null dereference.
        return form.resultModel() ? form.resultModel()->rowCount() : 0;
    }

    // Reads the flag straight from the table, independently of the form and the procedure under
    // test. A NULL flag reads as 0, that is, active.
    int notActive(qint64 id)
    {
        return db().scalar(QStringLiteral("SELECT COALESCE(Customer_NotActive, 0) FROM Customers WHERE Customer_id = :i"), {{QStringLiteral("i"), id}})
            .toInt();
    }

    // Has no WHERE clause on purpose: the hidden shop's and the other company's customers are
    // reset too, since setCustomerNotActive checks their flags as well.
    void resetFlags() { db().exec(QStringLiteral("UPDATE Customers SET Customer_NotActive = 0")); }

    // Exports the job and returns the text read back from the PDF. With `boxes` the result carries
    // word positions, in the form wordsAt() reads. An export error is returned as text, so it
    // appears in the message of whichever check then fails. Every call overwrites the same file,
    // which is harmless because the text is read before returning.
    QString pdfOf(const CardPrint &p, bool boxes)
    {
        report::ReportDocument doc(p.layout, p.data, p.options);
        const QString pdf = m_home.filePath(QStringLiteral("labels.pdf"));
        QString error;
        if (!doc.exportPdf(pdf, &error))
            return QStringLiteral("ERROR: ") + error;
        return pdfText(pdf, boxes);
    }

private slots:
    void initTestCase()
    {
        // Skipping here returns before the database is created, which leaves m_tdb null.
        if (!engineAvailable())
            QSKIP("engine not available");
        // Must come before any printing, because saved layouts are looked up under this folder.
        // RTMs/ is created here since opening a QFile for writing does not create missing
        // directories.
        Workstation::setFolder(m_home.path());
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("RTMs"))));
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        // The shop belongs to company A, so its customer can be excluded only by the visible-shops
        // rule and not by the company rule.
        m_hiddenShop = insertId(db(), QStringLiteral("INSERT INTO Shops (shop_company_id, shop_code, shop_name) VALUES (:c, 'A9', 'A9') RETURNING shop_id"),
                                {{QStringLiteral("c"), m_a.company}});
        // Inserted out of zip-code order; the labels must sort them.
        const QList<QStringList> people{{"Κ1", "Ζαχαρίου", "Άννα", "Τσιμισκή", "20", "Κέντρο", "54622", "Θεσσαλονίκη"},
                                        {"Κ2", "Βασιλείου", "Πέτρος", "Ερμού", "5", "Πλάκα", "10563", "Αθήνα"},
                                        {"Κ3", "Γεωργίου", "Δήμητρα", "Κορίνθου", "8", "Κέντρο", "26221", "Πάτρα"}};
        // The size is read before the new id is appended, so it is 0, 1, 2 over the three passes
        // and only the second customer goes to shop2.
        for (const QStringList &p : people)
            m_visible << addParty(db(), m_a.company, m_visible.size() == 1 ? m_a.shop2 : m_a.shop1, 1,
                                  {{QStringLiteral("Customer_Code"), p.at(0)}, {QStringLiteral("Customer_Lastname"), p.at(1)},
                                   {QStringLiteral("Customer_Firstname"), p.at(2)}, {QStringLiteral("Customer_Address"), p.at(3)},
                                   {QStringLiteral("Customer_AddressNumber"), p.at(4)}, {QStringLiteral("Customer_District"), p.at(5)},
                                   {QStringLiteral("Customer_Zipcode"), p.at(6)}, {QStringLiteral("Customer_City"), p.at(7)}});
        // The address is two spaces, not empty, so the labels must treat a blank address as none.
        // Its zip code 10000 is lower than the others, so if it slipped through it would take the
        // first label and shift the rest.
        m_noAddress = addParty(db(), m_a.company, m_a.shop1, 1,
                               {{QStringLiteral("Customer_Code"), QStringLiteral("Κ4")}, {QStringLiteral("Customer_Lastname"), s("Χωρίςδιεύθυνση")},
                                {QStringLiteral("Customer_Address"), QStringLiteral("  ")}, {QStringLiteral("Customer_Zipcode"), QStringLiteral("10000")}});
        // Has a real address, so its absence from results cannot be explained by the
        // missing-address rule.
        m_hidden = addParty(db(), m_a.company, m_hiddenShop, 1,
                            {{QStringLiteral("Customer_Code"), QStringLiteral("Κ5")}, {QStringLiteral("Customer_Lastname"), s("Κρυφός")},
                             {QStringLiteral("Customer_Address"), s("Αθηνάς")}});
        // Repeats the code Κ1 of a company A customer, so the two companies overlap on code and
        // differ by id.
        m_other = addParty(db(), m_b.company, m_b.shop1, 1,
                           {{QStringLiteral("Customer_Code"), QStringLiteral("Κ1")}, {QStringLiteral("Customer_Lastname"), s("Άλλης")},
                            {QStringLiteral("Customer_Address"), s("Αθηνάς")}});
    }

    // Runs before every test function and every data row. Without the flag reset, customers
    // deactivated by one row would be missing from the next row's active search.
    void init()
    {
        shown.clear();
        printed.clear();
        if (m_tdb)
            resetFlags();
    }

    // The procedure changes the user's company's customers in the visible shops only, counts
    // only those it changed, and refuses a list that is not whole numbers.
    void setCustomerNotActive_data()
    {
        // Each letter adds a group of ids: v the three visible customers, h the hidden shop's, o
        // the other company's. Thus "vho" sends five ids and still expects three changes.
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("todo");
        QTest::addColumn<int>("changed");
        QTest::addColumn<QString>("flags"); // visible three, hidden shop, other company
        QTest::newRow("three visible") << "v" << 1 << 3 << "11100";
        QTest::newRow("with invisible and foreign ids") << "vho" << 1 << 3 << "11100";
        QTest::newRow("only foreign and invisible") << "ho" << 1 << 0 << "00000";
        // The flags are already 0, so the expected count is 0: the return value counts real
        // changes, not matching customers.
        QTest::newRow("activate when active") << "v" << 0 << 0 << "00000";
        // Sends six ids for three customers, and each customer may be counted once only.
        QTest::newRow("repeated ids") << "vv" << 1 << 3 << "11100";
    }
    void setCustomerNotActive()
    {
        QFETCH(QString, which);
        QFETCH(int, todo);
        QFETCH(int, changed);
        QFETCH(QString, flags);
        QStringList ids;
        for (QChar c : which) {
            if (c == u'v')
                for (qint64 id : m_visible)
                    ids << QString::number(id);
            if (c == u'h')
                ids << QString::number(m_hidden);
            if (c == u'o')
                ids << QString::number(m_other);
        }
        // The ids travel as one parenthesised, comma-separated string such as (1,2,3), unlike the
        // label queue, which takes an XML list.
        const ProcResult r = proc::SetCustomerNotActive(db(), {.User_id = m_a.user, .Customer_id = u'(' + ids.join(u',') + u')', .ToDo = todo});
        QCOMPARE(r.returnValue, changed);
        QString got;
        // The order must match the digits of `flags`: "11100" means the three visible customers
        // changed while the hidden and foreign ones did not.
        const QList<qint64> all = QList<qint64>(m_visible) << m_hidden << m_other;
        for (qint64 id : all)
            got += QString::number(notActive(id));
        QCOMPARE(got, flags);
    }

    void badListIsRefused_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("empty") << "()";
        QTest::newRow("text") << "(1,abc)";
        // If this text were pasted into a WHERE clause, the condition would hold for every
        // customer.
        QTest::newRow("injection") << "(1) OR 1=1 --";
        QTest::newRow("negative") << "(-1)";
    }
    void badListIsRefused()
    {
        QFETCH(QString, list);
        QVERIFY_THROWS_EXCEPTION(DbError, proc::SetCustomerNotActive(db(), {.User_id = m_a.user, .Customer_id = list, .ToDo = 1}));
        // Throwing is not enough; the refusal must also leave the data untouched.
        QCOMPARE(notActive(m_visible.first()), 0);
    }

    // Three selected rows deactivated in one call; the next "Ενεργοί" search does not find
    // them, "Μη Ενεργοί" does; answering No changes nothing.
    void deactivateFromTheGrid_data()
    {
        // Answering yes changes three of the four visible customers and leaves one active, the one
        // without an address. Answering no gives -1 and leaves all four active.
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("changed");
        QTest::addColumn<int>("activeAfter");
        QTest::newRow("yes") << int(mrYes) << 3 << 1;
        QTest::newRow("no") << int(mrNo) << -1 << 4;
    }
    void deactivateFromTheGrid()
    {
        QFETCH(int, answer);
        QFETCH(int, changed);
        QFETCH(int, activeAfter);
        auto form = open(answer);
        QCOMPARE(search(*form, 2), 4);
        QList<int> rows;
        // Rows are picked by customer id because the grid's order is not assumed, and the customer
        // without an address must stay unselected.
        for (int r = 0; r < form->resultModel()->rowCount(); ++r)
            if (m_visible.contains(form->grid()->value(r, QStringLiteral("Customer_id")).toLongLong()))
                rows << r;
        form->grid()->selectRows(rows);
        QCOMPARE(form->setActive(false), changed);
        QCOMPARE(search(*form, 2), activeAfter);
        // Active and inactive must add up to the four visible customers: 4 - 1 = 3 after yes, 4 -
        // 4 = 0 after no.
        QCOMPARE(search(*form, 1), 4 - activeAfter);
    }

    void deactivateWithoutSelectionSaysSo()
    {
        auto form = open();
        QVERIFY(search(*form, 0) > 0);
        // Clears the selection explicitly, so the outcome does not depend on what the grid selects
        // after a search.
        form->grid()->selectRows({});
        QCOMPARE(form->setActive(false), -1);
        QVERIFY(shown.contains(s("Δεν έχετε επιλέξει εγγραφές για επεξεργασία.")));
    }

    // One queue row of quantity 1 per selected customer, in the user's shop; none for another
    // company's id or a customer of a shop the user does not see.
    void labelQueue()
    {
        // The checks below compare exact ids and counts, so earlier queue rows have to go first.
        db().exec(QStringLiteral("DELETE FROM CustomersLabels"));
        QStringList recs;
        for (qint64 id : QList<qint64>{m_visible.at(0), m_visible.at(1), m_other, m_hidden})
            recs << QString::number(id);
        const ProcResult r = proc::CustomersLabelsInsert(db(), {.User_id = m_a.user, .Customer_id = idListXml(recs)});
        QCOMPARE(r.returnValue, 2);
        QSqlQuery &q = db().exec(QStringLiteral("SELECT CustomerLabel_Customer_ID, CustomerLabel_Quantity, CustomerLabel_Shop_ID FROM CustomersLabels"
                                                " ORDER BY CustomerLabel_Customer_ID"));
        QList<qint64> ids;
        while (q.next()) {
            ids << q.value(0).toLongLong();
            QCOMPARE(q.value(1).toInt(), 1);
            // The second customer belongs to shop2, yet its row must carry shop1: the queue stores
            // the user's shop, not the customer's.
            QCOMPARE(q.value(2).toLongLong(), m_a.shop1);
        }
        QCOMPARE(ids, (QList<qint64>{m_visible.at(0), m_visible.at(1)}));

        // From the grid: no selection says so and queues nothing.
        auto form = open();
        QVERIFY(search(*form, 0) > 0);
        form->grid()->selectRows({});
        QCOMPARE(form->addToLabels(), -1);
        QVERIFY(shown.contains(s("Δεν έχετε επιλέξει πελάτες για εκτύπωση.")));
        form->grid()->selectRows({0});
        // Row 0 may hold a customer that is already queued. A new row is expected regardless,
        // which gives 2 + 1 = 3 below.
        QCOMPARE(form->addToLabels(), 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersLabels")).toInt(), 3);
    }

    // The zip-code labels: customers without an address left out, ascending zip codes, the
    // labels across the columns at the sheet's millimetres; the grid then shows those rows.
    void zipLabels_data()
    {
        QTest::addColumn<int>("columns");
        QTest::addColumn<double>("secondX"); // where the second label's text starts
        QTest::addColumn<double>("firstY");  // the first label's last name
        QTest::addColumn<double>("nextRowY"); // the third label (3 columns: the fourth) last name
        // With two columns the third label wraps to the second row, one label height lower: 4.5 +
        // 37.042 = 41.542 mm. The second label's text starts 4 mm inside its column, at 105 + 4 =
        // 109.
        QTest::newRow("2 columns") << 2 << 109.0 << 4.5 << 4.5 + 37.042;
        // With three columns the third label is still on the first row, so the expected y equals
        // the first label's: 12.7 + 3.4 = 16.1 mm. The second label's text starts at 70 + 4 = 74.
        QTest::newRow("3 columns") << 3 << 74.0 << 12.7 + 3.4 << 12.7 + 3.4;
    }
    void zipLabels()
    {
        QFETCH(int, columns);
        QFETCH(double, secondX);
        QFETCH(double, firstY);
        QFETCH(double, nextRowY);
        // The positions below are those of the built-in layout, so a saved one must not take its
        // place.
        QFile::remove(m_home.filePath(QStringLiteral("RTMs/") + zipLabelLayout(columns)));
        auto form = open();
        // The search finds four customers although only three get a label; the one without an
        // address is dropped by the printing, not by the search.
        QCOMPARE(search(*form, 0), 4);
        form->printZipLabels(columns);
        QCOMPARE(printed.size(), 1);
        QVERIFY2(printed.first().ok(), qPrintable(printed.first().error));
        const QString text = pdfOf(printed.first(), false);
        QVERIFY(!text.contains(s("Χωρίςδιεύθυνση")));
        const qsizetype athens = text.indexOf(QStringLiteral("10563")), patra = text.indexOf(QStringLiteral("26221")),
                        thess = text.indexOf(QStringLiteral("54622"));
        QVERIFY2(athens >= 0 && patra >= 0 && thess >= 0, qPrintable(text));
        const QString boxes = pdfOf(printed.first(), true);
        // The names follow ascending zip codes: 10563, 26221, 54622. A word that is not found
        // yields (-1, -1), which fails the tolerance checks with a readable value instead of
        // reading past an empty list.
        const QPointF first = wordsAt(boxes, s("Βασιλείου")).value(0, QPointF(-1, -1));
        const QPointF second = wordsAt(boxes, s("Γεωργίου")).value(0, QPointF(-1, -1));
        const QPointF third = wordsAt(boxes, s("Ζαχαρίου")).value(0, QPointF(-1, -1));
        QVERIFY2(qAbs(first.x() - 4.0) < 1.0, qPrintable(QString::number(first.x())));
        QVERIFY2(qAbs(first.y() - firstY) < 1.5, qPrintable(QString::number(first.y())));
        QVERIFY2(qAbs(second.x() - secondX) < 1.0, qPrintable(QString::number(second.x())));
        QVERIFY2(qAbs(second.y() - first.y()) < 0.5, qPrintable(QString::number(second.y())));
        // Two columns put the third label back at the left edge, one row down. Three columns put
        // it in the last column, at 2 * 70 + 4 = 144 mm.
        if (columns == 2) {
            QVERIFY2(qAbs(third.x() - 4.0) < 1.0, qPrintable(QString::number(third.x())));
            QVERIFY2(qAbs(third.y() - nextRowY) < 1.5, qPrintable(QString::number(third.y())));
        } else {
            QVERIFY2(qAbs(third.x() - 144.0) < 1.0, qPrintable(QString::number(third.x())));
            QVERIFY2(qAbs(third.y() - nextRowY) < 1.5, qPrintable(QString::number(third.y())));
        }
        // The zip code sits right-aligned at the end of the district's line.
        const QPointF zip = wordsAt(boxes, QStringLiteral("10563")).value(0, QPointF(-1, -1));
        // The column width in millimetres. The zip code must start between 85 and 101 mm with two
        // columns, or between 50 and 66 with three.
        const double width = columns == 2 ? 105 : 70;
        QVERIFY2(zip.x() > width - 20 && zip.x() < width - 4, qPrintable(QString::number(zip.x())));
        // The grid shows the printed rows in the same order.
        QCOMPARE(form->resultModel()->rowCount(), 3);
        QStringList zips;
        for (int r = 0; r < 3; ++r)
            zips << form->grid()->value(r, QStringLiteral("Customer_Zipcode")).toString();
        QCOMPARE(zips, (QStringList{"10563", "26221", "54622"}));
        // Optional: when the variable names a folder, the first page is saved there as an image
        // for viewing. It adds no checks.
        if (qEnvironmentVariableIsSet("KOVIRA_SHOTS")) {
            report::ReportDocument doc(printed.first().layout, printed.first().data, printed.first().options);
            QDir().mkpath(qEnvironmentVariable("KOVIRA_SHOTS"));
            doc.pageImage(0, 60).save(QDir(qEnvironmentVariable("KOVIRA_SHOTS")).filePath(QStringLiteral("zip-labels-%1.png").arg(columns)));
        }
    }

    // The detailed list holds the grid's customers in both modes (server mode: the print
    // dataset) with the balances' sum.
    void detailedList_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("ordinary") << 0;
        QTest::newRow("server mode") << 1;
    }
    void detailedList()
    {
        QFETCH(int, mode);
        // Includes the hidden shop's customer, so a leak would also show in the total: five
        // balances give 51,25 where four give 41,00.
        db().exec(QStringLiteral("UPDATE Customers SET Customer_balance = 10.25 WHERE Customer_Company_ID = :c"), {{QStringLiteral("c"), m_a.company}});
        auto form = open(mrYes, mode);
        QCOMPARE(search(*form, 2), 4);
        form->printResults();
        QCOMPARE(printed.size(), 1);
        QVERIFY2(printed.first().ok(), qPrintable(printed.first().error));
        // Counts the rows of the print data itself, so server mode must supply all the customers
        // too and not only what the grid has loaded.
        QCOMPARE(printed.first().data.main.rowCount(), 4);
        const QString text = pdfOf(printed.first(), false);
        for (const char *name : {"Ζαχαρίου", "Βασιλείου", "Γεωργίου", "Χωρίςδιεύθυνση"})
            QVERIFY2(text.contains(s(name)), qPrintable(text));
        QVERIFY(!text.contains(s("Κρυφός")) && !text.contains(s("Άλλης")));
        QVERIFY(text.contains(s("Αναλυτική Κατάσταση Πελατών")));
        // 4 * 10.25 = 41.00, printed with a decimal comma.
        QVERIFY2(text.contains(QStringLiteral("41,00")), qPrintable(text));
    }

    // Quick editing writes an edited cell to the customer in both grids; the code, balance and
    // computed totals stay read-only; the target never writes another company's customer or
    // one of a shop the user does not see.
    void quickEdit_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("ordinary") << 0;
        QTest::newRow("server mode") << 1;
    }
    void quickEdit()
    {
        QFETCH(int, mode);
        auto form = open(mrYes, mode);
        QVERIFY(search(*form, 0) > 0);
        // The cell edit further down must raise no message, and that check needs an empty list to
        // start from.
        shown.clear(); // the no-filter question of the ordinary grid
        GridDataModel *m = form->resultModel();
        for (const char *field : {"Customer_id", "Customer_Code", "Customer_balance", "Customer_VouchersSum", "Customer_dateofEntry", "Customer_AFM",
                                  "doy_title"})
            QVERIFY2(m->column(m->columnIndex(QLatin1String(field))).readOnly, field);
        QVERIFY(!m->column(m->columnIndex(QStringLiteral("Customer_Phone1"))).readOnly);
        form->setQuickEdit(true);
        const int row = 0;
        const qint64 id = form->grid()->value(row, QStringLiteral("Customer_id")).toLongLong();
        // Gives 210000 in one mode and 210001 in the other. The customers persist between data
        // rows, so an identical number could pass on the strength of the earlier write.
        const QString phone = QStringLiteral("21000%1").arg(mode);
        QVERIFY(m->setData(m->index(row, m->columnIndex(QStringLiteral("Customer_Phone1"))), phone, Qt::EditRole));
        // Reads the table instead of the grid, which proves that setData() stored the value and
        // did not just change the display.
        QCOMPARE(db().scalar(QStringLiteral("SELECT Customer_Phone1 FROM Customers WHERE Customer_id = :i"), {{QStringLiteral("i"), id}}).toString(), phone);
        QVERIFY2(shown.isEmpty(), qPrintable(shown.join(u'|')));
        form->setQuickEdit(false);

        // The target carries the same company and shops as the session, so writeGridCell() can be
        // tried directly on customers the grid would never show.
        const GridEditTarget target = customerEditTarget(db().dialect(), m_a.company, QStringLiteral("%1,%2").arg(m_a.shop1).arg(m_a.shop2));
        for (qint64 other : {m_hidden, m_other})
            QCOMPARE(writeGridCell(db(), target, QStringLiteral("Customer_Phone1"), other, QStringLiteral("1")), 0);
        // These columns are refused even for the user's own visible customer, and with an
        // exception instead of a zero. Marking a column read-only in the grid is therefore not the
        // only barrier.
        for (const char *field : {"Customer_balance", "Customer_Code", "Customer_AFM", "Customer_b2bPassword"})
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, writeGridCell(db(), target, QLatin1String(field), id, QStringLiteral("1")));
    }

    // A layout saved to RTMs/ (where the designer saves) is the one the next print uses; a
    // broken file is reported, not printed over.
    void savedLayoutIsPrintedNext()
    {
        report::ReportTemplate tpl;
        // Starts from a valid layout and changes a single object, so the rest of the label still
        // prints as before.
        QVERIFY(report::ReportTemplates::load(zipLabelLayout(3), &tpl));
        report::ReportObject *last = tpl.object(QStringLiteral("LastName"));
        QVERIFY(last);
        // Turns the last name from a data field into fixed text, which makes it obvious which
        // layout was printed.
        last->kind = report::ReportObject::Kind::Label;
        last->field.clear();
        last->text = QStringLiteral("ΠΡΟΣ");
        const QString file = m_home.filePath(QStringLiteral("RTMs/") + zipLabelLayout(3));
        {
            // The inner scope closes the file, so its contents are on disk before the print reads
            // them.
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(tpl.toJson());
        }
        auto form = open();
        QVERIFY(search(*form, 0) > 0);
        form->printZipLabels(3);
        QCOMPARE(printed.size(), 1);
        const QString text = pdfOf(printed.first(), false);
        // One fixed text per label, and three customers have an address. The zip code check below
        // shows that the other fields are still filled from data.
        QCOMPARE(text.count(QStringLiteral("ΠΡΟΣ")), 3);
        QVERIFY(!text.contains(s("Βασιλείου")));
        QVERIFY(text.contains(QStringLiteral("10563")));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Deliberately malformed JSON under the name the next print looks up.
            f.write("{ not a layout");
        }
        // Drops the successful job, so the list stays empty only if the second print produces
        // nothing, not even a fallback to the built-in layout.
        printed.clear();
        form->printZipLabels(3);
        QVERIFY(printed.isEmpty());
        QVERIFY(!shown.isEmpty());
        // Leaves RTMs/ without a broken layout for later prints.
        QFile::remove(file);
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a source file,
// not in a header.
KOVIRA_DB_TEST_MAIN(TestCustomerIndexActions)
#include "tdb_customer_index_actions.moc"
