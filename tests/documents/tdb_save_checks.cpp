// The ordered checks of a save: each refuses with its own message, in its order, and
// leaves the document and its lines as they were; nothing is written before they pass.
#include "documents/model/save/DocumentSaver.h"
#include "documents/model/save/DocumentValidator.h"
#include "documents/model/save/PostingApproval.h"
#include "documents/model/session/DocumentSession.h"
#include "tests/documents/tdb_entryFixture.h"
#include "core/model/session/Workstation.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

using namespace kovira;
using namespace kovira::docs;

// Runs DocumentValidator::validate over a complete sale on a test database, damages that sale by
// named faults and compares the step and text of the refusal. prepare builds the sale and its
// dialogs, apply adds a fault, and cases pairs a fault with the refusal it must give; the table
// feeds both the refusal slot and the slot that looks for uncovered steps. Other slots cover the
// approval code, the offline mark, the order of the checks and the conditions that lift one. The
// slots share the session, document, inputs, dialogs and collected texts, so prepare has to run
// before apply.
class TestSaveChecks : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    // The document is built on this object and the tests change it afterwards, expecting validate
    // to see the change through doc. It is declared before doc so that it is destroyed after it.
    Session s;
    std::unique_ptr<DocumentSession> doc;
    SaveInputs inputs;
    SaveDialogs dialogs;
    // Texts the dialogs gave the user, in the order they came; prepare empties it, so a slot can
    // compare the whole list.
    QStringList told;

    // A complete sale of two lines: 3 × 5.20 and 2 × 8.50.
    void prepare()
    {
        // The session is reset in place and refilled first, because the new document is
        // constructed on it and uses its ScratchKey for the lines.
        s = Session();
        f.fill(s);
        doc = std::make_unique<DocumentSession>(f.db(), s, 1, StateNew);
        // Answers the question about recovering lines without a user, so formInit can run
        // unattended.
        doc->askRecoverLines = [] { return true; };
        doc->loadCodes();
        doc->formInit();
        QVERIFY(doc->selectCodeById(f.salesCode));
        QVERIFY(doc->setCustomerById(f.customer));
        // Row 0 holds 1002, the product the faults reach as f.p2, and row 1 holds 1001. Faults
        // address the lines by these positions, so swapping them would change what is tested.
        QVERIFY(doc->setLineProduct(0, QStringLiteral("1002")));
        doc->setLineQuantity(0, Money(3));
        QVERIFY(doc->setLineProduct(1, QStringLiteral("1001")));
        doc->setLineQuantity(1, Money(2));
        // Assigning the whole struct also drops an UnlockDiscountF9 or CheckSerials left behind by
        // an earlier row.
        inputs = SaveInputs{QStringLiteral("ΤΔΑ"), 0, false};
        told.clear();
        // A fresh SaveDialogs has no approvalCode and no storageViolation callback. The
        // approvalCode and otherStorage rows of the table depend on that: without the callback the
        // check must refuse.
        dialogs = SaveDialogs();
        dialogs.tell = [this](const QString &t) { told << t; };
        dialogs.dateLock.refuse = [this](const QString &t) { told << t; };
        // An empty optional means that no administrator code was given, which is the answer the
        // changeLock row needs to be refused.
        dialogs.dateLock.askCode = [] { return std::optional<QString>(); };
        dialogs.dateLock.tell = [this](const QString &t) { told << t; };
    }

    // Switches on one column of the sales code and makes the document take it over. It reselects
    // the code, so it needs a document that prepare has already built.
    void codeFlag(const char *column)
    {
        // A column name cannot be bound as a parameter, so it goes into the SQL text; the id is a
        // value and is bound.
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET %1 = 1 WHERE vouchercode_id = :id").arg(QString::fromLatin1(column)),
                    {{QStringLiteral("id"), f.salesCode}});
        // The document works on the codes it has loaded, so the changed row counts only after
        // loading them again and selecting the code anew.
        doc->loadCodes();
        QVERIFY(doc->selectCodeById(f.salesCode));
    }

    // Adds one named fault to the prepared sale and takes nothing back, so several calls pile
    // their faults up, as earlierChecksComeFirst needs. A failing QVERIFY or QFAIL in here returns
    // from this method only; the calling slot goes on, with the failure already recorded.
    void apply(const QString &fault)
    {
        if (fault == QLatin1String("maxDiscount")) {
            // The discount of 10 on the first line exceeds the limit of 5, and the refusal text
            // quotes the limit as it is written here.
            s.MaxDiscountPerLine = QStringLiteral("5");
            doc->setLineDiscount(0, Money(10));
        } else if (fault == QLatin1String("negativeTotal")) {
            // The second line becomes 2 × -20 = -40 against 3 × 5.20 = 15.60 on the first, so the
            // total falls below zero.
            doc->setLinePrice(1, Money(-20));
        } else if (fault == QLatin1String("noCode")) {
            // Only the text handed to the save is emptied; the document keeps its selected code.
            inputs.voucherCodeText.clear();
        } else if (fault == QLatin1String("noDeliveryDate")) {
            doc->setValue(QStringLiteral("voucher_dateofdelivery"), QDate());
        } else if (fault == QLatin1String("deliveryTooLate")) {
            const QDate d = doc->value(QStringLiteral("voucher_date")).toDate();
            // The limit goes by calendar year. For a document of 2026 this gives 1 January 2029,
            // one day after the last date that deliveryTwoYearsLaterIsAccepted lets through.
            doc->setValue(QStringLiteral("voucher_dateofdelivery"), QDate(d.year() + 3, 1, 1));
        } else if (fault == QLatin1String("lockedYear")) {
            // The lock is on today's year and on the customers' side, so it catches this sale as
            // long as the document carries a date of the current year.
            f.db().exec(QStringLiteral("INSERT INTO FiscalPeriods (FiscalPeriod_Year, FiscalPeriod_CustomersLocked) VALUES (:y, 1)"),
                        {{QStringLiteral("y"), QDate::currentDate().year()}});
        } else if (fault == QLatin1String("changeLock")) {
            s.Company_Up2ChangeDateActive = true;
            // The lock date lies five days ahead, so a document of today falls before it and needs
            // the administrator code that askCode does not give.
            s.Company_Up2ChangeDate = QDateTime(QDate::currentDate().addDays(5), QTime(0, 0));
        } else if (fault == QLatin1String("approvalCode")) {
            // The flag belongs to the shop's row of a code, not to the code itself. The update has
            // no condition, so it marks the rows of every code.
            f.db().exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_NeedAuthCode = 1"));
            doc->loadCodes();
            QVERIFY(doc->selectCodeById(f.salesCode));
        } else if (fault == QLatin1String("zeroVoucher")) {
            codeFlag("VoucherCode_RestrictZeroVoucher");
            // Both prices must go to zero: with the first one alone the second line would still
            // bring 2 × 8.50 = 17.00 and the document would not be a zero one.
            doc->setLinePrice(0, Money(0));
            doc->setLinePrice(1, Money(0));
        } else if (fault == QLatin1String("zeroLine")) {
            codeFlag("VoucherCode_RestrictZeroLinesForVoucher");
            // One zero line is enough here; the first still brings 15.60, so the document as a
            // whole is not zero.
            doc->setLinePrice(1, Money(0));
        } else if (fault == QLatin1String("noSalesman")) {
            // The prepared sale has no salesman, so making the field required is the whole fault.
            // The next four faults work the same way and share the step RequiredHeaderField; only
            // the message tells them apart.
            s.Salesman_enable = 1;
        } else if (fault == QLatin1String("noPaymentWay")) {
            s.PaymentWay_enable = 1;
        } else if (fault == QLatin1String("noShipmentWay")) {
            s.DeliveryWay_enable = 1;
        } else if (fault == QLatin1String("noCollector")) {
            s.Payman_enable = 1;
        } else if (fault == QLatin1String("noWhyMove")) {
            s.WhyMove_enable = 1;
        } else if (fault == QLatin1String("zeroVatNoReason")) {
            // An e-invoiced sale with the coffee at 0 % and no exemption reason on its line.
            s.Region = QStringLiteral("1");
            // The check needs the region, this switch and the shop flag of the code together;
            // zeroVatPassesWithAReasonOrOutsideTheEInvoice takes them away one at a time.
            s.AADEMYDATA_Enabled = 1;
            f.db().exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_MyData = 1"));
            doc->loadCodes();
            QVERIFY(doc->selectCodeById(f.salesCode));
            // Written straight into the scratch lines, after the code was reselected. The document
            // is not reloaded, so the test expects validate to find the stored rate by itself.
            f.db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_vatstate_percentage = 0 WHERE voucherdetail_product_id = :p"),
                        {{QStringLiteral("p"), f.p2}});
        } else if (fault == QLatin1String("otherStorage")) {
            s.PossibleShopStorageViolation = 1;
            // The document moves to the second storage. With no storageViolation callback set, the
            // question counts as declined.
            doc->setValue(QStringLiteral("voucher_shopstorage_id"), f.a.storage2);
        } else if (fault == QLatin1String("noAfm")) {
            codeFlag("VoucherCode_AFMcheck");
            f.db().exec(QStringLiteral("UPDATE Customers SET Customer_AFM = '' WHERE Customer_id = :id"), {{QStringLiteral("id"), f.customer}});
            // Selecting the customer again makes the document take over the emptied tax number.
            QVERIFY(doc->setCustomerById(f.customer));
        } else if (fault == QLatin1String("noTransferStorage")) {
            // The customer now asks for a transfer storage while voucher_shopstorage2Transfer_id
            // of the document is still unset.
            f.db().exec(QStringLiteral("UPDATE Customers SET Customer_Storage2Transfer = 1 WHERE Customer_id = :id"), {{QStringLiteral("id"), f.customer}});
            QVERIFY(doc->setCustomerById(f.customer));
        } else if (fault == QLatin1String("stock")) {
            s.VoucherFullQuantityCheckRestrict = true; // no stock at all: both lines short
        } else if (fault == QLatin1String("insurerWithoutGroup")) {
            s.Insurance_Enabled = 1;
            // The insurer is created with a title only, so it has no linked customer group, which
            // is what the check refuses.
            const qint64 insurer = f.db().scalar(QStringLiteral("INSERT INTO Insurances (Insurance_Title) VALUES ('Ασφάλεια Α') RETURNING Insurance_id")).toLongLong();
            // The row is tied to this document by the user and the ScratchKey, the latter being
            // the key its product lines are counted under.
            f.db().exec(QStringLiteral("INSERT INTO VouchersAddsTemp (VoucherAdd_user_id, VoucherAdd_session, VoucherAdd_Insurance_id) VALUES (:u, :k, :i)"),
                        {{QStringLiteral("u"), f.a.user}, {QStringLiteral("k"), s.ScratchKey}, {QStringLiteral("i"), insurer}});
        } else if (fault == QLatin1String("groupRestriction")) {
            s.CustomersGroupsRestrictions_Enabled = 1;
            // The id 77 only has to be the same in the restriction and in the customer; no group
            // row is created for it here.
            f.db().exec(QStringLiteral("INSERT INTO CustomersGroupsRestrictions (CustomerGroupRestriction_CustomerGroup_id, CustomerGroupRestriction_Type)"
                                       " VALUES (77, -100)"));
            f.db().exec(QStringLiteral("UPDATE Customers SET Customer_CustomerGroup_id = 77 WHERE Customer_id = :id"), {{QStringLiteral("id"), f.customer}});
            QVERIFY(doc->setCustomerById(f.customer));
        } else if (fault == QLatin1String("lots")) {
            // The line of 1002 has no lot chosen, so turning lots on for the product is enough.
            f.db().exec(QStringLiteral("UPDATE Products SET product_LotIsActive = 1 WHERE product_id = :p"), {{QStringLiteral("p"), f.p2}});
        } else if (fault == QLatin1String("serials")) {
            // The session switches, CheckSerials and the product's own setting are all turned on,
            // and no serial is entered for the 3 pieces of 1002.
            s.SerialNo_Enable = true;
            s.SerialNo_forSales = true;
            inputs.CheckSerials = true;
            f.db().exec(QStringLiteral("UPDATE Products SET Product_SerialNo = 1 WHERE product_id = :p"), {{QStringLiteral("p"), f.p2}});
        } else if (fault == QLatin1String("productionShort")) {
            // 1002 is made of 1003, of which the storage has nothing.
            f.db().exec(QStringLiteral("INSERT INTO ProductsElements (ProductElement_Product_id, ProductElement_RealProduct_id, ProductElement_Quantity)"
                                       " VALUES (:p, :m, 1)"),
                        {{QStringLiteral("p"), f.p2}, {QStringLiteral("m"), f.p3}});
            // Both columns are set: the production transaction and the check of the raw materials.
            // Three pieces of 1002 need 3 × 1 of product 1003.
            f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_storageTransaction2Production_id = 1, VoucherCode_CheckProductElementsQuantities = 1"));
            doc->loadCodes();
            QVERIFY(doc->selectCodeById(f.salesCode));
        } else {
            // A misspelt fault name must fail the row by name instead of leaving the sale
            // undamaged.
            QFAIL(qPrintable(QStringLiteral("unknown fault ") + fault));
        }
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and again for each data row, so no row starts
    // from the database of the row before.
    void init() { f.setUp(); }

