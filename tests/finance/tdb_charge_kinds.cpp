// The charges card and index, and the copies of a cheque, on the engine under test: the
// card's commands by rights, offline and state; its required fields, cancel and refused
// delete; the index's bound criteria; Bills2Copy in one transaction of the session company.
#include "core/model/criteria/Conditions.h"
#include "database/ProcedureRight.h"
#include "core/ui/grid/DataGrid.h"
#include "database/DbError.h"
#include "documents/procedures/charges/ChargeProcedures.h"
#include "documents/ui/launch/SharedOpeners.h"
#include "finance/model/BillCopies.h"
#include "finance/model/ChargeKinds.h"
#include "finance/ui/TChargesForms.h"
#include "finance/ui/TCopyBills_Form.h"
#include "finance/ui/Tbills_edit_form.h"
#include "tests/finance/ChequeFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>

using namespace kovira;
using namespace kovira::test;
using namespace kovira::test::forms;
using finance::CardState;

namespace {
// Decodes narrow literals as UTF-8, so Greek titles given as const char * compare equal to the
// text read back from the database and the forms.
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// The tests share one database and one login as Alpha's user. init() restores messages, offline
// flag and rights before each test, but rows stay: the index tests count exactly the three kinds
// made in initTestCase(), so a test that stores another kind must delete it again. Cheques do pile
// up, which is why the tests compare counts before and after.
class TestChargeKinds : public QObject, public LoggedIn {
    Q_OBJECT
    CompanyFixture m_a, m_b;
    // Ids filled in by initTestCase(). m_used is the kind a VouchersCharges row points to, so its
    // delete is refused; m_free has no such row.
    qint64 m_vat = 0, m_used = 0, m_free = 0;
    // Messages the forms would show to the user, in order, collected through their tell callbacks.
    // Tests compare the whole list, so an extra message fails them as well as a missing one.
    QStringList m_told;

    // Inserts a kind by plain SQL, past the card and its checks. An invalid tziros is stored as
    // NULL, and the calculation way is 0 for each kind made here.
    qint64 kind(const char *title, const QVariant &tziros, const char *buyGL = "")
    {
        return insertId(db(), QStringLiteral("INSERT INTO Charges (Charge_Title, Charge_CalculationWay_id, Charge_VatState_id, Charge_Tziros, Charge_BuyGL)"
                                             " VALUES (:t, 0, :v, :z, :g) RETURNING Charge_id"),
                        {{QStringLiteral("t"), u8(title)}, {QStringLiteral("v"), m_vat}, {QStringLiteral("z"), tziros}, {QStringLiteral("g"), u8(buyGL)}});
    }

