// The document session on the engine under test: new-header defaults, recovery of
// unfinished lines, isolation of workstation slots, line pricing and totals, closing.
#include "documents/model/session/DocumentSession.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::docs;

// Tests DocumentSession without a form, checking its values in memory against the rows of the
// scratch tables. open() builds a session the way the form does, with an answer ready for the
// question about unfinished lines, and init() sets the fixture up anew before each run. The
// scratch rows belong to a user and a slot key, so two sessions with the same key share their
// lines, and tests of recovery and isolation rest on that. Amounts are compared as exact Money
// values, with each line's VAT and the document's VAT rounded separately.
class TestEntrySession : public QObject {
    Q_OBJECT
    test::EntryFixture f;

    // A new document session on slot `key`, as the form's FormInit prepares it.
    std::unique_ptr<DocumentSession> open(Session &s, int side = 1, int *asked = nullptr, bool answer = true)
    {
        auto doc = std::make_unique<DocumentSession>(f.db(), s, side, StateNew);
        // Must be set before formInit(), which is where the question is asked. The callback keeps
        // the pointer, so the caller's counter has to live as long as the session may ask. A null
        // pointer means that the caller does not count.
        doc->askRecoverLines = [asked, answer] {
            if (asked)
                ++*asked;
            return answer;
        };
        // Codes first, then the header and lines, so a caller gets a session whose codes(),
        // value() and lines() can be used at once.
        doc->loadCodes();
        doc->formInit();
        return doc;
    }

private Q_SLOTS:
    void init() { f.setUp(); }