private:
    // One row of the refusal table. The fault is the key that apply understands, the name is only
    // the label in the test output, and the texts are UTF-8 literals that the data slot converts.
    struct Case {
        const char *name;
        const char *fault;
        SaveStep step;
        const char *message; // empty: a dialog of the check told the user
    };
    // Every refusal of the save, each with the text the user sees.
    static const QList<Case> &cases()
    {
        // Built once on first use and kept until the program ends, so the returned reference stays
        // valid. The rows are not in the order of the checks: Insurance stands before
        // NegativeTotals but Lots after ZeroLines, and several rows can share a step.
        static const QList<Case> list{
            {"line discount over the limit", "maxDiscount", SaveStep::MaxDiscountPerLine,
             "Οι εκπτώσεις των γραμμών του παραστατικού υπερβαίνουν την μέγιστη!\rΠαράμετρος MaxDiscountPerLine=5"},
            {"stock short without a supervisor code", "stock", SaveStep::FullQuantity,
             "Η καταχώρηση δεν θα ολοκληρωθεί.\rθα δημιουργηθούν αρνητικές ποσότητες.\r#FullQuantityCheckRestrict"},
            {"insurer without a customer group", "insurerWithoutGroup", SaveStep::Insurance,
             "Δεν έχει οριστεί συνδεόμενο Γκρούπ πελατών στην επιλεγμένη Ασφαλιστική εταιρία!\r\nΗ διαδικασία θα τερματιστεί."},
            {"customer group denies everything", "groupRestriction", SaveStep::CustomerGroup,
             "Η καταχώρηση δεν θα ολοκληρωθεί.\rΥπάρχει ασυμφωνία Περιορισμών Γκρουπ Πελατών.\r#CustomerGroupsRestrictions_Enabled"},
            {"negative total", "negativeTotal", SaveStep::NegativeTotals, "Αρνητικές αξίες συνόλου παραστατικού, η καταχώρηση δεν θα εκτελεστεί."},
            {"no code", "noCode", SaveStep::RequiredData, "Δεν έχουν συμπληρωθεί τα απαραίτητα στοιχεία"},
            {"no delivery date", "noDeliveryDate", SaveStep::RequiredData, "Δεν έχουν συμπληρωθεί τα απαραίτητα στοιχεία"},
            {"delivery three years later", "deliveryTooLate", SaveStep::DeliveryDate, "Η ημερομηνία παράδοσης δεν είναι αποδεκτή."},
            {"locked year", "lockedYear", SaveStep::LockedYear, "Η ημερομηνία της κίνησης αντιστοιχεί σε κλειδωμένη χρήση!\rΗ Καταχώρηση δεν θα εκτελεστεί."},
            {"change lock without administrator code", "changeLock", SaveStep::DateLock, ""},
            {"approval code without its dialog", "approvalCode", SaveStep::ApprovalCode, "Δεν είναι δυνατή η καταχώρηση.\rCheckUnlockVoucher"},
            {"zero document", "zeroVoucher", SaveStep::ZeroVoucher, "Δεν επίτρέπεται καταχώρηση παραστατικού με μηδενική αξία."},
            {"zero line", "zeroLine", SaveStep::ZeroLines, "Δεν επίτρέπεται καταχώρηση παραστατικού με γραμμές μηδενικής τελικής αξίας."},
            {"lot missing", "lots", SaveStep::Lots, "Υπάρχουν προϊόντα για τα οποία δεν έχετε επιλέξει παρτίδες.\rΕπιλέξτε παρτίδες και προσπαθήστε ξανά."},
            {"no salesman", "noSalesman", SaveStep::RequiredHeaderField, "Δεν έχει επιλεγεί πωλητής."},
            {"no payment way", "noPaymentWay", SaveStep::RequiredHeaderField, "Δεν έχει επιλεγεί τρόπος πληρωμής."},
            {"no shipment way", "noShipmentWay", SaveStep::RequiredHeaderField, "Δεν έχει επιλεγεί τρόπος αποστολής."},
            {"no collector", "noCollector", SaveStep::RequiredHeaderField, "Δεν έχει επιλεγεί εισπράκτορας."},
            {"no reason of movement", "noWhyMove", SaveStep::RequiredHeaderField, "Δεν έχει επιλεγεί σκοπός διακίνησης."},
            {"other storage declined", "otherStorage", SaveStep::StorageViolation, "Η διαδικασία καταχώρησης θα διακοπεί."},
            {"serial numbers missing", "serials", SaveStep::Serials, "Εντοπίστηκε διαφορά στους Σειριακούς Αριθμούς:\n\n1002"},
            {"zero VAT without an exemption reason", "zeroVatNoReason", SaveStep::VatExcludes,
             "Υπάρχουν προϊόντα με 0% ΦΠΑ χωρίς να έχει επιλεγεί ο λόγος εξαίρεσης του φόρου.\n\n1002  Καφές 500g"},
            {"empty tax number", "noAfm", SaveStep::Afm, "Το ΑΦΜ του επιλεγμένου συναλλασόμενου είναι κενό,\rη καταχώρηση δεν θα εκτελεστεί."},
            {"raw materials short without the shortage list", "productionShort", SaveStep::Production,
             "Δεν επαρκούν οι ποσότητες των πρώτων υλών της παραγωγής.\rΗ καταχώρηση δεν θα εκτελεστεί."},
            {"no transfer storage", "noTransferStorage", SaveStep::TransferStorage, "Επιλέξτε αποθηκευτικό χώρο για μεταφορά των ποσοτήτων."},
        };
        return list;
    }

