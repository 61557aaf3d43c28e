// Document charges and charge kinds on the engine under test: the charges dialog's amounts,
// store and close, view state; the document's totals with its charges; the tax line; the
// kinds shared by the companies (also after an upgrade); the delete of a used kind; the SMS
// reminder's queue.
#include "core/model/util/Messages.h"
#include "core/pick/procedures/PickLookups.h"
#include "database/DbError.h"
#include "database/Schema.h"
#include "documents/model/charges/ChargeLines.h"
#include "documents/model/session/DocumentSession.h"
#include "documents/model/session/EntryCommands.h"
#include "documents/procedures/charges/ChargeProcedures.h"
#include "documents/procedures/followup/FollowUpProcedures.h"
#include "documents/ui/entry/TVoucherCreateCharges_form.h"
#include "documents/ui/entry/TVouchers_Create_form.h"
#include "parties/procedures/PartyMessages.h"
#include "reference/procedures/tables/TableRules.h"
#include "tests/documents/EntryFormFixture.h"
#include "tests/documents/tdb_entryFixture.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableWidget>

using namespace kovira;
using namespace kovira::docs;

namespace {
// Expected amounts go through Money::fromString, so the tests compare Money with Money and not the
// text an engine returns. The literal is read as Latin-1, so keep it to plain digits, sign and
// point.
Money m(const char *t) { return Money::fromString(QString::fromLatin1(t)); }
} // namespace

// Qt Test calls init() before each test function and again for each data row, so every case starts
// with a new database holding two charge kinds and a session with no leftovers. The tests drive
// the dialog and the entry form through their own methods and hooks, without modal windows, and
// then check the scratch table, the document's header or a procedure's return value.
class TestDocumentCharges : public QObject {
    Q_OBJECT
    test::EntryFixture f;
    // The dialogs and the forms of one test share this session. Its ScratchKey, together with the
    // user, marks the scratch rows they work on, which is how a second dialog finds the lines of
    // the first.
    Session s;
    // Messages from the dialog's tell hook and from the entry form are gathered here. Clear it
    // just before the action under test, because the tests compare the whole list.
    QStringList told;
    // kind24 carries the 24 % VAT state and kind0 has none. Both are inserted again by init(), so
    // the ids hold for one test only.
    qint64 kind24 = 0, kind0 = 0;

    Database &db() { return f.db(); }

    qint64 kind(const char *title, qint64 vat)
    {
        // A vat of 0 or less is bound as NULL, which makes a kind without a VAT state and not one
        // that points at state 0. The insert goes straight to the table and so passes by the
        // required-field check of StoreCharge, which would refuse such a kind.
        return test::insertId(db(), QStringLiteral("INSERT INTO Charges (Charge_Title, Charge_CalculationWay_id, Charge_VatState_id, Charge_Tziros)"
                                                   " VALUES (:t, 0, :v, 1) RETURNING Charge_id"),
                              {{QStringLiteral("t"), QString::fromUtf8(title)}, {QStringLiteral("v"), vat > 0 ? QVariant(vat) : QVariant()}});
    }

    std::unique_ptr<TVoucherCreateCharges_form> dialog(int state = 1)
    {
        // The unique_ptr owns the dialog. With WA_DeleteOnClose left on, a close could delete the
        // widget and the pointer would then delete it a second time; the tests also read result()
        // after closing.
        auto d = std::make_unique<TVoucherCreateCharges_form>(db(), s);
        d->setAttribute(Qt::WA_DeleteOnClose, false);
        d->tell = [this](const QString &t) { told << t; };
        // Any question is answered yes at once, so a test does not stop at a message box waiting
        // for a user.
        d->ask = [](const QString &) { return true; };
        d->Set_Voucher_StaticID(0);
        d->Set_VoucherFormState(state);
        return d;
    }

    int scratchCharges()
    {
        // Counts the rows in the table and not the dialog's lines, so a line that was dropped in
        // memory but left in the database still shows up.
        return f.count(QStringLiteral("SELECT COUNT(*) FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u AND vouchercharge_session = :k"),
                       {{QStringLiteral("u"), f.a.user}, {QStringLiteral("k"), s.ScratchKey}});
    }

