// The ordered checks of a save: each refuses with its own message, in its order, and
// leaves the document and its lines as they were; nothing is written before they pass.
#include "documents/model/save/DocumentSaver.h"
#include "documents/model/save/DocumentValidator.h"
#include "documents/model/session/DocumentSession.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/support/TestMain.h"

using namespace kovira;
using namespace kovira::docs;

class TestSaveChecks : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    Session s;
    std::unique_ptr<DocumentSession> doc;
    SaveInputs inputs;
    SaveDialogs dialogs;
    QStringList told;

    // A complete sale of two lines: 3 × 5.20 and 2 × 8.50.
    void prepare()
    {
        s = Session();
        f.fill(s);
        doc = std::make_unique<DocumentSession>(f.db(), s, 1, StateNew);
        doc->askRecoverLines = [] { return true; };
        doc->loadCodes();
        doc->formInit();
        QVERIFY(doc->selectCodeById(f.salesCode));
        QVERIFY(doc->setCustomerById(f.customer));
        QVERIFY(doc->setLineProduct(0, QStringLiteral("1002")));
        doc->setLineQuantity(0, Money(3));
        QVERIFY(doc->setLineProduct(1, QStringLiteral("1001")));
        doc->setLineQuantity(1, Money(2));
        inputs = SaveInputs{QStringLiteral("ΤΔΑ"), 0, false};
        told.clear();
        dialogs = SaveDialogs();
        dialogs.tell = [this](const QString &t) { told << t; };
        dialogs.dateLock.refuse = [this](const QString &t) { told << t; };
        dialogs.dateLock.askCode = [] { return std::optional<QString>(); };
        dialogs.dateLock.tell = [this](const QString &t) { told << t; };
    }

    void codeFlag(const char *column)
    {
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET %1 = 1 WHERE vouchercode_id = :id").arg(QString::fromLatin1(column)),
                    {{QStringLiteral("id"), f.salesCode}});
        doc->loadCodes();
        QVERIFY(doc->selectCodeById(f.salesCode));
    }

    void apply(const QString &fault)
    {
        if (fault == QLatin1String("maxDiscount")) {
            s.MaxDiscountPerLine = QStringLiteral("5");
            doc->setLineDiscount(0, Money(10));
        } else if (fault == QLatin1String("negativeTotal")) {
            doc->setLinePrice(1, Money(-20));
        } else if (fault == QLatin1String("noCode")) {
            inputs.voucherCodeText.clear();
        } else if (fault == QLatin1String("noDeliveryDate")) {
            doc->setValue(QStringLiteral("voucher_dateofdelivery"), QDate());
        } else if (fault == QLatin1String("deliveryTooLate")) {
            const QDate d = doc->value(QStringLiteral("voucher_date")).toDate();
            doc->setValue(QStringLiteral("voucher_dateofdelivery"), QDate(d.year() + 3, 1, 1));
        } else if (fault == QLatin1String("lockedYear")) {
            f.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_CustomersLocked) VALUES (:y, 1)"),
                        {{QStringLiteral("y"), QDate::currentDate().year()}});
        } else if (fault == QLatin1String("changeLock")) {
            s.Company_Up2ChangeDateActive = true;
            s.Company_Up2ChangeDate = QDateTime(QDate::currentDate().addDays(5), QTime(0, 0));
        } else if (fault == QLatin1String("approvalCode")) {
            f.db().exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_NeedAuthCode = 1"));
            doc->loadCodes();
            QVERIFY(doc->selectCodeById(f.salesCode));
        } else if (fault == QLatin1String("zeroVoucher")) {
            codeFlag("VoucherCode_RestrictZeroVoucher");
            doc->setLinePrice(0, Money(0));
            doc->setLinePrice(1, Money(0));
        } else if (fault == QLatin1String("zeroLine")) {
            codeFlag("VoucherCode_RestrictZeroLinesForVoucher");
            doc->setLinePrice(1, Money(0));
        } else if (fault == QLatin1String("noSalesman")) {
            s.Salesman_enable = 1;
        } else if (fault == QLatin1String("noPaymentWay")) {
            s.PaymentWay_enable = 1;
        } else if (fault == QLatin1String("otherStorage")) {
            s.PossibleShopStorageViolation = 1;
            doc->setValue(QStringLiteral("voucher_shopstorage_id"), f.a.storage2);
        } else if (fault == QLatin1String("noAfm")) {
            codeFlag("VoucherCode_AFMcheck");
            f.db().exec(QStringLiteral("UPDATE Customers SET Customer_AFM = '' WHERE Customer_id = :id"), {{QStringLiteral("id"), f.customer}});
            QVERIFY(doc->setCustomerById(f.customer));
        } else if (fault == QLatin1String("noTransferStorage")) {
            f.db().exec(QStringLiteral("UPDATE Customers SET Customer_Storage2Transfer = 1 WHERE Customer_id = :id"), {{QStringLiteral("id"), f.customer}});
            QVERIFY(doc->setCustomerById(f.customer));
        } else {
            QFAIL(qPrintable(QStringLiteral("unknown fault ") + fault));
        }
    }

