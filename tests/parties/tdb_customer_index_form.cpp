// The customer index window over a real database: the question before a search without
// criteria (not asked for "Ενεργοί" alone, never in the server-mode grid), the edition
// rules, the birthday preset, the entry-date pair, the customer lookup of the code box,
// the results tab, the print dataset of the server-mode grid and the window closed while
// it fills, and the xlsx export without passwords. With KOVIRA_SHOTS set, the results
// tab of each mode is saved there as a PNG.
#include "parties/ui/TcustomersAdvSearch_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include "core/model/grid/BackgroundDataset.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridExport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <zip.h>

using namespace kovira;
using namespace kovira::test;

namespace {

// The text of the first sheet of an xlsx file and its shared strings.
QByteArray xlsxText(const QString &path)
{
    // An xlsx file is a zip archive whose cell texts sit either in the sheet or in the shared
    // strings the sheet points to by index, so both parts are joined. A file that does not open,
    // or an absent part, adds nothing: a caller has to find a text that must be there before a
    // missing one proves anything.
    QByteArray out;
    int err = 0;
    if (zip_t *z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &err)) {
        for (const char *name : {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml"}) {
            if (zip_file_t *f = zip_fopen(z, name, 0)) {
                char buf[65536];
                zip_int64_t n;
                // zip_fread gives the bytes read, 0 at the end and -1 on an error, so n must stay
                // signed for both to end the loop.
                while ((n = zip_fread(f, buf, sizeof buf)) > 0)
                    out.append(buf, qsizetype(n));
                zip_fclose(f);
            }
        }
        zip_close(z);
    }
    return out;
}

} // namespace

// The cases share one database, filled once in initTestCase, and write nothing to it themselves.
// Their expected counts rest on those rows: four customers for company A, one of them in the
// archive. A customer added there changes the numbers in several cases.
class TestCustomerIndexForm : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // m_a is the company whose user searches. m_b holds one customer with a code that m_a also
    // uses, so a search that forgot the company would return a row too many.
    CompanyFixture m_a, m_b;
    // Texts of the messages the window raised, in order, gathered by the hook that open()
    // installs.
    QStringList shown;
    Database &db() { return m_tdb->db(); }

    // Opens the window for company A's user. The program picks the edition, mode 0 is the ordinary
    // grid and 1 the server-mode one, and answer is what each question gets back.
    std::unique_ptr<TcustomersAdvSearch_form> open(int program = 1, int mode = 0, int answer = mrYes)
    {
        CustomerIndexSession s;
        s.companyId = m_a.company;
        s.userId = m_a.user;
        s.userName = QStringLiteral("admin_A");
        s.programId = program;
        s.visibleShops = QStringLiteral("%1,%2").arg(m_a.shop1).arg(m_a.shop2);
        s.gridMode = mode;
        auto form = std::make_unique<TcustomersAdvSearch_form>(db(), s);
        // The unique_ptr owns the window. If close() deleted it as well, it would be destroyed
        // twice.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        // Replaces the modal box, which would wait for a click for ever. The answer is captured by
        // value because the hook is called long after open() has returned.
        form->messageBox = [this, answer](const QString &, const QString &, const QString &text, bool, bool, bool, const QString &) {
            shown << text;
            return answer;
        };
        form->resize(1100, 720);
        form->show();
        return form;
    }

    template <class W>
    static W *child(TcustomersAdvSearch_form &form, const char *name)
    {
        // qobject_cast gives null both for an absent control and for one of another class, so a
        // single check covers the two and stops the run with the name that failed.
        auto *w = qobject_cast<W *>(form.control(QString::fromLatin1(name)));
        if (!w)
            qFatal("no control %s", name);
        return w;
    }

    // Does nothing unless KOVIRA_SHOTS is set. A failed QVERIFY returns from this helper alone:
    // the case is marked as failed but its next lines still run.
    void shot(QWidget &w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KOVIRA_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(w.grab().save(QDir(dir).filePath(name)));
    }

