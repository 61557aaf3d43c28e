// The customer card's prints, through the report engine to real PDF files read back with
// pdftotext: the sheets, the letters of the ten slots merged with the customer, the labels
// after the blank ones of a used sheet, the serial label, the contract, and a label layout
// changed in the designer and printed from the file it saved.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "database/DbError.h"
#include "parties/model/CustomerCardPrints.h"
#include "parties/procedures/CustomerPrints.h"
#include "reports/ui/TReportDesigner_form.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QDoubleSpinBox>
#include <QFile>
#include <QListWidget>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::parties;
using namespace kovira::test;

namespace {

// Decodes a literal as UTF-8, so the Greek text compares correctly with what the PDF and the
// database give back.
QString s(const char *text) { return QString::fromUtf8(text); }

// Runs pdftotext with "-" as the output file, which sends the result to standard output. With
// boxes it returns HTML that gives each word's rectangle, otherwise plain text that keeps the page
// arrangement. A missing program, a timeout of 60 seconds or a non-zero exit code gives an empty
// string, so the caller's checks for text fail.
QString pdfText(const QString &pdf, bool boxes = false)
{
    QProcess p;
    QStringList args{QStringLiteral("-enc"), QStringLiteral("UTF-8")};
    args << (boxes ? QStringLiteral("-bbox") : QStringLiteral("-layout")) << pdf << QStringLiteral("-");
    p.start(QStringLiteral("pdftotext"), args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Where a word starts on the first page, in millimetres from the top left (-1 when absent).
QPointF wordAt(const QString &bboxHtml, const QString &word)
{
    // The boxes are in points, 72 to the inch, hence the factor 25.4 / 72: an xMin of 14.17 is
    // about 5 mm. Only the left and top edges are captured.
    static const QRegularExpression re(QStringLiteral("<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>"));
    for (auto it = re.globalMatch(bboxHtml); it.hasNext();) {
        const auto m = it.next();
        // The whole word has to match, so a name printed with a comma attached is not found. The
        // first match wins.
        if (m.captured(3) == word)
            return {m.captured(1).toDouble() * 25.4 / 72, m.captured(2).toDouble() * 25.4 / 72};
    }
    return {-1, -1};
}

} // namespace

// Every test shares one database and one temporary folder, filled once in initTestCase. The usual
// path is CustomerCardPrints to a CardPrint, printed() to a PDF, and pdftotext back to a string to
// search. Tests that depend on a layout or letter file in RTMs/ remove it first, so they don't
// depend on what another test left there.
class TestCustomerPrints : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> m_tdb;
    // Stands in for the workstation's folder: it holds RTMs/, the exported PDF and the contract
    // template, and is deleted with the test object.
    QTemporaryDir m_home;
    CompanyFixture m_a, m_b;
    Session m_sa;
    // m_party belongs to company A, the one the session is logged in to, and m_partyB to company
    // B.
    qint64 m_party = 0, m_partyB = 0;

    Database &db() { return m_tdb->db(); }
    QString rtm(const QString &name) const { return m_home.filePath(QStringLiteral("RTMs/") + name); }
    void write(const QString &path, const QString &text)
    {
        // Truncate replaces a file left by an earlier test. The text is flushed when f goes out of
        // scope, so the file is complete once the function returns.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    // The print as a PDF file; its text (or its word boxes).
    QString printed(const CardPrint &p, bool boxes = false)
    {
        // Errors come back as text, so a failed QVERIFY2 shows the reason in its message.
        if (!p.ok())
            return QStringLiteral("ERROR: ") + p.error;
        report::ReportDocument doc(p.layout, p.data, p.options);
        // Each print overwrites the same file, which is fine because its text is read before the
        // function returns.
        const QString pdf = m_home.filePath(QStringLiteral("out.pdf"));
        QString error;
        if (!doc.exportPdf(pdf, &error))
            return QStringLiteral("ERROR: ") + error;
        return pdfText(pdf, boxes);
    }

private slots:
    void initTestCase()
    {
        // Has to come before the first print, since the letters and saved layouts are looked up in
        // RTMs/ under this folder.
        Workstation::setFolder(m_home.path());
        QVERIFY(QDir().mkpath(m_home.filePath(QStringLiteral("RTMs"))));
        m_tdb = std::make_unique<TestDatabase>();
        m_a = makeCompany(db(), s("Εμπορική Α"), QStringLiteral("A"));
        m_b = makeCompany(db(), s("Β"), QStringLiteral("B"));
        m_sa.Company_ID = int(m_a.company);
        m_sa.Company_Name = s("Εμπορική Α");
        m_sa.User_ID = int(m_a.user);
        const qint64 doy = insertId(db(), QStringLiteral("INSERT INTO Doy (doy_title) VALUES (:t) RETURNING doy_id"), {{QStringLiteral("t"), s("Α' ΠΕΙΡΑΙΑ")}});
        // The values are picked for the checks below: the balance 1234.5 has to appear as
        // 1.234,50, the tax office by its title rather than its id, and the web password is filled
        // in so that leaving it out means something.
        m_party = addParty(db(), m_a.company, m_a.shop1, 1,
                           {{QStringLiteral("Customer_Code"), QStringLiteral("P-1")}, {QStringLiteral("Customer_Lastname"), s("Παπάς")},
                            {QStringLiteral("Customer_Firstname"), s("Νίκος")}, {QStringLiteral("Customer_AFM"), QStringLiteral("123456783")},
                            {QStringLiteral("Customer_doy_id"), doy}, {QStringLiteral("Customer_City"), s("Πειραιάς")},
                            {QStringLiteral("Customer_Zipcode"), QStringLiteral("18535")},
                            {QStringLiteral("Customer_balance"), QStringLiteral("1234.5")},
                            {QStringLiteral("Customer_b2bPassword"), QStringLiteral("secretb2b")}});
        m_partyB = addParty(db(), m_b.company, m_b.shop1, 1, {{QStringLiteral("Customer_Lastname"), s("Άλλος")}});
    }

    void sheetsShowTheCustomerAndNoPassword()
    {
        CustomerCardPrints prints(db(), m_sa);
        const QString personal = printed(prints.personal(m_party));
        QVERIFY2(personal.contains(s("Προσωπικά Στοιχεία Πελάτη")), qPrintable(personal));
        // The layout mode may reproduce the gap between the two names as one space or two, so both
        // are accepted.
        QVERIFY(personal.contains(s("Παπάς  Νίκος")) || personal.contains(s("Παπάς Νίκος")));
        QVERIFY(personal.contains(QStringLiteral("123456783")));
        QVERIFY(personal.contains(s("Α' ΠΕΙΡΑΙΑ")));
        QVERIFY(personal.contains(s("Εμπορική Α")));
        const QString economics = printed(prints.economics(m_party));
        QVERIFY(economics.contains(s("Οικονομικά Στοιχεία Πελάτη")));
        QVERIFY(economics.contains(QStringLiteral("1.234,50")));
        // A letter may name any column: the web passwords are not in the row at all.
        const ResultSet row = proc::Customer_PersonalPrint(db(), {.User_id = m_a.user, .Customer_id = m_party}).resultSet();
        QCOMPARE(row.rowCount(), 1);
        // column() gives -1 for a name the result doesn't have.
        QCOMPARE(row.column(QStringLiteral("Customer_b2bPassword")), -1);
        // Joining all the column names also catches a password column under another name, in any
        // letter case.
        QVERIFY(!row.columns.join(u' ').contains(QLatin1String("password"), Qt::CaseInsensitive));
    }

    void anotherCompanysCustomerIsRefused()
    {
        CustomerCardPrints prints(db(), m_sa);
        QVERIFY_THROWS_EXCEPTION(DbError, prints.personal(m_partyB));
        // The procedure is called directly with a user of company A, so the refusal is checked
        // below the card's class as well.
        QVERIFY_THROWS_EXCEPTION(DbError, proc::Customer_LabelPrint(db(), {.User_id = m_a.user, .Customer_id = m_partyB}));
    }

    void documentSlots_data()
    {
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("file");
        // The first slot has no number in its file name and the later ones carry the slot minus
        // one: slot 2 is Doc1 and slot 10 is Doc9.
        QTest::newRow("slot 1") << 1 << "Customers_Doc.doc";
        QTest::newRow("slot 2") << 2 << "Customers_Doc1.doc";
        QTest::newRow("slot 10") << 10 << "Customers_Doc9.doc";
    }
    void documentSlots()
    {
        QFETCH(int, slot);
        QFETCH(QString, file);
        QCOMPARE(CustomerCardPrints::slotFileName(slot), file);
        CustomerCardPrints prints(db(), m_sa);
        // The first call must meet a missing file, to check the message that names it.
        QFile::remove(rtm(file));
        QCOMPARE(prints.documentSlot(m_party, slot).error, s("Δεν υπάρχει αρχείο \\RTMs\\") + file);
        // The content is HTML although the name ends in .doc. Names between « and » are replaced
        // by the customer's columns, and %1 puts the slot number in the text, so a letter read
        // from another slot's file would fail.
        write(rtm(file), s("<html><body><p>Αγαπητέ κύριε «Customer_Lastname»,</p><p>ΑΦΜ «Customer_AFM», έγγραφο %1.</p></body></html>").arg(slot));
        const CardPrint p = prints.documentSlot(m_party, slot);
        QCOMPARE(p.options.documentName, s("Παπάς-Νίκος"));
        QCOMPARE(p.options.author, s("Εμπορική Α"));
        const QString text = printed(p);
        QVERIFY2(text.contains(s("Αγαπητέ κύριε Παπάς,")), qPrintable(text));
        QVERIFY(text.contains(s("ΑΦΜ 123456783, έγγραφο %1.").arg(slot)));
    }

    void blankLabelsTyped_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("offset"); // -1: refused
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("four") << "4" << 4;
        QTest::newRow("blanks around") << " 7 " << 7;
        QTest::newRow("a word") << "abc" << -1;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("a fraction") << "2,5" << -1;
        QTest::newRow("over the limit") << "1001" << -1;
    }
    void blankLabelsTyped()
    {
        QFETCH(QString, typed);
        QFETCH(int, offset);
        // A refused entry is an empty optional, turned into -1 here so that it fits the table's
        // int column.
        QCOMPARE(CustomerCardPrints::labelOffset(typed).value_or(-1), offset);
    }

    // Three labels a line, 70 x 37 mm: four blanks put the label on the second line, middle.
    void labelAfterTheBlankOnes_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("y");
        QTest::newRow("a new sheet") << 0 << 5.0 << 9.5;
        QTest::newRow("four used") << 4 << 75.0 << 46.5;
    }
    void labelAfterTheBlankOnes()
    {
        QFETCH(int, offset);
        QFETCH(double, x);
        QFETCH(double, y);
        // A layout saved from the designer would take the place of the standard one and move the
        // name.
        QFile::remove(rtm(CustomerCardPrints::customerLabelLayout()));
        const ResultSet rows = proc::Customer_LabelPrint(db(), {.User_id = m_a.user, .Customer_id = m_party, .Labels_Offset = offset}).resultSet();
        // The blanks are rows of the result as well: four used labels give five rows.
        QCOMPARE(rows.rowCount(), offset + 1);
        const QPointF at = wordAt(printed(CustomerCardPrints(db(), m_sa).customerLabel(m_party, offset), true), s("Παπάς"));
        // The tolerances allow for the word's box not starting exactly where the field does. An
        // absent word gives -1,-1, which is outside them for both rows.
        QVERIFY2(qAbs(at.x() - x) < 1.5 && qAbs(at.y() - y) < 2.5, qPrintable(QStringLiteral("%1,%2").arg(at.x()).arg(at.y())));
    }