    // Replaces the user's rights rather than adding to them: the old rows go first, so a right
    // left out of the list is really absent. That delete covers every form, so the cheque rights
    // have to be granted again for the copy tests.
    void setRights(const QStringList &rights)
    {
        db().exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), {{QStringLiteral("u"), m_a.user}});
        kovira::rightsChanged();
        grantFormRights(db(), m_a.user, docs::chargesRightsForm(), rights);
        grantChequeRights(db(), m_a.user);
    }

    // Builds a card that runs without a person: messages go to m_told and every question is
    // answered yes. WA_DeleteOnClose is switched off because the unique_ptr owns the form; a close
    // would otherwise delete it a second time.
    std::unique_ptr<Tcharges_edit_form> card()
    {
        auto form = std::make_unique<Tcharges_edit_form>(db(), m_session);
        form->setAttribute(Qt::WA_DeleteOnClose, false);
        form->services.tell = [this](const QString &t) { m_told << t; };
        form->services.ask = [](const QString &) { return true; };
        return form;
    }

    // Saves a picture only when KOVIRA_SHOTS names a folder. QVERIFY returns from this helper
    // alone, so after a failed save the calling test is marked failed but still runs on.
    void shot(QWidget &w, const QString &name)
    {
        const QString dir = qEnvironmentVariable("KOVIRA_SHOTS");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        QVERIFY(w.grab().save(QDir(dir).filePath(name)));
    }

    // Runs the condition and source that the finance code builds for the index, without its form,
    // and returns the matching ids. The condition carries placeholders only; their values come
    // back in binds.
    QList<qint64> search(const criteria::Values &v)
    {
        QVariantMap binds;
        const QString where = finance::chargeIndexCondition(db().dialect(), v, binds);
        const ServerModeSource src = finance::chargeIndexSource(where, binds);
        Binds b;
        // exec() takes Binds while the condition fills a QVariantMap, so each placeholder is
        // carried over under its own name.
        for (auto it = binds.constBegin(); it != binds.constEnd(); ++it)
            b.add(it.key(), it.value());
        QList<qint64> ids;
        QSqlQuery &q = db().exec(QStringLiteral("SELECT Charge_id FROM %1 WHERE %2 ORDER BY Charge_id").arg(src.fromSql, where), b);
        while (q.next())
            ids << q.value(0).toLongLong();
        return ids;
    }

    // Adds a cheque of value 100 with 5 % interest to the given company. The copies test relies on
    // that interest and on the issuer's name being carried to each copy.
    qint64 cheque(const CompanyFixture &c, const char *code)
    {
        return addBill(db(), c, c.shop1,
                       {{QStringLiteral("bill_code"), u8(code)},
                        {QStringLiteral("bill_number"), QStringLiteral("900")},
                        {QStringLiteral("bill_issuedByCustomer_Lastname"), u8("Εκδότης")},
                        {QStringLiteral("bill_value"), QStringLiteral("100")},
                        {QStringLiteral("bill_interest"), QStringLiteral("5")},
                        {QStringLiteral("bill_billstate_id"), 1}});
    }

    // Stores rows to be copied under the given user. The user's existing rows are loaded first, so
    // callers empty BillsCopy beforehand when they need exactly these. Values are typed text:
    // "70,5" with a decimal comma becomes 70.50.
    void prepareCopies(qint64 user, const QList<std::pair<const char *, const char *>> &rows)
    {
        finance::BillCopies copies(db(), user);
        copies.load();
        for (const auto &[number, value] : rows) {
            finance::BillCopyRow &r = copies.row(copies.insert());
            r.number = QString::fromUtf8(number);
            r.value = Money::fromString(QString::fromUtf8(value));
            r.stateId = 1;
            r.expiry = QDate(2027, 3, 31);
        }
        copies.store();
    }

    int bills(qint64 company)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE bill_Company_ID = :c"), {{QStringLiteral("c"), company}});
    }

