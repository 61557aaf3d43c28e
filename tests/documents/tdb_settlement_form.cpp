// The settlement window over a real database: new lines take what is still open, the
// instalment rules on typed cells, the reset of a line past the open balance, a refused
// store that keeps every line, the history mode of a paid document, and a charge through
// the gateway that only an approval marks. Screenshots of both modes are saved.
#include "core/model/util/Messages.h"
#include "documents/ui/settlement/TVoucherCreateTransactions_form.h"
#include "tests/documents/SettlementFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace kovira;
using namespace kovira::settlement;
using namespace kovira::test;

namespace {

// The tests drive the settlement window as a user would, by clicks and typed cells, and then
// compare the model, the database and the message boxes. Every box goes to recordBox, which stores
// its texts in these two lists and answers yes, so no test waits for a person. Card charges run on
// SettlementModel directly, with FixedGateway in place of the network and scripted answers in
// place of the prompts. initTestCase installs the box handler once; init empties the lists and
// prepares the database before each test and data row.
QStringList g_boxes, g_small;
// Both texts are appended on every call, so the same index in g_boxes and g_small belongs to the
// same box.
int recordBox(const QString &, const QString &big, const QString &small, bool, bool, bool, const QString &)
{
    g_boxes << big;
    g_small << small;
    return mrYes;
}

// A gateway that answers with a fixed body and counts its calls.
class FixedGateway : public CardGateway {
public:
    // A code alone gives a gateway that was reached; false as second argument plays a lost
    // connection, and the code is then not used.
    explicit FixedGateway(QString code, bool transferred = true) : m_code(std::move(code)), m_transferred(transferred) {}
    GatewayReply charge(const CardCharge &c) override
    {
        // Counted before the outcome is decided, so a charge that never got through is a call as
        // well.
        ++calls;
        last = c;
        GatewayReply r;
        r.transferred = m_transferred;
        // A failed transfer carries only an error. Code and text keep their defaults, so the
        // caller has to look at transferred before it reads the code.
        if (!m_transferred) {
            r.error = QStringLiteral("Couldn't connect to server");
            return r;
        }
        r.code = m_code;
        // The text comes from the same table the program uses, so 004 yields the refusal wording
        // that the test expects to be shown.
        r.text = responseText(m_code);
        return r;
    }
    int calls = 0;
    // Keeps the request as the gateway got it, including the supplier and password that the model
    // fills in and the test never sets on its own charge.
    CardCharge last;

private:
    QString m_code;
    bool m_transferred;
};

} // namespace

class SettlementFormTest : public QObject {
    Q_OBJECT

    SettlementFixture f;
    // Set by init after the fixture is ready, since the id is only known once the payment way has
    // been stored.
    qint64 gatewayWay = 0;

    // Opens the window on a document without showing it. Each call reads the database again, which
    // the tests use to see what was really stored.
    std::unique_ptr<TVoucherCreateTransactions_form> open(qint64 voucher)
    {
        auto form = std::make_unique<TVoucherCreateTransactions_form>(f.db(), f.session);
        // The unique_ptr owns the form. If closing deleted it as well, a store that closes the
        // window would lead to a second delete.
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->Set_Voucher_StaticID(int(voucher));
        form->Set_Voucher_id(int(voucher));
        return form;
    }
    static QTableWidget *grid(QWidget *form) { return form->findChild<QTableWidget *>(QStringLiteral("VouchersCreateTransactions_grid")); }
    // Setting the item's text raises the table's change signal, so the window's rules run as for
    // an entry by hand. The row must already exist, because item gives null for a cell that has
    // none.
    static void type(QWidget *form, int row, int column, const QString &text) { grid(form)->item(row, column)->setText(text); }
    static QString cell(QWidget *form, int row, int column) { return grid(form)->item(row, column)->text(); }
    // A failed QVERIFY returns from this helper only, and the calling test goes on with its next
    // line. The form stays visible afterwards, which the history test relies on.
    static void shot(QWidget *form, const QString &name)
    {
        form->resize(980, 600);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form));
        // The folder must exist, because saving does not create it. The engine's name in the file
        // name keeps pictures from runs on different databases apart.
        const QString dir = qEnvironmentVariable("KOVIRA_SHOTS_DIR", QDir::tempPath());
        QVERIFY(form->grab().save(dir + QStringLiteral("/h41-settlement-%1-%2.png").arg(name, engineName())));
    }