    void newHeaderGetsTheSidesDefaults_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("loading");
        QTest::addColumn<QString>("destination");
        // The places mirror each other: a sale goes from our seat to the customer's, a purchase
        // from the supplier's seat to ours.
        QTest::newRow("sales") << 1 << QStringLiteral("ΕΔΡΑ ΜΑΣ") << QStringLiteral("ΕΔΡΑ ΠΕΛΑΤΗ");
        QTest::newRow("purchases") << 2 << QStringLiteral("ΕΔΡΑ ΠΡΟΜΗΘΕΥΤΗ") << QStringLiteral("ΕΔΡΑ ΜΑΣ");
    }
    void newHeaderGetsTheSidesDefaults()
    {
        QFETCH(int, side);
        QFETCH(QString, loading);
        QFETCH(QString, destination);
        Session s;
        f.fill(s);
        // The salesman is set after fill() and before open(), because the header takes its
        // defaults while it is being prepared. 7 is just a number to find again in the header.
        s.Salesman_enable = 1;
        s.DefaultSalesman_id = 7;
        auto doc = open(s, side);
        QCOMPARE(doc->value(QStringLiteral("voucher_loadingPlace")).toString(), loading);
        QCOMPARE(doc->value(QStringLiteral("voucher_DestinationPlace")).toString(), destination);
        QCOMPARE(doc->value(QStringLiteral("voucher_date")).toDate(), QDate::currentDate());
        QCOMPARE(doc->value(QStringLiteral("voucher_dateofdelivery")).toDate(), QDate::currentDate());
        QCOMPARE(doc->value(QStringLiteral("voucher_shopstorage_id")).toLongLong(), f.a.storage1);
        QCOMPARE(doc->value(QStringLiteral("voucher_vatstate_id")).toLongLong(), f.vat24);
        QCOMPARE(doc->value(QStringLiteral("voucher_salesman_id")).toInt(), 7);
        QCOMPARE(doc->value(QStringLiteral("Voucher_Company_ID")).toLongLong(), f.a.company);
        // Only the side's codes are offered.
        QCOMPARE(doc->codes().size(), 1);
        // The fixture has a sales and a purchase code, yet one is offered. Selecting the other
        // side's code by its id must fail as well, so the side is checked beyond the list.
        QVERIFY(doc->selectCodeById(side == 1 ? f.salesCode : f.buysCode));
        QVERIFY(!doc->selectCodeById(side == 1 ? f.buysCode : f.salesCode));
    }

    void firstFormWithoutLeftoversResetsSilently()
    {
        Session s;
        f.fill(s);
        // Scratch rows are found by user and slot key together; rows with another pair would not
        // belong to this session and would not be cleared.
        const Binds owner{{QStringLiteral("u"), f.a.user}, {QStringLiteral("k"), s.ScratchKey}};
        // Leftovers in the three side tables but no product line. They do not count as an
        // unfinished document, so they have to go without a question.
        f.db().exec(QStringLiteral("INSERT INTO VouchersChargesTemp (vouchercharge_user_id, vouchercharge_session) VALUES (:u, :k)"), owner);
        f.db().exec(QStringLiteral("INSERT INTO VouchersAddsTemp (VoucherAdd_user_id, VoucherAdd_session) VALUES (:u, :k)"), owner);
        f.db().exec(QStringLiteral("INSERT INTO VouchersSNsTemp (VoucherSN_user_id, VoucherSN_session) VALUES (:u, :k)"), owner);
        int asked = 0;
        auto doc = open(s, 1, &asked);
        QCOMPARE(asked, 0);
        // After the reset the slot is not empty: it holds blank lines ready for entry. allLines()
        // counts them, productLines() does not.
        QVERIFY(f.allLines(s.ScratchKey) > 0);
        QCOMPARE(f.productLines(s.ScratchKey), 0);
        QCOMPARE(doc->lines().size(), f.allLines(s.ScratchKey));
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersChargesTemp")), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersAddsTemp")), 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersSNsTemp")), 0);
        // Each blank line carries its own static id.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersDetailsTemp WHERE VoucherDetail_StaticID IS NULL"
                                        " OR VoucherDetail_StaticID <> VoucherDetail_id")),
                 0);
        // The position counts from 1 and points just past the last product line. It is 1 with no
        // products and 3 when the first two lines are filled.
        QCOMPARE(doc->LastDetailRecord(), 1);
    }

    void leftoverLinesAreOfferedOnceAndKeptOrCleared_data()
    {
        QTest::addColumn<bool>("keep");
        QTest::newRow("yes keeps") << true;
        QTest::newRow("no clears") << false;
    }
    void leftoverLinesAreOfferedOnceAndKeptOrCleared()
    {
        QFETCH(bool, keep);
        {
            // The inner block lets the session go without closeDiscarding(), so its lines stay in
            // the scratch table as after a program that ended abruptly.
            Session before;
            f.fill(before);
            auto doc = open(before);
            QVERIFY(doc->setLineProduct(0, QStringLiteral("1001")));
            QVERIFY(doc->setLineProduct(1, QStringLiteral("1002")));
            const Binds owner{{QStringLiteral("u"), f.a.user}, {QStringLiteral("k"), before.ScratchKey}};
            // A charge that must share the lines' fate: kept with them on "yes", cleared with them
            // on "no".
            f.db().exec(QStringLiteral("INSERT INTO VouchersChargesTemp (vouchercharge_user_id, vouchercharge_session) VALUES (:u, :k)"), owner);
        } // the program ends without closing the form
        // A new Session with the same slot key. That the question was already asked is remembered
        // in this object, which is why it has to be a new one for the question to come at all.
        Session next; // a later start on the same slot
        f.fill(next);
        int asked = 0;
        auto doc = open(next, 1, &asked, keep);
        QCOMPARE(asked, 1);
        // The table and the session are both counted, so lines cleared in one place but not in the
        // other are noticed.
        QCOMPARE(f.productLines(next.ScratchKey), keep ? 2 : 0);
        QCOMPARE(doc->productLineCount(), keep ? 2 : 0);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersChargesTemp")), keep ? 1 : 0);
        QCOMPARE(doc->LastDetailRecord(), keep ? 3 : 1);
        // The first total is 9.60 where 1001 alone would give 9.61, so the recovered lines went
        // through the document's totals again and not just through the reading of rows.
        if (keep) {
            QCOMPARE(doc->lines().at(0).productCode, QStringLiteral("1001"));
            // 8.50 + 13 % is 9.61 alone; beside 5.20 + 24 % the document's VAT is 2.35 (2.353),
            // not 1.11 + 1.25, and the first line whose VAT was rounded up gives the cent back.
            QCOMPARE(doc->lines().at(0).calc.VoucherDetail_FinalPrice, Money::fromString(QStringLiteral("9.60")));
            QCOMPARE(doc->lines().at(1).calc.VoucherDetail_FinalPrice, Money::fromString(QStringLiteral("6.45")));
            QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_vatvalue"))), Money::fromString(QStringLiteral("2.35")));
        }
        // A second form of the same program session never asks again, and clears silently.
        QVERIFY(doc->setLineProduct(doc->productLineCount(), QStringLiteral("1003")));
        // The same counter is passed on, so it must still stand at 1. The lines go even in the row
        // that answers "yes", since no question is asked.
        auto second = open(next, 1, &asked, keep);
        QCOMPARE(asked, 1);
        QCOMPARE(f.productLines(next.ScratchKey), 0);
    }

    void twoSlotsNeverSeeEachOthersLines()
    {
        // Both sessions are filled from the same fixture and differ in the slot key, so the key
        // alone has to keep their lines apart.
        Session one, two;
        f.fill(one, QStringLiteral("host/1"));
        f.fill(two, QStringLiteral("host/2"));
        auto a = open(one);
        QVERIFY(a->setLineProduct(0, QStringLiteral("1001")));
        int asked = 0;
        auto b = open(two, 1, &asked);
        QCOMPARE(asked, 0); // the other slot's line is not this window's unfinished document
        QCOMPARE(b->productLineCount(), 0);
        QVERIFY(b->setLineProduct(0, QStringLiteral("1002")));
        QVERIFY(b->setLineProduct(1, QStringLiteral("1003")));
        QCOMPARE(f.productLines(QStringLiteral("host/1")), 1);
        QCOMPARE(f.productLines(QStringLiteral("host/2")), 2);
        // Closing removes the slot's blank lines too, so allLines() is 0 and not just the product
        // lines. The other slot's line must survive it.
        b->closeDiscarding();
        QCOMPARE(f.allLines(QStringLiteral("host/2")), 0);
        QCOMPARE(f.productLines(QStringLiteral("host/1")), 1);
        // Session a still has its line in memory, so it is read again from the table to show that
        // the row is really there.
        a->reloadLines();
        QCOMPARE(a->productLineCount(), 1);
    }

    void linePricingAndTotals()
    {
        Session s;
        f.fill(s);
        auto doc = open(s);
        QVERIFY(doc->selectCodeById(f.salesCode));
        // An unknown code gives false and leaves the line free, so the next call can use row 0.
        QVERIFY(!doc->setLineProduct(0, QStringLiteral("9999")));
        QVERIFY(doc->setLineProduct(0, QStringLiteral("1002")));      // 5.20, VAT 24 %
        doc->setLineQuantity(0, Money(3));                             // 15.60
        doc->setLineDiscount(0, Money(10));                            // 14.04 net
        QVERIFY(doc->setLineProduct(1, QStringLiteral("520001001"))); // by barcode: 8.50, VAT 13 %
        doc->setLineQuantity(1, Money(2));                             // 17.00 net
        // A reference into the session's own lines. It is last used before clearLine(0) below
        // changes that line.
        const SessionLine &l0 = doc->lines().at(0);
        QCOMPARE(l0.calc.VoucherDetail_NetValue, Money::fromString(QStringLiteral("14.04")));
        // 24 % of 14.04 is 3.3696, rounded to 3.37, and 14.04 + 3.37 gives 17.41. The second line
        // has 13 % of 17.00, which is exactly 2.21.
        QCOMPARE(l0.calc.VoucherDetail_VatValue, Money::fromString(QStringLiteral("3.37")));
        QCOMPARE(l0.calc.VoucherDetail_FinalPrice, Money::fromString(QStringLiteral("17.41")));
        QCOMPARE(doc->lines().at(1).calc.VoucherDetail_VatValue, Money::fromString(QStringLiteral("2.21")));
        // 14.04 + 17.00 = 31.04 net. The exact VAT is 3.3696 + 2.21 = 5.5796, rounded to 5.58,
        // which here equals the sum of the lines, so no cent has to move. The total is 36.62, and
        // the sum of quantities is 3 + 2 = 5.
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_netvalue"))), Money::fromString(QStringLiteral("31.04")));
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_vatvalue"))), Money::fromString(QStringLiteral("5.58")));
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_totalvalue"))), Money::fromString(QStringLiteral("36.62")));
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_SumDetails"))), Money(5));
        // What the grid shows is what the scratch table holds.
        const QVariant stored = f.db().scalar(QStringLiteral("SELECT voucherdetail_finalPrice FROM VouchersDetailsTemp WHERE VoucherDetail_id = :id"),
                                              {{QStringLiteral("id"), l0.calc.VoucherDetail_id}});
        QCOMPARE(Money::fromVariant(stored), Money::fromString(QStringLiteral("17.41")));
        QCOMPARE(doc->SetLastDetailRecord(), 3);
        // Emptying a line's code makes it blank again.
        doc->clearLine(0);
        QCOMPARE(doc->productLineCount(), 1);
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_totalvalue"))), Money::fromString(QStringLiteral("19.21")));
    }

    // Each line's VAT is rounded to cents; the document's VAT is the exact VAT of all lines
    // rounded once. The cents the lines miss are moved onto single lines, so that the header
    // always equals the sum of the lines the store takes.
    void headerTotalsAreTheSumOfTheLinesToTheCent_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("firstLineVat");
        // Each line has 0.0792, rounded to 0.08, and three make 0.24. The exact 0.2376 also rounds
        // to 0.24, so the lines stay as they are.
        QTest::newRow("0.33 at 24%: nothing to spread") << "0.33" << "0.24" << "1.23" << "0.08";
        // Each line has 0.2448, rounded to 0.24, and three make 0.72. The exact 0.7344 rounds to
        // 0.73, so the first line takes the missing cent and shows 0.25. The total is 3.06 + 0.73
        // = 3.79.
        QTest::newRow("1.02 at 24%: one cent onto the first line") << "1.02" << "0.73" << "3.79" << "0.25";
        // Each line has 0.024, rounded to 0.02, and three make 0.06 against an exact 0.072,
        // rounded to 0.07. The first line becomes 0.03 and the total 0.30 + 0.07 = 0.37.
        QTest::newRow("0.10 at 24%: one cent onto the first line") << "0.10" << "0.07" << "0.37" << "0.03";
    }
    void headerTotalsAreTheSumOfTheLinesToTheCent()
    {
        QFETCH(QString, price);
        QFETCH(QString, vat);
        QFETCH(QString, total);
        QFETCH(QString, firstLineVat);
        // The product is added before the session opens, at the price of the data row, and is used
        // on all three lines so that their rounding errors point the same way and add up.
        f.product("1004", "Μολύβι", f.vat24, price.toLatin1().constData(), "0.05");
        Session s;
        f.fill(s);
        auto doc = open(s);
        QVERIFY(doc->selectCodeById(f.salesCode));
        QVERIFY(doc->setCustomerById(f.customer));
        // The number of blank lines a new document starts with is not taken for granted; missing
        // ones are added so that rows 0 to 2 exist.
        if (doc->lines().size() < 3)
            doc->AddVouchersDetailsTemp(3 - int(doc->lines().size()));
        for (int row = 0; row < 3; ++row)
            QVERIFY(doc->setLineProduct(row, QStringLiteral("1004")));
        Money linesVat, linesTotal, linesNet;
        // Goes over all lines, blank ones included, so a blank line with an amount left in it
        // would spoil the sums.
        for (const SessionLine &l : doc->lines()) {
            linesVat += l.calc.VoucherDetail_VatValue;
            linesTotal += l.calc.VoucherDetail_FinalPrice;
            linesNet += l.calc.VoucherDetail_NetValue;
        }
        QCOMPARE(doc->lines().at(0).calc.VoucherDetail_VatState_Percentage, Money(24));
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_vatvalue"))), Money::fromString(vat));
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_totalvalue"))), Money::fromString(total));
        QCOMPARE(linesVat, Money::fromString(vat));
        QCOMPARE(linesTotal, Money::fromString(total));
        // Moving cents touches a line's VAT and final price. The net values must still add up to
        // the header's net.
        QCOMPARE(linesNet, Money::fromVariant(doc->value(QStringLiteral("voucher_netvalue"))));
        QCOMPARE(doc->lines().at(0).calc.VoucherDetail_VatValue, Money::fromString(firstLineVat));
        // The scratch table holds the spread cents too: the store posts what the header says.
        const Binds owner{{QStringLiteral("u"), f.a.user}, {QStringLiteral("k"), s.ScratchKey}};
        // Limited to this user and slot. The cents are moved after a line was priced, so the table
        // could still hold the old amounts if the change were kept in memory alone.
        QCOMPARE(Money::fromVariant(f.db().scalar(QStringLiteral("SELECT SUM(voucherdetail_VatValue) FROM VouchersDetailsTemp"
                                                                 " WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"),
                                                  owner)),
                 Money::fromString(vat));
        QCOMPARE(Money::fromVariant(f.db().scalar(QStringLiteral("SELECT SUM(voucherdetail_finalPrice) FROM VouchersDetailsTemp"
                                                                 " WHERE voucherdetail_user_id = :u AND voucherdetail_session = :k"),
                                                  owner)),
                 Money::fromString(total));
    }

    // The line takes what the document pricing gives: the VAT of the product's category
    // under the header's regime and the price of the code's level (purchases: last buy).
    void linesArePricedByTheDocumentPricing_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("vat");
        // Covers three ways to a price: a sale by product code, a sale by barcode, and a purchase.
        // 1003 sells at 4.99 in the line menu's tests, so the 3.00 here shows that a purchase
        // takes the last buying price.
        QTest::newRow("sale, retail level, 13%") << 1 << "1001" << "8.50" << "13";
        QTest::newRow("sale by barcode, 24%") << 1 << "520001002" << "5.20" << "24";
        QTest::newRow("purchase, last buy") << 2 << "1003" << "3.00" << "24";
    }
    void linesArePricedByTheDocumentPricing()
    {
        QFETCH(int, side);
        QFETCH(QString, typed);
        QFETCH(QString, price);
        QFETCH(QString, vat);
        Session s;
        f.fill(s);
        auto doc = open(s, side);
        // The code and the party are set before the product, because the price level comes from
        // the code and the VAT from the header's regime.
        QVERIFY(doc->selectCodeById(side == 1 ? f.salesCode : f.buysCode));
        QVERIFY(doc->setCustomerById(side == 1 ? f.customer : f.supplier));
        QStringList told;
        // Set before the product is typed, so that a message sent while pricing is caught. An
        // ordinary product must be placed without one.
        doc->lineMessage = [&told](const QString &m) { told << m; };
        QVERIFY(doc->setLineProduct(0, typed));
        QCOMPARE(told, QStringList());
        QCOMPARE(doc->lines().at(0).calc.VoucherDetail_ProductPrice, Money::fromString(price));
        QCOMPARE(doc->lines().at(0).calc.VoucherDetail_VatState_Percentage, Money::fromString(vat));
        // The line must also name the VAT state it used and not just carry the percentage.
        QVERIFY(doc->lines().at(0).calc.VoucherDetail_VatState_id > 0);
    }

    // A product whose category's VAT category has no rate in the regime's class would be
    // charged 0 % without a word: the line refuses it, naming the product.
    void productWithoutARateInTheDocumentsClassIsRefused_data()
    {
        QTest::addColumn<int>("basic"); // the VAT category of the product's category
        QTest::addColumn<bool>("refused");
        // The two rows differ in the category's basic type alone. Type 3 has no rate in the
        // regime's class and is refused, type 2 finds 13 % and goes in.
        QTest::newRow("category 3 has no rate in class 0") << 3 << true;
        QTest::newRow("category 2 has its 13 %") << 2 << false;
    }
    void productWithoutARateInTheDocumentsClassIsRefused()
    {
        QFETCH(int, basic);
        QFETCH(bool, refused);
        const qint64 books = f.db().scalar(QStringLiteral("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title,"
                                                          " productcategory_VatstateBasicType) VALUES (:c, 'Βιβλία', :b) RETURNING productcategory_id"),
                                           {{QStringLiteral("c"), f.a.company}, {QStringLiteral("b"), basic}})
                                  .toLongLong();
        // Created with the 24 % state and then moved to the new category. The accepted row expects
        // 13 %, so it is the category that decides the rate.
        const qint64 product = f.product("2001", "Λεξικό", f.vat24, "30.00", "20.00");
        f.db().exec(QStringLiteral("UPDATE Products SET product_productcategory_id = :cat WHERE product_id = :p"),
                    {{QStringLiteral("cat"), books}, {QStringLiteral("p"), product}});
        Session s;
        f.fill(s);
        auto doc = open(s, 1);
        QVERIFY(doc->selectCodeById(f.salesCode));
        QVERIFY(doc->setCustomerById(f.customer));
        const auto entry = doc->enterLineProduct(0, QStringLiteral("2001"), false);
        QCOMPARE(entry == DocumentSession::ProductEntry::Refused, refused);
        // A refused line stays blank; nothing of the product may remain on it to be charged or
        // stored.
        QCOMPARE(doc->lines().at(0).calc.hasProduct(), !refused);
        // The refusal must carry the product's title when the line was refused and must not
        // mention it when the product went in.
        QCOMPARE(doc->refusal().contains(QStringLiteral("«Λεξικό»")), refused);
        if (!refused)
            QCOMPARE(doc->lines().at(0).calc.VoucherDetail_VatState_Percentage, Money(13));
        // By id (a pick list) the same.
        QCOMPARE(doc->enterLineProductById(0, product, false) == DocumentSession::ProductEntry::Refused, refused);
    }

    void addingBlankLinesGivesEachItsStaticId()
    {
        Session s;
        f.fill(s);
        auto doc = open(s);
        const int before = int(doc->lines().size());
        doc->AddVouchersDetailsTemp(10);
        QCOMPARE(int(doc->lines().size()), before + 10);
        // A set drops duplicates, so its size equals the number of lines just when no two lines
        // share a static id.
        QSet<qint64> ids;
        for (const SessionLine &l : doc->lines()) {
            QCOMPARE(l.staticId, l.calc.VoucherDetail_id);
            ids.insert(l.staticId);
        }
        QCOMPARE(int(ids.size()), before + 10);
        // Calls the procedure directly, past the session. A negative count has to be turned down
        // there, with -1 as the return value.
        QCOMPARE(f.db().call(QStringLiteral("VoucherAddDetailsTemp"), {{QStringLiteral("@User_ID"), f.a.user},
                                                                       {QStringLiteral("@HowManyToAdd"), -1}})
                     .returnValue,
                 -1);
    }

    void blankLinesOverTheCapAreRefusedWithAMessage()
    {
        Session s;
        f.fill(s);
        auto doc = open(s);
        QStringList told;
        doc->lineMessage = [&told](const QString &t) { told << t; };
        // A new document already has blank lines, so counts are compared against this starting
        // number and not against zero.
        const int before = int(doc->lines().size());
        // One over the cap adds nothing at all, not the first 1000, and the user is told why.
        doc->AddVouchersDetailsTemp(1001);
        QCOMPARE(told, QStringList{QStringLiteral("Δεν προστέθηκαν κενές γραμμές: προστίθενται έως 1.000 γραμμές κάθε φορά.")});
        QCOMPARE(f.allLines(s.ScratchKey), before);
        // Exactly 1000 is still allowed. The cap is per call: the slot ends up with more than 1000
        // lines, as it had some before.
        doc->AddVouchersDetailsTemp(1000);
        QCOMPARE(f.allLines(s.ScratchKey), before + 1000);
        // Clearing to more blank lines than the cap changes nothing instead of cutting.
        QCOMPARE(f.db().call(QStringLiteral("VoucherClearDetailsTemp"), {{QStringLiteral("@User_ID"), f.a.user},
                                                                         {QStringLiteral("@Scratch_Key"), s.ScratchKey},
                                                                         {QStringLiteral("@BlankLines"), 1001}})
                     .returnValue,
                 -1);
        QCOMPARE(f.allLines(s.ScratchKey), before + 1000);
    }

    void customerByCodeIsOfTheDocumentsSide()
    {
        Session s;
        f.fill(s);
        auto doc = open(s, 1);
        // The code exists, but for a supplier, so the search has to go by side as well as by code.
        QVERIFY(!doc->setCustomerByCode(QStringLiteral("Σ-200"))); // a supplier on a sale
        QVERIFY(doc->setCustomerByCode(QStringLiteral("Π-100")));
        QCOMPARE(doc->value(QStringLiteral("voucher_Customer_ID")).toLongLong(), f.customer);
        // Name and address are put into the header beside the id, so the document has them at hand
        // without looking the customer up.
        QCOMPARE(doc->value(QStringLiteral("voucher_customer_name")).toString(), QStringLiteral("Παπαδόπουλος Γεώργιος"));
        QCOMPARE(doc->value(QStringLiteral("voucher_customer_address")).toString(), QStringLiteral("Ερμού 10"));
    }

    // The header's payment way: a code picked from the list brings its own, a code found by
    // its shortcut keeps the header's, a party with a way of its own replaces it.
    void paymentWayComesFromTheCodeAndTheParty_data()
    {
        QTest::addColumn<QString>("codeWay");   // the code's default; "" none
        QTest::addColumn<QString>("before");    // the header's way before the code; "" none
        QTest::addColumn<bool>("picked");       // from the list, else by its shortcut
        QTest::addColumn<QString>("partyWay");  // the customer's own; "" none
        QTest::addColumn<QString>("expected");  // "" none
        // The rows go through the cases one at a time: the code's way on an empty header, over a
        // filled one, no way at the code, the shortcut that leaves the header alone, and the
        // party's own, which comes last and wins.
        QTest::newRow("picked code brings its way") << "Επί πιστώσει" << "" << true << "" << "Επί πιστώσει";
        QTest::newRow("picked code replaces the header's") << "Επί πιστώσει" << "Κάρτα" << true << "" << "Επί πιστώσει";
        // A picked code without a way clears "Κάρτα" and does not leave it. The header follows the
        // picked code even when that code has nothing to give.
        QTest::newRow("picked code without a way empties it") << "" << "Κάρτα" << true << "" << "";
        QTest::newRow("shortcut keeps the header's") << "Επί πιστώσει" << "Κάρτα" << false << "" << "Κάρτα";
        QTest::newRow("party's own replaces the code's") << "Επί πιστώσει" << "" << true << "Μετρητά" << "Μετρητά";
    }
    void paymentWayComesFromTheCodeAndTheParty()
    {
        QFETCH(QString, codeWay);
        QFETCH(QString, before);
        QFETCH(bool, picked);
        QFETCH(QString, partyWay);
        QFETCH(QString, expected);
        // Title to id, so that the data rows can name the ways in words; the ids are known once
        // the rows are inserted.
        QHash<QString, qint64> ways;
        for (const char *title : {"Μετρητά", "Κάρτα", "Επί πιστώσει"})
            ways.insert(QString::fromUtf8(title),
                        test::insertId(f.db(), QStringLiteral("INSERT INTO PaymentWays (paymentway_company_id, paymentway_title) VALUES (:c, :t)"
                                                              " RETURNING paymentway_id"),
                                       {{QStringLiteral("c"), f.a.company}, {QStringLiteral("t"), QString::fromUtf8(title)}}));
        // An empty title becomes a NULL with an integer type, so the bound value fits the id
        // column in either case.
        auto wayOrNull = [&](const QString &title) { return title.isEmpty() ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(ways.value(title)); };
        // Written before the session opens, because loadCodes() reads the codes at that point.
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_PaymentWay_ID = :w WHERE vouchercode_id = :id"),
                    {{QStringLiteral("w"), wayOrNull(codeWay)}, {QStringLiteral("id"), f.salesCode}});
        f.db().exec(QStringLiteral("UPDATE Customers SET Customer_paymentway_id = :w WHERE Customer_id = :id"),
                    {{QStringLiteral("w"), wayOrNull(partyWay)}, {QStringLiteral("id"), f.customer}});
        Session s;
        f.fill(s);
        auto doc = open(s, 1);
        // Puts a way in the header before any code is chosen. With an empty title the header keeps
        // what a new document has.
        if (!before.isEmpty())
            doc->setValue(QStringLiteral("voucher_paymentway_id"), ways.value(before));
        // The two calls differ on purpose: chooseCode() acts as a pick from the list and replaces
        // the way, selectCodeByShortcut() leaves it as it was.
        QVERIFY(picked ? doc->chooseCode(f.salesCode) : doc->selectCodeByShortcut(QStringLiteral("ΤΔΑ")));
        // The customer comes after the code, so a way of its own replaces the code's. A customer
        // without one must leave the header's way untouched.
        QVERIFY(doc->setCustomerById(f.customer));
        const QVariant got = doc->value(QStringLiteral("voucher_paymentway_id"));
        // NULL, 0 and negative ids all count as no way and are compared as "". Any other id is
        // turned back into its title.
        QCOMPARE(got.isNull() || got.toLongLong() <= 0 ? QString() : ways.key(got.toLongLong()), expected);
        QVERIFY(!doc->chooseCode(f.buysCode)); // not a code of this side
    }
};

KOVIRA_DB_TEST_MAIN(TestEntrySession)
#include "tdb_entry_session.moc"