private Q_SLOTS:
    // Turns the table into data rows. The step travels as an int, so a mismatch is printed as a
    // number; the column names must match the QFETCH names of the test.
    void eachCheckRefusesWithItsMessage_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("message");
        for (const Case &c : cases())
            QTest::newRow(c.name) << QString::fromUtf8(c.fault) << int(c.step) << QString::fromUtf8(c.message);
    }
    // Validates twice, before and after the fault. The first pass proves that the refusal comes
    // from the fault and not from the prepared sale.
    void eachCheckRefusesWithItsMessage()
    {
        QFETCH(QString, fault);
        QFETCH(int, step);
        QFETCH(QString, message);
        prepare();
        QVERIFY(!DocumentValidator::validate(*doc, inputs, dialogs)); // the complete document passes
        apply(fault);
        const std::optional<SaveRefusal> r = DocumentValidator::validate(*doc, inputs, dialogs);
        // Has to stand before the next lines, which read the refusal; QVERIFY leaves the slot when
        // there is none.
        QVERIFY(r);
        QCOMPARE(int(r->step), step);
        QCOMPARE(r->message, message);
        // Concerns the changeLock row, whose text comes through the dateLock callbacks and so
        // lands in told.
        if (message.isEmpty())
            QVERIFY2(!told.isEmpty(), "a refusal without its own text must have been told by its dialog");
        // Nothing written, the lines kept.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers")), 0);
        QCOMPARE(f.productLines(s.ScratchKey), 2);
    }

    // No refusal of the save goes without a text: every step is in the table above, but
    // the party check, which the required-data check always answers first.
    void everyRefusalOfTheSaveIsWalked()
    {
        // A set, because RequiredData and RequiredHeaderField have more than one row in the table.
        QSet<int> walked;
        for (const Case &c : cases())
            walked.insert(int(c.step));
        // Goes through the numeric values from the first step to the last, 2 to 22, so a step
        // added in between without a row fails here. A step added after TransferStorage is looked
        // at only when this bound moves.
        for (int step = int(SaveStep::MaxDiscountPerLine); step <= int(SaveStep::TransferStorage); ++step)
            if (step != int(SaveStep::NoParty))
                QVERIFY2(walked.contains(step), qPrintable(QStringLiteral("step %1 is not walked").arg(step)));
    }

    void approvalCodeDialogDecidesAndTellsWhy_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("passes");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("right code") << QStringLiteral("K-1") << true << QStringList();
        QTest::newRow("wrong code") << QStringLiteral("K-9") << false << QStringList{QStringLiteral("Λάθος κωδικός καταχώρησης.")};
        QTest::newRow("used code") << QStringLiteral("K-2") << false << QStringList{QStringLiteral("Χρησιμοποιημένος κωδικός.")};
        // The callback does answer here, but with an empty text. That differs from the empty
        // optional that dateLock.askCode returns.
        QTest::newRow("empty answer: stopped without a message") << QString() << false << QStringList();
    }
    // Plugs CheckUnlockVoucher into the validator as its approval dialog, so the code is judged
    // during a normal validation. The dialog tells the reason itself, and the refusal therefore
    // carries the step but no text.
    void approvalCodeDialogDecidesAndTellsWhy()
    {
        QFETCH(QString, typed);
        QFETCH(bool, passes);
        QFETCH(QStringList, messages);
        prepare();
        apply(QStringLiteral("approvalCode"));
        // K-1 has no user and is still free; K-2 below already has one and counts as used. K-9 is
        // not in the table at all.
        f.db().exec(QStringLiteral("INSERT INTO CompaniesUnlockVouchers (CompanyUnlockVoucher_Company_id, CompanyUnlockVoucher_Pass) VALUES (:c, 'K-1')"),
                    {{QStringLiteral("c"), f.a.company}});
        f.db().exec(QStringLiteral("INSERT INTO CompaniesUnlockVouchers (CompanyUnlockVoucher_Company_id, CompanyUnlockVoucher_Pass, CompanyUnlockVoucher_User_id)"
                                   " VALUES (:c, 'K-2', :u)"),
                    {{QStringLiteral("c"), f.a.company}, {QStringLiteral("u"), f.a.user}});
        ApprovalDialogs approval;
        int asked = 0;
        // Counts the questions: a wrong or used code ends the check at once and is not asked for
        // again.
        approval.askCode = [&] { ++asked; return std::optional<QString>(typed); };
        approval.tell = [this](const QString &t) { told << t; };
        dialogs.approvalCode = [&] { return PostingApproval::CheckUnlockVoucher(*doc, approval); };
        const std::optional<SaveRefusal> r = DocumentValidator::validate(*doc, inputs, dialogs);
        QCOMPARE(asked, 1);
        QCOMPARE(!r, passes);
        if (r) {
            QCOMPARE(int(r->step), int(SaveStep::ApprovalCode));
            QCOMPARE(r->message, QString());
        }
        // The whole list is compared, so the right code and the empty answer must both stay
        // silent.
        QCOMPARE(told, messages);
        QCOMPARE(f.productLines(s.ScratchKey), 2);
        // The right code is used up by this document, with who used it and where.
        const Binds k1{{QStringLiteral("p"), QStringLiteral("K-1")}};
        // count serves here to read an id, not to count rows. COALESCE turns the missing user of
        // an unused code into 0, the value expected after each refused answer.
        QCOMPARE(f.count(QStringLiteral("SELECT COALESCE(CompanyUnlockVoucher_User_id, 0) FROM CompaniesUnlockVouchers WHERE CompanyUnlockVoucher_Pass = :p"), k1),
                 passes ? int(f.a.user) : 0);
        // The document is noted on the code as its code text and a dash, with nothing after the
        // dash.
        if (passes)
            QCOMPARE(f.db().scalar(QStringLiteral("SELECT CompanyUnlockVoucher_Voucher FROM CompaniesUnlockVouchers WHERE CompanyUnlockVoucher_Pass = :p"), k1)
                         .toString(),
                     QStringLiteral("ΤΔΑ-"));
    }

    // Builds a second document without a customer and calls the approval check directly, since a
    // full validation would stop at the required data before reaching it.
    void approvalCodeOfADocumentWithoutAPartyIsRefusedWithItsText()
    {
        prepare();
        apply(QStringLiteral("approvalCode"));
        DocumentSession bare(f.db(), s, 1, StateNew);
        // Both documents use the same session and ScratchKey, so the lines of doc are still there;
        // this one declines to recover them and stays bare.
        bare.askRecoverLines = [] { return false; };
        bare.loadCodes();
        bare.formInit();
        QVERIFY(bare.selectCodeById(f.salesCode));
        ApprovalDialogs approval;
        int asked = 0;
        approval.askCode = [&] { ++asked; return std::optional<QString>(QStringLiteral("K-1")); };
        approval.tell = [this](const QString &t) { told << t; };
        QVERIFY(!PostingApproval::CheckUnlockVoucher(bare, approval));
        // The refusal comes before the question, so the user does not type a code in vain.
        QCOMPARE(asked, 0);
        QCOMPARE(told, QStringList{QStringLiteral("Δεν είναι δυνατή η καταχώρηση.\rCheckUnlockVoucher")});
    }

    // A document stored offline is marked for the upload in Offline.ini; an online one, or a
    // refused store, leaves the file as it was.
    void offlineSaveMarksTheUpload_data()
    {
        // The last column is the value expected after Vouchers= in the file; it becomes 1 only
        // when the store is offline and succeeds.
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<QString>("vouchers");
        QTest::newRow("offline save") << true << true << QStringLiteral("1");
        QTest::newRow("online save") << false << true << QStringLiteral("0");
        QTest::newRow("offline store refused") << true << false << QStringLiteral("0");
    }
    void offlineSaveMarksTheUpload()
    {
        QFETCH(bool, offline);
        QFETCH(bool, withLines);
        QFETCH(QString, vouchers);
        QTemporaryDir dir;
        // Points the workstation at a temporary folder, so the test works on an Offline.ini of its
        // own.
        Workstation::setFolder(dir.path());
        // The neighbouring key and the CRLF line ends are there to show that rewriting one value
        // leaves them alone.
        const QByteArray before = "[Offline DB]\r\nofflineServer=(embedded)\r\n[Sync]\r\nVouchers=0\r\nCustomersTransactions=1\r\n";
        {
            // The inner scope closes the file, which puts the text on disk before storeNew works
            // with it.
            QFile file(Workstation::offlineIniPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(before);
        }
        prepare();
        if (!withLines) {
            // Both products are removed and the scratch table emptied, so the store has no line to
            // save and must refuse.
            doc->setLineProduct(0, QString());
            doc->setLineProduct(1, QString());
            f.db().exec(QStringLiteral("DELETE FROM VouchersDetailsTemp"));
        }
        // Set after prepare, which would otherwise reset it along with the rest of the session.
        s.Offline = offline;
        const StoreOutcome out = DocumentSaver::storeNew(*doc);
        QCOMPARE(out.ok(), withLines);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Vouchers WHERE voucher_offline = 1")), offline && withLines ? 1 : 0);
        QFile file(Workstation::offlineIniPath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray after = file.readAll();
        // The setting is static and outlives this slot, while the folder is deleted when dir goes
        // out of scope, so it is taken back here.
        Workstation::setFolder(QString());
        QByteArray expected = before;
        // Vouchers=0 occurs once in the text. Where 0 is expected the replacement changes nothing,
        // and the file must equal the original.
        expected.replace("Vouchers=0", "Vouchers=" + vouchers.toLatin1());
        QCOMPARE(after, expected); // only the one value changed, the rest byte for byte
    }

    // Applies six faults at once and clears only the one reported in each round, so the sequence
    // of refusals shows the order of the checks.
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
            // The second line becomes 2 × 8 = 16, which brings the total back above zero.
            case SaveStep::NegativeTotals: doc->setLinePrice(1, Money(8)); break;
            case SaveStep::DeliveryDate: doc->setValue(QStringLiteral("voucher_dateofdelivery"), QDate::currentDate()); break;
            case SaveStep::RequiredHeaderField: s.Salesman_enable = 0; break;
            case SaveStep::Afm: f.db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_AFMcheck = 0")); doc->loadCodes(); doc->selectCodeById(f.salesCode); break;
            case SaveStep::TransferStorage: doc->setValue(QStringLiteral("voucher_shopstorage2Transfer_id"), f.a.storage2); break;
            // Leaves the slot at once, because a step without a case here could not be cleared and
            // would come up again.
            default: QFAIL("unexpected step");
            }
        }
        // These are the numeric values of the six steps in the order of the faults, from
        // MaxDiscountPerLine = 2 to TransferStorage = 22. Renumbering SaveStep means changing this
        // list too.
        QCOMPARE(seen, (QList<int>{2, 6, 8, 15, 20, 22}));
        // With all six faults cleared the sale must pass again.
        QVERIFY(!DocumentValidator::validate(*doc, inputs, dialogs));
    }

    // Takes the last accepted day, 31 December of the second year after the document's, as the
    // counterpart of the deliveryTooLate fault.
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
        // The unlock is withdrawn first, so the second pass is owed to the price policy mark
        // alone.
        inputs.UnlockDiscountF9 = 0;
        f.db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_BPused = 1 WHERE voucherdetail_product_id > 0"));
        QVERIFY(!DocumentValidator::validate(*doc, inputs, dialogs));
    }

    // The same fault as in the table, but with a callback that says yes; one question must be
    // enough for the whole validation.
    void acceptedStorageQuestionLetsTheSaveGoOn()
    {
        prepare();
        apply(QStringLiteral("otherStorage"));
        int asked = 0;
        dialogs.storageViolation = [&asked] { ++asked; return true; };
        QVERIFY(!DocumentValidator::validate(*doc, inputs, dialogs));
        QCOMPARE(asked, 1);
    }

    // Step 18 asks only on e-invoiced sales, and an exemption reason on the line lets it pass.
    void zeroVatPassesWithAReasonOrOutsideTheEInvoice_data()
    {
        QTest::addColumn<QString>("what");
        QTest::newRow("reason chosen") << "reason";
        QTest::newRow("e-invoicing off") << "off";
        QTest::newRow("other region") << "region";
        QTest::newRow("code not sent") << "code";
    }
    void zeroVatPassesWithAReasonOrOutsideTheEInvoice()
    {
        QFETCH(QString, what);
        prepare();
        apply(QStringLiteral("zeroVatNoReason"));
        // Confirms the refusal first, so that the pass at the end is owed to the one condition
        // changed in between.
        QVERIFY(DocumentValidator::validate(*doc, inputs, dialogs));
        if (what == QLatin1String("reason")) {
            // It does not matter which reason is chosen, so the lowest id of the table serves.
            const QVariant reason = f.db().scalar(QStringLiteral("SELECT MIN(VatExclude_id) FROM VatExcludes"));
            f.db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_vatexclude_id = :r WHERE voucherdetail_product_id = :p"),
                        {{QStringLiteral("r"), reason}, {QStringLiteral("p"), f.p2}});
        } else if (what == QLatin1String("off")) {
            s.AADEMYDATA_Enabled = 0;
        } else if (what == QLatin1String("region")) {
            s.Region = QStringLiteral("2");
        } else {
            f.db().exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_MyData = 0"));
            doc->loadCodes();
            QVERIFY(doc->selectCodeById(f.salesCode));
        }
        QVERIFY(!DocumentValidator::validate(*doc, inputs, dialogs));
    }

    // Switches on the production transaction without touching
    // VoucherCode_CheckProductElementsQuantities, and expects no refusal.
    void productionCodeWithTheCheckOffSaves()
    {
        prepare();
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_storageTransaction2Production_id = 1"));
        doc->loadCodes();
        QVERIFY(doc->selectCodeById(f.salesCode));
        QVERIFY(!DocumentValidator::validate(*doc, inputs, dialogs));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output has to be included after the class.
KOVIRA_DB_TEST_MAIN(TestSaveChecks)
#include "tdb_save_checks.moc"