    void shot(QWidget &w, const QString &name)
    {
        // Pictures are taken only when KOVIRA_SHOTS names a folder; otherwise this does nothing. A
        // failed QVERIFY returns from this helper alone: the test is marked as failed, but the
        // caller carries on with its next line.
        const QString dir = qEnvironmentVariable("KOVIRA_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(w.grab().save(QDir(dir).filePath(name)));
    }

    QPointer<TVouchers_Create_form> saleForm()
    {
        // QPointer does not own the form, it only turns null when the form is destroyed. The tests
        // therefore delete form.data() at their end, and must check the result first, since a
        // missing session or a refused sales code gives null.
        QPointer<TVouchers_Create_form> form = test::newEntryForm(db(), s, 1, told);
        DocumentSession *doc = form->documentSession();
        if (!doc || !doc->selectCodeById(f.salesCode))
            return nullptr;
        return form;
    }

private slots:
    void init()
    {
        // The order matters: setUp() creates the database and the ids, fill() copies those ids
        // into the session, and kind() needs both the open database and vat24. The session is
        // replaced before fill() because fill() sets only some of its fields.
        f.setUp();
        s = Session();
        f.fill(s);
        told.clear();
        kind24 = kind("Μεταφορικά", f.vat24);
        kind0 = kind("Συσκευασία", 0);
    }

    void typedAmountsFollowTheKindsPercentage_data()
    {
        QTest::addColumn<bool>("at24");
        QTest::addColumn<QString>("column"); // net or final
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("net");
        QTest::addColumn<QString>("vat");
        QTest::addColumn<QString>("final");
        QTest::addColumn<bool>("refused");
        QTest::newRow("net 10 at 24") << true << "net" << "10" << "10.00" << "2.40" << "12.40" << false;
        // A decimal comma is accepted as well as a point. Going back from the final price, 12.40 /
        // 1.24 gives a net of 10.00.
        QTest::newRow("final 12,40 at 24") << true << "final" << "12,40" << "10.00" << "2.40" << "12.40" << false;
        // Here the division does not come out even: 10.00 / 1.24 = 8.0645, rounded to 8.06. The
        // VAT is the remainder, 10.00 - 8.06 = 1.94, so net and VAT still add up to the typed
        // final price.
        QTest::newRow("final 10.00 at 24") << true << "final" << "10.00" << "8.06" << "1.94" << "10.00" << false;
        // The half cent rounds up, 0.125 to 0.13, and with no VAT state the final price equals the
        // rounded net.
        QTest::newRow("net 0.125 without VAT state") << false << "net" << "0.125" << "0.13" << "0.00" << "0.13" << false;
        QTest::newRow("empty net clears") << true << "net" << "" << "0.00" << "0.00" << "0.00" << false;
        // In the two refused rows the expected amounts belong to the net of 10 typed beforehand,
        // not to the negative input: 10.00 + 2.40 = 12.40.
        QTest::newRow("negative net refused") << true << "net" << "-5" << "10.00" << "2.40" << "12.40" << true;
        QTest::newRow("negative final refused") << true << "final" << "-1,00" << "10.00" << "2.40" << "12.40" << true;
    }

    void typedAmountsFollowTheKindsPercentage()
    {
        QFETCH(bool, at24);
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(QString, net);
        QFETCH(QString, vat);
        QFETCH(QString, final);
        QFETCH(bool, refused);
        auto d = dialog();
        // The new line gets index 0. The kind has to be chosen before an amount is typed, because
        // choosing a kind sets the amounts back to 0.
        d->newClick();
        d->chooseKind(0, at24 ? kind24 : kind0);
        d->typeNet(0, QStringLiteral("10")); // the amounts a refusal keeps
        told.clear();
        if (column == QLatin1String("net"))
            d->typeNet(0, typed);
        else
            d->typeFinal(0, typed);
        // Comparing the whole list checks both sides: a refusal gives exactly one message, and an
        // accepted or empty amount gives none.
        QCOMPARE(told, refused ? QStringList{negativeChargeText()} : QStringList());
        // The amounts are read back from the scratch table, which shows that typing saves them
        // without a store. The user alone is enough as a filter, since the new database holds just
        // this one charge line.
        QSqlQuery &row = db().exec(QStringLiteral("SELECT vouchercharge_netvalue, vouchercharge_vatvalue, vouchercharge_finalprice,"
                                                  " vouchercharge_charge_id FROM VouchersChargesTemp WHERE vouchercharge_user_id = :u"),
                                   {{QStringLiteral("u"), f.a.user}});
        QVERIFY(row.next());
        QCOMPARE(Money::fromVariant(row.value(0)), Money::fromString(net));
        QCOMPARE(Money::fromVariant(row.value(1)), Money::fromString(vat));
        QCOMPARE(Money::fromVariant(row.value(2)), Money::fromString(final));
        QCOMPARE(row.value(3).toLongLong(), at24 ? kind24 : kind0);
        // A new kind sets the amounts back to 0.
        d->chooseKind(0, kind0);
        // In the row without a VAT state this chooses the kind the line already has, and the
        // amounts are expected to be cleared there too.
        QCOMPARE(d->lines()->lines().at(0).amounts, ChargeAmounts{});
    }

    void storeAndCloseRemoveLinesWithoutKind()
    {
        auto d = dialog();
        // Only empty lines: store removes them and the dialog stays open.
        d->newClick();
        d->newClick();
        // Each new line is in the scratch table at once, even before it has a kind. That is why
        // store and close have to clean up the lines left empty.
        QCOMPARE(scratchCharges(), 2);
        d->storeClick();
        QCOMPARE(scratchCharges(), 0);
        // A result of 1 stands for a store that kept at least one line. A store that finds only
        // empty lines leaves 2, the same value that closeClick() gives below.
        QCOMPARE(d->result(), 2);
        QCOMPARE(d->grid()->rowCount(), 0);
        // Two empty lines around a filled one: store keeps the filled one and closes with 1.
        d->newClick();
        d->newClick();
        // Index 1 is the middle line once the third is added. With an empty line on each side, a
        // removal that loses its place after deleting a row would drop the wrong one.
        d->chooseKind(1, kind24);
        d->typeNet(1, QStringLiteral("5"));
        d->newClick();
        d->storeClick();
        QCOMPARE(d->result(), 1);
        QCOMPARE(scratchCharges(), 1);
        // Close keeps the lines with a kind and drops the others.
        auto again = dialog();
        // The second dialog reads its lines from the scratch rows of the same user and key, so it
        // starts with the one line the store kept.
        QCOMPARE(again->lines()->count(), 1);
        again->newClick();
        again->closeClick();
        QCOMPARE(again->result(), 2);
        QCOMPARE(scratchCharges(), 1);
        // The kept line is the one typed before the store: 5.00 net and 1.20 VAT make 6.20.
        QCOMPARE(again->lines()->sums().final, m("6.20"));
    }

    void viewStateIgnoresInsDelAndF8()
    {
        {
            // The line is entered in a dialog of its own, which is destroyed at the end of the
            // block with neither store nor close. Its scratch row stays and gives the view dialog
            // something to show.
            auto d = dialog();
            d->newClick();
            d->chooseKind(0, kind24);
            d->typeNet(0, QStringLiteral("10"));
        }
        auto d = dialog(2);
        d->show();
        QCOMPARE(d->lines()->count(), 1);
        for (Qt::Key k : {Qt::Key_Insert, Qt::Key_Delete, Qt::Key_F8})
            QTest::keyClick(d.get(), k);
        // One row means that no key added or removed a line. The result of 2 below rules out a
        // store, which would have given 1 for this filled line.
        QCOMPARE(scratchCharges(), 1);
        QCOMPARE(d->result(), 2);
        // The buttons are found by object name. findChild returns null for an unknown name and the
        // call on it would crash, so a renamed button has to be renamed here too.
        QVERIFY(!d->findChild<QPushButton *>(QStringLiteral("new_btn"))->isEnabled());
        QVERIFY(!d->findChild<QPushButton *>(QStringLiteral("store_btn"))->isEnabled());
        QCOMPARE(d->grid()->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The grid's edit triggers and the cell's own flag are checked separately, because either
        // of them could be changed without the other.
        QVERIFY(!(d->grid()->item(0, 1)->flags() & Qt::ItemIsEditable));
        shot(*d, QStringLiteral("h46-charges-dialog-view-%1.png").arg(test::engineName()));
    }

    // The charges count in the document's totals, and closing the dialog recalculates it to
    // what a recalculation of its own gives.
    void totalsAfterClosingEqualARecalculation()
    {
        QPointer<TVouchers_Create_form> form = saleForm();
        QVERIFY(form);
        DocumentSession *doc = form->documentSession();
        QVERIFY(doc->setLineProduct(0, QStringLiteral("1002")));
        doc->setLinePrice(0, m("100"));
        // The net without charges is pinned first, so the 110.00 further down can only come from
        // the charge.
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_netvalue"))), m("100.00"));
        // The hook stands in for the modal dialog and must be set before Charges_btnClick(). It
        // leaves through closeClick() and so returns 2, which shows that the totals are
        // recalculated after a close and not only after a store.
        form->showChargesDialog = [this](TVoucherCreateCharges_form &d) {
            d.newClick();
            d.chooseKind(0, kind24);
            d.typeNet(0, QStringLiteral("10"));
            shot(d, QStringLiteral("h46-charges-dialog-%1.png").arg(test::engineName()));
            d.closeClick();
            return d.result();
        };
        form->Charges_btnClick();
        // This is a copy of the header, taken before UpdateDetailRecord() runs, so the loop at the
        // end compares two separate calculations.
        const QVariantMap after = doc->header();
        // The charge adds to the line of 100 at 24 %: net 100 + 10 = 110, VAT 24.00 + 2.40 =
        // 26.40, total 136.40. The expenses field holds the charge's net on its own.
        QCOMPARE(Money::fromVariant(after.value(QStringLiteral("voucher_netvalue"))), m("110.00"));
        QCOMPARE(Money::fromVariant(after.value(QStringLiteral("voucher_expenses"))), m("10.00"));
        QCOMPARE(Money::fromVariant(after.value(QStringLiteral("voucher_vatvalue"))), m("26.40"));
        QCOMPARE(Money::fromVariant(after.value(QStringLiteral("voucher_totalvalue"))), m("136.40"));
        doc->UpdateDetailRecord();
        for (const char *c : {"voucher_netvalue", "voucher_vatvalue", "voucher_totalvalue", "voucher_expenses", "voucher_expensesVatValue"})
            QCOMPARE(Money::fromVariant(doc->value(QLatin1String(c))), Money::fromVariant(after.value(QLatin1String(c))));
        delete form.data();
    }

    void taxLineReplacesItselfAndGoesOnAFreeLine()
    {
        // The tax line needs a product to carry it. This one has prices of 0, so the -20.00
        // expected below must come from the percentage.
        f.product("ΦΟΡ", "Παρακράτηση φόρου", f.vat24, "0", "0");
        QPointer<TVouchers_Create_form> form = saleForm();
        QVERIFY(form);
        DocumentSession *doc = form->documentSession();
        QVERIFY(doc->setLineProduct(0, QStringLiteral("1002")));
        doc->setLinePrice(0, m("100"));
        QHash<QString, QString> params{{QStringLiteral("TaxPercentage"), QStringLiteral("20")}, {QStringLiteral("TaxProduct_code"), QStringLiteral("ΦΟΡ")}};
        // The lambda refers to params and does not copy it, so the values inserted in the loop
        // below take effect on the next click. The map has to live as long as the form uses the
        // hook.
        form->readParameter = [&params](const QString &name) { return params.value(name); };
        // Collects the price of each line with the tax product's code, so comparing with a list of
        // one also proves that there is no second tax line.
        auto taxLines = [doc] {
            QList<Money> prices;
            for (const SessionLine &l : doc->lines())
                if (l.productCode == QStringLiteral("ΦΟΡ"))
                    prices << l.calc.VoucherDetail_ProductPrice;
            return prices;
        };
        form->Tax_btnClick();
        QCOMPARE(taxLines(), QList<Money>{m("-20.00")});
        QCOMPARE(doc->lines().at(0).productCode, QStringLiteral("1002")); // the product line stays
        QCOMPARE(doc->lines().at(1).productCode, QStringLiteral("ΦΟΡ"));   // on the first free line
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_netvalue"))), m("80.00"));
        form->Tax_btnClick();
        // The second click works from the product line alone: 20 % of 100 is 20 again. Had the
        // earlier tax line been counted, 20 % of 80 would give -16.00.
        QCOMPARE(taxLines(), QList<Money>{m("-20.00")});
        QCOMPARE(doc->productLineCount(), 2);
        QCOMPARE(Money::fromVariant(doc->value(QStringLiteral("voucher_netvalue"))), m("80.00"));

        // Switched off, or no such product: the message and nothing changed.
        for (const auto &[pct, code, message] : {std::tuple{"0", "ΦΟΡ", taxOffText()}, std::tuple{"", "ΦΟΡ", taxOffText()},
                                                 std::tuple{"20", "ΚΑΝΕΝΑ", taxNoProductText()}}) {
            params.insert(QStringLiteral("TaxPercentage"), QString::fromUtf8(pct));
            params.insert(QStringLiteral("TaxProduct_code"), QString::fromUtf8(code));
            // The new price makes a wrongly recalculated tax visible: 20 % of 50 would turn the
            // line of -20.00 into -10.00. The copy of the lines is taken after this change, so
            // only the effect of the click is compared.
            doc->setLinePrice(0, m("50"));
            const QList<SessionLine> before = doc->lines();
            told.clear();
            form->Tax_btnClick();
            QCOMPARE(told, QStringList{message});
            QCOMPARE(doc->lines().size(), before.size());
            for (int i = 0; i < before.size(); ++i)
                QCOMPARE(doc->lines().at(i).calc.VoucherDetail_ProductPrice, before.at(i).calc.VoucherDetail_ProductPrice);
        }
        delete form.data();
    }

    void deletingAKindThatDocumentsUseIsRefused_data()
    {
        // The result column is the procedure's return value: 1 when the kind was deleted, 0 when a
        // charge line uses it, -1 when the user lacks the Delete right or works offline.
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("use"); // none, stored, scratch
        QTest::addColumn<int>("result");
        const QStringList del{QStringLiteral("Delete")};
        QTest::newRow("unused") << del << false << "none" << 1;
        QTest::newRow("a stored document's charge") << del << false << "stored" << 0;
        QTest::newRow("a charge being entered") << del << false << "scratch" << 0;
        QTest::newRow("no Delete right") << QStringList{QStringLiteral("Store")} << false << "none" << -1;
        QTest::newRow("offline") << del << true << "none" << -1;
    }

    void deletingAKindThatDocumentsUseIsRefused()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, offline);
        QFETCH(QString, use);
        QFETCH(int, result);
        test::grantFormRights(db(), f.a.user, chargesRightsForm(), rights);
        // The charge row alone makes the kind count as used; the test creates no document 77. The
        // scratch row below is likewise inserted without a session key, so the refusal does not
        // depend on the workstation slot.
        if (use == QLatin1String("stored"))
            db().exec(QStringLiteral("INSERT INTO VouchersCharges (vouchercharge_voucherstatic_id, vouchercharge_charge_id) VALUES (77, :k)"),
                      {{QStringLiteral("k"), kind24}});
        else if (use == QLatin1String("scratch"))
            db().exec(QStringLiteral("INSERT INTO VouchersChargesTemp (vouchercharge_user_id, vouchercharge_charge_id) VALUES (:u, :k)"),
                      {{QStringLiteral("u"), f.a.user}, {QStringLiteral("k"), kind24}});
        const ProcResult r = proc::Delete_Charge(db(), {.User_id = f.a.user, .Charge_id = kind24, .Offline = offline});
        QCOMPARE(r.returnValue, result);
        // The return value is checked against the table: the row is gone only for 1, and both
        // kinds of refusal leave it in place.
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Charges WHERE Charge_id = :k"), {{QStringLiteral("k"), kind24}}), result == 1 ? 0 : 1);
    }

