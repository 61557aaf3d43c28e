// The additional data of a document and its insured share: the customer's and the insurer's
// parts, the insurer's payment made once per document (also from two connections at once),
// a policy out of force writing nothing, and state changes of the session company only.
#include "documents/model/save/VoucherAdds.h"
#include "documents/procedures/save/AddsProcedures.h"
#include "documents/ui/save/TVoucherCreateAdds_form.h"
#include "tests/documents/SettlementFixture.h"
#include "tests/support/TestMain.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>

#include <atomic>

using namespace kovira;
using namespace kovira::docs;
using namespace kovira::test;

namespace {
// Puts insurance data on documents in a database prepared again for each test, and checks both the
// messages returned and the rows written or left alone. Most tests build a VoucherAdds with
// opened(), give it three figures with fill(), run calculate(), and then either create the
// insurer's payment or store the data. The concurrent payment and the bulk state change call their
// procedures directly, and the last test drives the dialog. The payment way, its transaction kind
// and the parameter set in init() link the payment to the movements that the helpers count.
QString s(const char *t) { return QString::fromUtf8(t); }
} // namespace

class InsuranceAddsTest : public QObject {
    Q_OBJECT

    SettlementFixture f;
    // Filled by init() for each test. The helpers tell the insurer's movements from others by
    // insuranceKind, and the two states differ in their authorised flag.
    qint64 insurer = 0, insuranceWay = 0, insuranceKind = 0;
    qint64 stateOpen = 0, stateAuthorised = 0;

    // Returns the first value as an int, so it serves for reading a single id, such as a
    // document's state, as well as for counts.
    int count(const QString &sql, const Binds &b = {}) { return f.db().scalar(sql, b).toInt(); }

    // Adds a policy to the test's insurer. A null expiry means that the policy does not run out,
    // and inactive = 1 switches it off whatever its date.
    qint64 policy(const QVariant &expires, int inactive)
    {
        return insertId(f.db(), s("INSERT INTO InsurancesPolicies (InsurancePolicy_Insurance_id, InsurancePolicy_Number, InsurancePolicy_Company,"
                                  " InsurancePolicy_expirationDate, InsurancePolicy_Inactive) VALUES (:i, 'ΠΟΛ-1', 'Εργοδότης', :e, :n) RETURNING InsurancePolicy_id"),
                        {{s("i"), insurer}, {s("e"), expires}, {s("n"), inactive}});
    }

    // The dialog's model on a stored document (the lists' form state), its total T.
    std::unique_ptr<VoucherAdds> opened(qint64 voucher, const QString &total, int formState = VoucherAdds::StoredDocument)
    {
        auto adds = std::make_unique<VoucherAdds>(f.db(), f.session);
        adds->Set_VoucherFormState(formState);
        adds->Set_Voucher_id(voucher);
        adds->Set_VoucherState_id(stateOpen);
        // The same id is given as voucher id and as static id, which is why the tests can look up
        // movements, additional data and state changes with the document's own id.
        adds->Set_Voucher_StaticID(voucher);
        adds->Set_Voucher_Customer_ID(f.customer);
        adds->Set_Voucher_TotalValue(Money::fromString(total));
        return adds;
    }

    // Approval amount, percentage and limit, in that order. A null pointer writes a null value,
    // which the model treats as an empty field, while "0" would be a figure.
    void fill(VoucherAdds &adds, const char *a, const char *p, const char *l)
    {
        adds.setValue(s("VoucherAdd_ApprovalAmount"), a ? QVariant(s(a)) : QVariant());
        adds.setValue(s("VoucherAdd_DeductablePercentage"), p ? QVariant(s(p)) : QVariant());
        adds.setValue(s("VoucherAdd_DeductableLimit"), l ? QVariant(s(l)) : QVariant());
    }

