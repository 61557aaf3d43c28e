// The header controls of the entry form: the code by its shortcut or from the list, the
// offline numbering prompt, the party's branch, the duplicate purchase number and the
// insurer of the additional data shown at the party's choice.
#include "documents/model/session/DocumentSession.h"
#include "documents/model/session/EntryFormLock.h"
#include "documents/model/session/HeaderControls.h"
#include "documents/ui/entry/TVouchers_Create_form.h"
#include "reference/procedures/VoucherCodesProcedures.h"
#include "tests/documents/EntryFormFixture.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace kovira;
using namespace kovira::docs;

// Drives the voucher entry form through its own widgets, found by object name, against a database
// filled by the fixture. Before each test function and data row, init rebuilds the fixture data,
// the session and the message list. A test then adds its rows and session switches, opens the
// form, and replaces the form's callbacks with lambdas that answer in place of lists and
// questions. Results are read back from the document session, the widgets, the tables and the
// collected messages. Two tests go without the form and call the counter procedure and the branch
// code directly.
class TestEntryHeader : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    // The form is opened with this session, so tests set switches such as Offline, Region or
    // Salesman_enable before calling openForm.
    Session s;
    // Messages the form gives the user, gathered through newEntryForm. Tests compare the whole
    // list or its size, so one extra message fails them as surely as a missing one.
    QStringList told;

    // Side 1 is the sales form and side 2 the purchase form. The QPointer turns null when the form
    // is destroyed, which the duplicate number test relies on to see that the form has gone.
    QPointer<TVouchers_Create_form> openForm(int side = 1) { return test::newEntryForm(f.db(), s, side, told); }

    // Chooses the party by its code, as if the user had typed it and left the field. setText does
    // not emit editingFinished, so the signal is emitted by hand; without it the form would not
    // react to the new text.
    void party(TVouchers_Create_form *form, const QString &code)
    {
        auto *edit = form->findChild<QLineEdit *>(QStringLiteral("code_edit"));
        edit->setText(code);
        emit edit->editingFinished();
    }

    // Reads the last number straight from the table and not from the form, so a test sees what was
    // really stored. Counters are kept per code and shop, hence the filter on shop1.
    qint64 counter(qint64 code)
    {
        return f.db()
            .scalar(QStringLiteral("SELECT VoucherCodeShop_number FROM VouchersCodesShops WHERE VoucherCodeShop_VoucherCode_id = :v AND VoucherCodeShop_Shop_id = :s"),
                    {{QStringLiteral("v"), code}, {QStringLiteral("s"), f.a.shop1}})
            .toLongLong();
    }