    void bothCompaniesSeeTheSameKinds()
    {
        const test::CompanyFixture b = test::makeCompany(db(), QStringLiteral("Δεύτερη Ο.Ε."), QStringLiteral("B"));
        test::grantFormRights(db(), b.user, chargesRightsForm(), {QStringLiteral("New"), QStringLiteral("Store")});
        // Charge_id 0 asks for a new kind, and its id comes back in @New_Charge_id. It is stored
        // by the second company's user, the only one granted rights here, so the first user's
        // reads show that the kind is shared.
        const ProcResult stored = proc::StoreCharge(db(), {.User_id = b.user, .Charge_id = 0, .Charge_Title = QStringLiteral("Ασφάλιστρα"),
                                                           .Charge_CalculationWay_id = 0, .Charge_VatState_id = f.vat24, .Charge_Tziros = false,
                                                           .Charge_BuyGL = QStringLiteral("64.00"), .Charge_SellGL = QString(),
                                                           .Charge_BuyGL_Vat = QString(), .Charge_SellGL_Vat = QString(), .Offline = false,
                                                           .New_Charge_id = 0});
        QCOMPARE(stored.returnValue, 1);
        const qint64 id = stored.output(QStringLiteral("@New_Charge_id")).toLongLong();
        for (qint64 user : {f.a.user, b.user}) {
            const ProcResult all = proc::SelectCharge(db(), {.Company_ID = 0, .User_ID = user, .Charge_ID = -1, .Charge_SearchString = QString(),
                                                             .Search_Type = 1});
            // Three kinds are the two from init() and the one just stored. Search type 1 with id
            // -1 lists them all, while type 0 below fetches a single kind by its id.
            QCOMPARE(all.resultSet().rowCount(), 3);
            const ProcResult one = proc::SelectCharge(db(), {.Company_ID = 0, .User_ID = user, .Charge_ID = id, .Charge_SearchString = QString(),
                                                             .Search_Type = 0});
            QCOMPARE(one.resultSet().rowCount(), 1);
            QCOMPARE(one.resultSet().value(0, QStringLiteral("Charge_BuyGL")).toString(), QStringLiteral("64.00"));
        }
        // Percentage is an output parameter. The 0.0 passed in is replaced by the 24 of the kind's
        // VAT state.
        const ProcResult p = proc::VoucherCharge_GetVatstatePercentage(db(), {.Charge_id = id, .Percentage = 0.0});
        QCOMPARE(p.output(QStringLiteral("@Percentage")).toDouble(), 24.0);
        // A store missing a required field writes nothing.
        const ProcResult missing = proc::StoreCharge(db(), {.User_id = b.user, .Charge_id = 0, .Charge_Title = QStringLiteral("Χωρίς ΦΠΑ"),
                                                            .Charge_CalculationWay_id = 0, .Charge_VatState_id = QVariant(), .Charge_Tziros = false,
                                                            .Charge_BuyGL = QString(), .Charge_SellGL = QString(), .Charge_BuyGL_Vat = QString(),
                                                            .Charge_SellGL_Vat = QString(), .Offline = false, .New_Charge_id = 0});
        QCOMPARE(missing.returnValue, -1);
        QCOMPARE(f.count(QStringLiteral("SELECT COUNT(*) FROM Charges")), 3);
    }