    // The insurer's movements against the document: their count and sum.
    int insurerMovements(qint64 staticId)
    {
        // Both conditions are needed: the related document alone would also count movements of
        // another kind against it.
        return count(s("SELECT COUNT(*) FROM CustomersTransactions WHERE CustomerTransaction_SxetikoVoucher_id = :s AND CustomerTransaction_Transaction_ID = :k"),
                     {{s("s"), staticId}, {s("k"), insuranceKind}});
    }
    QString insurerPaid(qint64 staticId)
    {
        // The sum is returned as text with two decimals, so an expected amount is compared
        // exactly, as in 160.00, without floating point. Were a payment made twice, the sum would
        // show it too.
        return Money::fromVariant(f.db().scalar(s("SELECT SUM(CustomerTransaction_TotalValue) FROM CustomersTransactions"
                                                  " WHERE CustomerTransaction_SxetikoVoucher_id = :s AND CustomerTransaction_Transaction_ID = :k"),
                                                {{s("s"), staticId}, {s("k"), insuranceKind}}))
            .toString(2);
    }

private slots:
    // The order follows the ids: the transaction kind comes before the shop rows and the payment
    // way that point to it, and the parameter comes after the payment way whose id it holds.
    void init()
    {
        f.setUpSettlement();
        // The scratch row test looks for this same key in its SQL, so the two must change
        // together.
        f.session.ScratchKey = s("host/1");
        insurer = insertId(f.db(), s("INSERT INTO Insurances (Insurance_Title) VALUES ('Ασφάλεια Υγείας') RETURNING Insurance_id"), {});
        insuranceKind = f.kind(1, s("ΑΣΦ"), {{0, u'+'}, {2, u'+'}, {8, u'+'}});
        // The kind is registered for both shops of the session company, each with its number
        // starting at 0.
        for (qint64 shop : {f.co.shop1, f.co.shop2})
            f.db().exec(s("INSERT INTO TransactionsShops (TransactionShop_Transaction_id, TransactionShop_Shop_id, TransactionShop_Company_ID,"
                          " TransactionShop_number) VALUES (:k, :s, :c, 0)"),
                        {{s("k"), insuranceKind}, {s("s"), shop}, {s("c"), f.co.company}});
        insuranceWay = insertId(f.db(), s("INSERT INTO PaymentWays (paymentway_company_id, paymentway_title, PaymentWay_CustomerTransaction_id,"
                                          " PaymentWay_Order) VALUES (:c, 'Ασφαλιστική', :k, 9) RETURNING paymentway_id"),
                                {{s("c"), f.co.company}, {s("k"), insuranceKind}});
        // Parameters are kept as text. This one leads from the document to the payment way and
        // through it to the insurer's transaction kind; one refusal test sets it to 0 to break
        // that link.
        f.parameter(s("VoucherInsurancePaymentWay"), QString::number(insuranceWay));
        stateOpen = insertId(f.db(), s("INSERT INTO VouchersStates (VoucherState_order, VoucherState_Title, VoucherState_MeansAuthorised)"
                                       " VALUES (1, 'Σε εξέλιξη', 0) RETURNING VoucherState_id"),
                             {});
        stateAuthorised = insertId(f.db(), s("INSERT INTO VouchersStates (VoucherState_order, VoucherState_Title, VoucherState_MeansAuthorised)"
                                             " VALUES (2, 'Εγκρίθηκε', 1) RETURNING VoucherState_id"),
                                   {});
    }