private Q_SLOTS:
    // QtTest calls this before each test function and again before each of its data rows, so a row
    // can't build on what an earlier row left in these members.
    void init()
    {
        f.setUp();
        // The session is replaced by a fresh one before it is filled. Without this, a switch set
        // by an earlier test, such as Offline or Salesman_enable, could stay on in the next.
        s = Session();
        f.fill(s);
        told.clear();
        // This switch is set through the class and not through the form or the session, so it is
        // turned on again here for each test.
        EntryFormLock::setLaunchersEnabled(true);
        // The sales code brings payment way 7 and reason 3 when picked from the list.
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET VoucherCode_PaymentWay_ID = 7, VoucherCode_Whymove_id = 3 WHERE vouchercode_id = :c"),
                    {{QStringLiteral("c"), f.salesCode}});
    }

    // Choosing the party reads the insurer of the document's additional data (the user's
    // scratch row) with the insurer's customer group into the storage page.
    void partyChoiceShowsTheInsurerOfTheAdditionalData_data()
    {
        QTest::addColumn<bool>("adds");
        QTest::addColumn<bool>("insurerGroup");
        QTest::addColumn<QString>("insurer");
        QTest::addColumn<QString>("group");
        QTest::newRow("insurer with a group") << true << true << QStringLiteral("Ασφάλεια Υγείας") << QStringLiteral("Ασφαλισμένοι");
        QTest::newRow("insurer without a group") << true << false << QStringLiteral("Ασφάλεια Υγείας") << QString();
        QTest::newRow("no additional data") << false << true << QString() << QString();
    }
    void partyChoiceShowsTheInsurerOfTheAdditionalData()
    {
        QFETCH(bool, adds);
        QFETCH(bool, insurerGroup);
        QFETCH(QString, insurer);
        QFETCH(QString, group);
        // The group and the insurer are inserted in all three rows, also in the one without
        // additional data. The zeros and empty texts expected there therefore come from the
        // missing scratch row and not from a missing insurer.
        const qint64 insured = test::insertId(f.db(), QStringLiteral("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title)"
                                                                     " VALUES (:c, 'Ασφαλισμένοι') RETURNING CustomerGroup_id"),
                                              {{QStringLiteral("c"), f.a.company}});
        // The insurer without a group gets a typed null variant, which binds as SQL NULL and not
        // as the id 0.
        const qint64 company = test::insertId(f.db(), QStringLiteral("INSERT INTO Insurances (Insurance_Title, Insurance_CustomerGroup_id)"
                                                                     " VALUES ('Ασφάλεια Υγείας', :g) RETURNING Insurance_id"),
                                              {{QStringLiteral("g"), insurerGroup ? QVariant(insured) : QVariant(QMetaType(QMetaType::LongLong))}});
        QPointer<TVouchers_Create_form> form = openForm();
        // Emptied after the form has opened and before the party is chosen, so whatever is in the
        // scratch table by then is gone and the choice can find at most the row inserted next.
        // That row is keyed by the user and the session's scratch key.
        f.db().exec(QStringLiteral("DELETE FROM VouchersAddsTemp"));
        if (adds)
            f.db().exec(QStringLiteral("INSERT INTO VouchersAddsTemp (VoucherAdd_user_id, VoucherAdd_session, VoucherAdd_Insurance_id) VALUES (:u, :k, :i)"),
                        {{QStringLiteral("u"), s.User_ID}, {QStringLiteral("k"), s.ScratchKey}, {QStringLiteral("i"), company}});
        party(form, QStringLiteral("Π-100"));
        QVERIFY(form->documentSession()->hasCustomer());
        // The form keeps the ids as int with 0 for none. With an insurer that has no group, the
        // first id is set while the second stays 0.
        QCOMPARE(form->myVoucherAdd_Insurance_id, adds ? int(company) : 0);
        QCOMPARE(form->myInsurance_CustomerGroup_id, adds && insurerGroup ? int(insured) : 0);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("insid"))->text(), insurer);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("insgroupid"))->text(), group);
        delete form.data();
    }

    // The payment way tells how the code was chosen. The test sets it to 2 beforehand: a typed
    // shortcut leaves it at 2, while a pick from the list brings the 7 that init stored on the
    // code.
    void shortcutOrListChooseTheCode_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("listOpens");
        QTest::addColumn<qint64>("paymentWay");
        QTest::newRow("shortcut in upper case") << QStringLiteral("ΤΔΑ") << false << qint64(2);
        QTest::newRow("shortcut in lower case") << QStringLiteral("τδα") << false << qint64(2);
        QTest::newRow("unknown shortcut: the list, with the code's way") << QStringLiteral("ΧΧΧ") << true << qint64(7);
    }
    void shortcutOrListChooseTheCode()
    {
        QFETCH(QString, typed);
        QFETCH(bool, listOpens);
        QFETCH(qint64, paymentWay);
        QPointer<TVouchers_Create_form> form = openForm();
        // A value other than the code's own 7, so that a kept payment way and one taken from the
        // code can be told apart.
        form->documentSession()->setValue(QStringLiteral("voucher_paymentway_id"), 2);
        int lists = 0;
        // Stands in for the code list. It counts its calls, so the test can also prove that a
        // known shortcut does not open the list.
        form->pickVoucherCode = [&] {
            ++lists;
            return f.salesCode;
        };
        auto *code = form->findChild<QComboBox *>(QStringLiteral("VoucherCode"));
        // QApplication::focusWidget gives a widget of the active window, so the focus check at the
        // end needs the form to be active first.
        QApplication::setActiveWindow(form);
        code->setFocus();
        // The key presses below insert at the cursor, so text already in the box would become part
        // of the typed shortcut.
        code->lineEdit()->clear();
        // Greek letters as the keyboard sends them (no key code, the text only).
        for (const QChar c : typed) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(code->lineEdit(), &press);
        }
        // The text must be in capitals before Return is pressed: "τδα" already reads "ΤΔΑ" here.
        // The unknown shortcut is left out of this check.
        if (!listOpens)
            QCOMPARE(code->lineEdit()->text(), typed.toUpper());
        QTest::keyClick(code, Qt::Key_Return); // the combo takes the key, as a keyboard gives it
        QCOMPARE(lists, listOpens ? 1 : 0);
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_vouchercode_id")).toLongLong(), f.salesCode);
        // The form holds the code id in an int field of its own besides the session value, and
        // both have to follow the choice.
        QCOMPARE(form->VoucherCode_id, int(f.salesCode));
        QCOMPARE(code->currentText(), QStringLiteral("ΤΔΑ"));
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("Label12"))->text(), QStringLiteral("Τιμολόγιο - Δελτίο Αποστολής"));
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_paymentway_id")).toLongLong(), paymentWay);
        // The header goes on with the number.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->findChild<QLineEdit *>(QStringLiteral("VoucherNumber"))));
        form->close();
    }

    // The destination storage of the storage page is offered only for a code with a receiving
    // movement kind; moving to a code without one disables it and clears the destination.
    void destinationStorageOnlyForATransferCode()
    {
        // The receiving movement kind that the transfer code below points to. This link is what
        // tells the transfer code from the sales code in this test.
        const qint64 receiving = test::insertId(f.db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code,"
                                                                       " transaction_description, transaction_flag3) VALUES (:c, 3, 'ΕΙΣ', 'Εισαγωγή μεταφοράς', '-')"
                                                                       " RETURNING transaction_id"),
                                                {{QStringLiteral("c"), f.a.company}});
        const qint64 transfer = test::insertId(f.db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut,"
                                                                      " vouchercode_description, vouchercode_storageTransaction2transfer_id, vouchercode_order)"
                                                                      " VALUES (:c, 1, 'ΔΕΝ', 'Δελτίο Ενδοδιακίνησης', :t, 2) RETURNING vouchercode_id"),
                                               {{QStringLiteral("c"), f.a.company}, {QStringLiteral("t"), receiving}});
        // Numbers are kept per code and shop, so the new code gets its own counter row for the
        // shop before the form is opened.
        f.db().exec(QStringLiteral("INSERT INTO VouchersCodesShops (VoucherCodeShop_VoucherCode_id, VoucherCodeShop_Shop_id, VoucherCodeShop_Company_ID,"
                                   " VoucherCodeShop_number) VALUES (:v, :s, :c, 1)"),
                    {{QStringLiteral("v"), transfer}, {QStringLiteral("s"), f.a.shop1}, {QStringLiteral("c"), f.a.company}});
        QPointer<TVouchers_Create_form> form = openForm();
        auto *destination = form->findChild<QComboBox *>(QStringLiteral("shopstorage2Transfer_id"));
        auto *list = form->findChild<QPushButton *>(QStringLiteral("VoucherCodeLookup_btn"));
        QVERIFY(destination && list);
        // The callback captures this variable by reference, so changing it between clicks makes
        // the same list button choose another code.
        qint64 picked = f.salesCode;
        form->pickVoucherCode = [&] { return picked; };
        list->click();
        QVERIFY(!destination->isEnabled());
        picked = transfer;
        list->click();
        QVERIFY(destination->isEnabled());
        // Changing the index is enough for the destination to reach the session. The code combo
        // differs: tests that select in it also emit activated.
        destination->setCurrentIndex(destination->findData(f.a.storage1));
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_shopstorage2Transfer_id")).toLongLong(), f.a.storage1);
        // Back to the sales code: no destination.
        picked = f.salesCode;
        list->click();
        QVERIFY(!destination->isEnabled());
        // A destination stored as null and one stored as 0 both read as 0 here, so either way of
        // clearing passes.
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_shopstorage2Transfer_id")).toLongLong(), qint64(0));
        // Accepts a combo with nothing selected, whose data converts to 0, as well as an entry
        // whose data is zero or negative. A leftover storage id would be positive and fail.
        QVERIFY(destination->currentData().toLongLong() <= 0);
        form->close();
    }

    // Unlike a typed shortcut, the list button brings both the payment way and the reason of the
    // code: the 2 set beforehand must become 7, and the reason must become 3.
    void listButtonSetsPaymentWayAndReason()
    {
        QPointer<TVouchers_Create_form> form = openForm();
        form->documentSession()->setValue(QStringLiteral("voucher_paymentway_id"), 2);
        form->pickVoucherCode = [&] { return f.salesCode; };
        form->findChild<QPushButton *>(QStringLiteral("VoucherCodeLookup_btn"))->click();
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_paymentway_id")).toLongLong(), qint64(7));
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_whymove_id")).toLongLong(), qint64(3));
        // A cancelled list changes nothing.
        form->documentSession()->setValue(QStringLiteral("voucher_paymentway_id"), 2);
        // An id of 0 is how the list reports a cancel. The payment way is put back to 2 first,
        // because a code applied by mistake would turn it into 7 again.
        form->pickVoucherCode = [] { return qint64(0); };
        form->findChild<QPushButton *>(QStringLiteral("VoucherCodeLookup_btn"))->click();
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_paymentway_id")).toLongLong(), qint64(2));
        form->close();
    }

    // Each row starts from a counter of 5. The answer 3 is below it, so it costs one message and a
    // second question, and the 6 given then becomes both number and counter. Text that is no
    // number also costs a message, but is not asked again and leaves 5 in place, as a cancel does
    // without a message.
    void offlineNumberingMovesTheCounterOnlyForward_data()
    {
        QTest::addColumn<QStringList>("answers"); // "-" cancels
        QTest::addColumn<qint64>("number");
        QTest::addColumn<qint64>("counterAfter");
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("messages");
        QTest::newRow("the shown number") << QStringList{QStringLiteral("5")} << qint64(5) << qint64(5) << 1 << 0;
        QTest::newRow("a higher number") << QStringList{QStringLiteral("9")} << qint64(9) << qint64(9) << 1 << 0;
        QTest::newRow("a lower number, asked again") << QStringList{QStringLiteral("3"), QStringLiteral("6")} << qint64(6) << qint64(6) << 2 << 1;
        QTest::newRow("not a number") << QStringList{QStringLiteral("πέντε")} << qint64(5) << qint64(5) << 1 << 1;
        QTest::newRow("cancelled") << QStringList{QStringLiteral("-")} << qint64(5) << qint64(5) << 1 << 0;
    }
    void offlineNumberingMovesTheCounterOnlyForward()
    {
        QFETCH(QStringList, answers);
        QFETCH(qint64, number);
        QFETCH(qint64, counterAfter);
        QFETCH(int, asked);
        QFETCH(int, messages);
        // There is no WHERE clause, so all codes start at 5 and the number shown in the prompt
        // does not depend on which code is chosen.
        f.db().exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_number = 5"));
        s.Offline = true;
        QPointer<TVouchers_Create_form> form = openForm();
        int n = 0;
        // Plays the user by giving the row's answers in turn. Once they run out it cancels, so a
        // form that asks too often does not loop for ever, and the surplus call still shows up in
        // n.
        form->numberingDialogs.askNumber = [&](const QString &current) -> std::optional<QString> {
            // On failure QCOMPARE executes a plain return, which does not compile in a lambda that
            // must return a value. The inner void lambda takes that return; a mismatch is still
            // recorded as a failure.
            [&] { QCOMPARE(current, QStringLiteral("5")); }();
            const QString a = answers.value(n++, QStringLiteral("-"));
            return a == QLatin1String("-") ? std::nullopt : std::optional<QString>(a);
        };
        form->pickVoucherCode = [&] { return f.salesCode; };
        auto *code = form->findChild<QComboBox *>(QStringLiteral("VoucherCode"));
        code->lineEdit()->setFocus();
        QTest::keyClick(code, Qt::Key_Return); // empty: the list, then the prompt
        QCOMPARE(n, asked);
        // QCOMPARE wants the same type on both sides, hence the cast of the list size to int.
        QCOMPARE(int(told.size()), messages);
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_number")).toLongLong(), number);
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("VoucherNumber"))->text(), QString::number(number));
        QCOMPARE(counter(f.salesCode), counterAfter);
        form->close();
    }

    // The steps share one row that starts at 8 and is not reset between them. Asking for 4 or 8
    // returns 0 and leaves 8; asking for 12 returns 1 and stores 12. The raising step has to be
    // last, or the two before it would find 12 and not 8.
    void counterProcedureNeverMovesBack()
    {
        f.db().exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_number = 8"));
        for (const auto &[to, rv, after] : {std::tuple{4, 0, 8}, std::tuple{8, 0, 8}, std::tuple{12, 1, 12}}) {
            const ProcResult r = proc::VoucherCodesShops_MoveNumber(f.db(), {.User_id = f.a.user, .VoucherCode_id = f.salesCode, .Number = to});
            QCOMPARE(r.returnValue, rv);
            QCOMPARE(counter(f.salesCode), qint64(after));
        }
    }

    // In the first row the prepared answer is yes, yet the regime is expected not to be taken:
    // branch and customer share it, so the question must not come up at all. The other rows differ
    // only in the answer given.
    void branchBecomesTheBillingAddress_data()
    {
        QTest::addColumn<bool>("otherVat");
        QTest::addColumn<bool>("answerVat");
        QTest::addColumn<int>("vatAsked");
        QTest::addColumn<bool>("vatTaken");
        QTest::newRow("same VAT regime: no question") << false << true << 0 << false;
        QTest::newRow("other regime, taken") << true << true << 1 << true;
        QTest::newRow("other regime, refused") << true << false << 1 << false;
    }
    void branchBecomesTheBillingAddress()
    {
        QFETCH(bool, otherVat);
        QFETCH(bool, answerVat);
        QFETCH(int, vatAsked);
        QFETCH(bool, vatTaken);
        // The customer's own regime is the 24 one, so a branch with the 13 one is what raises the
        // question.
        const qint64 vat = otherVat ? f.vat13 : f.vat24;
        const qint64 branch = test::insertId(f.db(),
                                             QStringLiteral("INSERT INTO Branches (Branch_Customer_id, Branch_Address, Branch_District, Branch_City, Branch_zipcode,"
                                                            " Branch_vatstate_id) VALUES (:c, 'Τσιμισκή 5', 'Κέντρο', 'Θεσσαλονίκη', '54624', :v) RETURNING Branch_id"),
                                             {{QStringLiteral("c"), f.customer}, {QStringLiteral("v"), vat}});
        QPointer<TVouchers_Create_form> form = openForm();
        // Gives the branch only when asked for the chosen customer. If the form passed another id,
        // the result would be 0 and the address checks below would fail.
        form->pickBranch = [&](qint64 customer) { return customer == f.customer ? branch : 0; };
        // The change of branch is agreed to in all rows, so what varies is the VAT question alone.
        form->askBranchChange = [] { return true; };
        int asked = 0;
        form->askVatChange = [&] {
            ++asked;
            return answerVat;
        };
        // Without a party: told, nothing asked.
        form->findChild<QPushButton *>(QStringLiteral("BranchLookup_btn"))->click();
        // The whole list is compared, so this one message must be all that was told up to now. The
        // counter of VAT questions is checked after the second click and covers this first click
        // too.
        QCOMPARE(told, QStringList{QStringLiteral("Πρέπει να επιλεγεί Πελάτης.")});
        party(form, QStringLiteral("Π-100"));
        form->findChild<QPushButton *>(QStringLiteral("BranchLookup_btn"))->click();
        QCOMPARE(asked, vatAsked);
        DocumentSession *doc = form->documentSession();
        // When the question is refused or not asked, the document keeps the customer's regime,
        // although the branch and its address below are taken in any case.
        QCOMPARE(doc->value(QStringLiteral("voucher_vatstate_id")).toLongLong(), vatTaken ? f.vat13 : f.vat24);
        QCOMPARE(doc->value(QStringLiteral("voucher_customer_branch_id")).toLongLong(), branch);
        QCOMPARE(doc->value(QStringLiteral("voucher_customer_address")).toString(), QStringLiteral("Τσιμισκή 5"));
        QCOMPARE(doc->value(QStringLiteral("voucher_customer_city")).toString(), QStringLiteral("Θεσσαλονίκη"));
        QCOMPARE(doc->value(QStringLiteral("voucher_customer_zipcode")).toString(), QStringLiteral("54624"));
        // The destination is the city followed by the street, joined by a space. The branch's
        // district and postcode are not part of it.
        QCOMPARE(doc->value(QStringLiteral("voucher_DestinationPlace")).toString(), QStringLiteral("Θεσσαλονίκη Τσιμισκή 5"));
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("Branch"))->text(), QStringLiteral("Τσιμισκή 5"));
        form->close();
    }

    // A branch can be applied only to the party that owns it. The branch here belongs to the
    // supplier while the document is for the customer, so applyBranch has to return false and
    // leave the address alone.
    void branchOfAnotherPartyIsRefused()
    {
        const qint64 branch = test::insertId(f.db(), QStringLiteral("INSERT INTO Branches (Branch_Customer_id, Branch_Address) VALUES (:c, 'Αλλού 1') RETURNING Branch_id"),
                                             {{QStringLiteral("c"), f.supplier}});
        DocumentSession doc(f.db(), s, 1, StateNew);
        doc.loadCodes();
        doc.newHeader();
        QVERIFY(doc.setCustomerById(f.customer));
        // The header takes the customer's address before the branch is tried, so there is a known
        // value that a wrongly applied branch would overwrite.
        doc.SetCustomersValues();
        // The callback says yes, so the refusal can't come from the user's answer and must come
        // from the branch itself.
        QVERIFY(!HeaderControls::applyBranch(doc, branch, [] { return true; }));
        QCOMPARE(doc.value(QStringLiteral("voucher_customer_address")).toString(), QStringLiteral("Ερμού 10"));
    }

    void samePurchaseNumberIsAskedOnceAndNoCloses_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes goes on") << true;
        QTest::newRow("no closes the form") << false;
    }
    void samePurchaseNumberIsAskedOnceAndNoCloses()
    {
        QFETCH(bool, answer);
        // An earlier purchase with number 77, of the same code and supplier that the test then
        // selects in the form.
        f.db().exec(QStringLiteral("INSERT INTO Vouchers (Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_Customer_ID)"
                                   " VALUES (900, :c, :v, 77, :p)"),
                    {{QStringLiteral("c"), f.a.company}, {QStringLiteral("v"), f.buysCode}, {QStringLiteral("p"), f.supplier}});
        QPointer<TVouchers_Create_form> form = openForm(2);
        int asked = 0;
        // Counts the questions and gives the row's answer, which decides whether the form stays
        // open.
        form->askSameVoucher = [&] {
            ++asked;
            return answer;
        };
        auto *code = form->findChild<QComboBox *>(QStringLiteral("VoucherCode"));
        const int i = code->findText(QStringLiteral("ΤΑΓ"));
        code->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the test emits it to make the form take the code.
        emit code->activated(i);
        party(form, QStringLiteral("Σ-200"));
        auto *number = form->findChild<QLineEdit *>(QStringLiteral("VoucherNumber"));
        QVERIFY(!number->isReadOnly());
        // Another number first: nothing asked.
        number->setText(QStringLiteral("78"));
        emit number->editingFinished();
        // The check is called directly, so the test need not reach the point in the form that runs
        // it. Number 78 has no earlier document and must pass in silence.
        form->checkSamePurchaseNumber();
        QCOMPARE(asked, 0);
        number->setText(QStringLiteral("77"));
        emit number->editingFinished();
        form->checkSamePurchaseNumber();
        // The second call has the same number and party as the first, so the question already
        // answered must not come again and the count stays at 1.
        form->checkSamePurchaseNumber();
        QCOMPARE(asked, 1);
        if (answer) {
            // Lets pending events run first, so a close that was merely queued would already have
            // happened when the pointer is checked.
            QTest::qWait(0);
            QVERIFY(form);
            form->close();
        } else {
            // The form may be destroyed later from the event loop, so the macro keeps processing
            // events until the QPointer is null or its time is up.
            QTRY_VERIFY(!form);
        }
    }

    // Leaving the number empty on a purchase gives exactly one message, even with no code or party
    // chosen yet.
    void emptyPurchaseNumberIsTold()
    {
        QPointer<TVouchers_Create_form> form = openForm(2);
        auto *number = form->findChild<QLineEdit *>(QStringLiteral("VoucherNumber"));
        number->setText(QString());
        emit number->editingFinished();
        QCOMPARE(told, QStringList{QStringLiteral("Ο Αριθμός Παραστατικού δεν μπορεί να είναι άδειος.")});
        form->close();
    }

    // Return leads from the number to the date and on to the party code. The last move, to the
    // delivery date, follows from choosing the party and not from a key. The next test shows where
    // the same choice leads when salesmen are kept.
    void enterWalksTheHeader()
    {
        QPointer<TVouchers_Create_form> form = openForm(2);
        auto *number = form->findChild<QLineEdit *>(QStringLiteral("VoucherNumber"));
        auto *date = form->findChild<QDateEdit *>(QStringLiteral("date_edit"));
        auto *code = form->findChild<QLineEdit *>(QStringLiteral("code_edit"));
        QApplication::setActiveWindow(form);
        number->setFocus();
        number->clear();
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(number)); // an empty number stays
        number->setText(QStringLiteral("15"));
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(date));
        QTest::keyClick(date, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(code));
        party(form, QStringLiteral("Σ-200"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(form->findChild<QDateEdit *>(QStringLiteral("date_ofDelivery"))));
        form->close();
    }

    // With salesmen kept, the chosen party leads to the salesman, then the collector, then
    // the lines.
    void enterWalksTheSalesmanAndTheCollector()
    {
        s.Salesman_enable = 1;
        QPointer<TVouchers_Create_form> form = openForm(2);
        QApplication::setActiveWindow(form);
        party(form, QStringLiteral("Σ-200"));
        auto *salesman = form->findChild<QComboBox *>(QStringLiteral("salesman"));
        auto *payman = form->findChild<QComboBox *>(QStringLiteral("payman"));
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(salesman));
        QTest::keyClick(salesman, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(payman));
        QTest::keyClick(payman, Qt::Key_Return);
        // The focus may sit on a child of the grid, such as an open cell editor, so the test asks
        // whether the grid contains it and does not compare the widgets.
        QVERIFY(form->findChild<QWidget *>(QStringLiteral("voucherDetail_Grid"))->isAncestorOf(QApplication::focusWidget()));
        form->close();
    }

    // A purchase line filled from a product warns when its price is above the product's
    // running purchase price (the check the installation turns on).
    void filledPurchaseLineWarnsOfItsPrice()
    {
        s.ProductBuysValuesCheck = QStringLiteral("1");
        // The running purchase price is set to 1, low enough for the price of the filled line to
        // lie above it and raise the warning.
        f.db().exec(QStringLiteral("UPDATE Products SET product_ProodeftikhImport = 1 WHERE product_id = :p"), {{QStringLiteral("p"), f.p2}});
        // Created before the form, so it is already in place to catch the warning when the line is
        // filled.
        test::forms::LabelBoxes boxes;
        QPointer<TVouchers_Create_form> form = openForm(2);
        auto *code = form->findChild<QComboBox *>(QStringLiteral("VoucherCode"));
        const int i = code->findText(QStringLiteral("ΤΑΓ"));
        // findText returns -1 when the text is missing. The check also turns down index 0, so the
        // code must not be the first entry.
        QVERIFY(i > 0);
        code->setCurrentIndex(i);
        emit code->activated(i);
        party(form, QStringLiteral("Σ-200"));
        auto *grid = form->findChild<QTableView *>(QStringLiteral("voucherDetail_Grid"));
        // Writes the product code into the first cell through the model, the way a cell editor
        // hands over its text, and so fills the line without any key presses.
        grid->model()->setData(grid->model()->index(0, 0), QStringLiteral("1002"), Qt::EditRole);
        QVERIFY2(boxes.saw(QStringLiteral("Τιμή παραστατικού >> Προοδετική τιμή αγοράς !")), qPrintable(boxes.texts.join(u'\n')));
        // The running price and the last purchase price have separate warnings. Only the first
        // condition was set up, so the second text must not appear.
        QVERIFY(!boxes.saw(QStringLiteral("Τελευταία τιμή αγοράς !")));
        form->close();
    }

    // The same typed name gives both outcomes: with one match the party is taken at once, and with
    // the added Π-101 the list opens and its answer is taken. With no match the list stays closed
    // and a message is given.
    void partyByName_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("secondNamesake");
        QTest::addColumn<int>("listOpened");
        QTest::addColumn<QString>("chosen"); // party code, empty: none
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("one found") << QStringLiteral("Παπαδόπουλος") << false << 0 << QStringLiteral("Π-100") << QStringList();
        QTest::newRow("several: the list") << QStringLiteral("Παπαδόπουλος") << true << 1 << QStringLiteral("Π-101") << QStringList();
        QTest::newRow("none") << QStringLiteral("Ζζζζ") << false << 0 << QString()
                              << QStringList{QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα στοιχεία.")};
    }
    void partyByName()
    {
        QFETCH(QString, typed);
        QFETCH(bool, secondNamesake);
        QFETCH(int, listOpened);
        QFETCH(QString, chosen);
        QFETCH(QStringList, messages);
        // Stays 0 unless the row asks for a namesake, so a list opened by mistake in the other
        // rows would return no party as well as raise the count.
        qint64 namesake = 0;
        if (secondNamesake)
            namesake = test::insertId(f.db(),
                                      QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Shop_id, Customer_Code,"
                                                     " Customer_Lastname) VALUES (:c, 1, :s, 'Π-101', 'Παπαδόπουλος Νίκος') RETURNING Customer_id"),
                                      {{QStringLiteral("c"), f.a.company}, {QStringLiteral("s"), f.a.shop1}});
        QPointer<TVouchers_Create_form> form = openForm();
        int lists = 0;
        form->pickParty = [&](const QString &text) {
            ++lists;
            // The typed text has to reach the list unchanged. The inner lambda is there because
            // QCOMPARE can't return from a lambda that yields a value.
            [&] { QCOMPARE(text, typed); }();
            return namesake;
        };
        auto *name = form->findChild<QLineEdit *>(QStringLiteral("name_edit"));
        QVERIFY(!name->isReadOnly());
        name->setFocus();
        name->setText(typed);
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(lists, listOpened);
        QCOMPARE(told, messages);
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_customer_code")).toString(), chosen);
        form->close();
    }

    void reasonListSetsOrKeepsTheReason()
    {
        QPointer<TVouchers_Create_form> form = openForm();
        form->pickReason = [] { return QStringLiteral("Επιστροφή ελαττωματικών"); };
        form->findChild<QPushButton *>(QStringLiteral("VouchersInfosbtn"))->click();
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_info")).toString(), QStringLiteral("Επιστροφή ελαττωματικών"));
        // An empty result means nothing was chosen: the earlier reason must survive in the session
        // and in the edit, and not be blanked.
        form->pickReason = [] { return QString(); };
        form->findChild<QPushButton *>(QStringLiteral("VouchersInfosbtn"))->click();
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_info")).toString(), QStringLiteral("Επιστροφή ελαττωματικών"));
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("info"))->text(), QStringLiteral("Επιστροφή ελαττωματικών"));
        form->close();
    }

    // An image shows only for a sale, in region "1", with the service on; the code's own flag then
    // picks which of the two. Each of the last three rows breaks one of those conditions and
    // expects neither image.
    void eInvoicingIndicator_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("region");
        QTest::addColumn<int>("enabled");
        QTest::addColumn<int>("codeFlag");
        QTest::addColumn<QString>("shown"); // which image, empty: neither
        QTest::newRow("sale, code sends") << 1 << QStringLiteral("1") << 1 << 1 << QStringLiteral("Mydata_Active");
        QTest::newRow("sale, code does not send") << 1 << QStringLiteral("1") << 1 << 0 << QStringLiteral("Mydata_NotActive");
        QTest::newRow("service off") << 1 << QStringLiteral("1") << 0 << 1 << QString();
        QTest::newRow("English region") << 1 << QStringLiteral("2") << 1 << 1 << QString();
        QTest::newRow("purchase") << 2 << QStringLiteral("1") << 1 << 1 << QString();
    }
    void eInvoicingIndicator()
    {
        QFETCH(int, side);
        QFETCH(QString, region);
        QFETCH(int, enabled);
        QFETCH(int, codeFlag);
        QFETCH(QString, shown);
        // Sets the flag on all codes in all shops, so the row's value holds for the code picked on
        // either side.
        f.db().exec(QStringLiteral("UPDATE VouchersCodesShops SET VoucherCodeShop_MyData = :f"), {{QStringLiteral("f"), codeFlag}});
        s.Region = region;
        s.AADEMYDATA_Enabled = enabled;
        QPointer<TVouchers_Create_form> form = openForm(side);
        auto *code = form->findChild<QComboBox *>(QStringLiteral("VoucherCode"));
        const int i = code->findText(side == 1 ? QStringLiteral("ΤΔΑ") : QStringLiteral("ΤΑΓ"));
        code->setCurrentIndex(i);
        emit code->activated(i);
        // isVisible is true only if the parents are shown too, so this also relies on the form
        // being on screen. Where the row expects neither image, no name matches and both must be
        // hidden.
        for (const QString name : {QStringLiteral("Mydata_Active"), QStringLiteral("Mydata_NotActive")})
            QCOMPARE(form->findChild<QLabel *>(name)->isVisible(), name == shown);
        form->close();
    }

    void manualValuationOffClearsTheAmounts()
    {
        QPointer<TVouchers_Create_form> form = openForm();
        auto *use = form->findChild<QCheckBox *>(QStringLiteral("voucher_manualuse"));
        auto *net = form->findChild<QLineEdit *>(QStringLiteral("voucher_manualNetValue"));
        QVERIFY(!net->isEnabled());
        use->setChecked(true);
        QVERIFY(net->isEnabled());
        // Typed with a decimal comma, while the expected amount is written with a point. Both go
        // through Money, so amounts are compared and not their texts.
        net->setText(QStringLiteral("120,50"));
        emit net->editingFinished();
        QCOMPARE(Money::fromVariant(form->documentSession()->value(QStringLiteral("voucher_manualNetValue"))), Money::fromVariant(QStringLiteral("120.50")));
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_manualUse")).toInt(), 1);
        use->setChecked(false);
        QVERIFY(!net->isEnabled());
        // Disabling the field is not enough: the amount must leave the session too, so that 120.50
        // is not kept with a document whose manual valuation is off.
        QCOMPARE(Money::fromVariant(form->documentSession()->value(QStringLiteral("voucher_manualNetValue"))), Money());
        QCOMPARE(form->documentSession()->value(QStringLiteral("voucher_manualUse")).toInt(), 0);
        form->close();
    }

    void partyCardOpensTheSidesCard_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("party");
        QTest::addColumn<QString>("card");
        QTest::newRow("sale") << 1 << QStringLiteral("Π-100") << QStringLiteral("Tcustomers_edit_form");
        QTest::newRow("purchase") << 2 << QStringLiteral("Σ-200") << QStringLiteral("Tsuppliers_edit_form");
    }
    void partyCardOpensTheSidesCard()
    {
        QFETCH(int, side);
        QFETCH(QString, party);
        QFETCH(QString, card);
        QPointer<TVouchers_Create_form> form = openForm(side);
        QStringList opened;
        // Records the card class and the party id as one text, such as "Tcustomers_edit_form:" and
        // the id, so one comparison covers the class, the id and the number of cards opened.
        form->openPartyCard = [&](const QString &cls, qint64 id) { opened << cls + QLatin1Char(':') + QString::number(id); };
        auto *button = form->findChild<QPushButton *>(QStringLiteral("CustomerCard_btn"));
        button->click(); // no party yet: nothing
        QCOMPARE(opened, QStringList());
        // The fetched variable party hides the method of the same name, so the call needs this->.
        this->party(form, party);
        button->click();
        QCOMPARE(opened, QStringList{card + QLatin1Char(':') + QString::number(side == 1 ? f.customer : f.supplier)});
        form->close();
    }

    void chosenVatRegimeGoesToTheLines()
    {
        QPointer<TVouchers_Create_form> form = openForm();
        QApplication::setActiveWindow(form);
        auto *vat = form->findChild<QComboBox *>(QStringLiteral("vatstate_combo"));
        vat->setFocus();
        // Activates the entry that is already selected, so the move to the lines is shown to
        // follow from the choice itself, even when the regime stays the same.
        emit vat->activated(vat->currentIndex());
        auto *grid = form->findChild<QWidget *>(QStringLiteral("voucherDetail_Grid"));
        // isAncestorOf is false for the widget itself, so the grid is accepted on its own as well
        // as any child that has the focus.
        QVERIFY(QApplication::focusWidget() == grid || grid->isAncestorOf(QApplication::focusWidget()));
        form->close();
    }
};

// The test class is declared in a .cpp file with Q_OBJECT, so the moc output has to be included at
// the end of this same file, after the class is complete.
KOVIRA_DB_TEST_MAIN(TestEntryHeader)
#include "tdb_entry_header.moc"