private slots:
    void initTestCase()
    {
        // A skip inside initTestCase skips the whole class, so no case reaches db() while m_tdb is
        // still null.
        if (!engineAvailable())
            QSKIP("engine not available");
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), QStringLiteral("Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), QStringLiteral("Β"), QStringLiteral("B"));
        // Each customer of company A gets this tax office, and editionRules reads its title back
        // through the grid.
        const qint64 doy = db().scalar(QStringLiteral("INSERT INTO Doy (doy_title) VALUES ('Α΄ Αθηνών') RETURNING doy_id")).toLongLong();
        // The marker that exportHasNoPassword looks for in the written file and in the print rows;
        // the literal there has to stay the same as this one.
        const QString secret = QStringLiteral("s3cr3t-pass");
        // The data is chosen for the searches: the four codes share "100", two surnames begin with
        // "Παπα" and one with "Νικ".
        const QList<QStringList> people{{"1001", "Παπαδόπουλος", "Γιώργος", "Ερμού", "12"}, {"1002", "Παπαδάκη", "Μαρία", "Σταδίου", "5"},
                                        {"1003", "Νικολάου", "Ελένη", "Πατησίων", "101"}, {"1004", "Αρχειοθετημένος", "Κώστας", "Αθηνάς", "3"}};
        // Values derived from the code: 1004 alone is archived, 1001 gets the phone 210101001, and
        // the birthday is 1 June plus the code's remainder by two, so 2 June for 1001 and 1 June
        // for 1002.
        for (const QStringList &p : people)
            addParty(db(), m_a.company, m_a.shop1, 1,
                     {{QStringLiteral("Customer_Code"), p.at(0)}, {QStringLiteral("Customer_Lastname"), p.at(1)},
                      {QStringLiteral("Customer_Firstname"), p.at(2)}, {QStringLiteral("Customer_Address"), p.at(3)},
                      {QStringLiteral("Customer_AddressNumber"), p.at(4)}, {QStringLiteral("Customer_doy_id"), doy},
                      {QStringLiteral("Customer_Phone1"), QStringLiteral("21010") + p.at(0)},
                      {QStringLiteral("Customer_balance"), QVariant::fromValue(Money::fromString(QStringLiteral("125.5")))},
                      {QStringLiteral("Customer_b2bPassword"), secret}, {QStringLiteral("Customer_eshopPassword"), secret},
                      {QStringLiteral("Customer_ExistsInArchive"), p.at(0) == u"1004" ? 1 : 0},
                      {QStringLiteral("Customer_dateofBirth"), QDateTime(QDate(1980, 6, 1 + int(p.at(0).toInt() % 2)), QTime(0, 0))}});
        addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Code"), QStringLiteral("1001")}, {QStringLiteral("Customer_Lastname"), QStringLiteral("Άλλης")}});
    }

    // Runs before each data row too, so a message from one row cannot satisfy the check of the
    // next.
    void init() { shown.clear(); }

    void noCriteriaAsksInTheOrdinaryGridOnly_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<int>("rows");
        // The answer proves as much as the asked column. In the last two rows it is "no", so a
        // question wrongly asked there would also empty the grid, as it does in the second row,
        // instead of giving 4 or 3 customers.
        QTest::newRow("ordinary, yes") << 0 << 0 << int(mrYes) << true << 4;
        QTest::newRow("ordinary, no") << 0 << 0 << int(mrNo) << true << 0;
        QTest::newRow("ordinary, Ενεργοί alone") << 0 << 2 << int(mrNo) << false << 4;
        QTest::newRow("server mode") << 1 << 0 << int(mrNo) << false << 3; // unticked archive: the archived one is left out
    }
    void noCriteriaAsksInTheOrdinaryGridOnly()
    {
        QFETCH(int, mode);
        QFETCH(int, active);
        QFETCH(int, answer);
        QFETCH(bool, asked);
        QFETCH(int, rows);
        auto form = open(1, mode, answer);
        child<QComboBox>(*form, "ActiveCustomer")->setCurrentIndex(active);
        form->refresh_btnClick();
        // Only the beginning of the first message is compared, so the rest of the wording may
        // change and another message, such as one about no results, does not count as the
        // question.
        QCOMPARE(!shown.isEmpty() && shown.constFirst().startsWith(QStringLiteral("Δεν έχετε επιλέξει φίλτρα")), asked);
        auto *pages = form->findChild<QTabWidget *>(QStringLiteral("PageControl"));
        QCOMPARE(pages->isTabEnabled(1), rows > 0);
        QCOMPARE(form->grid()->filteredRowCount(), rows);
        if (rows > 0) {
            QCOMPARE(pages->currentIndex(), 1);
            QCOMPARE(form->findChild<QLabel *>(QStringLiteral("ResultCount_pane"))->text(), QStringLiteral(" Αποτελέσματα :  %1").arg(rows));
            // Back on the criteria: the results wait for the next search.
            pages->setCurrentIndex(0);
            QVERIFY(!pages->isTabEnabled(1));
        }
    }

    void noRowsLeavesTheTabsAsTheyWere()
    {
        auto form = open(1, 1);
        child<QLineEdit>(*form, "name_edit")->setText(QStringLiteral("Κανείς"));
        form->refresh_btnClick();
        // The whole list is compared: exactly one message, and no question before it.
        QCOMPARE(shown, QStringList{QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια")});
        QVERIFY(!form->findChild<QTabWidget *>(QStringLiteral("PageControl"))->isTabEnabled(1));
        QVERIFY(!form->printDataset());
    }

    void editionRules_data()
    {
        QTest::addColumn<int>("program");
        QTest::addColumn<bool>("optical");
        QTest::newRow("1") << 1 << false;
        QTest::newRow("2") << 2 << true;
        QTest::newRow("3") << 3 << false;
    }
    void editionRules()
    {
        QFETCH(int, program);
        QFETCH(bool, optical);
        auto form = open(program);
        // Checked before the search, because found rows switch the page control to the results,
        // and isVisibleTo also counts a hidden page between a control and the window.
        for (const char *name : {"doctor", "tameio", "HasHearings"})
            QVERIFY2(form->control(QString::fromLatin1(name))->isVisibleTo(form.get()) == optical, name);
        child<QLineEdit>(*form, "code_edit")->setText(QStringLiteral("100"));
        form->refresh_btnClick();
        // Two different states: a hidden data field is not offered to the user at all, while
        // isColumnVisible tells whether an offered column is shown at the moment.
        QCOMPARE(form->grid()->isDataFieldHidden(QStringLiteral("doctor_name")), !optical);
        QVERIFY(form->grid()->isDataFieldHidden(QStringLiteral("Customer_id")));
        QVERIFY(form->grid()->isColumnVisible(QStringLiteral("doy_title")));
        QCOMPARE(form->grid()->value(0, QStringLiteral("doy_title")).toString(), QStringLiteral("Α΄ Αθηνών"));
    }

    void birthdayPresetDoesNotSearch()
    {
        auto form = open(1, 1);
        const QDate today = QDate::currentDate();
        form->presetBirthday(today);
        QCOMPARE(child<QSpinBox>(*form, "day")->value(), today.day());
        // The box has one entry before the months, so its index equals the month's number, while
        // monthItems() counts from zero. In March the index is 3 and the text is
        // monthItems().at(2).
        QCOMPARE(child<QComboBox>(*form, "month")->currentIndex(), today.month());
        QCOMPARE(child<QComboBox>(*form, "month")->currentText(), parties::monthItems().at(today.month() - 1));
        // No result model exists until a search has run, so a null one shows that the preset
        // filled the boxes and stopped there.
        QVERIFY(!form->resultModel());
        QVERIFY(!form->findChild<QTabWidget *>(QStringLiteral("PageControl"))->isTabEnabled(1));
        // The registered window takes the same preset (the birthday prompt opens it so).
        QVERIFY(FormRegistry::global().has(QStringLiteral("TcustomersAdvSearch_form")));
        // Holds the method to being callable by name, with exactly this signature, through the
        // meta-object. Dropping the slot or Q_INVOKABLE mark would still compile but fail here.
        QVERIFY(form->metaObject()->indexOfMethod("presetBirthday(QDate)") >= 0);
    }

    void entryDatesMoveTogether()
    {
        auto form = open();
        auto *from = child<QDateEdit>(*form, "EntranceDate1");
        auto *to = child<QDateEdit>(*form, "EntranceDate2");
        // The date just changed wins and drags the other along: a start of 5 March pushes the end
        // from 1 to 5 March, then an end of 1 February pulls the start back to 1 February.
        to->setDate(QDate(2026, 3, 1));
        from->setDate(QDate(2026, 3, 5));
        QCOMPARE(to->date(), QDate(2026, 3, 5));
        to->setDate(QDate(2026, 2, 1));
        QCOMPARE(from->date(), QDate(2026, 2, 1));
        form->newClick();
        QCOMPARE(from->date(), QDate(1900, 1, 1));
    }

    void codeLookupFillsTheBoxes()
    {
        auto form = open();
        // Codes repeat between companies, as 1001 does here, so the company belongs in the
        // condition.
        const qint64 id = db().scalar(QStringLiteral("SELECT Customer_id FROM Customers WHERE Customer_Code = '1002' AND Customer_Company_ID = :c"),
                                      {{QStringLiteral("c"), m_a.company}})
                              .toLongLong();
        QString asked;
        // Stands in for the lookup window: it receives the text typed in the code box and returns
        // the chosen customer's id, or 0 when the user cancels.
        form->pickCustomer = [&](const QString &t) {
            asked = t;
            return id;
        };
        auto *code = child<QLineEdit>(*form, "code_edit");
        code->setText(QStringLiteral("10"));
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(asked, QStringLiteral("10"));
        QCOMPARE(code->text(), QStringLiteral("1002"));
        QCOMPARE(child<QLineEdit>(*form, "name_edit")->text(), QStringLiteral("Παπαδάκη"));
        QCOMPARE(child<QLineEdit>(*form, "first_name")->text(), QStringLiteral("Μαρία"));
        form->pickCustomer = [](const QString &) { return qint64(0); };
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(code->selectedText(), QStringLiteral("1002")); // cancelled: the text selected, nothing else
    }

    void printDatasetHoldsTheGridsCustomers()
    {
        auto form = open(1, 1);
        child<QLineEdit>(*form, "name_edit")->setText(QStringLiteral("παπα"));
        form->refresh_btnClick();
        QCOMPARE(form->grid()->filteredRowCount(), 2);
        // The ready variant is used where rows are read straight away; printDataset(), further
        // down, serves where only the object itself matters.
        std::shared_ptr<BackgroundDataset> set = form->readyPrintDataset();
        QVERIFY(set);
        QCOMPARE(set->rows().size(), 2);
        shot(*form, QStringLiteral("customer-index-server.png"));
        // A new search replaces it; the old one, still held here, stays whole.
        child<QLineEdit>(*form, "name_edit")->setText(QStringLiteral("Νικ"));
        form->refresh_btnClick();
        // Comparing pointers is sound because set still holds the old dataset, so the new one
        // cannot have been given the same address.
        QVERIFY(form->printDataset() != set);
        QCOMPARE(set->rows().size(), 2);
        QVERIFY(form->readyPrintDataset());
        QCOMPARE(form->readyPrintDataset()->rows().size(), 1);
        // Closing while a fill may still run: the window waits for or cancels it.
        child<QLineEdit>(*form, "name_edit")->clear();
        form->refresh_btnClick();
        // A weak pointer, since a shared one would itself keep the dataset alive. The window
        // object outlives close(), so the expiry below comes from closing and not from its
        // destructor.
        std::weak_ptr<BackgroundDataset> filling = form->printDataset();
        QVERIFY(form->close());
        QVERIFY(filling.expired());
    }

    void exportHasNoPassword_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("ordinary") << 0;
        QTest::newRow("server") << 1;
    }
    void exportHasNoPassword()
    {
        QFETCH(int, mode);
        // Program 2, so that the columns of the optical edition are offered and exported as well.
        auto form = open(2, mode);
        child<QLineEdit>(*form, "code_edit")->setText(QStringLiteral("100"));
        form->refresh_btnClick();
        QVERIFY(form->grid()->filteredRowCount() >= 3);
        if (mode == 0)
            shot(*form, QStringLiteral("customer-index-ordinary.png"));
        // Every offered column shown, then written out.
        for (const GridColumn &c : form->resultModel()->columns())
            if (!form->grid()->isDataFieldHidden(c.field))
                form->grid()->setColumnVisible(c.field, true);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("customers.xlsx"));
        const ExportResult r = writeSpreadsheet(*form->grid(), file, SpreadsheetFormat::Xlsx);
        QVERIFY2(r.ok, qPrintable(r.error));
        const QByteArray text = xlsxText(file);
        // The two texts that must be present come first: they prove that the file was written and
        // unpacked, without which the two absences below would hold for an empty string.
        QVERIFY(text.contains(QStringLiteral("Παπαδόπουλος").toUtf8()));
        QVERIFY(text.contains(QStringLiteral("b2b Χρήστης").toUtf8()));
        QVERIFY(!text.contains("s3cr3t-pass"));
        // Looks for field names as well as values: a heading such as Customer_b2bPassword would be
        // caught in any letter case.
        QVERIFY(!text.toLower().contains("password"));
        // The print dataset holds rows of its own beside the grid's, so a clean export says
        // nothing about it and each of its cells is compared.
        if (mode == 1) {
            std::shared_ptr<BackgroundDataset> set = form->readyPrintDataset();
            QVERIFY(set);
            for (const QVariantList &row : set->rows())
                for (const QVariant &v : row)
                    QVERIFY(v.toString() != u"s3cr3t-pass");
        }
    }
};

KOVIRA_DB_TEST_MAIN(TestCustomerIndexForm)
#include "tdb_customer_index_form.moc"