private Q_SLOTS:
    void init() { f.setUp(); }

    void eachCheckRefusesWithItsMessage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        QTest::newRow("line discount over the limit")
            << QStringLiteral("maxDiscount") << int(SaveStep::MaxDiscountPerLine)
            << QStringLiteral("Οι εκπτώσεις των γραμμών του παραστατικού υπερβαίνουν την μέγιστη!\rΠαράμετρος MaxDiscountPerLine=5");
        QTest::newRow("negative total") << QStringLiteral("negativeTotal") << int(SaveStep::NegativeTotals)
                                        << QStringLiteral("Αρνητικές αξίες συνόλου παραστατικού, η καταχώρηση δεν θα εκτελεστεί.");
        QTest::newRow("no code") << QStringLiteral("noCode") << int(SaveStep::RequiredData) << QStringLiteral("Δεν έχουν συμπληρωθεί τα απαραίτητα στοιχεία");
        QTest::newRow("no delivery date") << QStringLiteral("noDeliveryDate") << int(SaveStep::RequiredData)
                                          << QStringLiteral("Δεν έχουν συμπληρωθεί τα απαραίτητα στοιχεία");
        QTest::newRow("delivery three years later") << QStringLiteral("deliveryTooLate") << int(SaveStep::DeliveryDate)
                                                    << QStringLiteral("Η ημερομηνία παράδοσης δεν είναι αποδεκτή.");
        QTest::newRow("locked year") << QStringLiteral("lockedYear") << int(SaveStep::LockedYear)
                                     << QStringLiteral("Η ημερομηνία της κίνησης αντιστοιχεί σε κλειδωμένη χρήση!\rΗ Καταχώρηση δεν θα εκτελεστεί.");
        QTest::newRow("change lock without administrator code") << QStringLiteral("changeLock") << int(SaveStep::DateLock) << QString();
        QTest::newRow("approval code refused") << QStringLiteral("approvalCode") << int(SaveStep::ApprovalCode) << QString();
        QTest::newRow("zero document") << QStringLiteral("zeroVoucher") << int(SaveStep::ZeroVoucher)
                                       << QStringLiteral("Δεν επίτρέπεται καταχώρηση παραστατικού με μηδενική αξία.");
        QTest::newRow("zero line") << QStringLiteral("zeroLine") << int(SaveStep::ZeroLines)
                                   << QStringLiteral("Δεν επίτρέπεται καταχώρηση παραστατικού με γραμμές μηδενικής τελικής αξίας.");
        QTest::newRow("no salesman") << QStringLiteral("noSalesman") << int(SaveStep::RequiredHeaderField) << QStringLiteral("Δεν έχει επιλεγεί πωλητής.");
        QTest::newRow("no payment way") << QStringLiteral("noPaymentWay") << int(SaveStep::RequiredHeaderField)
                                        << QStringLiteral("Δεν έχει επιλεγεί τρόπος πληρωμής.");
        QTest::newRow("other storage declined") << QStringLiteral("otherStorage") << int(SaveStep::StorageViolation)
                                                << QStringLiteral("Η διαδικασία καταχώρησης θα διακοπεί.");
        QTest::newRow("empty tax number") << QStringLiteral("noAfm") << int(SaveStep::Afm)
                                          << QStringLiteral("Το ΑΦΜ του επιλεγμένου συναλλασόμενου είναι κενό,\rη καταχώρηση δεν θα εκτελεστεί.");
        QTest::newRow("no transfer storage") << QStringLiteral("noTransferStorage") << int(SaveStep::TransferStorage)
                                             << QStringLiteral("Επιλέξτε αποθηκευτικό χώρο για μεταφορά των ποσοτήτων.");
    }
    void eachCheckRefusesWithItsMessage()
    {
        QFETCH(QString, fault);
        QFETCH(int, step);
        QFETCH(QString, message);
        prepare();
        QVERIFY(!DocumentValidator::validate(*doc, inputs, dialogs)); // the complete document passes
        apply(fault);
        const std::optional<SaveRefusal> r = DocumentValidator::validate(*doc, inputs, dialogs);
        QVERIFY(r);
        QCOMPARE(int(r->step), step);
        QCOMPARE(r->message, message);
        // Nothing written, the lines kept.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers")), 0);
        QCOMPARE(f.productLines(s.ScratchKey), 2);
    }

    void earlierChecksComeFirst()
    {
        prepare();
        const QStringList faults{QStringLiteral("maxDiscount"), QStringLiteral("negativeTotal"), QStringLiteral("deliveryTooLate"),
                                 QStringLiteral("noSalesman"), QStringLiteral("noAfm"), QStringLiteral("noTransferStorage")};
        for (const QString &fault : faults)
            apply(fault);
        QList<int> seen;
        // Fix the reported fault each time: the next one in the order comes up.
        for (int round = 0; round < faults.size(); ++round) {
            const std::optional<SaveRefusal> r = DocumentValidator::validate(*doc, inputs, dialogs);
            QVERIFY(r);
            seen << int(r->step);
            switch (r->step) {
            case SaveStep::MaxDiscountPerLine: s.MaxDiscountPerLine.clear(); break;
            case SaveStep::NegativeTotals: doc->setLinePrice(1, Money(8)); break;
            case SaveStep::DeliveryDate: doc->setValue(QStringLiteral("voucher_dateofdelivery"), QDate::currentDate()); break;
            case SaveStep::RequiredHeaderField: s.Salesman_enable = 0; break;
            case SaveStep::Afm: f.db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_AFMcheck = 0")); doc->loadCodes(); doc->selectCodeById(f.salesCode); break;
            case SaveStep::TransferStorage: doc->setValue(QStringLiteral("voucher_shopstorage2Transfer_id"), f.a.storage2); break;
            default: QFAIL("unexpected step");
            }
        }
        QCOMPARE(seen, (QList<int>{2, 6, 8, 15, 20, 22}));
        QVERIFY(!DocumentValidator::validate(*doc, inputs, dialogs));
    }

    void deliveryTwoYearsLaterIsAccepted()
    {
        prepare();
        const QDate d = doc->value(QStringLiteral("voucher_date")).toDate();
        doc->setValue(QStringLiteral("voucher_dateofdelivery"), QDate(d.year() + 2, 12, 31));
        QVERIFY(!DocumentValidator::validate(*doc, inputs, dialogs));
    }

    void discountCodeOrPricePolicyLiftsTheDiscountLimit()
    {
        prepare();
        apply(QStringLiteral("maxDiscount"));
        inputs.UnlockDiscountF9 = 1;
        QVERIFY(!DocumentValidator::validate(*doc, inputs, dialogs));
        inputs.UnlockDiscountF9 = 0;
        f.db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_BPused = 1 WHERE voucherdetail_product_id > 0"));
        QVERIFY(!DocumentValidator::validate(*doc, inputs, dialogs));
    }

    void acceptedStorageQuestionLetsTheSaveGoOn()
    {
        prepare();
        apply(QStringLiteral("otherStorage"));
        int asked = 0;
        dialogs.storageViolation = [&asked] { ++asked; return true; };
        QVERIFY(!DocumentValidator::validate(*doc, inputs, dialogs));
        QCOMPARE(asked, 1);
    }

    void productionCodeWithTheCheckOffSaves()
    {
        prepare();
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_storageTransaction2Production_id = 1"));
        doc->loadCodes();
        QVERIFY(doc->selectCodeById(f.salesCode));
        QVERIFY(!DocumentValidator::validate(*doc, inputs, dialogs));
    }
};

KOVIRA_DB_TEST_MAIN(TestSaveChecks)
#include "tdb_save_checks.moc"