private Q_SLOTS:
    // Runs once. The VAT state needs Alpha's id, and the kinds need m_vat, so the companies come
    // first, then the VAT state, then the kinds.
    void initTestCase()
    {
        Database &d = newDatabase();
        m_a = makeCompany(d, QStringLiteral("Alpha"), QStringLiteral("A"));
        m_b = makeCompany(d, QStringLiteral("Beta"), QStringLiteral("B"));
        m_vat = insertId(d, QStringLiteral("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_type, vatstate_basictype)"
                                           " VALUES (:c, 24, 'ΦΠΑ 24%', 0, 1) RETURNING vatstate_id"),
                         {{QStringLiteral("c"), m_a.company}});
        logIn(m_a);
        // The three kinds hold turnover 1, NULL and 0, and purchase accounts 64.01, 64.02 and an
        // empty text. The expected counts in indexCriteriaAreBound_data() follow from these
        // values.
        m_used = kind("Μεταφορικά", 1, "64.01");
        m_free = kind("Συσκευασία", QVariant(), "64.02");
        kind("O'Neil έξοδα", 0);
        // This row is what makes m_used a kind in use.
        db().exec(QStringLiteral("INSERT INTO VouchersCharges (vouchercharge_voucherstatic_id, vouchercharge_charge_id) VALUES (5, :k)"),
                  {{QStringLiteral("k"), m_used}});
    }
    void cleanupTestCase() { logOut(); }
    // Runs before each test and each data row, so a row that went offline or dropped rights does
    // not affect the next one.
    void init()
    {
        m_told.clear();
        m_session.Offline = false;
        setRights({QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")});
    }

    // The expected text has one place per button in the order new, delete, refresh, store: the
    // letter when the button is enabled, a dot when it is not. "n.rs" therefore means that only
    // delete is disabled.
    void cardCommandsFollowRightsOfflineAndState_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("enabled"); // n d r s
        const QStringList all{QStringLiteral("New"), QStringLiteral("Delete"), QStringLiteral("Store")};
        const int E = int(CardState::Empty), B = int(CardState::Browsing), N = int(CardState::New), D = int(CardState::Editing);
        QTest::newRow("all rights, shown") << all << false << E << "n...";
        QTest::newRow("all rights, open") << all << false << B << "ndrs";
        QTest::newRow("all rights, new") << all << false << N << "...s";
        QTest::newRow("all rights, edited") << all << false << D << "ndrs";
        // Offline, an open charge can still be refreshed, but nothing that writes is left.
        QTest::newRow("offline, open") << all << true << B << "..r.";
        QTest::newRow("offline, new") << all << true << N << "....";
        QTest::newRow("offline, shown") << all << true << E << "....";
        QTest::newRow("no Delete, open") << QStringList{QStringLiteral("New"), QStringLiteral("Store")} << false << B << "n.rs";
        // While editing, the delete button serves as cancel, yet it still needs the Delete right:
        // without it the second place stays a dot.
        QTest::newRow("no Delete, edited") << QStringList{QStringLiteral("New"), QStringLiteral("Store")} << false << D << "n.rs";
        QTest::newRow("Delete only, open") << QStringList{QStringLiteral("Delete")} << false << B << ".dr.";
        QTest::newRow("no rights, open") << QStringList{} << false << B << "..r.";
    }

    // Brings the card to the wanted state, then reads the four buttons into a text like the
    // expected one. Rights and the offline flag are set before the card is built, so it never sees
    // other values.
    void cardCommandsFollowRightsOfflineAndState()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, offline);
        QFETCH(int, state);
        QFETCH(QString, enabled);
        setRights(rights);
        m_session.Offline = offline;
        auto form = card();
        // New and Editing also start from an open charge; only Empty keeps the card as it was
        // built.
        if (state != int(CardState::Empty))
            QVERIFY(form->openCharge(int(m_free)));
        if (state == int(CardState::New)) {
            form->findChild<QPushButton *>(QStringLiteral("add_new"))->setEnabled(true); // reach New whatever the button says
            form->add_newClick();
            if (!form->commands().addNew && form->state() != CardState::New) {
                // Without the right the card cannot reach New: what it shows is Browsing.
                QCOMPARE(enabled.at(0), QLatin1Char('.'));
            }
        }
        if (state == int(CardState::Editing)) {
            auto *title = form->findChild<QLineEdit *>(QStringLiteral("Charge_Title"));
            title->setText(QStringLiteral("Μεταφορικά εξωτερικού"));
            // setText() does not fire textEdited, which Qt keeps for typing by the user. The
            // signal is sent by hand so that the card sees an edit.
            Q_EMIT title->textEdited(title->text());
            QCOMPARE(form->state(), CardState::Editing);
            QCOMPARE(form->findChild<QPushButton *>(QStringLiteral("delete_btn"))->text(), u8("Ακύρωση"));
        }
        QString shown;
        // Each letter is the first of the button's name, except that add_new gives 'n'. With
        // delete_btn alone disabled the loop yields "n", ".", "r", "s".
        for (const char *name : {"add_new", "delete_btn", "refresh_btn", "store_btn"})
            shown += form->findChild<QPushButton *>(QLatin1String(name))->isEnabled() ? QLatin1Char(name[0] == 'a' ? 'n' : name[0]) : QLatin1Char('.');
        // When the card did not reach New, its buttons belong to another state, so the four-letter
        // comparison is left out.
        if (state == int(CardState::New) && form->state() != CardState::New)
            return; // refused above
        QCOMPARE(shown, enabled);
    }

    // Walks one card through a new charge, a cancelled edit, a refused delete and a real one. Its
    // last step removes the kind it stored, which brings the table back to the three the index
    // tests count.
    void cardStoresInOrderCancelsAndKeepsAUsedKind()
    {
        auto form = card();
        form->show();
        form->add_newClick();
        QCOMPARE(form->state(), CardState::New);
        auto *title = form->findChild<QLineEdit *>(QStringLiteral("Charge_Title"));
        auto *way = form->findChild<QComboBox *>(QStringLiteral("Charge_CalculationWay_id"));
        auto *vat = form->findChild<QComboBox *>(QStringLiteral("Charge_VatState_id"));
        // Three stores, each with one more field filled in. Each stops at the first field still
        // empty, so the messages come in the order description, calculation way, VAT.
        form->store_btnClick();
        title->setText(u8("Ταχυμεταφορά"));
        form->store_btnClick();
        way->setCurrentIndex(way->findData(0));
        form->store_btnClick();
        QCOMPARE(m_told, (QStringList{u8("Παρακαλώ συμπληρώστε το πεδίο Περιγραφή."), u8("Παρακαλώ συμπληρώστε το πεδίο Τρόπος Υπολογισμού."),
                                      u8("Παρακαλώ συμπληρώστε το πεδίο Φ.Π.Α.")}));
        // The title was already typed during two of the refused stores, so a count of 0 shows that
        // they wrote no partial row.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Charges WHERE Charge_Title = :t"), {{QStringLiteral("t"), u8("Ταχυμεταφορά")}}), 0);
        vat->setCurrentIndex(vat->findData(m_vat));
        form->findChild<QCheckBox *>(QStringLiteral("Charge_Tziros"))->setChecked(true);
        form->store_btnClick();
        QCOMPARE(form->state(), CardState::Browsing);
        const qint64 id = form->chargeId();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Charges WHERE Charge_id = :i AND Charge_Tziros = 1 AND Charge_VatState_id = :v"),
                       {{QStringLiteral("i"), id}, {QStringLiteral("v"), m_vat}}),
                 1);
        shot(*form, QStringLiteral("h46-charges-card-%1.png").arg(engineName()));

        // A changed description cancelled: the stored one back, nothing written.
        title->setText(u8("Άλλο"));
        // The click on delete_btn cancels only while the card is Editing; on a charge merely open
        // it deletes. The typed-text signal therefore has to come before the click.
        Q_EMIT title->textEdited(title->text());
        form->delete_btnClick();
        QCOMPARE(title->text(), u8("Ταχυμεταφορά"));
        QCOMPARE(form->state(), CardState::Browsing);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Charges WHERE Charge_Title = :t"), {{QStringLiteral("t"), u8("Ταχυμεταφορά")}}), 1);

        // A kind documents use stays; an unused one goes.
        m_told.clear();
        QVERIFY(form->openCharge(int(m_used)));
        form->delete_btnClick();
        QCOMPARE(m_told, QStringList{finance::chargeInUseText()});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Charges WHERE Charge_id = :i"), {{QStringLiteral("i"), m_used}}), 1);
        m_told.clear();
        QVERIFY(form->openCharge(int(id)));
        form->delete_btnClick();
        QCOMPARE(m_told, QStringList{finance::chargeDeletedText()});
        QCOMPARE(form->state(), CardState::Empty);
    }

    // Expected counts refer to the three kinds of initTestCase(). Ticked finds the one with 1, and
    // cleared finds both 0 and NULL, so 1 + 2 gives the 3 of the grey state, which sets no limit.
    void indexCriteriaAreBound_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<QVariant>("value"); // text, id or tri state
        QTest::addColumn<int>("expected");   // how many kinds
        QTest::newRow("nothing: every kind") << QString() << QVariant() << 3;
        QTest::newRow("turnover grey") << QStringLiteral("Charge_Tziros") << QVariant(int(criteria::Tri::Grey)) << 3;
        QTest::newRow("turnover ticked") << QStringLiteral("Charge_Tziros") << QVariant(int(criteria::Tri::Ticked)) << 1;
        QTest::newRow("turnover cleared: 0 or empty") << QStringLiteral("Charge_Tziros") << QVariant(int(criteria::Tri::Cleared)) << 2;
        QTest::newRow("way 0") << QStringLiteral("Charge_CalculationWay_id") << QVariant(0) << 3;
        // The lower-case text finds "Μεταφορικά", so the match ignores case. It is tied to the
        // start of the title: the next row's "φορικά" sits inside the same word and finds nothing.
        QTest::newRow("description starts with") << QStringLiteral("Charge_Title") << QVariant(u8("μετα")) << 1;
        QTest::newRow("description inside does not match") << QStringLiteral("Charge_Title") << QVariant(u8("φορικά")) << 0;
        // Pasted into the SQL text, this apostrophe would end the string literal early. Passed as
        // a bound value it simply finds "O'Neil έξοδα".
        QTest::newRow("a quote") << QStringLiteral("Charge_Title") << QVariant(QStringLiteral("O'")) << 1;
        // The prefix fits 64.01 and 64.02; the third kind has an empty account.
        QTest::newRow("purchases account") << QStringLiteral("Charge_BuyGL") << QVariant(QStringLiteral("64.0")) << 2;
    }

    void indexCriteriaAreBound()
    {
        QFETCH(QString, control);
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        criteria::Values v;
        // The tri state is tested by control name first, because its values are ints too and would
        // otherwise be set as ids. The row without a control falls through to the end and sets no
        // criterion.
        if (control == QLatin1String("Charge_Tziros"))
            v.setTri(control, criteria::Tri(value.toInt()));
        else if (value.typeId() == QMetaType::Int)
            v.setId(control, value);
        else if (!control.isEmpty())
            v.setText(control, value.toString());
        QCOMPARE(search(v).size(), expected);
    }

    // Goes through the index form itself: search, focused row, opened card, then a search that
    // finds nothing.
    void indexFindsAndOpensTheCard()
    {
        auto index = std::make_unique<TChargesAdvSearch_form>(db(), m_session);
        index->setAttribute(Qt::WA_DeleteOnClose, false);
        index->tell = [this](const QString &t) { m_told << t; };
        index->show();
        // Two different values, so that swapped columns would show. They are written before the
        // refresh that reads them.
        db().exec(QStringLiteral("UPDATE Charges SET Charge_BuyGL_Vat_id = 54, Charge_SellGL_Vat_id = 55 WHERE Charge_id = :id"), {{QStringLiteral("id"), m_free}});
        qobject_cast<QLineEdit *>(index->control(QStringLiteral("Charge_Title")))->setText(u8("ΣΥΣΚ"));
        index->refresh_btnClick();
        QVERIFY(index->resultModel());
        QCOMPARE(index->resultModel()->rowCount(), 1);
        // focused() and openFocused() work on the grid's current row, so a row has to be focused
        // first.
        index->grid()->setFocusedRow(0);
        QCOMPARE(index->focused(QStringLiteral("Charge_id")).toLongLong(), m_free);
        // The ledger's two VAT columns close the results, under their captions.
        QStringList captions;
        for (int c = 0; c < index->resultModel()->columnCount(); ++c)
            captions << index->resultModel()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(captions.mid(captions.size() - 2), (QStringList{u8("ΦΠΑ Λογιστικής Αγορών"), u8("ΦΠΑ Λογιστικής Πωλήσεων")}));
        QCOMPARE(index->focused(QStringLiteral("Charge_BuyGL_Vat_id")).toLongLong(), 54);
        QCOMPARE(index->focused(QStringLiteral("Charge_SellGL_Vat_id")).toLongLong(), 55);
        // The test takes ownership of the opened card through the unique_ptr.
        std::unique_ptr<QWidget> opened(index->openFocused());
        auto *card = qobject_cast<Tcharges_edit_form *>(opened.get());
        QVERIFY(card);
        QCOMPARE(card->chargeId(), m_free);
        qobject_cast<QLineEdit *>(index->control(QStringLiteral("Charge_Title")))->setText(QStringLiteral("zzz"));
        index->refresh_btnClick();
        // Exactly one message in the list also shows that the first search, which found a row,
        // told nothing.
        QCOMPARE(m_told, QStringList{u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια")});
    }

    // Copies one cheque twice from the same prepared rows, then once more without rights.
    void copiesAreCreatedInOneTransaction()
    {
        const qint64 source = cheque(m_a, "A-100");
        db().exec(QStringLiteral("DELETE FROM BillsCopy"));
        prepareCopies(m_a.user, {{"901", "50"}, {"902", "70,5"}});
        // A row of Beta's user, waiting in the same table, must be neither loaded nor copied.
        prepareCopies(m_b.user, {{"999", "1"}});
        const int before = bills(m_a.company);
        finance::BillCopies mine(db(), m_a.user);
        mine.load();
        QCOMPARE(mine.count(), 2); // only the user's own rows
        QCOMPARE(mine.copy(source), 2);
        QCOMPARE(bills(m_a.company), before + 2);
        // The pattern needs a dash after A-100, so the source cheque itself is left out and only
        // its numbered copies are read.
        QSqlQuery &q = db().exec(QStringLiteral("SELECT bill_code, bill_number, bill_value, bill_sum, bill_issuedByCustomer_Lastname FROM Bills"
                                                " WHERE bill_Company_ID = :c AND bill_code LIKE 'A-100-%' ORDER BY bill_code"),
                                 {{QStringLiteral("c"), m_a.company}});
        // Each copy takes number and value from its prepared row, and interest and issuer from the
        // source. 50 × 1.05 gives 52.50; 70.50 × 1.05 gives 74.025, rounded up to 74.03.
        QStringList got;
        while (q.next())
            got << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(q.value(0).toString(), q.value(1).toString(), Money::fromVariant(q.value(2)).toString(2),
                            Money::fromVariant(q.value(3)).toString(2), q.value(4).toString());
        // The source's 5 % interest: total = value × (1 + 5 / 100).
        QCOMPARE(got, (QStringList{u8("A-100-1 901 50.00 52.50 Εκδότης"), u8("A-100-2 902 70.50 74.03 Εκδότης")}));
        // The rows stay for the next cheque; a second run takes the next free codes.
        mine.load();
        QCOMPARE(mine.count(), 2);
        QCOMPARE(mine.copy(source), 2);
        // The first run used the suffixes 1 and 2, so the second takes 3 and 4.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Bills WHERE bill_code = 'A-100-4'")), 1);
        // Without the cheque card's New right nothing is created.
        db().exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), {{QStringLiteral("u"), m_a.user}});
        // The rights were deleted by plain SQL, so the rights code is told before copy() checks
        // them again.
        kovira::rightsChanged();
        const int now = bills(m_a.company);
        // The refusal gives -1, which sets it apart from a number of copies created.
        QCOMPARE(mine.copy(source), -1);
        QCOMPARE(bills(m_a.company), now);
    }

    // A trigger refuses the middle one of three rows. With a good row on either side, an unchanged
    // count shows that the good insert made before the failure was rolled back too.
    void aCopyFailingHalfWayCreatesNone()
    {
        const qint64 source = cheque(m_a, "A-200");
        db().exec(QStringLiteral("DELETE FROM BillsCopy"));
        prepareCopies(m_a.user, {{"1", "10"}, {"BAD", "20"}, {"3", "30"}});
        // SQLite can raise the error inside the trigger body; PostgreSQL needs a separate trigger
        // function. There RETURN NEW lets the other rows through, since a BEFORE trigger that
        // returns NULL would skip the insert silently.
        if (db().engine() == Engine::SQLite) {
            db().execScript(QStringLiteral("CREATE TRIGGER test_bad_bill BEFORE INSERT ON Bills WHEN NEW.bill_number = 'BAD'"
                                           " BEGIN SELECT RAISE(ABORT, 'bad cheque'); END;\n"));
        } else {
            db().execScript(QStringLiteral("CREATE FUNCTION test_bad_bill() RETURNS trigger AS $$ BEGIN IF NEW.bill_number = 'BAD' THEN"
                                           " RAISE EXCEPTION 'bad cheque'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql;\n"
                                           "CREATE TRIGGER test_bad_bill BEFORE INSERT ON Bills FOR EACH ROW EXECUTE FUNCTION test_bad_bill();\n"));
        }
        // Counted after the source cheque was added, so any difference comes from the copies
        // alone.
        const int before = bills(m_a.company);
        bool failed = false;
        try {
            // The procedure is called directly, so its DbError arrives here.
            proc::Bills2Copy(db(), {.User_id = m_a.user, .CopyFrom_Bill_id = source});
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
        QCOMPARE(bills(m_a.company), before);
        // On PostgreSQL the trigger goes before the function, because the function cannot be
        // dropped while the trigger depends on it.
        db().execScript(db().engine() == Engine::SQLite ? QStringLiteral("DROP TRIGGER test_bad_bill;\n")
                                                        : QStringLiteral("DROP TRIGGER test_bad_bill ON Bills;\nDROP FUNCTION test_bad_bill();\n"));
    }

    // The session belongs to Alpha and the source cheque to Beta. A prepared row is waiting, so
    // the call does have something to copy.
    void anotherCompanysChequeIsRefused()
    {
        const qint64 foreign = cheque(m_b, "B-1");
        db().exec(QStringLiteral("DELETE FROM BillsCopy"));
        prepareCopies(m_a.user, {{"1", "10"}});
        // The sum over both companies shows a stray copy whichever of the two it was written to.
        const int before = bills(m_b.company) + bills(m_a.company);
        bool refused = false;
        try {
            proc::Bills2Copy(db(), {.User_id = m_a.user, .CopyFrom_Bill_id = foreign});
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(bills(m_b.company) + bills(m_a.company), before);
    }

    // The card's "Αντιγραφή" opens the dialog on the open cheque; "Εισαγωγή" without rows
    // creates none and closes with 1.
    void theCardOpensTheCopiesOfItsCheque()
    {
        const qint64 source = cheque(m_a, "A-300");
        db().exec(QStringLiteral("DELETE FROM BillsCopy"));
        // Collects the messages of the dialog and of the opener in one list, so their order is
        // checked as well.
        QStringList boxes;
        launch::OpenContext ctx;
        ctx.inform = [&boxes](const QString &t) { boxes << t; };
        docs::SharedOpeners openers(db(), m_session, ctx);
        // The shared instance is a plain pointer to a local object. It is set back to null after
        // the trigger, before openers goes out of scope.
        docs::SharedOpeners::setInstance(&openers);
        int seen = 0;
        // The driver is in place before the action is triggered, because the dialog has to be
        // answered while trigger() is still running. Its cast passes over any other window.
        ModalDriver driver([&](QWidget *w) {
            if (auto *copy = qobject_cast<TCopyBills_Form *>(w)) {
                ++seen;
                copy->tell = [&boxes](const QString &t) { boxes << t; };
                QCOMPARE(copy->Get_Bill_id(), int(source));
                shot(*copy, QStringLiteral("h46-cheque-copies-%1.png").arg(engineName()));
                ModalDriver::click(w, QStringLiteral("import_btn"));
            }
        });
        Tbills_edit_form card(db(), m_session);
        // The card lives on the stack, so Qt must not delete it on close.
        card.setAttribute(Qt::WA_DeleteOnClose, false);
        card.show();
        QVERIFY(card.openBill(int(source)));
        QAction *copy = card.findChild<QAction *>(QStringLiteral("copybill"));
        QVERIFY(copy);
        QVERIFY(copy->isEnabled());
        const int before = bills(m_a.company);
        copy->trigger();
        docs::SharedOpeners::setInstance(nullptr);
        // Checks inside the driver run only if the dialog appeared; this count proves that it did,
        // and only once.
        QCOMPARE(seen, 1);
        QCOMPARE(boxes, (QStringList{u8("Αριθμός αξιογράφων που δημιουργήθηκαν :  0"), docs::SharedOpeners::copiesDoneMessage()}));
        QCOMPARE(bills(m_a.company), before);
    }
};

// The class with Q_OBJECT is declared in this source file, so the generated moc code has to be
// included after it.
KOVIRA_DB_TEST_MAIN(TestChargeKinds)
#include "tdb_charge_kinds.moc"
