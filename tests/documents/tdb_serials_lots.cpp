// Serial numbers and lots of document lines: the dialog's mode by the status sets, the
// serials in stock by their latest row, the count and uniqueness rules, the save's serial
// check, the lot choice of a line and the missing-lot check with its order-code exemption.
#include "documents/model/save/DocumentValidator.h"
#include "documents/model/save/LineTracking.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/procedures/save/TrackingProcedures.h"
#include "documents/ui/save/TSNsTemp_form.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QTableWidget>

using namespace kovira;
using namespace kovira::docs;
using kovira::test::insertId;

namespace {
// Follows serial numbers and lots from the document line to the save. For serials, openSerials
// decides whether entry opens, SerialLines or the TSNsTemp_form dialog writes them to the scratch
// table, and DocumentValidator compares them with the quantity. For lots, chooseLot or setLineLot
// puts a lot on the line, and VoucherCheckIfLotsAreMissing refuses a line that lacks one. The
// slots share the fixture, session and document; prepare builds the document, and codeStatus and
// storedLot can run only after it.
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

class SerialsLotsTest : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    // Declared before doc, which is built on it, so that it is destroyed later than the document.
    Session ses;
    std::unique_ptr<DocumentSession> doc;

    // Returns the first value of the query as an int, for queries that yield a single number.
    int count(const QString &sql, const Binds &b = {}) { return f.db().scalar(sql, b).toInt(); }

    // A sale (or purchase) of 1002 × quantity and 1001 × 2.
    void prepare(int side = 1, Money quantity = Money(3))
    {
        ses = Session();
        f.fill(ses);
        // All three switches are on, so serials are active for sales and purchases alike and the
        // tests vary only the code and the product.
        ses.SerialNo_Enable = true;
        ses.SerialNo_forSales = true;
        ses.SerialNo_forBuys = true;
        doc = std::make_unique<DocumentSession>(f.db(), ses, side, StateNew);
        doc->askRecoverLines = [] { return true; };
        doc->loadCodes();
        doc->formInit();
        // Side 1 is a sale and takes the sales code and the customer; the other side takes the
        // purchase code and the supplier.
        QVERIFY(doc->selectCodeById(side == 1 ? f.salesCode : f.buysCode));
        QVERIFY(doc->setCustomerById(side == 1 ? f.customer : f.supplier));
        // Row 0 is always 1002, known to the tests as f.p2, and row 1 is 1001. The tests address
        // the lines by these positions.
        QVERIFY(doc->setLineProduct(0, s("1002")));
        doc->setLineQuantity(0, quantity);
        QVERIFY(doc->setLineProduct(1, s("1001")));
        doc->setLineQuantity(1, Money(2));
    }

    // Gives the codes a serial status and reselects the one that fits the document's side. A
    // status of 0 is stored as NULL, which is how a test gets a code without a status.
    void codeStatus(int status)
    {
        f.db().exec(s("UPDATE VouchersCodes SET VoucherCode_SNStatus_id = :s"), {{s("s"), status > 0 ? QVariant(status) : QVariant()}});
        doc->loadCodes();
        QVERIFY(doc->selectCodeById(doc->customerType() == 1 ? f.salesCode : f.buysCode));
    }

    // Sets how a product treats serials: in these tests 0 keeps the dialog shut, 1 asks for the
    // check against stock and 2 opens it without that check. The document is not reloaded, so
    // openSerials is expected to see the value as stored.
    void serialBehaviour(qint64 product, int behaviour)
    {
        f.db().exec(s("UPDATE Products SET Product_SerialNo = :b WHERE product_id = :p"), {{s("b"), behaviour}, {s("p"), product}});
    }

    // Adds one row to the history of a serial. The time is a parameter because the newest row
    // decides whether the serial is in stock.
    void stored(qint64 product, const QString &serial, int status, const QDateTime &at)
    {
        f.db().exec(s("INSERT INTO VouchersSNs (VoucherSN_Voucher_StaticID, VoucherSN_Product_id, VoucherSN_SerialNumber, VoucherSN_SNStatus_id, VoucherSN_Date)"
                      " VALUES (1, :p, :n, :s, :d)"),
                    {{s("p"), product}, {s("n"), serial}, {s("s"), status}, {s("d"), at}});
    }

