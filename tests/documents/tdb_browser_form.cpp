// The document browser's window: the opener's protocol, a search with its results page,
// state colours and a struck-out cancelled document, footer sums, the menu's entries for
// the focused row and the layout slots. KOVIRA_SHOTS=<folder> keeps a picture of it.
#include "core/model/grid/GridModel.h"
#include "core/model/util/Messages.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "core/ui/frame/VoucherBrowserOpener.h"
#include "documents/model/browser/VoucherRowsModel.h"
#include "documents/ui/browser/TDistinctFromVouchers_Form.h"
#include "documents/ui/browser/TVouchers_View_Form.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "parties/ui/Tcustomers_edit_form.h"
#include "tests/documents/UserParameters.h"
#include "core/ui/frame/FormRegistry.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {

// Greek text stands in the source as UTF-8, so these literals must go through fromUtf8;
// QLatin1String, used here for ASCII names, would turn each byte into a character of its own.
QString u8(const char *t) { return QString::fromUtf8(t); }

// The list sits in a function-local static because the message handler is a plain function with no
// test object to write to. init() empties it, so a test sees just the messages of its own run.
QStringList &shownMessages()
{
    static QStringList m;
    return m;
}
// Takes the place of the message box: it keeps the second text, which the tests compare, and
// returns 1 at once, so a search that finds nothing does not stop the run waiting for a click.
int recordMessage(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
{
    shownMessages() << big;
    return 1;
}

} // namespace

// The tests share one database with one company, one customer and four documents made in
// initTestCase(). Several tests count rows or address documents by row number, so a test that adds
// documents has to delete them again, and it does so in a scope guard because a failing QCOMPARE
// or QVERIFY returns from the function at once. The functions run in the order they are declared,
// and a few depend on that order.
class BrowserFormTest : public QObject, public forms::LoggedIn {
    Q_OBJECT

    CompanyFixture a;
    // Ids of the shared rows, filled by initTestCase(). document() reads code and customer at the
    // moment it is called, so setting code to another type changes the type of the documents made
    // next.
    qint64 code = 0, closedCode = 0, customer = 0, state = 0;
    // Becomes KOVIRA_HOME for the run, and the folder is deleted together with the test object.
    QTemporaryDir home;

    // Inserts one document of the type in code for the shared customer and returns its id. The
    // number is also the day in April 2024, so it must lie between 1 and 30. A null stateId leaves
    // the document without a state. The amounts are fixed at 100 + 24 = 124, which the footer
    // checks build on.
    qint64 document(int number, const QVariant &stateId, int canceled, int status = 1)
    {
        const qint64 id = insertId(db(),
                                   QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                                                  " voucher_shopstorage_id, voucher_Customer_ID, voucher_customer_name, voucher_netvalue, voucher_vatvalue,"
                                                  " voucher_totalvalue, voucher_voucherstate_id, Voucher_Canceled, voucher_VoucherStatus_id, voucher_User_ID)"
                                                  " VALUES (:c, :code, :n, :d, :s, :p, :name, 100, 24, 124, :st, :x, :status, :u) RETURNING Voucher_id"),
                                   {{QStringLiteral("c"), a.company}, {QStringLiteral("code"), code}, {QStringLiteral("n"), number},
                                    {QStringLiteral("d"), QDate(2024, 4, number)}, {QStringLiteral("s"), a.storage1}, {QStringLiteral("p"), customer},
                                    {QStringLiteral("name"), u8("Παπαδόπουλος Γιώργος")}, {QStringLiteral("st"), stateId}, {QStringLiteral("x"), canceled},
                                    {QStringLiteral("status"), status}, {QStringLiteral("u"), a.user}});
        // The static id repeats the document's own id, which is known only after the insert, hence
        // the second statement. The rows of VouchersMores and VouchersAdds refer to a document by
        // this static id.
        db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{QStringLiteral("v"), id}});
        return id;
    }

    // Opened as the main menu's opener does.
    std::unique_ptr<TVouchers_View_Form> open(int side)
    {
        auto form = std::make_unique<TVouchers_View_Form>();
        // The side goes in as a dynamic property, 1 for customers and 2 for suppliers, before
        // applyPresets() runs; the type list is then expected to hold that side's types.
        form->setProperty("CustomerType", side);
        form->findChild<QLabel *>(QStringLiteral("Label37"))->setText(side == 1 ? u8("Παραστατικά Πελατών") : u8("Παραστατικά Προμηθευτών"));
        form->applyPresets();
        form->resize(1200, 700);
        form->show();
        // Date1 works as a lower bound: the footer test moves it to 2025 to leave the 2024
        // documents out. With both dates at 1 January 1900 the shared documents of April 2024 are
        // found, whatever dates the window starts with.
        for (const char *d : {"Date1", "Date2"})
            form->findChild<QDateEdit *>(QLatin1String(d))->setDate(QDate(1900, 1, 1));
        return form;
    }