private slots:
    void initTestCase() { setMessageBoxHandler(recordBox); }
    void init()
    {
        g_boxes.clear();
        g_small.clear();
        f.setUpSettlement();
        f.session.Company_ID = int(f.co.company);
        gatewayWay = f.paymentWay(QStringLiteral("Κάρτα μέσω API"), QString(), 3, gatewayPaymentWayType());
        // Supplier and password are stored as parameters and not passed to pay, so the charge test
        // can check that the model reads them itself.
        f.parameter(QStringLiteral("Tranzila_Supplier"), QStringLiteral("terminal1"));
        f.parameter(QStringLiteral("Tranzila_TranzilaPW"), QStringLiteral("pw-secret"));
    }

    void newLinesTakeWhatIsOpen()
    {
        const qint64 v = f.document(QStringLiteral("100"));
        auto form = open(v);
        QVERIFY(form->model()->editable());
        form->newClick();
        form->newClick();
        QCOMPARE(grid(form.get())->rowCount(), 2);
        // Cells show amounts in Greek format, so the expected text is built with that locale:
        // 100,00 with a decimal comma. The first line takes all that is open, and the second finds
        // 0.
        QCOMPARE(cell(form.get(), 0, 7), QLocale(QLocale::Greek, QLocale::Greece).toString(100.0, 'f', 2));
        QCOMPARE(cell(form.get(), 1, 7), QLocale(QLocale::Greek, QLocale::Greece).toString(0.0, 'f', 2));
        // A new line gets a payment way without being asked for one; here it is the fixture's
        // cash.
        QCOMPARE(form->model()->lines().at(0).paymentWay, f.cash);
        QCOMPARE(form->model()->remaining().toString(2), QStringLiteral("0.00"));
        // The lines are stored as typed: a window opened again shows them.
        QCOMPARE(open(v)->model()->lines().size(), 2);
        shot(form.get(), QStringLiteral("editable"));
    }

    void instalmentsAndTheRemainingBalance()
    {
        const qint64 v = f.document(QStringLiteral("100"));
        auto form = open(v);
        form->newClick();
        // The new line already holds the open 100, so its total is cleared before the number of
        // movements changes and is then typed again to be divided.
        type(form.get(), 0, 7, QStringLiteral("0"));
        type(form.get(), 0, 5, QStringLiteral("3"));
        type(form.get(), 0, 7, QStringLiteral("100"));
        // 100 over 3 movements is cut to 33.33 each. The total is not evenly divisible, and the
        // odd cent only appears as change when the lines are posted.
        QCOMPARE(form->model()->lines().at(0).doseValue.toString(2), QStringLiteral("33.33"));
        // The instalment was never typed, yet it is in the table without a store, so a change that
        // follows from another cell is written too.
        QCOMPARE(f.money(QStringLiteral("SELECT VoucherCreateTransaction_DoseValue FROM VouchersCreateTransactions")).toString(2), QStringLiteral("33.33"));
        // Past the open balance: the line goes back to one movement of nothing.
        type(form.get(), 0, 7, QStringLiteral("150"));
        // 150 is more than the 100 open, so the 3 movements typed before fall back to 1 and the
        // total to 0, which leaves the whole 100 remaining.
        QCOMPARE(form->model()->lines().at(0).dose, 1);
        QCOMPARE(form->model()->lines().at(0).sumValue.toString(2), QStringLiteral("0.00"));
        QCOMPARE(form->model()->remaining().toString(2), QStringLiteral("100.00"));
        // A negative entry is refused with its message.
        type(form.get(), 0, 6, QStringLiteral("-5"));
        QVERIFY(g_boxes.contains(QStringLiteral("Δεν επιτρέπεται η εισαγωγή αρνητικών τιμών.")));
        // A total on a line of no movements stays as typed and divides nothing.
        type(form.get(), 0, 5, QStringLiteral("0"));
        // With 0 movements there is no divisor: the total of 40 is kept and the instalment stays
        // 0.00.
        type(form.get(), 0, 7, QStringLiteral("40"));
        QCOMPARE(form->model()->lines().at(0).sumValue.toString(2), QStringLiteral("40.00"));
        QCOMPARE(form->model()->lines().at(0).doseValue.toString(2), QStringLiteral("0.00"));
    }

    void storePostsAndShowsTheChange()
    {
        const qint64 v = f.document(QStringLiteral("100"));
        auto form = open(v);
        form->newClick();
        type(form.get(), 0, 7, QStringLiteral("0"));
        type(form.get(), 0, 5, QStringLiteral("3"));
        type(form.get(), 0, 7, QStringLiteral("100"));
        form->storeClick();
        // Result 1 says only that the window finished its store. A refused posting ends with the
        // same value, so the paid amount has to be checked as well.
        QCOMPARE(form->result(), 1);
        // Three movements of 33.33 make 99.99, and the box below gives back the remaining 0.01.
        QCOMPARE(f.paid(v).toString(2), QStringLiteral("99.99"));
        // The box puts the change between two rules of 24 dashes, and the whole text has to match,
        // spaces included.
        const QString frame(24, u'-');
        QVERIFY2(g_boxes.contains(frame + u'\n' + QStringLiteral("  Ρέστα = ") + QLocale(QLocale::Greek, QLocale::Greece).toString(0.01, 'f', 2) + u'\n' + frame),
                 qPrintable(g_boxes.join(u'|')));
    }

    void lockedDateNamesTheRefusalOnce()
    {
        const qint64 v = f.document(QStringLiteral("100"));
        f.payLine(v, f.cash, 1, QStringLiteral("100"), QStringLiteral("100"));
        f.session.Company_Up2ChangeDateActive = true;
        // The lock date is set a year past today, so it does not lapse as the calendar moves on.
        f.session.Company_Up2ChangeDate = QDateTime(QDate::currentDate().addYears(1), QTime(0, 0));
        auto form = open(v);
        form->storeClick();
        // Switched off before the first check, because a failing check returns at once and the
        // session is shared with the tests that follow.
        f.session.Company_Up2ChangeDateActive = false;
        // The box's title line and its explanation, each said once; nothing posted.
        QCOMPARE(g_boxes.value(0), QStringLiteral("Η ημερομηνία δεν είναι αποδεκτή !"));
        // value gives an empty text when no box was recorded, so a missing box fails the
        // comparison instead of stopping the program.
        QCOMPARE(g_small.value(0), QStringLiteral("Η Καταχώρηση δεν θα εκτελεστεί."));
        QCOMPARE(f.paid(v).toString(2), QStringLiteral("0.00"));
        QCOMPARE(open(v)->model()->lines().size(), 1);
    }

    void lineWithoutPaymentWayKeepsEveryLine()
    {
        const qint64 v = f.document(QStringLiteral("100"));
        f.payLine(v, f.cash, 1, QStringLiteral("50"), QStringLiteral("50"));
        // The second line has no payment way. The two lines cover the 100 exactly, so the missing
        // way is the only thing to refuse.
        f.payLine(v, 0, 1, QStringLiteral("50"), QStringLiteral("50"));
        auto form = open(v);
        QCOMPARE(grid(form.get())->rowCount(), 2);
        form->storeClick();
        // The same result as after a successful posting; only the box, the kept lines and the
        // unpaid document tell the two apart.
        QCOMPARE(form->result(), 1);
        QVERIFY(g_boxes.contains(QStringLiteral("Η καταχώρηση εξοφλητικών κινήσεων απέτυχε.\nΔεν έχει συμπληρωθεί ο τρόπος πληρωμής.")));
        QCOMPARE(open(v)->model()->lines().size(), 2);
        QCOMPARE(f.paid(v).toString(2), QStringLiteral("0.00"));
    }

    void unconfirmedGatewayLineBlocksTheStore()
    {
        const qint64 v = f.document(QStringLiteral("100"));
        // Written straight to the table and never charged, so the line uses the gateway but is not
        // marked as executed.
        f.payLine(v, gatewayWay, 1, QStringLiteral("100"), QStringLiteral("100"));
        auto form = open(v);
        QVERIFY(form->model()->gatewayEnabled());
        form->storeClick();
        QVERIFY(g_boxes.contains(QStringLiteral("Υπάρχουν κινησεις πληρωμών μέσω API για τις οποίες δεν έχετε εισάγει στοιχεία πληρωμής.")));
        // The store is stopped before anything is posted, and the line remains to be charged or
        // changed.
        QCOMPARE(f.lines(v), 1);
        QCOMPARE(f.paid(v).toString(2), QStringLiteral("0.00"));
    }

    void onlyAnApprovalMarksTheLine_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("transferred");
        // Answers are given in the order of the questions, and the last column is how many
        // questions must be asked.
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("marked");
        QTest::addColumn<int>("questions");
        // An approval alone does not mark the line; the user has to confirm it, as the next row
        // shows with the same code and a no.
        QTest::newRow("000 confirmed") << "000" << true << QList<bool>{true} << true << 1;
        QTest::newRow("000 not confirmed") << "000" << true << QList<bool>{false} << false << 1;
        // A refusal by the gateway is told and not asked about, so no answer could mark the line.
        QTest::newRow("004 never asked") << "004" << true << QList<bool>{} << false << 0;
        // A junk reply needs two confirmations. The next row says no to the second, and the line
        // stays unmarked.
        QTest::newRow("junk confirmed twice") << "" << true << QList<bool>{true, true} << true << 2;
        QTest::newRow("junk second no") << "" << true << QList<bool>{true, false} << false << 2;
        QTest::newRow("no server") << "" << false << QList<bool>{} << false << 0;
    }
    void onlyAnApprovalMarksTheLine()
    {
        QFETCH(QString, code);
        QFETCH(bool, transferred);
        QFETCH(QList<bool>, answers);
        QFETCH(bool, marked);
        QFETCH(int, questions);
        const qint64 v = f.document(QStringLiteral("100"));
        SettlementModel m(f.db(), f.session);
        m.setVoucherStaticId(v);
        m.setVoucherId(v);
        // The line is made with the gateway's payment way, without which pay refuses before it
        // calls the gateway.
        const int row = m.newLine(gatewayWay);
        QStringList told, asked;
        SettlementPrompts p;
        p.tell = [&](const QString &t) { told << t; };
        p.ask = [&](const QString &t) {
            asked << t;
            // The size is compared first, so at is never called past the end. A question beyond
            // the script gets no, and the count below then shows it.
            return asked.size() <= answers.size() && answers.at(asked.size() - 1);
        };
        CardCharge c;
        c.cardNumber = QStringLiteral("4580000000001234");
        c.expMonth = QStringLiteral("12");
        c.expYear = QStringLiteral("29");
        c.sum = Money::fromString(QStringLiteral("100"));
        FixedGateway g(code, transferred);
        QCOMPARE(m.pay(row, c, g, p, QStringLiteral("https://relay.example/payment.php")), marked);
        QCOMPARE(asked.size(), questions);
        // Exactly one call in every row: a failed transfer or a junk reply is not tried again on
        // its own.
        QCOMPARE(g.calls, 1);
        QCOMPARE(g.last.password, QStringLiteral("pw-secret")); // read for the request only
        QCOMPARE(g.last.supplier, QStringLiteral("terminal1"));
        QCOMPARE(m.lines().at(row).apiExecuted, marked);
        // The flag has to reach the table and not just the model, since the store looks for
        // unconfirmed lines that may come from an earlier window.
        QCOMPARE(f.count(QStringLiteral("SELECT VoucherCreateTransaction_PaymentAPIExecuted FROM VouchersCreateTransactions")), marked ? 1 : 0);
        if (!transferred)
            QVERIFY(told.last().startsWith(QStringLiteral("Δεν υπαρχει ενεργή σύνδεση Internet")));
        if (code == QLatin1String("004"))
            QVERIFY(told.contains(QStringLiteral("004\nRefusal.")));
        if (marked) {
            const QString note = m.lines().at(row).info;
            QVERIFY(note.startsWith(QStringLiteral("TRANZILA RESPONSE : ")));
            // The reply is kept as the line's remark, so neither the password nor the leading
            // digits of the card number may be in it.
            QVERIFY(!note.contains(QStringLiteral("pw-secret")));
            QVERIFY(!note.contains(QStringLiteral("45800000")));
            // Two rows get this far, and only the junk one must carry the phrase about a missing
            // approval code.
            QCOMPARE(note.contains(QStringLiteral("χωρίς κωδικό έγκρισης")), code.isEmpty());
            // A marked line cannot be charged again.
            QVERIFY(!m.pay(row, c, g, p, QString()));
            // The second attempt ends with this message, so a payment already marked is not taken
            // from the card twice.
            QCOMPARE(told.last(), QStringLiteral("Για την επιλεγμένη κίνηση έχετε εκτελέσει το API."));
        }
    }

    void payOnACashLineIsRefused()
    {
        const qint64 v = f.document(QStringLiteral("100"));
        SettlementModel m(f.db(), f.session);
        m.setVoucherStaticId(v);
        m.setVoucherId(v);
        const int row = m.newLine(f.cash);
        QStringList told;
        SettlementPrompts p;
        // Only tell is set, because this refusal comes with a message and no question.
        p.tell = [&](const QString &t) { told << t; };
        FixedGateway g(QStringLiteral("000"));
        QVERIFY(!m.pay(row, CardCharge(), g, p, QString()));
        QCOMPARE(told, QStringList{QStringLiteral("Η επιλεγμένη κίνηση δεν υποστηρίζει API.")});
        // The payment way is checked before the gateway is reached, so a cash line never causes a
        // charge.
        QCOMPARE(g.calls, 0);
    }

    void paidDocumentOpensInHistoryMode()
    {
        const qint64 v = f.document(QStringLiteral("100"));
        f.payLine(v, f.cash, 2, QStringLiteral("50"), QStringLiteral("100"), QStringLiteral("πρώτη"));
        QCOMPARE(f.settle(v).returnValue, 1);
        // The same open call as for an unpaid document; the window picks the history mode from the
        // payments it finds.
        auto form = open(v);
        QVERIFY(!form->model()->editable());
        // The picture comes before the two checks below for a reason: children of a window that
        // was never shown are not visible in any case, so the checks would prove nothing.
        shot(form.get(), QStringLiteral("history"));
        QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("store_btn"))->isVisible());
        QVERIFY(!form->findChild<QPushButton *>(QStringLiteral("add_new"))->isVisible());
        QCOMPARE(grid(form.get())->rowCount(), 2);
        // The first column is the movement's date, and the second of two instalments falls 30 days
        // after the document's.
        QCOMPARE(cell(form.get(), 1, 0), f.date.addDays(30).toString(QStringLiteral("dd/MM/yyyy")));
    }

    void giftCertificatesOnTheirTab()
    {
        // Certificates depend on a flag of the document's code, so it is set before the document
        // is made and the window opened.
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_GiftCert = 1 WHERE vouchercode_id = :c"), {{QStringLiteral("c"), f.salesCode}});
        const qint64 gift = f.giftCert(QStringLiteral("G-7"), QStringLiteral("20"));
        // Status 2 makes this one already redeemed. It exists, so it must get another message than
        // a number that is not found.
        f.giftCert(QStringLiteral("G-8"), QStringLiteral("20"), 2);
        const qint64 v = f.document(QStringLiteral("100"));
        auto form = open(v);
        SettlementModel &m = *form->model();
        QCOMPARE(m.addGift(QStringLiteral("G-7")), QString());
        QCOMPARE(m.addGift(QStringLiteral("G-7")), QStringLiteral("Έχετε εισάγει την επιλεγμένη δωροεπιταγή."));
        QCOMPARE(m.addGift(QStringLiteral("G-8")), QStringLiteral("Η δωροεπιταγή δεν είναι \"Προς εξόφληση\""));
        QCOMPARE(m.addGift(QStringLiteral("nope")), QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
        // Three of the four attempts were refused, and none of them left an entry behind.
        QCOMPARE(m.gifts().size(), 1);
        QCOMPARE(m.gifts().at(0).status, QStringLiteral("Προς εξόφληση"));
        // No payment line was added, so the 20.00 paid below comes from the certificate alone.
        form->storeClick();
        QCOMPARE(form->result(), 1);
        QCOMPARE(f.giftStatus(gift), 2);
        QCOMPARE(f.paid(v).toString(2), QStringLiteral("20.00"));
    }
};

// As in any .cpp with a Q_OBJECT class, the moc output has to follow the class definition.
KOVIRA_DB_TEST_MAIN(SettlementFormTest)
#include "tdb_settlement_form.moc"