    qint64 lot(qint64 product, const char *code)
    {
        return insertId(f.db(), s("INSERT INTO productsLots (ProductLot_Product_id, ProductLot_Code) VALUES (:p, :c) RETURNING ProductLot_id"),
                        {{s("p"), product}, {s("c"), s(code)}});
    }

    // Reads the lot from the scratch row of the line, not from the document in memory, with 0 for
    // no lot. Comparing it with lotId shows whether both were changed.
    qint64 storedLot(int row)
    {
        return f.db()
            .scalar(s("SELECT COALESCE(voucherdetail_productLot_id, 0) FROM VouchersDetailsTemp WHERE VoucherDetail_id = :d"),
                    {{s("d"), doc->lines().at(row).calc.VoucherDetail_id}})
            .toLongLong();
    }

private slots:
    void init() { f.setUp(); }

    void entryModeFollowsTheStatusSets_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("checked");
        // These statuses ask for a check against stock when the product has behaviour 1. Together
        // with the next list they cover 1 to 12.
        for (int status : {3, 5, 7, 8, 9, 10, 11})
            QTest::newRow(qPrintable(QStringLiteral("status %1, checked product").arg(status))) << status << 1 << true;
        for (int status : {1, 2, 4, 6, 12})
            QTest::newRow(qPrintable(QStringLiteral("status %1, checked product").arg(status))) << status << 1 << false;
        // Status 3 is in the checked set, so only behaviour 2 can turn the check off here.
        QTest::newRow("status 3, product without check") << 3 << 2 << false;
    }
    // serialMode works on the two numbers alone, so no document is prepared.
    void entryModeFollowsTheStatusSets()
    {
        QFETCH(int, status);
        QFETCH(int, behaviour);
        QFETCH(bool, checked);
        QCOMPARE(serialMode(status, behaviour) == SerialMode::Checked, checked);
    }

    // Gives each serial a small history and expects only those whose newest row has an in-stock
    // status. S1 ends with 3 and is out, S2 ends with 2 and is in, S3 with 12 is in and S4 with 7
    // is out.
    void serialsInStockByTheirLatestRow()
    {
        const QDateTime t0(QDate(2026, 1, 10), QTime(9, 0));
        stored(f.p2, s("S1"), 2, t0);
        stored(f.p2, s("S1"), 3, t0.addSecs(60)); // sold since
        stored(f.p2, s("S2"), 3, t0);
        stored(f.p2, s("S2"), 2, t0.addSecs(60)); // back in stock
        stored(f.p2, s("S3"), 12, t0);
        stored(f.p2, s("S4"), 7, t0);
        // Status 6 is dated an hour after t0 and status 11 two minutes after it, though 11 is
        // inserted later. S5 is in stock only if the date decides and not the id.
        stored(f.p2, s("S5"), 6, t0.addSecs(3600));
        stored(f.p2, s("S5"), 11, t0.addSecs(120)); // older row, later id
        stored(f.p1, s("S6"), 2, t0);              // another product
        ses = Session();
        f.fill(ses);
        // Comparing lists also fixes the order of the result.
        QCOMPARE(serialsInStock(f.db(), ses, f.p2), (QStringList{s("S2"), s("S3"), s("S5")}));
    }

    void storeNeedsOneDistinctSerialPerPiece_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QStringList>("serials");
        QTest::addColumn<QString>("problem");
        const QString duplicate = s("Προσοχή έχετε εισάγει κάποιους σειριακούς περισσότερες από μία φορές.");
        const QString differs = s("Υπάρχει διαφορά στις ποσότητες των σειριακών και της ποσότητας του είδους.\r");
        QTest::newRow("three distinct") << s("3") << QStringList{s("A"), s("B"), s("C")} << QString();
        // Three serials for three pieces: the count is right, so only the repeated A can be the
        // problem.
        QTest::newRow("three with two equal") << s("3") << QStringList{s("A"), s("B"), s("A")} << duplicate;
        QTest::newRow("one short") << s("3") << QStringList{s("A"), s("B")} << differs + s("Σειριακοί : 2  Ποσότητα : 3");
        // The quantity is not rounded. Neither 2 nor 3 serials match 2.5 pieces, so a fractional
        // quantity cannot be stored with serials.
        QTest::newRow("half a piece, two") << s("2.5") << QStringList{s("A"), s("B")} << differs + s("Σειριακοί : 2  Ποσότητα : 2.5");
        QTest::newRow("half a piece, three") << s("2.5") << QStringList{s("A"), s("B"), s("C")} << differs + s("Σειριακοί : 3  Ποσότητα : 2.5");
    }
    // Enters the serials through SerialLines without the dialog, then compares its verdict with
    // the rows written and with the save's own check.
    void storeNeedsOneDistinctSerialPerPiece()
    {
        QFETCH(QString, quantity);
        QFETCH(QStringList, serials);
        QFETCH(QString, problem);
        prepare(1, Money::fromString(quantity));
        codeStatus(3);
        // Behaviour 2 skips the check against stock, so the made-up serials A, B and C can be
        // entered.
        serialBehaviour(f.p2, 2);
        const SerialOpening opening = openSerials(*doc, 0, true);
        QVERIFY(opening.open);
        SerialLines lines(f.db(), ses, opening);
        lines.load();
        // The multiple entry takes one serial per line, hence the newline between them.
        QVERIFY(lines.appendMany(serials.join(u'\n')));
        QCOMPARE(lines.storeProblem(), problem);
        // The rows are written as posted, with the code's status, whatever the answer.
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersSNsTemp WHERE VoucherSN_user_id = :u AND VoucherSN_session = :k AND VoucherSN_SNStatus_id = 3"
                         " AND VoucherSN_Product_id = :p AND VoucherSN_VoucherDetail_StaticID = :l"),
                       {{s("u"), f.a.user}, {s("k"), ses.ScratchKey}, {s("p"), f.p2}, {s("l"), opening.lineStaticId}}),
                 int(serials.size()));
        // The save's check agrees: only a storable line passes it.
        const std::optional<SaveRefusal> r = DocumentValidator::validate(*doc, SaveInputs{s("ΤΔΑ"), 0, true}, SaveDialogs());
        // Expected by count alone: A, B, A for 3 pieces is not refused at this step, although
        // storeProblem reports the repeat. Only the Serials step is compared, so a refusal at
        // another step counts as false here.
        QCOMPARE(r && r->step == SaveStep::Serials, Money::fromString(quantity) != Money(qint64(serials.size())));
    }

    void dialogOpensOnlyForSerialProducts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("behaviour");
        QTest::addColumn<bool>("check");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");
        QTest::newRow("opens") << 3 << 1 << true << true << QString();
        // Closed without a message, unlike the two rows below, where the user is told which
        // setting is missing.
        QTest::newRow("check box off") << 3 << 1 << false << false << QString();
        QTest::newRow("code without status")
            << 0 << 1 << true << false << s("Στον επιλεγμένο τύπος παραστατικού δεν έχει προεπιλεγεί Κατάσταση Σειριακών Αριθμών.");
        QTest::newRow("product without serials")
            << 3 << 0 << true << false << s("Η συμπεριφορά του προϊόντος Σειριακών αριθμών είναι : ΟΧΙ.\rΣτην διαχείριση του είδους μπορείτε να κάνετε αλλαγή.");
    }
    void dialogOpensOnlyForSerialProducts()
    {
        QFETCH(int, status);
        QFETCH(int, behaviour);
        QFETCH(bool, check);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        prepare();
        codeStatus(status);
        serialBehaviour(f.p2, behaviour);
        const SerialOpening o = openSerials(*doc, 0, check);
        QCOMPARE(o.open, opens);
        QCOMPARE(o.message, message);
        // prepare fills rows 0 and 1, so row 5 has no product to enter serials for.
        QVERIFY(!openSerials(*doc, 5, check).open); // a blank line
    }

    // The dialog itself: checked mode offers only serials in stock, the multiple entry adds
    // one row per line, and a repeated serial keeps it open.
    void serialDialogRefusesRepeatedSerials()
    {
        prepare();
        codeStatus(3);
        serialBehaviour(f.p2, 1);
        // Statuses 2 and 4 count as in stock and 3 does not, so of the three serials only SN-001
        // and SN-002 may be offered.
        stored(f.p2, s("SN-001"), 2, QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
        stored(f.p2, s("SN-002"), 4, QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
        stored(f.p2, s("SN-003"), 3, QDateTime(QDate(2026, 1, 1), QTime(8, 0)));
        const SerialOpening o = openSerials(*doc, 0, true);
        TSNsTemp_form dialog(f.db(), ses);
        QStringList balloons, told;
        dialog.balloon = [&balloons](const QString &title, const QString &) { balloons << title; };
        dialog.tell = [&told](const QString &t) { told << t; };
        // The form gets the values found by openSerials one by one, and all of them must be set
        // before open, which loads and announces the mode.
        dialog.Set_voucherdetail_StaticID(o.lineStaticId);
        dialog.Set_Product_id(o.productId);
        dialog.Set_Voucher_StaticID(o.voucherStaticId);
        dialog.Set_Product_SerialNo(o.productSerialNo);
        dialog.Set_VoucherCode_SNStatus_id(o.snStatus);
        dialog.Set_Quantity(3);
        dialog.open();
        QCOMPARE(balloons, QStringList{s("Σειριακοί αριθμοί με έλεγχο")});
        QCOMPARE(dialog.offeredSerials(), (QStringList{s("SN-001"), s("SN-002")}));
        // The first click comes with an empty field and must give a text instead of adding rows.
        dialog.multipleClick();
        QCOMPARE(told, QStringList{SerialLines::emptyMultipleText()});
        // The closing newline must not add a fourth, empty row. The repeated SN-001 is accepted
        // here and refused only when storing.
        dialog.multipleEdit()->setPlainText(s("SN-001\nSN-002\nSN-001\n"));
        dialog.multipleClick();
        QCOMPARE(dialog.grid()->rowCount(), 3);
        QVERIFY(dialog.multipleEdit()->toPlainText().isEmpty());
        QCOMPARE(dialog.pages()->currentIndex(), 0);
        // Takes a picture of the dialog only when KOVIRA_SHOTS names a folder; a normal run skips
        // it.
        if (const QString dir = qEnvironmentVariable("KOVIRA_SHOTS"); !dir.isEmpty()) {
            dialog.show();
            dialog.grab().save(QDir(dir).filePath(s("h44-serial-dialog.png")));
        }
        dialog.storeClick();
        // The last text is compared because told already holds the one about the empty entry.
        QCOMPARE(told.last(), s("Προσοχή έχετε εισάγει κάποιους σειριακούς περισσότερες από μία φορές."));
        QCOMPARE(dialog.result(), 0); // still open
    }

    void lotChoiceOfALine_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("written");
        QTest::newRow("picked") << s("pick") << QString() << true;
        QTest::newRow("cancelled") << s("cancel") << s("Δεν επιλέξατε παρτίδα.") << false;
        QTest::newRow("cancelled after moving to a lot") << s("cancelFocused") << s("Δεν επιλέξατε παρτίδα.") << false;
        QTest::newRow("no lots") << s("none") << s("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια") << false;
        QTest::newRow("lot of another product") << s("foreign") << s("Εντοπίστηκε σφάλμα συστήματος.\rΠαρακαλώ, προσπαθήστε ξανά.") << false;
    }
    // Replaces the picker with a function that gives a prepared answer, then checks the returned
    // text, the scratch row and the line in memory.
    void lotChoiceOfALine()
    {
        QFETCH(QString, answer);
        QFETCH(QString, message);
        QFETCH(bool, written);
        f.db().exec(s("UPDATE Products SET product_LotIsActive = 1 WHERE product_id = :p"), {{s("p"), f.p2}});
        const qint64 mine = lot(f.p2, "L-26");
        // A lot of 1001, used to show that a lot is refused on a line of another product.
        const qint64 foreign = lot(f.p1, "X-01");
        prepare();
        qint64 askedStorage = 0;
        const QString told = chooseLot(*doc, 0, [&](qint64 product, qint64 storage) {
            askedStorage = storage;
            LotPick p;
            // For "none" the answer still has result 1 and a valid lot id, so the zero count alone
            // must stop the choice.
            p.lots = answer == u"none" ? 0 : 1;
            p.result = answer.startsWith(u"cancel") ? 2 : 1;
            // A cancelled picker may still hold the lot its grid was on.
            p.lotId = answer == u"foreign" ? foreign : answer == u"cancel" ? 0 : mine;
            Q_UNUSED(product);
            return p;
        });
        QCOMPARE(told, message);
        QCOMPARE(askedStorage, f.a.storage1);
        QCOMPARE(storedLot(0), written ? mine : 0);
        QCOMPARE(doc->lines().at(0).lotId, written ? mine : 0);
        // A line whose product keeps no lots never asks.
        bool asked = false;
        // Row 1 is 1001, for which lots were not turned on, so the picker must not be called.
        QCOMPARE(chooseLot(*doc, 1, [&](qint64, qint64) { asked = true; return LotPick{}; }), QString());
        QVERIFY(!asked);
    }

    void lotRemovalAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("confirmed") << true;
        QTest::newRow("declined") << false;
    }
    // Sets a lot, then removes it with a fixed answer. removeLot returns that answer, and the
    // stored lot must survive a no.
    void lotRemovalAsksFirst()
    {
        QFETCH(bool, yes);
        f.db().exec(s("UPDATE Products SET product_LotIsActive = 1 WHERE product_id = :p"), {{s("p"), f.p2}});
        const qint64 l = lot(f.p2, "L-26");
        prepare();
        QVERIFY(doc->setLineLot(0, l));
        QCOMPARE(removeLot(*doc, 0, [yes] { return yes; }), yes);
        QCOMPARE(storedLot(0), yes ? 0 : l);
    }

    void missingLotsAndTheOrderCodeExemption_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<QString>("listed");
        QTest::addColumn<bool>("dontCheck");
        QTest::addColumn<bool>("refused");
        // The parameter holds a list separated by commas, and the code is found as its second
        // entry, after a space.
        QTest::newRow("purchase order code") << 2 << s("DefaultBuysOrderVoucherCode_code") << s("ΠΑΡ, ΑΓ-1") << false << false;
        QTest::newRow("another purchase code") << 2 << s("DefaultBuysOrderVoucherCode_code") << s("ΠΑΡ") << false << true;
        // Each side looks at its own parameter: a purchase code listed among the sales orders is
        // not exempt, and the row for sales below shows the reverse.
        QTest::newRow("purchase code in the sales list") << 2 << s("DefaultSalesOrderVoucherCode_code") << s("ΑΓ-1") << false << true;
        QTest::newRow("sales order code") << 1 << s("DefaultSalesOrderVoucherCode_code") << s("ΠΩ-1") << false << false;
        QTest::newRow("sales code in the purchase list") << 1 << s("DefaultBuysOrderVoucherCode_code") << s("ΠΩ-1") << false << true;
        // No parameter is written for this row, so the pass comes from VoucherCode_DontCheckLots
        // of the code alone.
        QTest::newRow("code that does not check lots") << 1 << QString() << QString() << true << false;
    }
    // Asks the lot check directly and through the validator, which must agree for each row.
    void missingLotsAndTheOrderCodeExemption()
    {
        QFETCH(int, side);
        QFETCH(QString, parameter);
        QFETCH(QString, listed);
        QFETCH(bool, dontCheck);
        QFETCH(bool, refused);
        // The codes get their test names before prepare, because the document reads them when it
        // loads its codes.
        f.db().exec(s("UPDATE VouchersCodes SET vouchercode_code = 'ΑΓ-1' WHERE vouchercode_id = :c"), {{s("c"), f.buysCode}});
        f.db().exec(s("UPDATE VouchersCodes SET vouchercode_code = 'ΠΩ-1', VoucherCode_DontCheckLots = :d WHERE vouchercode_id = :c"),
                    {{s("c"), f.salesCode}, {s("d"), dontCheck ? 1 : 0}});
        if (!parameter.isEmpty())
            f.db().exec(s("INSERT INTO Parameters (parameter_company_id, parameter_type, parameter_code, parameter_Value1) VALUES (:c, 'system', :p, :v)"),
                        {{s("c"), f.a.company}, {s("p"), parameter}, {s("v"), listed}});
        f.db().exec(s("UPDATE Products SET product_LotIsActive = 1 WHERE product_id = :p"), {{s("p"), f.p2}});
        prepare(side);
        QCOMPARE(VoucherCheckIfLotsAreMissing(*doc), refused);
        // The text handed in differs from the renamed code on purpose of neither check: the
        // exemption is decided from the document's selected code, which is all
        // VoucherCheckIfLotsAreMissing receives.
        const std::optional<SaveRefusal> r = DocumentValidator::validate(*doc, SaveInputs{side == 1 ? s("ΤΔΑ") : s("ΤΑΓ"), 0, false}, SaveDialogs());
        QCOMPARE(r && r->step == SaveStep::Lots, refused);
        // A lot on the line ends the refusal.
        QVERIFY(doc->setLineLot(0, lot(f.p2, "L-1")));
        QVERIFY(!VoucherCheckIfLotsAreMissing(*doc));
    }
};

KOVIRA_DB_TEST_MAIN(SerialsLotsTest)
#include "tdb_serials_lots.moc"