    void serialLabelAndContract()
    {
        // The product carries contract number 12, the same as the first contract below, whose
        // product list is expected to hold one row.
        const qint64 product = insertId(db(), QStringLiteral("INSERT INTO CustomersProducts (CustomerProduct_Customer_id, CustomerProduct_serialNo,"
                                                             " CustomerProduct_Product_Description, CustomerProduct_Contract_Number)"
                                                             " VALUES (:c, 'SN-777', :d, '12') RETURNING CustomerProduct_id"),
                                        {{QStringLiteral("c"), m_party}, {QStringLiteral("d"), s("Καυστήρας")}});
        CustomerCardPrints prints(db(), m_sa);
        const QString label = printed(prints.productLabel(product, 0));
        QVERIFY2(label.contains(QStringLiteral("SN-777")) && label.contains(s("Καυστήρας")), qPrintable(label));

        const QString tpl = m_home.filePath(QStringLiteral("contract.html"));
        write(tpl, s("<p>ΣΥΜΒΑΣΗ «CustomerContract_Number» με τον «Customer_Lastname» για «CustomerContractType_Title»</p>"));
        // Adds a contract type and returns its id. The template is stored as a full path, and a
        // null QVariant makes a type without one.
        auto kind = [&](const QVariant &path) {
            return insertId(db(), QStringLiteral("INSERT INTO CustomersContractsTypes (CustomerContractType_Title, CustomerContractType_Template)"
                                                 " VALUES (:t, :p) RETURNING CustomerContractType_id"),
                            {{QStringLiteral("t"), s("Συντήρηση")}, {QStringLiteral("p"), path}});
        };
        auto contract = [&](qint64 type, const QString &number) {
            return insertId(db(), QStringLiteral("INSERT INTO CustomersContracts (CustomerContract_Customer_id, CustomerContract_Type_id, CustomerContract_Number)"
                                                 " VALUES (:c, :t, :n) RETURNING CustomerContract_id"),
                            {{QStringLiteral("c"), m_party}, {QStringLiteral("t"), type}, {QStringLiteral("n"), number}});
        };
        const CardPrint p = prints.contract(contract(kind(tpl), QStringLiteral("12")));
        QCOMPARE(p.options.documentName, s("ΣΥΜΒΑΣΗ-12-Παπάς"));
        // The contract's products travel in a pipeline of their own beside the merged text.
        QCOMPARE(p.data.pipeline(QStringLiteral("CustomersProducts2Print"))->rowCount(), 1);
        const QString text = printed(p);
        QVERIFY2(text.contains(s("ΣΥΜΒΑΣΗ 12 με τον Παπάς για Συντήρηση")), qPrintable(text));
        // Without a template the user is told, rather than nothing happening.
        QCOMPARE(prints.contract(contract(kind(QVariant()), QStringLiteral("13"))).error, s("Το είδος της σύμβασης δεν έχει πρότυπο εκτύπωσης."));
        // This type does have a template path, but no such file was written, and the message has
        // to name it.
        QVERIFY(prints.contract(contract(kind(m_home.filePath(QStringLiteral("gone.html"))), QStringLiteral("14"))).error.contains(QStringLiteral("gone.html")));
    }