    void anUpgradedDatabaseKeepsItsChargesWithoutTheCompanyColumn()
    {
        // A database of its own, apart from the fixture's, built only from the scripts below 660
        // so that it still has the company column.
        test::TestDatabase old(false);
        QList<Schema::Script> before;
        for (const Schema::Script &sc : Schema::scripts())
            if (sc.version < 660)
                before << sc;
        Schema::apply(old.db(), before);
        // Without this check the test could pass on a database that never had the column.
        QVERIFY(tables::columnExists(old.db(), QStringLiteral("Charges"), QStringLiteral("Charge_Company_id")));
        // The two rows differ in company, title and Charge_Tziros. After the upgrade the second is
        // looked up by its 0, which shows that the remaining values stayed together in their row.
        old.db().exec(QStringLiteral("INSERT INTO Charges (Charge_Company_id, Charge_Title, Charge_Tziros) VALUES (1, 'Μεταφορικά', 1)"));
        old.db().exec(QStringLiteral("INSERT INTO Charges (Charge_Company_id, Charge_Title, Charge_Tziros) VALUES (2, 'Συσκευασία', 0)"));
        Schema::upgrade(old.db());
        QVERIFY(!tables::columnExists(old.db(), QStringLiteral("Charges"), QStringLiteral("Charge_Company_id")));
        QCOMPARE(old.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Charges")).toInt(), 2);
        QCOMPARE(old.db().scalar(QStringLiteral("SELECT Charge_Title FROM Charges WHERE Charge_Tziros = 0")).toString(), QStringLiteral("Συσκευασία"));
    }

    void smsReminderQueuesTheOnePartyOrTellsOfNoMobile_data()
    {
        QTest::addColumn<QString>("mobile");
        QTest::addColumn<bool>("answer");
        QTest::newRow("no mobile") << "" << true;
        QTest::newRow("mobile, yes") << "6944123456" << true;
        QTest::newRow("mobile, no") << "6944123456" << false;
    }

    void smsReminderQueuesTheOnePartyOrTellsOfNoMobile()
    {
        QFETCH(QString, mobile);
        QFETCH(bool, answer);
        // An empty mobile is written as NULL. The fixture sets no mobile for its customer, so the
        // other rows need this update as well.
        db().exec(QStringLiteral("UPDATE Customers SET Customer_CellPhone = :m WHERE Customer_id = :c"),
                  {{QStringLiteral("m"), mobile.isEmpty() ? QVariant() : QVariant(mobile)}, {QStringLiteral("c"), f.customer}});
        // Another party already in the user's queue.
        proc::Sms2SendInsert(db(), {.User_id = f.a.user, .Customer_id = QStringLiteral("<?xml version=\"1.0\" encoding=\"Windows-1253\"?><ROOT><REC ID=\"%1\" /></ROOT>")
                                                                             .arg(f.supplier)});
        QPointer<TVouchers_Create_form> form = saleForm();
        QVERIFY(form);
        DocumentSession *doc = form->documentSession();
        QVERIFY(doc->setCustomerById(f.customer));
        doc->SetCustomersValues();
        QStringList balloons;
        int asked = 0, opened = 0;
        // These hooks write into local variables by reference and replace the tray, the question
        // and the SMS window. They must be set before RemindSMS() runs.
        form->trayBalloon = [&](const QString &title, const QString &text) { balloons << title << text; };
        form->askSmsReminder = [&] {
            ++asked;
            return answer;
        };
        form->openSmsWindow = [&] { ++opened; };
        form->RemindSMS();
        const QString queue = QStringLiteral("SELECT Sms2Send_Customer_id FROM Sms2Send WHERE Sms2Send_user_id = :u ORDER BY Sms2Send_Customer_id");
        const QVariant first = db().scalar(queue, {{QStringLiteral("u"), f.a.user}});
        const int rows = f.count(QStringLiteral("SELECT COUNT(*) FROM Sms2Send WHERE Sms2Send_user_id = :u"), {{QStringLiteral("u"), f.a.user}});
        if (mobile.isEmpty()) {
            // The extra parentheses are needed: the preprocessor does not group by braces, so the
            // comma in the list would split the macro's arguments.
            QCOMPARE(balloons, (QStringList{QStringLiteral("Αποστολή SMS σε πελάτη παραστατικού"),
                                            QStringLiteral("Ο επιλεγμένος πελάτης δεν έχει καταχωρημένο Κινητό τηλέφωνο.")}));
            QCOMPARE(asked, 0);
        } else {
            QCOMPARE(asked, 1);
            QVERIFY(balloons.isEmpty());
        }
        const bool queued = !mobile.isEmpty() && answer;
        // One row is left in each case. A yes replaces the supplier queued earlier with the
        // document's customer; with no mobile, or after a no, the supplier's row stays untouched.
        QCOMPARE(rows, 1);
        QCOMPARE(first.toLongLong(), queued ? f.customer : f.supplier);
        QCOMPARE(opened, queued ? 1 : 0);
        delete form.data();
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc include has to stay below it;
// without it the meta-object code would be missing when linking.
KOVIRA_DB_TEST_MAIN(TestDocumentCharges)
#include "tdb_document_charges.moc"
