// The customers' sheet on the engine under test: the result column, the lookups through
// Foreigns, the hold and the stop rules, the protocol of the result cells with its colours
// read back from the saved file, the company of new and updated rows, what an empty cell
// keeps, and files the import must refuse.
#include "core/model/session/Session.h"
#include "core/model/sheet/SheetReader.h"
#include "core/model/util/Messages.h"
#include "exchange/ui/SheetImportForms.h"
#include "database/DbError.h"
#include "exchange/model/CustomerImport.h"
#include "exchange/procedures/ExchangeProcedures.h"
#include "tests/exchange/ExchangeFixture.h"
#include "tests/support/TestMain.h"

#include <QListWidget>

using namespace kovira;
using namespace kovira::exchange;
using test::cells;

namespace {

// The window's questions answered yes; the texts it showed kept.
QStringList shown;
int answerYes(const QString &, const QString &big, const QString &small, bool, bool, bool, const QString &)
{
    shown << big + u'|' + small;
    return mrYes;
}

const QStringList header = cells({"Customer_code", "Customer_lastname", "Customer_firstname", "Customer_Shop_id", "Customer_email"});

} // namespace

class TestCustomerImports : public QObject {
    Q_OBJECT
    test::ExchangeFixture f;

    RunOutcome run(ImportSheet &sheet, test::ExchangeFixture::Answers &answers, const test::CompanyFixture *as = nullptr)
    {
        CustomerImport import(sheet, f.env(as ? *as : f.a), test::ExchangeFixture::prompts(answers));
        return import.run();
    }
    QString customerText(qint64 id, const char *column)
    {
        return f.value(QStringLiteral("SELECT %1 FROM Customers WHERE Customer_id = :id").arg(QLatin1String(column)), {{QStringLiteral("id"), id}})
            .toString();
    }

private Q_SLOTS:
    void init() { f.setUp(); }