    // The designer moves the surname 15 mm to the right and saves the card's label layout to
    // RTMs/; the next label prints from that file.
    void designedLabelIsTheOnePrinted()
    {
        // Without a saved file the designer opens the standard layout, where the surname starts at
        // 5 mm as checked below.
        QFile::remove(rtm(CustomerCardPrints::customerLabelLayout()));
        TReportDesigner_form designer(CustomerCardPrints::customerLabelLayout(), CustomerCardPrints::customerLabelSample());
        QVERIFY(designer.loaded());
        const QList<report::ReportDesign::Item> items = designer.design().items();
        int row = -1;
        // The position in items() is used as the row in the designer's list, so the two must keep
        // the same order. object() can return null, hence the test before the name is read.
        for (int i = 0; i < items.size(); ++i)
            if (const report::ReportObject *o = designer.design().object(items.at(i)); o && o->name == QLatin1String("LastName"))
                row = i;
        QVERIFY(row >= 0);
        designer.itemsList()->setCurrentRow(row);
        auto *x = designer.findChild<QDoubleSpinBox *>(QStringLiteral("X_edit"));
        // Reading 5.0 shows that selecting the row loaded the surname's position into the editor,
        // before the value is changed.
        QCOMPARE(x->value(), 5.0);
        x->setValue(20.0);
        QVERIFY(designer.design().modified());
        QVERIFY(!designer.previewImage().isNull());
        QVERIFY(designer.saveLayout());
        QVERIFY(QFile::exists(rtm(CustomerCardPrints::customerLabelLayout())));
        // A new CustomerCardPrints knows nothing of the designer, so the move can only reach it
        // through the saved file. With no blanks the label starts at the sheet's left edge, so 20
        // mm in the label is 20 mm on the page.
        const QPointF at = wordAt(printed(CustomerCardPrints(db(), m_sa).customerLabel(m_party, 0), true), s("Παπάς"));
        QVERIFY2(qAbs(at.x() - 20.0) < 1.5, qPrintable(QString::number(at.x())));
        // Leaves no changed layout behind for later label prints.
        QFile::remove(rtm(CustomerCardPrints::customerLabelLayout()));
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this .cpp and not in a
// header.
KOVIRA_DB_TEST_MAIN(TestCustomerPrints)
#include "tdb_customer_prints.moc"