private slots:
    // The order matters here: the home folder is set before any window can ask for it, the company
    // exists before the login uses it, and the type, the customer and the state exist before
    // document() writes their ids.
    void initTestCase()
    {
        qputenv("KOVIRA_HOME", home.path().toUtf8());
        QDir(home.path()).mkpath(QStringLiteral("Uses"));
        // Set before the first window is opened, so no message can block the run.
        setMessageBoxHandler(recordMessage);
        newDatabase();
        a = makeCompany(m_tdb->db(), u8("Εταιρεία Α"), QStringLiteral("A"));
        logIn(a);
        m_session.Username = QStringLiteral("browser");
        // Type 1 is the sales side. The type is marked as one that can be transformed, and the
        // menu test expects the convert entry on an open document of it.
        code = insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_code,"
                                             " vouchercode_description, vouchercode_CanBeTransformed) VALUES (:c, 1, 'ΤΔΑ', 'ΤΔΑ', :d, 1) RETURNING vouchercode_id"),
                        {{QStringLiteral("c"), a.company}, {QStringLiteral("d"), u8("Τιμολόγιο - Δελτίο Αποστολής")}});
        // Type 2 is the purchases side. The id is not kept; the supplier rows of the last test
        // find this type by its company and side, and count on it being the single one.
        insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_description)"
                                      " VALUES (:c, 2, 'ΤΑΓ', :d) RETURNING vouchercode_id"),
                 {{QStringLiteral("c"), a.company}, {QStringLiteral("d"), u8("Τιμολόγιο Αγοράς")}});
        // The code Π001 is what the card openers filter by and what the browser shows in code1.
        customer = insertId(db(), QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                                                 " VALUES (:c, 1, 'Π001', :n) RETURNING Customer_id"),
                            {{QStringLiteral("c"), a.company}, {QStringLiteral("n"), u8("Παπαδόπουλος")}});
        // Yellow background (Delphi 0x0000FFFF), dark blue text.
        state = insertId(db(), QStringLiteral("INSERT INTO VouchersStates (VoucherState_Title, VoucherState_color, VoucherState_fontcolor)"
                                              " VALUES ('Προς αποστολή', 65535, 8388608) RETURNING VoucherState_id"),
                         {});
        // In the results these are rows 0 to 3. The second and fourth carry the coloured state,
        // the third is cancelled, and the fourth has status 3, which the menu test treats as
        // closed. The footer total is therefore 3 x 124 = 372; counting the cancelled one would
        // make it 496.
        document(1, QVariant(), 0);
        document(2, state, 0);
        document(3, QVariant(), 1);
        document(4, state, 0, 3);
    }
    void cleanupTestCase()
    {
        setMessageBoxHandler(nullptr);
        logOut();
    }
    // Qt Test calls this before each test function and again before each data row, so the message
    // counts start from zero every time.
    void init() { shownMessages().clear(); }

    void openerProtocolListsTheSidesTypes_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QStringList>("types");
        QTest::newRow("sales") << 1 << QStringList{u8("Τιμολόγιο - Δελτίο Αποστολής")};
        QTest::newRow("purchases") << 2 << QStringList{u8("Τιμολόγιο Αγοράς")};
    }
    // Checks the window before any search: the list names the side's types, none of them ticked,
    // and ticking one is enough to fill the string of chosen types.
    void openerProtocolListsTheSidesTypes()
    {
        QFETCH(int, side);
        QFETCH(QStringList, types);
        auto form = open(side);
        auto *list = form->findChild<QListWidget *>(QStringLiteral("VoucherCodes_list"));
        QStringList shown;
        for (int i = 0; i < list->count(); ++i) {
            shown << list->item(i)->text();
            QCOMPARE(list->item(i)->checkState(), Qt::Unchecked);
        }
        // The whole list is compared, so a type of the other side or a further sales type would
        // fail the test. The footer test adds sales types that stay in the database, so this test
        // has to run before it.
        QCOMPARE(shown, types);
        // Nothing ticked means an empty string. The check below needs no search in between, so the
        // string has to follow the tick itself.
        QVERIFY(form->VoucherCodes_String.isEmpty());
        list->item(0)->setCheckState(Qt::Checked);
        // The string closes with a blank after the ticked type, so code that takes it apart must
        // expect an empty last piece.
        QVERIFY(form->VoucherCodes_String.endsWith(u' '));
        // The results page stays closed until a search finds rows.
        QVERIFY(!form->findChild<QTabWidget *>(QStringLiteral("PageControl"))->isTabEnabled(1));
    }

    // Runs two searches in one window, first with hits and then without, because the second must
    // leave the results page of the first in reach.
    void searchShowsRowsColoursAndSums()
    {
        auto form = open(1);
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        // A search that finds rows shows no message; the single message expected further down then
        // belongs to the second search alone.
        QCOMPARE(shownMessages(), QStringList());
        auto *pages = form->findChild<QTabWidget *>(QStringLiteral("PageControl"));
        QVERIFY(pages->isTabEnabled(1));
        // A successful search also turns to the results page, beyond just enabling its tab.
        QCOMPARE(pages->currentIndex(), 1);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("RzStatusPane1"))->text(), u8(" Αποτελέσματα :  4"));
        QAbstractItemModel *m = form->grid()->model();
        QCOMPARE(m->rowCount(), 4);
        // Stored colours keep red in the lowest byte and blue in the third. 65535 is 0x00FFFF, so
        // red 255, green 255 and blue 0 give yellow; 8388608 is 0x800000, so blue alone is 128.
        QCOMPARE(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 255, 0));
        QCOMPARE(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(0, 0, 128));
        // A document without a state answers with an invalid variant, not with white, so the view
        // falls back to its own background.
        QVERIFY(!m->index(0, 0).data(Qt::BackgroundRole).isValid());
        QVERIFY(m->index(2, 0).data(Qt::FontRole).value<QFont>().strikeOut());
        // The cancelled third document adds nothing.
        QCOMPARE(Money::fromVariant(form->grid()->summaryValue(QStringLiteral("voucher_totalvalue"))), Money(372));
        // Without the variable no picture is taken and the test does not touch the disk here. The
        // engine's name is part of the file name, so runs on different database engines do not
        // overwrite each other's picture.
        const QString shots = qEnvironmentVariable("KOVIRA_SHOTS");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            form->grid()->setFocusedRow(0);
            QVERIFY(form->grab().save(shots + QStringLiteral("/h39-browser-") + engineName() + QStringLiteral(".png")));
        }
        // Nothing found: the message, and the results page stays as it was.
        form->findChild<QDateEdit *>(QStringLiteral("Date1"))->setDate(QDate(2030, 1, 1));
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        // The start date of 2030 lies after every document, so the search is empty and reports it
        // once.
        QCOMPARE(shownMessages(), QStringList{u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια")});
        QVERIFY(pages->isTabEnabled(1));
    }

    // A credit note takes its values away from the footer, a cancelled document adds nothing,
    // whatever the order of the rows; the columns outside the footer's list have no sum.
    void footerSignsByKindAndLeavesCancelledOut()
    {
        // Makes a transaction kind and returns its id. Column names cannot be bound as parameters,
        // so the flag names and their values are put into the statement as text; pass literals
        // with as many values as names.
        auto kind = [&](const char *flags, const char *values) {
            return insertId(db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code, %1)"
                                                 " VALUES (:c, 1, 'Κ', %2) RETURNING transaction_id")
                                      .arg(QLatin1String(flags), QString::fromUtf8(values)),
                            {{QStringLiteral("c"), a.company}});
        };
        // Makes a sales type tied to a transaction kind through
        // vouchercode_customerTransaction_id. The sign of a document in the footer is reached by
        // this path: document, type, kind, flags.
        auto kindCode = [&](const char *shortcut, qint64 partyKind) {
            return insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut,"
                                                 " vouchercode_description, vouchercode_customerTransaction_id) VALUES (:c, 1, :s, :s, :k) RETURNING vouchercode_id"),
                            {{QStringLiteral("c"), a.company}, {QStringLiteral("s"), QString::fromUtf8(shortcut)}, {QStringLiteral("k"), partyKind}});
        };
        // The sale has '+' in flags 1, 3 and 5 and adds to the sums. The credit note has '+' in
        // flags 2 and 4 and '-' in flag 5. The third kind leaves flag 5 out and is still expected
        // to be taken away.
        const qint64 sale = kindCode("ΤΙΜ", kind("transaction_flag1, transaction_flag3, transaction_flag5", "'+', '+', '+'"));
        const qint64 credit = kindCode("ΠΤΛ", kind("transaction_flag2, transaction_flag4, transaction_flag5", "'+', '+', '-'"));
        const qint64 creditCount = kindCode("ΠΤΧ", kind("transaction_flag2, transaction_flag4", "'+', '+'"));
        int number = 0;
        // Inserts a document with its own amounts and piece count. The amounts travel as text, so
        // 4.80 is not first rounded to a binary fraction, and the total is bound to the paid
        // amount as well, which is why both columns have the same sum.
        auto doc = [&](qint64 docCode, const char *net, const char *vat, const char *total, int canceled, int pieces) {
            // Elements of a braced list are evaluated from left to right, so the number is raised
            // before the date reads it: the first document gets number 1 and 1 June 2025. Moving
            // the date ahead of the number would ask for day 0, an invalid date.
            const qint64 id = insertId(db(),
                                       QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                                                      " voucher_shopstorage_id, voucher_Customer_ID, voucher_customer_name, voucher_netvalue, voucher_vatvalue,"
                                                      " voucher_totalvalue, Voucher_TotalValuePaid, Voucher_Canceled, voucher_SumDetails, voucher_VoucherStatus_id,"
                                                      " voucher_User_ID) VALUES (:c, :code, :n, :d, :s, :p, 'Π', :net, :vat, :t, :t, :x, :pc, 1, :u)"
                                                      " RETURNING Voucher_id"),
                                       {{QStringLiteral("c"), a.company}, {QStringLiteral("code"), docCode}, {QStringLiteral("n"), ++number},
                                        {QStringLiteral("d"), QDate(2025, 6, number)}, {QStringLiteral("s"), a.storage1}, {QStringLiteral("p"), customer},
                                        {QStringLiteral("net"), QString::fromLatin1(net)}, {QStringLiteral("vat"), QString::fromLatin1(vat)},
                                        {QStringLiteral("t"), QString::fromLatin1(total)}, {QStringLiteral("x"), canceled},
                                        {QStringLiteral("pc"), pieces}, {QStringLiteral("u"), a.user}});
            db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{QStringLiteral("v"), id}});
        };
        // A credit note comes first, so the sums start below zero, and cancelled documents stand
        // in the middle and at the end. The cancelled amounts are large, 1240 and 620, so one
        // counted by mistake cannot go unnoticed.
        doc(credit, "20", "4.80", "24.80", 0, 2);
        doc(sale, "100", "24", "124", 0, 5);
        doc(sale, "1000", "240", "1240", 1, 50);
        doc(creditCount, "10", "2.40", "12.40", 0, 1);
        doc(credit, "500", "120", "620", 1, 9);
        // The date limit spares the four shared documents of 2024. The types and transaction kinds
        // made above stay in the database.
        auto cleanUp = qScopeGuard([&] {
            db().exec(QStringLiteral("DELETE FROM Vouchers WHERE voucher_date >= :d"), {{QStringLiteral("d"), QDate(2025, 1, 1)}});
        });
        auto form = open(1);
        // Moves the start past April 2024, so the five documents of this test are the only rows.
        form->findChild<QDateEdit *>(QStringLiteral("Date1"))->setDate(QDate(2025, 1, 1));
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        QCOMPARE(form->grid()->model()->rowCount(), 5);
        auto sum = [&](const char *field) { return form->grid()->summaryValue(QLatin1String(field)); };
        // The total is 124 - 24.80 - 12.40 = 86.80. In the same way net is 100 - 20 - 10 = 70 and
        // VAT is 24 - 4.80 - 2.40 = 16.80. Profit equals net here, as the documents are given no
        // cost.
        QCOMPARE(Money::fromVariant(sum("voucher_totalvalue")).toString(2), QStringLiteral("86.80"));
        QCOMPARE(Money::fromVariant(sum("voucher_totalvaluePaid")).toString(2), QStringLiteral("86.80"));
        QCOMPARE(Money::fromVariant(sum("voucher_netvalue")).toString(2), QStringLiteral("70.00"));
        QCOMPARE(Money::fromVariant(sum("voucher_vatvalue")).toString(2), QStringLiteral("16.80"));
        QCOMPARE(Money::fromVariant(sum("NetProfit")).toString(2), QStringLiteral("70.00"));
        // Pieces follow the same signs: 5 - 2 - 1 = 2, with the 50 and the 9 of the cancelled
        // documents left out.
        QCOMPARE(sum("voucher_SumDetails").toDouble(), 2.0);
        // A column outside the footer's list gives an invalid variant, which is not the same as a
        // sum of zero.
        QVERIFY(!sum("customer_balance").isValid());
        // The cells keep the documents' own values: the credit note on the first row shows 24,80.
        QCOMPARE(form->grid()->model()->index(0, 5).data().toString(), QLocale().toString(24.8, 'f', 2));
    }

    // Every column the users may add is offered (hidden) and filled from the query; the ones
    // bound to an id show its title.
    void everyOfferedColumnIsFilled()
    {
        // The names are separated by blanks, also at the end of each source line; SkipEmptyParts
        // drops the empty piece after the last one.
        const QStringList offered = QString::fromLatin1(
            "vouchercode_shortcut voucher_number voucher_customer_code voucher_discount voucher_time "
            "voucher_customer_address voucher_dateofdelivery customer_code customer_lastname customer_firstname "
            "customer_afm customer_district customer_city customer_zipcode customer_phone1 customer_phone2 "
            "customer_cellphone customer_email customer_fax customer_info customer_balance customer_xrewsh_dateoflast "
            "customer_xrewsh_proodeftika customer_sumTziros customer_VouchersCounter customer_VouchersSum "
            "customer_pistwsh_dateoflast customer_pistwsh_proodeftika customer_ekkremhBills customer_expiredBills "
            "customer_pistwtikaCounter customer_pistwtikaSum Whymove_Title Ypoloipo Voucher_SumDetails Voucher_WeekDay "
            "voucher_syndeomeno Payman_name job_Title Voucher_isPrinted PaymentWay_Title ShipmentWays_Title "
            "VoucherState_Title Country_Title Country_Shortcut VoucherMore_Memo VoucherMore_ShipmentNumber "
            "VoucherMore_ShipmentCheck Currency_Shortcut Cancelled Voucher_manualNetValue Voucher_manualVatValue "
            "Voucher_manualTotalValue Voucher_manualUse Voucher_offline VoucherAdd_MemberShipNo VoucherAdd_Doctor_id "
            "VoucherAdd_PONumber VoucherAdd_GRN VoucherAdd_DeliveryNote VoucherAdd_Employee_id Insurance_Title "
            "InsurancePolicy_Number InsurancePolicy_Company customergroup_title VoucherAdd_ApprovalAmount "
            "VoucherAdd_DeductableAmount VoucherAdd_DeductablePercentage Voucher_shopstorage2Transfer_id "
            "voucher_vatstate_id Reference Voucher_Order4Main voucher_destinationPlace Voucher_NetCost NetProfit "
            "VoucherMore_FreeField1 VoucherMore_FreeField2 Voucher_MyData_Mark Voucher_MyData_InvoiceUid "
            "Voucher_MyData_ResponseCode Voucher_MyData_SendDate Voucher_MyData_CancelInvoice customer_freefield1 "
            "customer_freefield2 customer_freefield3 ")
                                        .split(u' ', Qt::SkipEmptyParts);
        // Catches a slip in the list itself: without the blank at the end of one source line two
        // names would run together and the count would be 84.
        QCOMPARE(offered.size(), 85);
        const QList<GridColumn> columns = docs::browser::browserColumns();
        for (const QString &field : offered) {
            const int c = findColumn(columns, field);
            // A negative index means the browser has no such column. This check must come before
            // the next one, which uses the index; both print the field's name when they fail.
            QVERIFY2(c >= 0, qPrintable(field));
            QVERIFY2(!columns.at(c).visible, qPrintable(field));
        }
        // The doctor and the VAT state exist to give the id columns a title to show; the cells are
        // compared with these texts, not with the ids.
        const qint64 doctor = insertId(db(), QStringLiteral("INSERT INTO Doctors (doctor_company_id, doctor_name) VALUES (:c, :n) RETURNING doctor_id"),
                                       {{QStringLiteral("c"), a.company}, {QStringLiteral("n"), u8("Δρ. Νικολάου")}});
        const qint64 vat = insertId(db(), QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_title) VALUES (:c, :n) RETURNING vatstate_id"),
                                    {{QStringLiteral("c"), a.company}, {QStringLiteral("n"), u8("Κανονικό")}});
        // The footer test also numbered its documents from 1, but its guard has deleted them, so
        // number 1 is again the first shared document alone.
        const QVariant first = db().scalar(QStringLiteral("SELECT Voucher_id FROM Vouchers WHERE voucher_number = 1 AND Voucher_Company_ID = :c"),
                                           {{QStringLiteral("c"), a.company}});
        db().exec(QStringLiteral("UPDATE Vouchers SET voucher_shopstorage2Transfer_id = :s, voucher_vatstate_id = :v, voucher_order4main = 1"
                                 " WHERE Voucher_id = :id"),
                  {{QStringLiteral("s"), a.storage2}, {QStringLiteral("v"), vat}, {QStringLiteral("id"), first}});
        // The row is keyed by the static id. Passing the document's id works because document()
        // made the two equal.
        db().exec(QStringLiteral("INSERT INTO VouchersMores (VoucherMore_Voucher_StaticID, VoucherMore_FreeField2) VALUES (:id, 'Ράφι 3')"),
                  {{QStringLiteral("id"), first}});
        db().exec(QStringLiteral("INSERT INTO VouchersAdds (VoucherAdd_VoucherStatic_id, VoucherAdd_Doctor_id) VALUES (:id, :d)"),
                  {{QStringLiteral("id"), first}, {QStringLiteral("d"), doctor}});
        // Puts the shared document back as the other tests know it, with empty fields and no rows
        // in the two side tables, even when a check below fails.
        auto cleanUp = qScopeGuard([&] {
            db().exec(QStringLiteral("UPDATE Vouchers SET voucher_shopstorage2Transfer_id = NULL, voucher_vatstate_id = NULL, voucher_order4main = NULL"
                                     " WHERE Voucher_id = :id"),
                      {{QStringLiteral("id"), first}});
            db().exec(QStringLiteral("DELETE FROM VouchersMores WHERE VoucherMore_Voucher_StaticID = :id"), {{QStringLiteral("id"), first}});
            db().exec(QStringLiteral("DELETE FROM VouchersAdds WHERE VoucherAdd_VoucherStatic_id = :id"), {{QStringLiteral("id"), first}});
        });
        auto form = open(1);
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        GridDataModel *m = form->grid()->model();
        // The row is looked up by the document's number, so the test does not depend on the sort
        // order. It stays at -1 if the document is missing, which is checked before any cell is
        // read.
        int row = -1;
        for (int r = 0; r < m->rowCount(); ++r)
            if (m->value(r, m->columnIndex(QStringLiteral("voucher_number"))).toInt() == 1)
                row = r;
        QVERIFY(row >= 0);
        // Reads straight from the model by column name, so a hidden column can be checked without
        // being shown.
        auto cell = [&](const char *field) { return m->value(row, m->columnIndex(QLatin1String(field))).toString(); };
        QCOMPARE(cell("VoucherAdd_Doctor_id"), u8("Δρ. Νικολάου"));
        // The expected title comes from the database because the company fixture, not this test,
        // made the storage.
        QCOMPARE(cell("Voucher_shopstorage2Transfer_id"), db().scalar(QStringLiteral("SELECT storage_title FROM ShopsStorages WHERE storage_ID = :s"),
                                                                       {{QStringLiteral("s"), a.storage2}}).toString());
        QCOMPARE(cell("voucher_vatstate_id"), u8("Κανονικό"));
        // Here the stored 1 has no title row made by this test; the column is expected to show
        // this text for it.
        QCOMPARE(cell("Voucher_Order4Main"), u8("Παραγγελίες σε επεξεργασία"));
        QCOMPARE(cell("VoucherMore_FreeField2"), u8("Ράφι 3"));
        QCOMPARE(cell("customer_lastname"), u8("Παπαδόπουλος"));
        QCOMPARE(cell("customer_code"), QStringLiteral("Π001"));
    }

    void menuFollowsTheFocusedRow_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("convert");
        // Row 0 is document 1 with status 1, row 3 is document 4 with status 3. Both have the same
        // type, so the status makes the difference for editing and converting.
        QTest::newRow("open document") << 0 << true << true;
        QTest::newRow("closed document") << 3 << false << false;
    }
    void menuFollowsTheFocusedRow()
    {
        QFETCH(int, row);
        QFETCH(bool, edit);
        QFETCH(bool, convert);
        auto form = open(1);
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        // The focus has to be set before actionMenu() is called, since the entries are judged for
        // the row focused at that moment.
        form->grid()->setFocusedRow(row);
        // The caller owns the returned menu, so it is held in a unique_ptr and goes away with the
        // test row.
        std::unique_ptr<QMenu> menu(form->actionMenu());
        QVERIFY(menu);
        // Entries are found by object name, not by caption. An unknown name gives a null pointer,
        // and the calls below would then crash and not merely fail.
        auto action = [&](const char *name) { return menu->findChild<QAction *>(QLatin1String(name)); };
        QCOMPARE(action("EditVoucher")->isVisible(), edit);
        QCOMPARE(action("ConvertVoucher")->isVisible(), convert);
        QVERIFY(action("ShowVoucher")->isEnabled());
        // The additional data opens for every row; windows of later work stay visible and disabled.
        QVERIFY(action("Edit_VoucherAdds")->isVisible());
        QVERIFY(action("Edit_VoucherAdds")->isEnabled());
        // The state entries open for every row.
        QVERIFY(action("VouchersStatesChange")->isVisible());
        QVERIFY(action("VouchersStatesChange")->isEnabled());
        QVERIFY(action("VoucherStateChange_btn")->isEnabled());
        QVERIFY(action("PrintVoucher")->isEnabled());
        // The window was opened for side 1, so the supplier's card has no place in its menu.
        QVERIFY(!action("SupplierStatement")->isVisible());
    }

    // The cards open it by class name: a party's or a product's documents at once, all dates.
    void cardOpenersListAtOnce_data()
    {
        QTest::addColumn<QString>("party");
        QTest::addColumn<bool>("product");
        QTest::addColumn<int>("rows");
        // The first case finds the four shared documents. No party has the code Π002, so the
        // second finds none. In the third a single detail line ties the new product to one
        // document.
        QTest::newRow("customer card") << "Π001" << false << 4;
        QTest::newRow("another party's code") << "Π002" << false << 0;
        QTest::newRow("product card") << "" << true << 1;
    }
    // No button is clicked here: the opener has to return a window that has already searched.
    // Finding nothing still returns the window and shows one message.
    void cardOpenersListAtOnce()
    {
        QFETCH(QString, party);
        QFETCH(bool, product);
        QFETCH(int, rows);
        qint64 productId = 0;
        // Only the product case makes a product; otherwise the id stays 0, and the four rows of
        // the customer case show that 0 does not filter by product.
        if (product) {
            productId = insertId(db(), QStringLiteral("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, 'K1', 'Καρέκλα')"
                                                      " RETURNING product_id"),
                                 {{QStringLiteral("c"), a.company}});
            // MIN picks the oldest document, so exactly one gets a line with the product, and the
            // search is expected to return that one.
            db().exec(QStringLiteral("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_quantity)"
                                     " SELECT MIN(Voucher_id), :p, 1 FROM Vouchers"),
                      {{QStringLiteral("p"), productId}});
        }
        // The opener hands back a plain QWidget, which the test owns and deletes; the cast that
        // follows proves which window it really is.
        std::unique_ptr<QWidget> w(openVoucherBrowser(nullptr, 1, party, u8("Παπαδόπουλος"), productId, u8("Καρέκλα")));
        auto *form = qobject_cast<TVouchers_View_Form *>(w.get());
        QVERIFY(form);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("Label37"))->text(), u8("Παραστατικά Πελατών"));
        QCOMPARE(form->grid()->model()->rowCount(), rows);
        QCOMPARE(shownMessages().size(), rows == 0 ? 1 : 0);
        if (product)
            db().exec(QStringLiteral("DELETE FROM VouchersDetails WHERE voucherdetail_product_id = :p"), {{QStringLiteral("p"), productId}});
    }

    // The customer card's order tasks open this browser preset from their table: open
    // orders choose the first order type the user's parameter lists and state 1; all orders
    // tick every listed order type in the type list, and the search takes them all. A
    // listed type barred for the user is never chosen.
    void theCardsOrderTasksPresetTheBrowser_data()
    {
        QTest::addColumn<QString>("task");
        QTest::addColumn<QString>("chosen");  // the single type choice, "-" for none
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<int>("rows");
        // Of the four documents made below, one has type Α with status 1. Α is expected although
        // the parameter names ΠΡΒ before ΠΡΑ; Α has vouchercode_order 1 and Β has 2.
        QTest::newRow("open orders") << "Sales_Vouchers_View_btn2" << u8("Παραγγελία Α") << QStringList() << 1;
        // Three documents match: two of type Α, with status 1 and 2, and one of type Β. The fourth
        // belongs to the barred type and must not appear.
        QTest::newRow("all orders") << "Sales_Vouchers_View_btn1" << "-" << QStringList{u8("Παραγγελία Α"), u8("Παραγγελία Β")} << 3;
    }
    // Sets up types, a bar and the user's parameter, clicks the task on a real customer card, and
    // then looks for the browser it opened and compares what was preset and found.
    void theCardsOrderTasksPresetTheBrowser()
    {
        QFETCH(QString, task);
        QFETCH(QString, chosen);
        QFETCH(QStringList, ticked);
        QFETCH(int, rows);
        // The shortcut is stored as the code too, and those codes are what the user's parameter
        // lists.
        auto type = [&](const char *shortcut, const char *description, int order) {
            return insertId(db(), QStringLiteral("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_code,"
                                                 " vouchercode_description, vouchercode_order) VALUES (:c, 1, :s, :s, :d, :o) RETURNING vouchercode_id"),
                            {{QStringLiteral("c"), a.company}, {QStringLiteral("s"), u8(shortcut)}, {QStringLiteral("d"), u8(description)},
                             {QStringLiteral("o"), order}});
        };
        // The barred type has order 0, ahead of the other two, and is named first in the parameter
        // as well. If the bar were ignored, it would be the likeliest to be chosen.
        const qint64 orderA = type("ΠΡΑ", "Παραγγελία Α", 1), orderB = type("ΠΡΒ", "Παραγγελία Β", 2), barred = type("ΠΡΓ", "Παραγγελία Γ", 0);
        // A row in this table bars the type for the user; it does not grant it.
        db().exec(QStringLiteral("INSERT INTO Security_VouchersCodes (Security_VoucherCode_User_id, Security_VoucherCode_VoucherCode_id) VALUES (:u, :v)"),
                  {{QStringLiteral("u"), a.user}, {QStringLiteral("v"), barred}});
        setUserParameter(db(), a.company, a.user, QStringLiteral("DefaultSalesOrderVoucherCode_code"), u8("ΠΡΓ,ΠΡΒ,ΠΡΑ"));
        // document() takes its type from the member code, so that is swapped for each document and
        // put back after the loop. Left changed, it would give later documents a type that is
        // deleted at the end of this test.
        const qint64 saved = code;
        QList<qint64> made;
        for (const auto &[c, status] : {std::pair{orderA, 1}, std::pair{orderA, 2}, std::pair{orderB, 1}, std::pair{barred, 1}}) {
            code = c;
            // The size is read before the new id is appended, so the numbers run 20, 21, 22 and
            // 23, which are valid days of April.
            made << document(20 + int(made.size()), QVariant(), 0, status);
        }
        code = saved;
        // Documents and the bar go before the types they refer to. The browser window is opened by
        // the card's button and no local variable owns it, so it is removed here too.
        auto cleanup = qScopeGuard([&] {
            for (qint64 id : made)
                db().exec(QStringLiteral("DELETE FROM Vouchers WHERE Voucher_id = :v"), {{QStringLiteral("v"), id}});
            db().exec(QStringLiteral("DELETE FROM Security_VouchersCodes WHERE Security_VoucherCode_VoucherCode_id = :v"), {{QStringLiteral("v"), barred}});
            db().exec(QStringLiteral("DELETE FROM VouchersCodes WHERE vouchercode_id IN (:a, :b, :g)"),
                      {{QStringLiteral("a"), orderA}, {QStringLiteral("b"), orderB}, {QStringLiteral("g"), barred}});
            // The windows are gathered before the first is deleted, and QPointer turns null if
            // deleting one takes another with it; deleting a null pointer does nothing.
            QList<QPointer<QWidget>> opened;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (qobject_cast<TVouchers_View_Form *>(w))
                    opened << w;
            for (const QPointer<QWidget> &w : opened)
                delete w.data();
        });
        // Declared after the guard, so the card is destroyed before the guard runs and cannot
        // outlive the types and documents removed there.
        Tcustomers_edit_form card(db(), m_session, 1);
        card.show();
        // The customer must be loaded before the click, since the task passes the party on: the
        // browser is expected to show its code, Π001.
        QVERIFY(card.openCustomer(customer));
        card.findChild<QPushButton *>(task)->click();
        // The click returns no pointer, so the window is sought among the top-level ones. The
        // browsers of earlier tests were owned by their functions and are gone by now.
        TVouchers_View_Form *form = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TVouchers_View_Form *>(w))
                form = f;
        QVERIFY(form);
        QCOMPARE(form->findChild<QLabel *>(QStringLiteral("Label37"))->text(), u8("Παραστατικά Πελατών"));
        QCOMPARE(form->findChild<QLineEdit *>(QStringLiteral("code1"))->text(), QStringLiteral("Π001"));
        auto *single = form->findChild<QComboBox *>(QStringLiteral("voucherCode"));
        // An index of 0 or below counts as no single type chosen and is written as "-", to match
        // the data table.
        QCOMPARE(single->currentIndex() > 0 ? single->currentText() : QStringLiteral("-"), chosen);
        auto *list = form->findChild<QListWidget *>(QStringLiteral("VoucherCodes_list"));
        // Names are gathered in list order, so the comparison also fixes that Α stands before Β.
        QStringList got;
        for (int i = 0; i < list->count(); ++i) {
            QVERIFY(list->item(i)->text() != u8("Παραγγελία Γ")); // barred: not offered
            if (list->item(i)->checkState() == Qt::Checked)
                got << list->item(i)->text();
        }
        QCOMPARE(got, ticked);
        QCOMPARE(form->grid()->model()->rowCount(), rows);
    }

    // The order lists take the selected documents (or the focused one alone); the supplier
    // list is a sales browser's only.
    void orderListsTakeTheSelection_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("form");
        QTest::newRow("one row by supplier") << 1 << QList<int>{1} << "GetSuppliersFromVouchers_btn" << "TDistinctSupplierFromVouchers_Form";
        // Three rows show that the whole selection is passed, not just the focused row, which is
        // the first of them.
        QTest::newRow("three rows by manufacturer") << 1 << QList<int>{0, 1, 2} << "GetManufacturersFromVouchers_btn"
                                                    << "TDistinctManufacturerFromVouchers_Form";
    }
    // The menu entry is triggered with a simple widget registered in place of the real list
    // window, and the test reads the document ids that the browser left on it.
    void orderListsTakeTheSelection()
    {
        QFETCH(int, side);
        QFETCH(QList<int>, rows);
        QFETCH(QString, entry);
        QFETCH(QString, form);
        // A stand-in that keeps what the browser passes.
        QPointer<QWidget> opened;
        // The registry creates windows by class name, so replacing the factory is enough for the
        // browser to open this widget. The factory refers to the local variable opened, so it must
        // not be called once this function has ended.
        FormRegistry::global().replace(form, [&opened](QWidget *parent) -> QWidget * {
            opened = new QWidget(parent);
            return opened;
        });
        auto browser = open(side);
        browser->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        browser->grid()->setFocusedRow(rows.first());
        browser->grid()->selectRows(rows);
        // Built after the focus and the selection are set, because the entry works on both.
        std::unique_ptr<QMenu> menu(browser->actionMenu());
        QAction *a = menu->findChild<QAction *>(entry);
        QVERIFY(a);
        QVERIFY(a->isVisible());
        QVERIFY(a->isEnabled());
        a->trigger();
        QVERIFY(opened);
        QStringList ids;
        // Expected ids come from the model's own rows, in selection order. The static_cast is
        // unchecked and relies on the browser's grid holding a VoucherRowsModel.
        for (int r : rows)
            ids << QString::number(static_cast<docs::browser::VoucherRowsModel *>(browser->grid()->model())->rowAt(r).voucherId);
        // The ids are passed as one text with commas and no blanks, such as "1,2,3" for documents
        // 1 to 3.
        QCOMPARE(opened->property("Voucher_Ids").toString(), ids.join(u','));
        delete opened;
        // Registers a factory for the real window again. One class serves both names, so the name
        // decides: with "Supplier" in it the list goes by supplier, otherwise by manufacturer.
        FormRegistry::global().replace(form, [form](QWidget *parent) -> QWidget * {
            return new TDistinctFromVouchers_Form(form.contains(QLatin1String("Supplier")) ? TDistinctFromVouchers_Form::By::Supplier
                                                                                           : TDistinctFromVouchers_Form::By::Manufacturer,
                                                  parent);
        });
    }

    // Changes one column in slot 3, closes the window, and checks that the change is found in slot
    // 3 and nowhere else.
    void layoutSlotsUseTheirOwnSections()
    {
        auto form = open(1);
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        // The slot is chosen before the column is changed, so the change belongs to slot 3.
        form->chooseLayout(3);
        form->grid()->setColumnVisible(QStringLiteral("voucher_number"), true);
        // Closing by the button is what writes the layout, so the file is read only after this
        // click.
        form->findChild<QPushButton *>(QStringLiteral("close_btn"))->click();
        QFile file(tableLayoutFile(QStringLiteral("browser")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("Vouchers_View3")), qPrintable(text.left(200)));
        // The brackets matter: plain Vouchers_View is also the beginning of Vouchers_View3 and
        // would be found in any case.
        QVERIFY(!text.contains(QStringLiteral("[Vouchers_View]")));
        auto first = open(1); // slot 0 has no section yet: the design's columns
        QVERIFY(!first->grid()->isColumnVisible(QStringLiteral("voucher_number")));
        // Switching the slot in an open window has to load the stored columns, so the number
        // column appears without a new search.
        first->chooseLayout(3);
        QVERIFY(first->grid()->isColumnVisible(QStringLiteral("voucher_number")));
    }

    // "Πληροφορίες": the party's card, statement and movements open through the shared
    // openers on the focused row's party (stand-ins record what each was given; last,
    // since they stay registered).
    void partyInformationOpensThePartysWindows_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("formClass");
        QTest::addColumn<QString>("idProperty");
        // The cards take the party in Customer_id, while the statement and the movements take it
        // in var_Customer_ID; the test reads back whichever the row names.
        QTest::newRow("customer card") << 1 << "CustomerStatement" << "Tcustomers_edit_form" << "Customer_id";
        QTest::newRow("supplier card") << 2 << "SupplierStatement" << "Tsuppliers_edit_form" << "Customer_id";
        QTest::newRow("customer statement") << 1 << "ReportFromCustomer" << "TReport_CustomerVouchers_Form" << "var_Customer_ID";
        QTest::newRow("supplier statement") << 2 << "ReportFromCustomer" << "TReport_CustomerVouchers_Form" << "var_Customer_ID";
        QTest::newRow("customer movements") << 1 << "CustomersTransactions" << "TCustomersTransactions_edit_form" << "var_Customer_ID";
        QTest::newRow("supplier movements") << 2 << "CustomersTransactions" << "TCustomersTransactions_edit_form" << "var_Customer_ID";
    }
    // Follows one menu entry from the browser through the shared openers to the registry, and
    // checks which window was made and that it received the right side and party.
    void partyInformationOpensThePartysWindows()
    {
        QFETCH(int, side);
        QFETCH(QString, entry);
        QFETCH(QString, formClass);
        QFETCH(QString, idProperty);
        QList<QPointer<QWidget>> made;
        // All four windows are replaced in each run, not just the expected one, so opening a wrong
        // one is recorded and fails the comparison of names.
        for (const char *name : {"Tcustomers_edit_form", "Tsuppliers_edit_form", "TReport_CustomerVouchers_Form", "TCustomersTransactions_edit_form"}) {
            const QString cls = QLatin1String(name);
            // The factory keeps a reference to made, which ends with this function. Each data row
            // therefore registers new factories before it opens anything.
            FormRegistry::global().replace(cls, [&made, cls](QWidget *parent) -> QWidget * {
                auto *w = new QWidget(parent);
                w->setObjectName(cls);
                made << w;
                return w;
            });
        }
        // The openers get a main window with an MDI area as their context, as the program would
        // give them; both outlive the openers because they are declared earlier.
        QMainWindow window;
        auto *mdi = new QMdiArea(&window);
        window.setCentralWidget(mdi);
        launch::OpenContext ctx;
        ctx.mdi = mdi;
        ctx.mainWindow = &window;
        docs::SharedOpeners openers(db(), m_session, ctx);
        // The instance is a global pointer to a local object. The guard below is declared after
        // that object and so runs first, which clears the pointer before the object is gone.
        docs::SharedOpeners::setInstance(&openers);
        auto unset = qScopeGuard([] { docs::SharedOpeners::setInstance(nullptr); });
        qint64 party = customer;
        // The shared data has no supplier and no purchase, so this side makes one of each; the
        // browser then has a single row to focus.
        if (side == 2) {
            party = insertId(db(), QStringLiteral("INSERT INTO Customers (Customer_Company_ID, Customer_CustomerType, Customer_Code, Customer_Lastname)"
                                                  " VALUES (:c, 2, 'Π900', :n) RETURNING Customer_id"),
                             {{QStringLiteral("c"), a.company}, {QStringLiteral("n"), u8("Χονδρική ΑΕ")}});
            // The type comes from the SELECT, which inserts one document per matching type. With
            // one purchases type in the company, that is exactly one document.
            const qint64 v = insertId(db(), QStringLiteral("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                                                           " voucher_shopstorage_id, voucher_Customer_ID, voucher_customer_name, voucher_totalvalue,"
                                                           " voucher_VoucherStatus_id, voucher_User_ID) SELECT :c, vouchercode_id, 1, :d, :s, :p, :n, 10, 1, :u"
                                                           " FROM VouchersCodes WHERE vouchercode_company_id = :c AND vouchercode_Type = 2 RETURNING Voucher_id"),
                                      {{QStringLiteral("c"), a.company}, {QStringLiteral("d"), QDate(2024, 4, 9)}, {QStringLiteral("s"), a.storage1},
                                       {QStringLiteral("p"), party}, {QStringLiteral("n"), u8("Χονδρική ΑΕ")}, {QStringLiteral("u"), a.user}});
            db().exec(QStringLiteral("UPDATE Vouchers SET Voucher_StaticID = Voucher_id WHERE Voucher_id = :v"), {{QStringLiteral("v"), v}});
        }
        // Deletes only for the supplier side, where party is the row made above; for side 1 it is
        // the shared customer. The document goes first because it refers to the party.
        auto cleanUp = qScopeGuard([&] {
            if (side == 2) {
                db().exec(QStringLiteral("DELETE FROM Vouchers WHERE voucher_Customer_ID = :p"), {{QStringLiteral("p"), party}});
                db().exec(QStringLiteral("DELETE FROM Customers WHERE Customer_id = :p"), {{QStringLiteral("p"), party}});
            }
        });
        auto form = open(side);
        form->findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        // Row 0 belongs to the expected party on both sides: the first shared document for sales,
        // the new purchase for suppliers.
        form->grid()->setFocusedRow(0);
        std::unique_ptr<QMenu> menu(form->actionMenu());
        QVERIFY(menu);
        auto *action = menu->findChild<QAction *>(entry);
        QVERIFY(action->isVisible());
        QVERIFY(action->isEnabled());
        action->trigger();
        // Exactly one window may be opened, so an entry that opened a second one beside the right
        // one would fail here.
        QCOMPARE(made.size(), 1);
        QVERIFY(made.first());
        QCOMPARE(made.first()->objectName(), formClass);
        // The side has to reach the new window too, since the statement and movements windows
        // share one class for customers and suppliers.
        QCOMPARE(made.first()->property("CustomerType").toInt(), side);
        if (!idProperty.isEmpty())
            QCOMPARE(made.first()->property(idProperty.toLatin1().constData()).toLongLong(), party);
        // The other side's card entry is not offered.
        QVERIFY(!menu->findChild<QAction *>(side == 1 ? QStringLiteral("SupplierStatement") : QStringLiteral("CustomerStatement"))->isVisible());
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc file has to be included at the end, after
// the full class; without it the program does not link.
KOVIRA_DB_TEST_MAIN(BrowserFormTest)
#include "tdb_browser_form.moc"