    void resultColumnFromRowOne_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("result");
        QTest::newRow("no earlier run: after the used columns") << QList<QStringList>{cells({"a", "b", "c"}), cells({"1", "2"})} << 3;
        QTest::newRow("an earlier QUERY= cell") << QList<QStringList>{cells({"a", "b"}), cells({"1", "2", "QUERY=UPDATE", "RESULT=UPDATE"})} << 2;
        QTest::newRow("the last of QUERY= and ERROR=")
            << QList<QStringList>{cells({"a"}), cells({"1", "ERROR= x", "RESULT=ERROR", "QUERY=y", "RESULT=UPDATE"})} << 3;
        QTest::newRow("a text that only holds QUERY= is data") << QList<QStringList>{cells({"a", "b"}), cells({"x QUERY=", "2"})} << 2;
        QTest::newRow("row 2 says nothing") << QList<QStringList>{cells({"a"}), cells({"1"}), cells({"1", "QUERY=z"})} << 2;
    }
    void resultColumnFromRowOne()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, result);
        ImportSheet sheet;
        sheet.setRows(rows);
        QCOMPARE(sheet.resultColumn(), result);
    }

    // Updated in place, a new one made, the protocol written, the colours and the summary as
    // the file keeps them.
    void updateKeepsWhatAnEmptyCellLeaves()
    {
        ImportSheet sheet;
        sheet.setRows({header, cells({"C1", "Παπαδάκης", "Νίκος", "", ""}), cells({"C2", "Νέος", "Πέτρος", "", "p@example.gr"})});
        sheet.setText(1, 3, QString::number(f.a.shop1));
        sheet.setText(2, 3, QStringLiteral("Εμπορική Α.Ε. A2")); // a shop by its name
        test::ExchangeFixture::Answers answers;
        const RunOutcome out = run(sheet, answers);
        QCOMPARE(int(out.end), int(RunEnd::Completed));
        QCOMPARE(out.summary(), QStringLiteral("Σύνολο γραμμών : 2\r\rΕγγραφές που ενημερώθηκαν : 1\rΝέες εγγραφές : 1\r\rΠροβληματικές γραμμές : 0"));
        // The update: the name changed, the e-mail and the date of entry kept; the supplier of
        // the same code and company B's customer untouched.
        QCOMPARE(customerText(f.customerA, "Customer_Lastname"), QStringLiteral("Παπαδάκης"));
        QCOMPARE(customerText(f.customerA, "Customer_email"), QStringLiteral("nikos@example.gr"));
        QVERIFY(customerText(f.customerA, "Customer_dateofEntry").startsWith(QStringLiteral("2020-01-02")));
        QCOMPARE(customerText(f.supplierA, "Customer_Lastname"), QStringLiteral("Προμηθευτής"));
        QCOMPARE(customerText(f.customerB, "Customer_Lastname"), QStringLiteral("Βορειάδης"));
        // The new one: the user's company, the session's VAT state, the shop found by name.
        const QVariant made = f.value(QStringLiteral("SELECT Customer_id FROM Customers WHERE Customer_Code = 'C2'"));
        QVERIFY(made.isValid());
        QCOMPARE(f.count(QStringLiteral("SELECT Customer_Company_ID FROM Customers WHERE Customer_id = :id"), {{QStringLiteral("id"), made}}), int(f.a.company));
        QCOMPARE(f.count(QStringLiteral("SELECT Customer_vatstate_id FROM Customers WHERE Customer_id = :id"), {{QStringLiteral("id"), made}}), int(f.vatA));
        QCOMPARE(f.count(QStringLiteral("SELECT Customer_Shop_id FROM Customers WHERE Customer_id = :id"), {{QStringLiteral("id"), made}}), int(f.a.shop2));
        QCOMPARE(f.count(QStringLiteral("SELECT Customer_CustomerType FROM Customers WHERE Customer_id = :id"), {{QStringLiteral("id"), made}}), 1);

        // The saved sheet read back cell by cell.
        QString error;
        const QString file = f.path(QStringLiteral("result.xlsx"));
        QVERIFY2(sheet.save(file, &error), qPrintable(error));
        SheetReader back;
        QVERIFY2(back.open(file, &error), qPrintable(error));
        QCOMPARE(back.text(1, 5), QStringLiteral("QUERY=UPDATE Customers C1"));
        QCOMPARE(back.text(1, 6), QStringLiteral("RESULT=UPDATE"));
        QCOMPARE(back.text(2, 6), QStringLiteral("RESULT=INSERT"));
        QCOMPARE(back.text(2, 3), QString::number(f.a.shop2)); // the lookup's id in place of the name
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c <= (r == 0 ? 5 : 6); ++c)
                QCOMPARE(back.fillColor(r, c), LightBlue);
        QCOMPARE(back.fillColor(1, 7), quint32(0x1FFFFFFF));
        // Loaded again, the colours come with it and the old result column stays out of the data.
        ImportSheet again;
        QVERIFY2(again.load(file, &error), qPrintable(error));
        QCOMPARE(again.backColor(2, 6), LightBlue);
        QCOMPARE(again.resultColumn(), 5);
    }

    void lookupOutcomes_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("text"); // "#shop" / "#shopB": that shop's id
        QTest::addColumn<bool>("add");
        QTest::addColumn<QString>("after"); // "#new": a new row's id, "#shop…": that id
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("asked");
        QTest::newRow("an id of the company's shop is kept") << "Customer_Shop_id" << "#shop" << false << "#shop" << false << false;
        QTest::newRow("an id of another company's shop is red") << "Customer_Shop_id" << "#shopB" << false << "#shopB" << true << false;
        QTest::newRow("a shop by its name becomes its id") << "Customer_Shop_id" << "Εμπορική Α.Ε. A2" << false << "#shop2" << false << false;
        QTest::newRow("an unknown shop is red, never offered") << "Customer_Shop_id" << "Κεντρικό" << true << "Κεντρικό" << true << false;
        QTest::newRow("another company's shop name is red") << "Customer_Shop_id" << "Βόρειος Ο.Ε. B1" << true << "Βόρειος Ο.Ε. B1" << true << false;
        QTest::newRow("a new job, added when agreed") << "Customer_job_id" << "Λογιστής" << true << "#new" << false << true;
        QTest::newRow("a new job, refused: red") << "Customer_job_id" << "Λογιστής" << false << "Λογιστής" << true << true;
        QTest::newRow("a group named twice in the company: red") << "Customer_customergroup_id" << "Χονδρική" << true << "Χονδρική" << true << false;
        QTest::newRow("a group of another company is not this one's") << "Customer_customergroup_id" << "Λιανική" << false << "Λιανική" << true << true;
        QTest::newRow("an empty lookup cell is red") << "Customer_job_id" << "" << true << "" << true << false;
    }
    void lookupOutcomes()
    {
        QFETCH(QString, column);
        QFETCH(QString, text);
        QFETCH(bool, add);
        QFETCH(QString, after);
        QFETCH(bool, red);
        QFETCH(bool, asked);
        for (int i = 0; i < 2; ++i)
            f.db().exec(QStringLiteral("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:c, 'Χονδρική')"),
                        {{QStringLiteral("c"), f.a.company}});
        f.db().exec(QStringLiteral("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:c, 'Λιανική')"),
                    {{QStringLiteral("c"), f.b.company}});
        auto resolve = [&](QString t) {
            return t.replace(QStringLiteral("#shopB"), QString::number(f.b.shop1))
                .replace(QStringLiteral("#shop2"), QString::number(f.a.shop2))
                .replace(QStringLiteral("#shop"), QString::number(f.a.shop1));
        };
        ImportSheet sheet;
        sheet.setRows({cells({"Customer_code"}) << column, cells({"C1"}) << resolve(text)});
        test::ExchangeFixture::Answers answers;
        answers.add = add;
        CustomerImport import(sheet, f.env(f.a), test::ExchangeFixture::prompts(answers));
        QString message;
        import.validate(&message);
        QCOMPARE(sheet.backColor(1, 1) == Red, red);
        QCOMPARE(!answers.asked.isEmpty(), asked);
        if (red)
            QVERIFY2(!sheet.reason(1, 1).isEmpty(), "a red cell says why");
        if (after == QLatin1String("#new")) {
            QCOMPARE(sheet.text(1, 1), f.value(QStringLiteral("SELECT job_id FROM Jobs WHERE job_title = 'Λογιστής'")).toString());
        } else {
            QCOMPARE(sheet.text(1, 1), resolve(after));
        }
    }

    void runsThatStopOrHold_data()
    {
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lastname"); // of customer C1 afterwards
        QTest::addColumn<int>("problems");
        const QString shop = QStringLiteral("#shop");
        QTest::newRow("an unknown header holds before any row")
            << QList<QStringList>{cells({"Customer_code", "Customer_lastname", "Customer_nickname"}), cells({"C1", "Άλλος", "x"})}
            << int(RunEnd::Held) << "Άγνωστο πεδίο βάσης! Συμβουλευτείτε τον πίνακα πεδίων. Customer_nickname" << "Παπάς" << 0;
        QTest::newRow("no code column")
            << QList<QStringList>{cells({"Customer_lastname"}), cells({"Άλλος"})} << int(RunEnd::Stopped) << "Δεν βρέθηκε πεδίο Customer_Code."
            << "Παπάς" << 0;
        QTest::newRow("an empty first name stops at its row, the rows before kept")
            << QList<QStringList>{header, cells({"C1", "Άλλος", "Νίκος", "#shop", ""}), cells({"C1", "Τρίτος", "", "#shop", ""})}
            << int(RunEnd::Stopped)
            << "Τα πεδία Customer_code ή customer_shop_id ή customer_FirstName ή customer_LastName είναι κενά." << "Άλλος" << 1;
        QTest::newRow("an empty middle row of an update sheet is a problem row")
            << QList<QStringList>{cells({"Customer_code", "Customer_lastname", "Customer_firstname"}), cells({"C1", "Άλλος", "Νίκος"}), QStringList(),
                                  cells({"C1", "Τρίτος", "Νίκος"})}
            << int(RunEnd::Completed) << "" << "Τρίτος" << 1;
        QTest::newRow("an empty middle row holds a sheet with a lookup column")
            << QList<QStringList>{header, cells({"C1", "Άλλος", "Νίκος", "#shop", ""}), QStringList(), cells({"C1", "Τρίτος", "Νίκος", "#shop", ""})}
            << int(RunEnd::Held) << "" << "Παπάς" << 0;
        QTest::newRow("an empty code in the middle of a full sheet stops there")
            << QList<QStringList>{header, cells({"C1", "Άλλος", "Νίκος", "#shop", ""}), cells({"", "", "", "#shop", "x@example.gr"}),
                                  cells({"C1", "Τρίτος", "Νίκος", "#shop", ""})}
            << int(RunEnd::Stopped)
            << "Τα πεδία Customer_code ή customer_shop_id ή customer_FirstName ή customer_LastName είναι κενά." << "Άλλος" << 1;
        QTest::newRow("a new row without the columns it needs is a problem row")
            << QList<QStringList>{cells({"Customer_code", "Customer_lastname"}), cells({"C9", "Άλλος"}), cells({"C1", "Άλλος"})}
            << int(RunEnd::Completed) << "" << "Άλλος" << 1;
        QTest::newRow("a value too long for its column fails its row, the run goes on")
            << QList<QStringList>{cells({"Customer_code", "Customer_lastname", "Customer_sex"}), cells({"C1", "Άλλος", "πολύ μεγάλο κείμενο για φύλο"}),
                                  cells({"C1", "Τρίτος", ""})}
            << int(RunEnd::Completed) << "" << "Τρίτος" << 1;
    }
    void runsThatStopOrHold()
    {
        QFETCH(QList<QStringList>, rows);
        QFETCH(int, end);
        QFETCH(QString, message);
        QFETCH(QString, lastname);
        QFETCH(int, problems);
        for (QStringList &r : rows)
            for (QString &t : r)
                if (t == QLatin1String("#shop"))
                    t = QString::number(f.a.shop1);
        ImportSheet sheet;
        sheet.setRows(rows);
        test::ExchangeFixture::Answers answers;
        const RunOutcome out = run(sheet, answers);
        QCOMPARE(int(out.end), end);
        if (!message.isEmpty())
            QCOMPARE(out.message, message);
        QCOMPARE(customerText(f.customerA, "Customer_Lastname"), lastname);
        QCOMPARE(out.counts.problems, problems);
        // Counted only what a statement stored.
        if (end == int(RunEnd::Completed))
            QCOMPARE(out.counts.updated + out.counts.inserted + out.counts.problems, out.counts.rows);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_Code = 'C9'")), 0);
    }

    // A sheet that cannot run asks nothing and adds nothing to the lookup lists.
    void theHeaderIsCheckedBeforeTheLookups()
    {
        ImportSheet sheet;
        sheet.setRows({cells({"Customer_code", "Customer_job_id", "Customer_nickname"}), cells({"C1", "Λογιστής", "x"})});
        test::ExchangeFixture::Answers answers;
        answers.add = true;
        const RunOutcome out = run(sheet, answers);
        QCOMPARE(int(out.end), int(RunEnd::Held));
        QCOMPARE(out.message, unknownFieldMessage(QStringLiteral("Customer_nickname")));
        QVERIFY(answers.asked.isEmpty());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Jobs")), 0);
    }

    void twoOfTheCompanysCustomersWithOneCodeAreAProblemRow()
    {
        f.db().exec(QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                                   " VALUES (:c, 1, 'C1', 'Δεύτερος')"),
                    {{QStringLiteral("c"), f.a.company}});
        ImportSheet sheet;
        sheet.setRows({cells({"Customer_code", "Customer_lastname"}), cells({"C1", "Άλλος"})});
        test::ExchangeFixture::Answers answers;
        const RunOutcome out = run(sheet, answers);
        QCOMPARE(int(out.end), int(RunEnd::Completed));
        QCOMPARE(out.counts.problems, 1);
        QCOMPARE(sheet.text(1, 3), QStringLiteral("RESULT=ERROR : MANY CUSTOMERS WITH SAME CODE"));
        QCOMPARE(sheet.backColor(1, 0), Red);
    }

    // A user of company B: B's customer of the code changes, A's does not; new rows go to B.
    void aSheetOfCompanyBStaysInCompanyB()
    {
        ImportSheet sheet;
        sheet.setRows({header, cells({"C1", "Νότιος", "Γιάννης", "", ""}), cells({"C7", "Ανατολικός", "Κώστας", "", ""})});
        sheet.setText(1, 3, QString::number(f.b.shop1));
        sheet.setText(2, 3, QString::number(f.b.shop2));
        test::ExchangeFixture::Answers answers;
        const RunOutcome out = run(sheet, answers, &f.b);
        QCOMPARE(int(out.end), int(RunEnd::Completed));
        QCOMPARE(customerText(f.customerB, "Customer_Lastname"), QStringLiteral("Νότιος"));
        QCOMPARE(customerText(f.customerA, "Customer_Lastname"), QStringLiteral("Παπάς"));
        QCOMPARE(f.count(QStringLiteral("SELECT Customer_Company_ID FROM Customers WHERE Customer_Code = 'C7'")), int(f.b.company));
        // The same code may be new in B while A has it.
        sheet.setRows({header, cells({"C8", "Α", "Β", "", ""})});
        sheet.setText(1, 3, QString::number(f.a.shop1));
        const RunOutcome again = run(sheet, answers);
        QCOMPARE(int(again.end), int(RunEnd::Completed));
        sheet.setRows({header, cells({"C8", "Α", "Β", "", ""})});
        sheet.setText(1, 3, QString::number(f.b.shop1));
        QCOMPARE(int(run(sheet, answers, &f.b).end), int(RunEnd::Completed));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Customers WHERE Customer_Code = 'C8'")), 2);
    }

    void portalPasswordsAreStoredHashed()
    {
        ImportSheet sheet;
        sheet.setRows({cells({"Customer_code", "Customer_eshopPassword"}), cells({"C1", "μυστικό-1"})});
        test::ExchangeFixture::Answers answers;
        QCOMPARE(int(run(sheet, answers).end), int(RunEnd::Completed));
        const QString stored = customerText(f.customerA, "Customer_eshopPassword");
        QVERIFY(!stored.isEmpty());
        QVERIFY(!stored.contains(QStringLiteral("μυστικό")));
    }

    void aLookupRowTheSchemaDoesNotKnowIsRefused_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("match");
        QTest::newRow("unknown table") << "Professions" << "title";
        QTest::newRow("unknown column") << "Jobs" << "job_title; DROP TABLE Jobs";
    }
    void aLookupRowTheSchemaDoesNotKnowIsRefused()
    {
        QFETCH(QString, table);
        QFETCH(QString, match);
        f.db().exec(QStringLiteral("UPDATE Foreigns SET Foreign_Table = :t, Foreign_Match = :m WHERE Foreign_Field = 'Customer_job_id'"),
                    {{QStringLiteral("t"), table}, {QStringLiteral("m"), match}});
        ImportSheet sheet;
        sheet.setRows({cells({"Customer_code", "Customer_job_id"}), cells({"C1", "Λογιστής"})});
        test::ExchangeFixture::Answers answers;
        answers.add = true;
        const RunOutcome out = run(sheet, answers);
        QCOMPARE(int(out.end), int(RunEnd::Held));
        QVERIFY2(out.message.contains(QStringLiteral("Customer_job_id")), qPrintable(out.message));
        QCOMPARE(sheet.backColor(1, 1), Red);
        QVERIFY(answers.asked.isEmpty());
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Jobs")), 0);
        // The procedure refuses it too.
        bool refused = false;
        try {
            proc::ExchangeLookupInsert(f.db(), {.User_id = f.a.user, .MasterTable = QStringLiteral("Customers"), .Field = QStringLiteral("Customer_job_id"),
                                                .Value = QStringLiteral("x"), .Parent_id = 0});
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
    }

    void aRedCellHoldsTheRunWithItsReason()
    {
        ImportSheet sheet;
        sheet.setRows({cells({"Customer_code", "Customer_lastname", "Customer_Shop_id"}), cells({"C1", "Άλλος", "Κεντρικό"})});
        test::ExchangeFixture::Answers answers;
        const RunOutcome out = run(sheet, answers);
        QCOMPARE(int(out.end), int(RunEnd::Held));
        QVERIFY(out.message.startsWith(holdMessage()));
        QVERIFY2(out.message.contains(QStringLiteral("C2:")), qPrintable(out.message));
        QCOMPARE(customerText(f.customerA, "Customer_Lastname"), QStringLiteral("Παπάς"));
        // A declined question writes nothing either.
        answers.run = false;
        QCOMPARE(int(run(sheet, answers).end), int(RunEnd::Declined));
    }

    void theCodeColumnIsMadeOnceAndKeepsTheSheet()
    {
        ImportSheet sheet;
        sheet.setRows({cells({"Customer_lastname", "Customer_firstname"}), cells({"Α", "Β"}), cells({"Γ", "Δ"})});
        test::ExchangeFixture::Answers answers;
        CustomerImport import(sheet, f.env(f.a), test::ExchangeFixture::prompts(answers));
        QString message;
        QVERIFY2(import.createCodeColumn(f.codeNumbering, &message), qPrintable(message));
        QCOMPARE(sheet.text(0, 0), QStringLiteral("customer_code"));
        QCOMPARE(sheet.text(1, 0), QStringLiteral("N00001"));
        QCOMPARE(sheet.text(2, 0), QStringLiteral("N00002"));
        QCOMPARE(sheet.text(1, 1), QStringLiteral("Α"));
        QVERIFY(!import.createCodeColumn(f.codeNumbering, &message));
        QCOMPARE(message, QStringLiteral("Υπάρχει ήδη στήλη Κωδικών Πελατών"));
    }

    // Each bad file: a Greek message naming it, and the sheet as it was.
    // The window over the engine: a file opened, the run asked for, the lists ticked, the
    // summary shown, the sheet saved as xlsx whatever the name asked.
    void theWindowRunsAFile()
    {
        Session session;
        session.User_ID = int(f.a.user);
        session.Company_ID = int(f.a.company);
        session.VatStateForVouchers = int(f.vatA);
        const QString file = f.xlsx(QStringLiteral("window.xlsx"), {cells({"Customer_code", "Customer_lastname", "Customer_job_id"}),
                                                                   cells({"C1", "Παπαδάκης", "Λογιστής"})});
        shown.clear();
        const MessageBoxHandler before = setMessageBoxHandler(answerYes);
        SheetImportForm window(SheetImportForm::Kind::Customers, f.db(), session);
        QVERIFY(window.openFile(file));
        QCOMPARE(window.grid()->model()->rowCount(), 2);
        window.runImport();
        setMessageBoxHandler(before);
        QCOMPARE(customerText(f.customerA, "Customer_Lastname"), QStringLiteral("Παπαδάκης"));
        QVERIFY2(shown.last().startsWith(QStringLiteral("Σύνολο γραμμών : 1")), qPrintable(shown.join(u'\n')));
        auto ticked = [](QListWidget *w, const char *name) {
            for (int i = 0; i < w->count(); ++i)
                if (w->item(i)->text() == QLatin1String(name))
                    return w->item(i)->checkState() == Qt::Checked;
            return false;
        };
        QVERIFY(ticked(window.checkList(), "Customer_job_id"));
        QVERIFY(!ticked(window.checkList(), "Customer_email"));
        QVERIFY(ticked(window.insertCheckList(), "Customer_code"));
        QVERIFY(window.saveFile(f.path(QStringLiteral("back.xls"))));
        SheetReader back;
        QVERIFY(back.open(f.path(QStringLiteral("back.xlsx"))));
        QCOMPARE(back.text(1, 4), QStringLiteral("RESULT=UPDATE"));
        // "Καθαρισμός" empties the sheet and the ticks.
        window.clearSheet();
        QCOMPARE(window.sheet().usedRows(), 0);
        QVERIFY(!ticked(window.checkList(), "Customer_job_id"));
    }

    void badFilesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("says");
        QByteArray zip;
        {
            QTemporaryDir dir;
            ImportSheet good;
            good.setRows({header, cells({"C1", "Άλλος"})});
            QVERIFY(good.save(dir.filePath(QStringLiteral("good.xlsx"))));
            QFile file(dir.filePath(QStringLiteral("good.xlsx")));
            QVERIFY(file.open(QIODevice::ReadOnly));
            zip = file.readAll();
        }
        QTest::newRow("a truncated xlsx") << zip.left(zip.size() / 2) << "δεν διαβάζεται";
        QByteArray cfb = QByteArray::fromHex("d0cf11e0a1b11ae1") + QByteArray(504, '\0');
        const QString stream = QStringLiteral("EncryptedPackage");
        cfb += QByteArray(reinterpret_cast<const char *>(stream.utf16()), stream.size() * 2) + QByteArray(1024, '\0');
        QTest::newRow("a password-protected file") << cfb << "κωδικό";
        QTest::newRow("a text file renamed .xlsx") << QByteArray("Customer_code;Customer_lastname\nC1;Άλλος\n") << "δεν διαβάζεται";
    }
    void badFilesAreRefused()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, says);
        const QString file = f.path(QStringLiteral("bad.xlsx"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(content);
        out.close();
        ImportSheet sheet;
        sheet.setRows({cells({"kept"})});
        QString error;
        QVERIFY(!sheet.load(file, &error));
        QVERIFY2(error.contains(says) && error.contains(QStringLiteral("bad.xlsx")), qPrintable(error));
        QCOMPARE(sheet.text(0, 0), QStringLiteral("kept"));
    }

    void aSheetWithoutAHeaderRowWritesNothing()
    {
        ImportSheet sheet;
        QString error;
        QVERIFY(sheet.load(f.xlsx(QStringLiteral("noheader.xlsx"), {cells({"C1", "Άλλος", "Νίκος"})}), &error));
        test::ExchangeFixture::Answers answers;
        const RunOutcome out = run(sheet, answers);
        QCOMPARE(int(out.end), int(RunEnd::Held));
        QCOMPARE(out.message, unknownFieldMessage(QStringLiteral("C1")));
        QCOMPARE(customerText(f.customerA, "Customer_Lastname"), QStringLiteral("Παπάς"));
    }

    // A workbook as another program writes it: shared strings, a date cell by its style, an
    // inline string, and a row left out in the middle.
    void aWorkbookOfAnotherProgramIsRead()
    {
        const QByteArray workbook = "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\""
                                    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
                                    "<sheet name=\"Φύλλο1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
        const QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\""
                                " Target=\"worksheets/sheet1.xml\"/></Relationships>";
        const QByteArray strings = QStringLiteral("<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                                  "<si><t>Customer_code</t></si><si><t>Customer_dateofbirth</t></si><si><t>C1</t></si>"
                                                  "<si><r><t>Customer_</t></r><r><t>lastname</t></r></si></sst>")
                                       .toUtf8();
        const QByteArray styles = "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                                  "<cellXfs count=\"2\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\" applyNumberFormat=\"1\"/></cellXfs></styleSheet>";
        const QByteArray sheetXml = QStringLiteral("<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                                                   "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c><c r=\"C1\" t=\"s\"><v>3</v></c></row>"
                                                   "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c><c r=\"B2\" s=\"1\"><v>31486</v></c>"
                                                   "<c r=\"C2\" t=\"inlineStr\"><is><t>Ιωάννου</t></is></c></row>"
                                                   "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>2</v></c></row></sheetData></worksheet>")
                                        .toUtf8();
        const QString file = f.zipFile(QStringLiteral("other.xlsx"), {{"xl/workbook.xml", workbook}, {"xl/_rels/workbook.xml.rels", rels},
                                                                        {"xl/sharedStrings.xml", strings}, {"xl/styles.xml", styles},
                                                                        {"xl/worksheets/sheet1.xml", sheetXml}});
        ImportSheet sheet;
        QString error;
        QVERIFY2(sheet.load(file, &error), qPrintable(error));
        QCOMPARE(sheet.text(0, 2), QStringLiteral("Customer_lastname"));
        QCOMPARE(sheet.text(1, 1), QStringLiteral("15/03/1986"));
        QCOMPARE(sheet.text(1, 2), QStringLiteral("Ιωάννου"));
        QCOMPARE(sheet.usedRows(), 4);
        QCOMPARE(sheet.text(2, 0), QString());
        // Only the first row goes in: the empty third row stops the run.
        test::ExchangeFixture::Answers answers;
        const RunOutcome out = run(sheet, answers);
        QCOMPARE(int(out.end), int(RunEnd::Stopped));
        QCOMPARE(customerText(f.customerA, "Customer_Lastname"), QStringLiteral("Ιωάννου"));
        QVERIFY(customerText(f.customerA, "Customer_dateofBirth").startsWith(QStringLiteral("1986-03-15")));
    }
};

KOVIRA_DB_TEST_MAIN(TestCustomerImports)
#include "tdb_customer_imports.moc"