    // The total is 300, the approval 200 and the percentage 20, so the percentage gives 40. The
    // deductible is the smaller of that and the limit; the customer pays 300 - 200 plus the
    // deductible, and the insurer 200 less it. With a limit of 30 this gives 130 and 170, which
    // add up to 300 again. The last row holds the point where both are equal.
    void sharesOfTheCustomerAndTheInsurer_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::addColumn<QString>("deductible");
        QTest::addColumn<QString>("payable");
        QTest::addColumn<QString>("payment");
        QTest::newRow("percentage under the limit") << s("100") << s("40.00") << s("140.00") << s("160.00");
        QTest::newRow("limit under the percentage") << s("30") << s("30.00") << s("130.00") << s("170.00");
        QTest::newRow("percentage equal to the limit") << s("40") << s("40.00") << s("140.00") << s("160.00");
    }
    void sharesOfTheCustomerAndTheInsurer()
    {
        QFETCH(QString, limit);
        QFETCH(QString, deductible);
        QFETCH(QString, payable);
        QFETCH(QString, payment);
        const qint64 v = f.document(s("300"));
        auto adds = opened(v, s("300"));
        fill(*adds, "200", "20", qPrintable(limit));
        // calculate() returns a message when it refuses and nothing when it succeeds, so the
        // negation reads as success.
        QVERIFY(!adds->calculate());
        QCOMPARE(Money::fromVariant(adds->value(s("VoucherAdd_DeductableAmount"))).toString(2), deductible);
        QCOMPARE(Money::fromVariant(adds->value(s("VoucherAdd_CustomerPayable"))).toString(2), payable);
        // Success and refusal both come back as text, so the wording is the only sign of which one
        // happened, and the rows are checked as well.
        QCOMPARE(adds->createInsuranceTransaction(), s("Η Ασφαλιστική Κίνηση καταχωρήθηκε με επιτυχία!"));
        QCOMPARE(insurerPaid(v), payment);
        QCOMPARE(insurerMovements(v), 1);
    }

    // Each row fills one more field than the one before, which fixes the order of the checks:
    // approval amount, percentage, limit. With all three empty only the first is named.
    void calculationNamesTheFirstEmptyField_data()
    {
        QTest::addColumn<bool>("a");
        QTest::addColumn<bool>("p");
        QTest::addColumn<bool>("l");
        QTest::addColumn<QString>("message");
        QTest::newRow("nothing") << false << false << false << s("Το πεδίο Ποσό Έγκρισης δεν μπορεί να είναι κενό.");
        QTest::newRow("no percentage") << true << false << false << s("Το πεδίο Εκπίπτων Ποσοστό δεν μπορεί να είναι κενό.");
        QTest::newRow("no limit") << true << true << false << s("Το πεδίο Εκπίπτων Όριο δεν μπορεί να είναι κενό.");
    }
    void calculationNamesTheFirstEmptyField()
    {
        QFETCH(bool, a);
        QFETCH(bool, p);
        QFETCH(bool, l);
        QFETCH(QString, message);
        auto adds = opened(f.document(s("300")), s("300"));
        fill(*adds, a ? "200" : nullptr, p ? "20" : nullptr, l ? "100" : nullptr);
        QCOMPARE(adds->calculate().value_or(QString()), message);
        // A refused calculation must not leave a deductible behind, since the insurer's payment
        // relies on that field. An unset value and a null one both count as empty.
        QVERIFY(!adds->value(s("VoucherAdd_DeductableAmount")).isValid() || adds->value(s("VoucherAdd_DeductableAmount")).isNull());
    }

    // Each row breaks one condition of an otherwise valid payment, so the message can come from
    // that condition alone.
    void insurerPaymentRefusals_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("not stored") << s("new") << s("Η διαδικασία αυτή δεν είναι διαθέσιμη αν το Παραστατικό δεν έχει καταχωρηθεί.");
        QTest::newRow("no approval") << s("noApproval") << s("Παρακαλώ συμπληρώστε το Ποσό Έγκρισης για να δημιουργήσετε Ασφαλιστική Κίνηση!");
        QTest::newRow("not calculated") << s("noDeductible") << s("Θα πρέπει να έχετε κάνει Υπολογισμό πρώτα ή να είναι συμπληρωμένο το Εκπίπτων Ποσό.");
        QTest::newRow("no payment way") << s("noWay") << s("Δεν έχει οριστεί ΑΑ Τρόπου Πληρωμής στην Παράμετρο #VoucherInsurancePaymentWay.");
    }
    void insurerPaymentRefusals()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const qint64 v = f.document(s("300"));
        // The document not yet stored is opened with id 0 and form state 1. Its figures can still
        // be calculated; only the payment is refused.
        auto adds = fault == u"new" ? opened(0, s("300"), 1) : opened(v, s("300"));
        fill(*adds, "200", "20", "100");
        QVERIFY(!adds->calculate());
        // The fault is made after the calculation, because calculate() itself would refuse an
        // empty approval amount and would fill in a deductible removed earlier.
        if (fault == u"noApproval")
            adds->setValue(s("VoucherAdd_ApprovalAmount"), QVariant());
        if (fault == u"noDeductible")
            adds->setValue(s("VoucherAdd_DeductableAmount"), QVariant());
        if (fault == u"noWay")
            f.parameter(s("VoucherInsurancePaymentWay"), s("0"));
        QCOMPARE(adds->createInsuranceTransaction(), message);
        // Counted over the whole tables and not just this document, so a refused payment cannot
        // leave a row under another id either.
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersCreateTransactions")), 0);
        QCOMPARE(count(s("SELECT COUNT(*) FROM CustomersTransactions")), 0);
    }

    void secondInsurerPaymentCreatesNothing()
    {
        const qint64 v = f.document(s("300"));
        auto adds = opened(v, s("300"));
        fill(*adds, "200", "20", "100");
        QVERIFY(!adds->calculate());
        QCOMPARE(adds->createInsuranceTransaction(), s("Η Ασφαλιστική Κίνηση καταχωρήθηκε με επιτυχία!"));
        // Taken after the first payment and compared after the second, so it covers all movements
        // the first call wrote, whatever their kind.
        const int movements = count(s("SELECT COUNT(*) FROM CustomersTransactions"));
        QCOMPARE(adds->createInsuranceTransaction(), s("Έχει δημιουργηθεί ήδη Ασφαλιστική Κίνηση."));
        QCOMPARE(insurerMovements(v), 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM CustomersTransactions")), movements);
    }

    void twoConnectionsCreateOneInsurerPayment()
    {
        const qint64 v = f.document(s("300"));
        std::atomic<int> created{0}, already{0}, errors{0};
        QList<QThread *> threads;
        for (int t = 0; t < 2; ++t) {
            // The lambda captures the document id and the counters by reference, so both threads
            // must have ended before this function returns.
            threads << QThread::create([&] {
                try {
                    // Each thread opens a connection of its own, so the two calls meet in the
                    // database and not in an object they share.
                    auto db = f.tdb->connect();
                    // The procedure is called without the model, with the figures the model would
                    // have worked out: 200 approved less 40 deductible leaves the 160.00 expected
                    // below.
                    const int r = proc::VoucherCreateInsuranceTransaction(
                                      *db, {.User_id = int(f.co.user), .Voucher_id = int(v), .ApprovalAmount = s("200"), .DeductableAmount = s("40")})
                                      .returnValue;
                    // 1 means that this call made the payment and -3 that it found one already
                    // made. Any other code counts as an error, so a lock failure cannot pass for a
                    // correct refusal.
                    if (r == 1)
                        ++created;
                    else if (r == -3)
                        ++already;
                    else
                        ++errors;
                } catch (const DbError &) {
                    // Caught inside the thread, because an exception leaving the thread's function
                    // would end the whole test program.
                    ++errors;
                }
            });
            threads.last()->start();
        }
        // The waiting starts only after both threads are running; waiting inside the first loop
        // would make the calls follow one another and test nothing about concurrency.
        for (QThread *t : threads) {
            t->wait();
            delete t;
        }
        QCOMPARE(errors.load(), 0);
        // Which thread wins is left open; only the split of one created and one refused is fixed.
        QCOMPARE(created.load(), 1);
        QCOMPARE(already.load(), 1);
        QCOMPARE(insurerPaid(v), s("160.00"));
        QCOMPARE(insurerMovements(v), 1);
    }

    // The switched-off policy has an expiry 30 days ahead, so the flag alone must cause its
    // refusal. The expired one ended yesterday at noon, which is past at any hour the test runs.
    void storeChecksThePolicyFirst_data()
    {
        QTest::addColumn<int>("days");    // expiry from today; 0: none
        QTest::addColumn<int>("inactive");
        QTest::addColumn<bool>("stored");
        QTest::newRow("in force") << 30 << 0 << true;
        QTest::newRow("without expiry") << 0 << 0 << true;
        QTest::newRow("expired") << -1 << 0 << false;
        QTest::newRow("switched off") << 30 << 1 << false;
    }
    void storeChecksThePolicyFirst()
    {
        QFETCH(int, days);
        QFETCH(int, inactive);
        QFETCH(bool, stored);
        const qint64 v = f.document(s("300"));
        // The document starts in the open state, so a move to the authorised one, or its absence
        // after a refusal, can be seen in the row.
        f.db().exec(s("UPDATE Vouchers SET voucher_voucherstate_id = :s WHERE Voucher_id = :v"), {{s("s"), stateOpen}, {s("v"), v}});
        const QVariant expires = days == 0 ? QVariant() : QVariant(QDateTime(QDate::currentDate().addDays(days), QTime(12, 0)));
        const qint64 p = policy(expires, inactive);
        auto adds = opened(v, s("300"));
        adds->chooseInsurer(insurer);
        adds->choosePolicy(p);
        adds->setValue(s("VoucherAdd_MemberShipNo"), s("M-77"));
        // store() returns nothing on success and the reason on refusal.
        const std::optional<QString> refused = adds->store(stateAuthorised);
        QCOMPARE(!refused, stored);
        if (!stored)
            QCOMPARE(*refused, s("Η επιλεγμένη Πολιτική ασφαλιστικής εταιρίας έχει λήξει ή έχει απενεργοποιηθεί.\rΗ καταχώρηση δεν μπορεί να ολοκληρωθεί."));
        // Data, state and state history are checked together: an accepted store writes all three,
        // and a refused one writes none of them.
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersAdds WHERE VoucherAdd_VoucherStatic_id = :s AND VoucherAdd_MemberShipNo = 'M-77'"), {{s("s"), v}}),
                 stored ? 1 : 0);
        QCOMPARE(count(s("SELECT voucher_voucherstate_id FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), v}}), int(stored ? stateAuthorised : stateOpen));
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersStatesChanges WHERE VoucherStateChange_Voucher_StaticID = :s"), {{s("s"), v}}), stored ? 1 : 0);
    }

    void newDocumentKeepsItsDataInTheScratchRowAndNoState()
    {
        auto adds = opened(0, s("300"), 1);
        QVERIFY(!adds->stateChoosable());
        adds->chooseInsurer(insurer);
        adds->setValue(s("VoucherAdd_GRN"), s("GRN-5"));
        // The authorised state is passed although the document is new. The call succeeds and
        // ignores it: the data goes to the scratch row of this user and session, with no state
        // change recorded.
        QVERIFY(!adds->store(stateAuthorised));
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersAddsTemp WHERE VoucherAdd_user_id = :u AND VoucherAdd_session = 'host/1'"
                         " AND VoucherAdd_Insurance_id = :i AND VoucherAdd_GRN = 'GRN-5'"),
                       {{s("u"), f.co.user}, {s("i"), insurer}}),
                 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersAdds")), 0);
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersStatesChanges")), 0);
        QCOMPARE(adds->Adds_Insurance_id(), insurer);
    }

    // The insurer is fixed by the first store. On reopening, neither the chooser nor a value
    // written straight into the row replaces it; the store still succeeds and keeps the first
    // insurer.
    void storedDocumentKeepsItsInsurer()
    {
        const qint64 v = f.document(s("300"));
        const qint64 other = insertId(f.db(), s("INSERT INTO Insurances (Insurance_Title) VALUES ('Άλλη') RETURNING Insurance_id"), {});
        auto adds = opened(v, s("300"));
        adds->chooseInsurer(insurer);
        QVERIFY(!adds->store(stateOpen));
        auto again = opened(v, s("300"));
        QVERIFY(!again->insurerChangeable());
        again->chooseInsurer(other);
        again->setValue(s("VoucherAdd_Insurance_id"), other); // even written straight into the row
        QVERIFY(!again->store(stateOpen));
        QCOMPARE(count(s("SELECT VoucherAdd_Insurance_id FROM VouchersAdds WHERE VoucherAdd_VoucherStatic_id = :s"), {{s("s"), v}}), int(insurer));
    }

    void stateChangesOnlyTheSessionCompanysDocuments()
    {
        const qint64 mine = f.document(s("100"));
        const CompanyFixture b = makeCompany(f.db(), s("Άλλη Α.Ε."), s("B"));
        const qint64 code = insertId(f.db(), s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut) VALUES (:c, 1, 'Β')"
                                               " RETURNING vouchercode_id"),
                                     {{s("c"), b.company}});
        const qint64 party = insertId(f.db(), s("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code) VALUES (:c, 1, 'Β1')"
                                                " RETURNING Customer_id"),
                                      {{s("c"), b.company}});
        // A document of the second company, with its own code and customer, so that only its
        // company sets it apart from the first one.
        const qint64 theirs = PostingFixture::postHeader(f.db(), b.company, code, b.storage1, party, s("50"), s("0"), f.date, QVariant(s("1")));
        const QString ids = QString::fromLatin1(IdList::XmlHeader) + s("<REC ID=\"%1\" /><REC ID=\"%2\" />").arg(mine).arg(theirs)
            + QString::fromLatin1(IdList::XmlFooter);
        // Both ids are sent, but the result counts the documents really changed: the other
        // company's is passed over without an error and gets neither the new state nor a history
        // row.
        const int changed =
            proc::UpdateVouchers_VouchersStates(f.db(), {.User_ID = int(f.co.user), .Vouchers_Ids = ids, .VoucherState_ID = int(stateAuthorised)}).returnValue;
        QCOMPARE(changed, 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Vouchers WHERE voucher_voucherstate_id = :s"), {{s("s"), stateAuthorised}}), 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersStatesChanges WHERE VoucherStateChange_Voucher_StaticID = :v"), {{s("v"), mine}}), 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM VouchersStatesChanges")), 1);
    }

    void choosingAPolicyTakesItsClass()
    {
        const qint64 p = policy(QVariant(), 0);
        // The class has to be in place before choosePolicy(), which takes the limit of 30 and the
        // 20 percent from it.
        f.db().exec(s("INSERT INTO InsurancesPoliciesClasses (InsurancePolicyClass_InsurancePolicy_id, InsurancePolicyClass_Title,"
                      " InsurancePolicyClass_MaxOfInvoicePaidByCustomer, InsurancePolicyClass_PercentageOfInvoicePaidByCustomer) VALUES (:p, 'Α', 30, 20)"),
                    {{s("p"), p}});
        auto adds = opened(f.document(s("300")), s("300"));
        adds->chooseInsurer(insurer);
        adds->choosePolicy(p);
        adds->setValue(s("VoucherAdd_ApprovalAmount"), s("200"));
        QVERIFY(!adds->calculate());
        // Only the approval was typed in. 20 percent of 200 is 40, the class's limit caps it at
        // 30, and without the class calculate() would have refused the empty percentage.
        QCOMPARE(Money::fromVariant(adds->value(s("VoucherAdd_DeductableAmount"))).toString(2), s("30.00"));
        // The approval amount opens with the state's authorised flag; a document with no state, id
        // 0, counts as not authorised.
        QVERIFY(adds->approvalEditable(stateAuthorised));
        QVERIFY(!adds->approvalEditable(stateOpen));
        QVERIFY(!adds->approvalEditable(0));
    }

    // The dialog over the model: a new document's state stays closed, a stored row shows with
    // the Greek comma, and the calculation fills the customer's share.
    void dialogShowsTheRowAndItsShare()
    {
        TVoucherCreateAdds_form fresh(f.db(), f.session);
        fresh.Set_VoucherFormState(1);
        fresh.Set_Voucher_id(0);
        fresh.Set_VoucherState_id(0);
        fresh.Set_Voucher_StaticID(0);
        QVERIFY(!fresh.findChild<QComboBox *>(s("VoucherState_lookup"))->isEnabled());
        QVERIFY(!fresh.findChild<QComboBox *>(s("InsurancePolicy_lookup"))->isEnabled());

        const qint64 v = f.document(s("300"));
        const qint64 p = policy(QVariant(), 0);
        // The row is written before the dialog gets the document's ids, so the dialog has to read
        // it from the database. It holds no deductible amount, so the one checked later can only
        // come from the calculation.
        f.db().exec(s("INSERT INTO VouchersAdds (VoucherAdd_VoucherStatic_id, VoucherAdd_Insurance_id, VoucherAdd_InsurancePolicy_id,"
                      " VoucherAdd_ApprovalAmount, VoucherAdd_DeductablePercentage, VoucherAdd_DeductableLimit) VALUES (:s, :i, :p, 200, 20, 100)"),
                    {{s("s"), v}, {s("i"), insurer}, {s("p"), p}});
        TVoucherCreateAdds_form form(f.db(), f.session);
        QStringList told;
        // The dialog's message and question are replaced by functions, so no window waits for a
        // user; the question about creating the payment is answered with no.
        form.tell = [&told](const QString &t) { told << t; };
        form.askCreate = [] { return false; };
        form.Set_VoucherFormState(VoucherAdds::StoredDocument);
        form.Set_Voucher_id(v);
        form.Set_VoucherState_id(stateAuthorised);
        form.Set_Voucher_StaticID(v);
        form.Set_Voucher_Customer_ID(f.customer);
        form.Set_Voucher_TotalValue(Money(300));
        form.setHeaderTexts(s("ΤΔΑ - 1"), s("Λ0001 Πελάτης"));
        QCOMPARE(form.findChild<QLineEdit *>(s("VoucherAdd_ApprovalAmount"))->text(), s("200,00"));
        QVERIFY(form.findChild<QLineEdit *>(s("VoucherAdd_ApprovalAmount"))->isEnabled());
        QVERIFY(!form.findChild<QComboBox *>(s("Insurance_lookup"))->isEnabled()); // a stored document keeps its insurer
        QCOMPARE(form.findChild<QComboBox *>(s("InsurancePolicy_lookup"))->currentText(), s("ΠΟΛ-1"));
        // The same sum as in the model's test: the deductible is 40, being under the limit of 100,
        // and the customer pays 300 - 200 + 40 = 140.
        form.calc_btnClick();
        QCOMPARE(form.findChild<QLineEdit *>(s("VoucherAdd_CustomerPayable"))->text(), s("140,00"));
        QCOMPARE(form.findChild<QLineEdit *>(s("VoucherAdd_DeductableAmount"))->text(), s("40,00"));
        // A refused calculation would have told its reason, so an empty list confirms that it went
        // through.
        QVERIFY(told.isEmpty());
        if (const QString dir = qEnvironmentVariable("KOVIRA_SHOTS"); !dir.isEmpty()) {
            form.show();
            form.grab().save(QDir(dir).filePath(s("h44-additional-data.png")));
        }
    }
};

KOVIRA_DB_TEST_MAIN(InsuranceAddsTest)
#include "tdb_insurance_adds.moc"
