// The insurer master without widgets, on both engines: the enabling of its actions, the
// store's checks and its one transaction, the child lists and their deletes, two users on
// one insurer, two companies sharing it, and the protected credentials.
#include "core/model/session/Session.h"
#include "database/Procedure.h"
#include "documents/model/save/VoucherAdds.h"
#include "documents/procedures/save/ProblemProcedures.h"
#include "optics/model/InsurerCredentials.h"
#include "optics/model/InsurersCard.h"
#include "reference/procedures/tables/InsurerGroups.h"
#include "tests/parties/PartiesFixture.h"
#include "tests/support/TestMain.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace kovira;
using namespace kovira::optics;

namespace {
// Decodes the literal as UTF-8; the Greek titles and messages compared below would not survive a
// Latin-1 reading.
QString s(const char *t) { return QString::fromUtf8(t); }
}

// The slots share one database and run in the order they are declared, so insurers and their rows
// pile up. A title may exist once, therefore a test gives its insurer a title of its own, and
// data-driven tests add the row's tag to it. Checks that count a whole table compare with a count
// taken before. Some tests go through InsurersCard as the window would; others call the procedures
// directly, to show that the refusals do not depend on the card.
class TestInsurers : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> m_tdb;
    // Two companies in one database: most tests work as A, while B shows what a neighbour may see
    // and change.
    test::CompanyFixture a, b;
    // The customer group of A and that of B. A company may give an insurer its own group but not
    // the other's.
    qint64 groupA = 0, groupB = 0;
    qint64 viewer = 0; // a user of A without the form's writing rights
    // Sessions of A's user, of B's user and of the viewer, who belongs to A as well.
    Session sa, sb, sv;
    QTemporaryDir m_dir;
    // Path of the key file inside m_dir. It is just a path at first: the file comes into being
    // when a password is stored or a test creates it.
    QString m_key;
    Database &db() { return m_tdb->db(); }

    // A null scalar converts to 0, so this also serves for MAX queries that may find no row.
    qint64 count(const QString &sql, const Binds &b = {}) { return db().scalar(sql, b).toLongLong(); }

    // Inserts directly and returns the new id; the title is not checked here.
    qint64 group(qint64 company, const QString &title)
    {
        return test::insertId(db(), s("INSERT INTO CustomersGroups (CustomerGroup_company_id, CustomerGroup_title) VALUES (:c, :t) RETURNING CustomerGroup_id"),
                              {{s("c"), company}, {s("t"), title}});
    }
    // Products belong to one company, which is what the contract tests rely on: the same search
    // must not find a neighbour's product.
    qint64 product(qint64 company, const QString &code, const QString &title)
    {
        return test::insertId(db(), s("INSERT INTO Products (product_company_id, product_code, product_title) VALUES (:c, :k, :t) RETURNING product_id"),
                              {{s("c"), company}, {s("k"), code}, {s("t"), title}});
    }
    // Fills in the session fields by hand, with no login. The user is passed separately because
    // the viewer is not the fixture's own user.
    static void session(Session &ses, const test::CompanyFixture &f, qint64 user)
    {
        ses.Company_ID = int(f.company);
        ses.User_ID = int(user);
        ses.User_Shop_Id = QString::number(f.shop1);
    }
    // A fresh card holds nothing from an earlier one, so loading through it shows what the
    // database has. Rights come from the tables, and the key file is pointed into the temporary
    // folder before the card is used.
    std::unique_ptr<InsurersCard> card(Session &ses)
    {
        auto c = std::make_unique<InsurersCard>(db(), ses);
        c->loadRights();
        c->setKeyFile(m_key);
        return c;
    }
    // A stored insurer of company A's user, with A's group.
    qint64 insurer(const QString &title)
    {
        // Goes through the card and not an INSERT, so the insurer gets its group the way a user's
        // would, in the row that belongs to company A.
        auto c = card(sa);
        c->beginNew();
        c->setField(s("Insurance_Title"), title);
        c->setField(s("Insurance_CustomerGroup_id"), groupA);
        // QVERIFY returns without a value and cannot be used in a function that returns an id. The
        // run is aborted here, since a test without its insurer would fail later for a misleading
        // reason.
        const InsurerMessage m = c->store();
        if (!m.ok())
            qFatal("insurer not stored: %s", qPrintable(m.big));
        return c->id();
    }
    // Calls the procedure without the card's own checks. Row 0 asks for a new row, whose id comes
    // back in @New_Row_id; another number names the row to change. The parent is the insurer's id,
    // except for classes, where it is the policy's.
    ProcResult storeChild(qint64 user, InsurerList list, qint64 parent, const QVariantMap &values, qint64 row = 0)
    {
        return db().call(s("Store_InsuranceChild"),
                         {{s("@User_id"), user}, {s("@List"), int(list)}, {s("@Parent_id"), parent}, {s("@Row_id"), row}, {s("@Values"), values}});
    }
    // Encodes in memory a picture of one colour, which compresses well: even a very wide one stays
    // small in bytes.
    static QByteArray png(int w, int h)
    {
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "PNG");
        return bytes;
    }
    // Overwrites a file of the same name. It is closed when f goes out of scope, so the reader of
    // the returned path finds the complete contents.
    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile f(path);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return path;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_tdb = std::make_unique<test::TestDatabase>();
        a = test::makeCompany(db(), s("Εταιρεία Α"), s("A"));
        b = test::makeCompany(db(), s("Εταιρεία Β"), s("B"));
        groupA = group(a.company, s("Ασφαλισμένοι Α"));
        groupB = group(b.company, s("Ασφαλισμένοι Β"));
        // A's user may also show passwords. B's user is granted the same rights without that one,
        // and the viewer is granted nothing.
        const QStringList all{s("New"), s("Delete"), s("Store"), s("ShowPassword")};
        test::grantFormRights(db(), a.user, insurersFormName(), all);
        test::grantFormRights(db(), b.user, insurersFormName(), {s("New"), s("Delete"), s("Store")});
        viewer = test::insertId(db(), s("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                        " Security_User_shop_id) VALUES (:c, 'viewer', 'x', :s) RETURNING Security_User_id"),
                                {{s("c"), a.company}, {s("s"), a.shop1}});
        // The sessions copy plain ids, so they can be filled only after the companies and the
        // viewer exist.
        session(sa, a, a.user);
        session(sb, b, b.user);
        session(sv, a, viewer);
        m_key = m_dir.filePath(s("insurers.key"));
    }

    // ---- Enabling ---------------------------------------------------------------------------

    void enablingMatrix_data()
    {
        // The expected value is computed in the data, so the test body needs no rule of its own.
        QTest::addColumn<bool>("requested");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("offline");
        QTest::addColumn<bool>("enabled");
        // Two values for three conditions make eight rows. Just one of them, requested 1, right 1,
        // offline 0, expects the actions to be enabled.
        for (bool requested : {false, true})
            for (bool granted : {false, true})
                for (bool offline : {false, true})
                    QTest::addRow("requested %d right %d offline %d", requested, granted, offline)
                        << requested << granted << offline << (requested && granted && !offline);
    }
    void enablingMatrix()
    {
        QFETCH(bool, requested);
        QFETCH(bool, granted);
        QFETCH(bool, offline);
        QFETCH(bool, enabled);
        // A copy, because setting Offline on the shared session would carry over into the tests
        // that follow.
        Session ses = sa;
        ses.Offline = offline;
        InsurersCard c(db(), ses);
        // Rows of type 2 grant actions by name. They are handed to the card directly in place of
        // loadRights, so the rights in the tables play no part.
        QList<RightRow> rows;
        for (const char *name : {"New", "Delete", "Store"})
            rows << RightRow{2, granted, s(name)};
        c.applyRights(rows);
        // The four requests are given the same value, so a single row of data checks add, remove,
        // store and refresh together.
        const InsurersCard::Actions act = c.enabled(requested, requested, requested, requested);
        QCOMPARE(act.add, enabled);
        QCOMPARE(act.remove, enabled);
        QCOMPARE(act.store, enabled);
        QCOMPARE(act.refresh, requested); // refresh follows the request alone
    }

    void pageVisibility_data()
    {
        // Rows of type 3 speak of pages, with the page number as text. The two pages differ in
        // what silence means: page 4 stays hidden until a true row shows it, page 2 stays visible
        // until a false row hides it.
        QTest::addColumn<QList<RightRow>>("rows");
        QTest::addColumn<int>("page");
        QTest::addColumn<bool>("visible");
        QTest::newRow("contracts hidden with no row") << QList<RightRow>{} << 4 << false;
        QTest::newRow("contracts shown by a true row") << QList<RightRow>{{3, true, s("4")}} << 4 << true;
        QTest::newRow("contracts kept hidden by a false row") << QList<RightRow>{{3, false, s("4")}} << 4 << false;
        QTest::newRow("policies shown with no row") << QList<RightRow>{} << 2 << true;
        QTest::newRow("policies hidden by a false row") << QList<RightRow>{{3, false, s("2")}} << 2 << false;
        QTest::newRow("a type-2 row is no page") << QList<RightRow>{{2, true, s("4")}} << 4 << false;
    }
    void pageVisibility()
    {
        QFETCH(QList<RightRow>, rows);
        QFETCH(int, page);
        QFETCH(bool, visible);
        // loadRights is left out on purpose, so that the rows of the data are the only ones the
        // card knows.
        InsurersCard c(db(), sa);
        c.applyRights(rows);
        QCOMPARE(c.pageVisible(page), visible);
    }

    // The states ask for what they may do: empty only New, a new insurer only Store.
    void statesRequestTheirActions()
    {
        // Walks one card through its states: Empty, New, Browsing, Editing and back to Browsing.
        // The order matters, as each step starts from the state the last one reached.
        auto c = card(sa);
        QCOMPARE(c->state(), InsurersCard::State::Empty);
        QVERIFY(c->actions().add && !c->actions().store && !c->actions().refresh);
        c->beginNew();
        QCOMPARE(c->state(), InsurersCard::State::New);
        QVERIFY(!c->actions().add && !c->actions().remove && c->actions().store);
        // The id can be shown before the insurer is stored, so it is a forecast; the child pages
        // stay closed because no insurer row exists yet for their rows to belong to.
        QVERIFY(c->predictedId() > 0);
        QVERIFY(!c->childPagesEnabled());
        c->setField(s("Insurance_Title"), s("Κατάσταση Α.Ε."));
        c->setField(s("Insurance_CustomerGroup_id"), groupA);
        QVERIFY(c->store().ok());
        QCOMPARE(c->state(), InsurersCard::State::Browsing);
        QVERIFY(c->actions().add && c->actions().remove && c->actions().refresh && c->actions().store);
        // Setting a single field is enough to turn Browsing into Editing.
        c->setField(s("Insurance_Website"), s("https://example.org"));
        QCOMPARE(c->state(), InsurersCard::State::Editing);
        QVERIFY(c->hasUnstoredChanges());
        // Cancel goes back to the stored values. The website was not stored, so it must be empty
        // again and not keep the typed address.
        c->cancel();
        QCOMPARE(c->state(), InsurersCard::State::Browsing);
        QVERIFY(c->field(s("Insurance_Website")).toString().isEmpty());
    }

    // ---- Store checks ------------------------------------------------------------------------

    void storeChecksInOrder_data()
    {
        // The code column gives the first check that fails, since store reports one problem at a
        // time.
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("withGroup");
        QTest::addColumn<bool>("rename"); // the title typed over a stored insurer's
        QTest::addColumn<int>("code");
        // Both title and group are missing here. The expected code is the one for the title, which
        // fixes the order of the two checks.
        QTest::newRow("no title, no group: the title first") << QString() << false << false << int(InsurerNoTitle);
        QTest::newRow("blanks are no title") << s("   ") << true << false << int(InsurerNoTitle);
        QTest::newRow("no group") << s("Νέα Ασφάλεια") << false << false << int(InsurerNoGroup);
        // Titles are compared without regard to case or accents: "ΥΓΕΙΑ ΠΛUS" and "υγεια πλus"
        // both count as "Υγεία Πλus". The title mixes Greek and Latin letters, so the folding has
        // to work for both.
        QTest::newRow("same title") << s("Υγεία Πλus") << true << false << int(InsurerDuplicateTitle);
        QTest::newRow("other letter case") << s("ΥΓΕΙΑ ΠΛUS") << true << false << int(InsurerDuplicateTitle);
        QTest::newRow("without accents") << s("υγεια πλus") << true << false << int(InsurerDuplicateTitle);
        // The duplicate check must also run for an existing insurer, and must look at the others'
        // titles.
        QTest::newRow("a rename to another's title") << s("υγεία πλus") << true << true << int(InsurerDuplicateTitle);
        QTest::newRow("a title of its own") << s("Ζωή και Υγεία") << true << false << int(InsurerStored);
        QTest::newRow("a rename to a free title") << s("Ζωή Νέα") << true << true << int(InsurerStored);
    }
    void storeChecksInOrder()
    {
        QFETCH(QString, title);
        QFETCH(bool, withGroup);
        QFETCH(bool, rename);
        QFETCH(int, code);
        // The data rows store the same titles again and again, and a title left from the previous
        // row would be refused as a duplicate. The group rows, which name an insurer, go before
        // the insurers themselves.
        db().exec(s("DELETE FROM InsurancesCompaniesGroups"));
        db().exec(s("DELETE FROM Insurances"));
        insurer(s("Υγεία Πλus"));
        const qint64 other = rename ? insurer(s("Άλλη Ασφάλεια")) : 0;
        // Counted after the preparation: 1 for a new insurer, 2 when another one is there to be
        // renamed.
        const qint64 before = count(s("SELECT COUNT(*) FROM Insurances"));
        auto c = card(sa);
        if (rename)
            QVERIFY(c->load(other));
        else
            c->beginNew();
        c->setField(s("Insurance_Title"), title);
        // A row without a group sets the field to null explicitly, so the outcome does not depend
        // on what a new card starts with.
        if (withGroup)
            c->setField(s("Insurance_CustomerGroup_id"), groupA);
        else
            c->setField(s("Insurance_CustomerGroup_id"), QVariant());
        const InsurerMessage m = c->store();
        QCOMPARE(m.code, code);
        if (code == InsurerStored) {
            // A new insurer adds one row, 1 to 2; a rename changes a row in place and the count
            // stays at 2.
            QCOMPARE(count(s("SELECT COUNT(*) FROM Insurances")), before + (rename ? 0 : 1));
            QCOMPARE(c->field(s("Insurance_Title")).toString(), title);
            return;
        }
        // A refusal must come with a text for the user, leave the table as it was and keep what
        // was typed, so that the user can correct it and store again.
        QVERIFY(!m.big.isEmpty());
        QCOMPARE(count(s("SELECT COUNT(*) FROM Insurances")), before);
        if (rename)
            QCOMPARE(db().scalar(s("SELECT Insurance_Title FROM Insurances WHERE Insurance_id = :i"), {{s("i"), other}}).toString(), s("Άλλη Ασφάλεια"));
        QCOMPARE(c->field(s("Insurance_Title")).toString(), title); // the typed values stay
    }

    void storeMessages()
    {
        // The same card is used for both attempts: after the refusal for the title it can be
        // completed and stored again, and so reaches the check of the group.
        auto c = card(sa);
        c->beginNew();
        InsurerMessage m = c->store();
        QCOMPARE(m.big, s("Δεν έχει συμπληρωθεί ο τίτλος."));
        QCOMPARE(m.small, s("Ο τίτλος της ασφάλειας είναι απαραίτητος για την καταχώρηση της."));
        c->setField(s("Insurance_Title"), s("Μηνύματα"));
        m = c->store();
        QCOMPARE(m.big, s("Δεν έχει συμπληρωθεί Γκρουπ Πελατών"));
    }

    // Without the Store (or for a new one the New) right the procedure refuses, whatever
    // the form enables.
    void procedureChecksTheRights_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new insurer") << false;
        QTest::newRow("existing insurer") << true;
    }
    void procedureChecksTheRights()
    {
        QFETCH(bool, existing);
        // The tag makes the title unique for the data row. Id 0 asks the procedure for a new
        // insurer, which needs the New right; an existing id needs Store.
        const qint64 id = existing ? insurer(s("Δικαιώματα %1").arg(QTest::currentDataTag())) : 0;
        const qint64 before = count(s("SELECT COUNT(*) FROM Insurances"));
        // Called as the viewer with values that are otherwise complete, so the missing right is
        // the only reason left for a refusal.
        const ProcResult r = db().call(s("Store_Insurance"), {{s("@User_id"), viewer},
                                                              {s("@Insurance_id"), id},
                                                              {s("@Values"), QVariantMap{{s("Insurance_Title"), s("Από θεατή")},
                                                                                         {s("Insurance_CustomerGroup_id"), groupA}}}});
        QCOMPARE(r.returnValue, int(InsurerNoRight));
        QCOMPARE(count(s("SELECT COUNT(*) FROM Insurances")), before);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Insurances WHERE Insurance_Title = 'Από θεατή'")), 0);
        // The contact is stored by A's own user, to give the viewer an existing row to try to
        // delete.
        const qint64 contact = existing ? storeChild(a.user, InsurerList::Contacts, id, {{s("InsuranceContact_Name"), s("Επαφή")}})
                                               .output(s("@New_Row_id")).toLongLong()
                                         : 0;
        if (existing) {
            // The codes for a missing right differ: the child procedures return 0, while
            // Delete_Insurance returns -1, because its 0 already means that a document names the
            // insurer.
            QCOMPARE(storeChild(viewer, InsurerList::Contacts, id, {{s("InsuranceContact_Name"), s("Άλλη")}}).returnValue, 0);
            QCOMPARE(db().call(s("Delete_InsuranceContact"), {{s("@User_id"), viewer}, {s("@InsuranceContact_id"), contact}}).returnValue, 0);
            QCOMPARE(db().call(s("Delete_Insurance"), {{s("@User_id"), viewer}, {s("@Insurance_id"), id}}).returnValue, -1);
            // The return value alone would not prove that nothing happened, so the row is looked
            // for as well.
            QCOMPARE(count(s("SELECT COUNT(*) FROM InsurancesContacts WHERE InsuranceContact_id = :k"), {{s("k"), contact}}), 1);
        }
    }

    // Two connections read one insurer; the second store fails with nothing of it written.
    void secondStoreOfOneInsurerFails()
    {
        // Both cards load the insurer before either stores it. The first store then makes what the
        // second card has read out of date.
        const qint64 id = insurer(s("Ταυτόχρονη"));
        auto first = card(sa);
        QVERIFY(first->load(id));
        // A connection of its own makes the second card behave like another workstation.
        auto other = m_tdb->connect();
        InsurersCard second(*other, sa);
        second.loadRights();
        QVERIFY(second.load(id));
        first->setField(s("Insurance_Website"), s("https://first.example"));
        QVERIFY(first->store().ok());
        // Three different changes are pending, one of them a typed supervisor code, so that a
        // partial write would show in at least one column.
        second.setField(s("Insurance_Website"), s("https://second.example"));
        second.setField(s("Insurance_ProviderCode"), s("P-2"));
        second.setTypedSupervisorCode(s("Δεύτερος"));
        const InsurerMessage m = second.store();
        QCOMPARE(m.code, int(InsurerChanged));
        QCOMPARE(m.big, InsurerText::Changed);
        // The card stays in Editing: the typed values are not thrown away by the refusal.
        QCOMPARE(second.state(), InsurersCard::State::Editing);
        // The first user's website stands, and the two other columns are still null.
        QCOMPARE(db().scalar(s("SELECT Insurance_Website FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).toString(), s("https://first.example"));
        QVERIFY(db().scalar(s("SELECT Insurance_ProviderCode FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).isNull());
        QVERIFY(db().scalar(s("SELECT Insurance_SupervisorCode FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).isNull());
        // After a refresh the change goes through.
        second.refresh();
        // The refreshed card has read the first user's change, so its store is no longer based on
        // an old row.
        second.setField(s("Insurance_ProviderCode"), s("P-2"));
        QVERIFY(second.store().ok());
    }

    // The card's pending child rows go with the card in its one transaction: a refused row
    // keeps the card's change out too.
    void childRowsGoInTheStoresTransaction()
    {
        // Fills the card and four child lists with pending rows. One of them is wrong, so the
        // single store must either write the whole set or nothing.
        const qint64 id = insurer(s("Μία Συναλλαγή"));
        auto c = card(sa);
        QVERIFY(c->load(id));
        c->setField(s("Insurance_Website"), s("https://one.example"));
        // addRow returns the index of the pending row, which the following calls use to address
        // it. An empty text from setChildValue means that the value was accepted.
        const int p1 = c->addRow(InsurerList::Policies);
        QVERIFY(c->setChildValue(InsurerList::Policies, p1, s("InsurancePolicy_Number"), s("Π-1")).isEmpty());
        c->setChildValue(InsurerList::Policies, p1, s("InsurancePolicy_ExpirationDate"), QDate(2030, 6, 30));
        c->setChildValue(InsurerList::Policies, p1, s("InsurancePolicy_Inactive"), true);
        const int dd = c->addRow(InsurerList::Dispatched);
        c->setChildValue(InsurerList::Dispatched, dd, s("InsuranceDispatchedDocument_Date"), QDate(2026, 3, 1));
        c->setChildValue(InsurerList::Dispatched, dd, s("InsuranceDispatchedDocument_InvoiceNumberTotal"), QVariant::fromValue(Money::fromString(s("125.50"))));
        const int k = c->addRow(InsurerList::Contacts);
        c->setChildValue(InsurerList::Contacts, k, s("InsuranceContact_Name"), s("Μαρία"));
        const int br = c->addRow(InsurerList::BranchCodes);
        c->setChildValue(InsurerList::BranchCodes, br, s("InsuranceBranchCode_Shop_id"), b.shop1); // another company's shop
        // A shop of another company is not a case the card answers with a message; it reaches the
        // caller as a DbError.
        QVERIFY_THROWS_EXCEPTION(DbError, c->store());
        // The website, the policy and the contact were all valid, yet none may be found: the
        // failure of the branch code has to undo them too.
        QVERIFY(db().scalar(s("SELECT Insurance_Website FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).isNull());
        QCOMPARE(count(s("SELECT COUNT(*) FROM InsurancesPolicies WHERE InsurancePolicy_Insurance_id = :i"), {{s("i"), id}}), 0);
        QCOMPARE(count(s("SELECT COUNT(*) FROM InsurancesContacts WHERE InsuranceContact_Insurance_id = :i"), {{s("i"), id}}), 0);
        // Only the wrong cell is corrected. The other pending rows are still in the card after the
        // exception, so the second store writes them without their being typed again.
        c->setChildValue(InsurerList::BranchCodes, br, s("InsuranceBranchCode_Shop_id"), a.shop1);
        QVERIFY(c->store().ok());
        QCOMPARE(count(s("SELECT COUNT(*) FROM InsurancesPolicies WHERE InsurancePolicy_Insurance_id = :i"), {{s("i"), id}}), 1);
        QCOMPARE(count(s("SELECT COUNT(*) FROM InsurancesContacts WHERE InsuranceContact_Insurance_id = :i"), {{s("i"), id}}), 1);
        QCOMPARE(c->list(InsurerList::BranchCodes)->rowCount(), 1);
        // Reads back a date, a flag and an amount, the types most likely to change on their way
        // through the database. The amount is compared as text with two decimals, 125.50.
        GridTableModel *pm = c->list(InsurerList::Policies);
        QCOMPARE(pm->value(0, pm->columnIndex(s("InsurancePolicy_ExpirationDate"))).toDate(), QDate(2030, 6, 30));
        QCOMPARE(pm->value(0, pm->columnIndex(s("InsurancePolicy_Inactive"))).toBool(), true);
        GridTableModel *dm = c->list(InsurerList::Dispatched);
        QCOMPARE(dm->value(0, dm->columnIndex(s("InsuranceDispatchedDocument_Date"))).toDate(), QDate(2026, 3, 1));
        QCOMPARE(Money::fromVariant(dm->value(0, dm->columnIndex(s("InsuranceDispatchedDocument_InvoiceNumberTotal")))).toString(2), s("125.50"));
        // A stored policy takes classes once focused; a new one shows none.
        c->focusPolicy(0);
        QVERIFY(c->classesEnabled());
        const int cl = c->addRow(InsurerList::Classes);
        QVERIFY(cl >= 0);
        c->setChildValue(InsurerList::Classes, cl, s("InsurancePolicyClass_Title"), s("Κλάση Α"));
        QVERIFY(c->store().ok());
        QVERIFY(c->classesEnabled()); // the stored policy stays focused
        QCOMPARE(c->list(InsurerList::Classes)->rowCount(), 1);
        // The new policy has no id yet for a class to refer to. addRow answers -1 and adds
        // nothing, so a caller has to check the index before using it.
        const int p2 = c->addRow(InsurerList::Policies);
        c->focusPolicy(p2);
        QVERIFY(!c->classesEnabled());
        QCOMPARE(c->addRow(InsurerList::Classes), -1);
    }

    // ---- Child lists ---------------------------------------------------------------------------

    void policyNumbersPerInsurer()
    {
        // The rule on numbers is per insurer, so it takes two insurers to show both sides of it.
        const qint64 one = insurer(s("Πολιτικές Ένα")), two = insurer(s("Πολιτικές Δύο"));
        QCOMPARE(storeChild(a.user, InsurerList::Policies, one, {{s("InsurancePolicy_Number"), s("100")}}).returnValue, 1);
        // The same number under another insurer is accepted; again under the first, refused.
        QCOMPARE(storeChild(a.user, InsurerList::Policies, two, {{s("InsurancePolicy_Number"), s("100")}}).returnValue, 1);
        // The blanks around the number do not make it a different one: " 100 " is refused just as
        // "100" would be.
        QCOMPARE(storeChild(a.user, InsurerList::Policies, one, {{s("InsurancePolicy_Number"), s(" 100 ")}}).returnValue, int(InsurerDuplicatePolicy));
        // Empty numbers are no numbers: several may stay empty.
        QCOMPARE(storeChild(a.user, InsurerList::Policies, one, {{s("InsurancePolicy_Number"), QString()}}).returnValue, 1);
        // A null text and an empty one are both tried; neither counts as a duplicate of the other.
        QCOMPARE(storeChild(a.user, InsurerList::Policies, one, {{s("InsurancePolicy_Number"), s("")}}).returnValue, 1);
        auto c = card(sa);
        QVERIFY(c->load(one));
        // The card makes the same check while the number is typed and answers with the text to
        // show, so the user need not wait for the store to be refused.
        const int row = c->addRow(InsurerList::Policies);
        QCOMPARE(c->setChildValue(InsurerList::Policies, row, s("InsurancePolicy_Number"), s("100")), InsurerText::PolicyUnique);
        QVERIFY(c->setChildValue(InsurerList::Policies, row, s("InsurancePolicy_Number"), s("101")).isEmpty());
    }

    void contractProductCodes_data()
    {
        // For choice, -1 means the dialog must not appear, 0 that it is cancelled, and 1 or more
        // is the place of the chosen frame counted from 1.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<qint64>("choice"); // what the pick dialog answers (-1: not asked)
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("title");
        QTest::newRow("no match") << s("ΚΑΝΕΝΑ") << qint64(-1) << InsurerText::NoProduct << QString() << QString();
        QTest::newRow("one match fills without a dialog") << s("ΦΑΚ-ΜΟΝΟ") << qint64(-1) << QString() << s("ΦΑΚ-ΜΟΝΟ") << s("Φακός μόνος");
        // The typed text is part of two codes, ΣΚΕΛ-1 and ΣΚΕΛ-2, so the card has to ask. Choice 2
        // stands for the second.
        QTest::newRow("many: the chosen one") << s("ΣΚΕΛ") << qint64(2) << QString() << s("ΣΚΕΛ-2") << s("Σκελετός 2");
        // After a cancel the text stays in the cell with no title and no product id; it is not an
        // error.
        QTest::newRow("many: cancel keeps the typed text") << s("ΣΚΕΛ") << qint64(0) << QString() << s("ΣΚΕΛ") << QString();
        QTest::newRow("empty is accepted as it is") << QString() << qint64(-1) << QString() << QString() << QString();
    }
    void contractProductCodes()
    {
        QFETCH(QString, typed);
        QFETCH(qint64, choice);
        QFETCH(QString, refusal);
        QFETCH(QString, code);
        QFETCH(QString, title);
        // Static, because the method runs once for each data row. The products are made in the
        // first run alone; made again, ΦΑΚ-ΜΟΝΟ would have two matches and the card would ask.
        static qint64 insurerId = 0;
        static QList<qint64> frames;
        if (insurerId == 0) {
            insurerId = insurer(s("Συμβόλαια"));
            product(a.company, s("ΦΑΚ-ΜΟΝΟ"), s("Φακός μόνος"));
            frames << product(a.company, s("ΣΚΕΛ-1"), s("Σκελετός 1")) << product(a.company, s("ΣΚΕΛ-2"), s("Σκελετός 2"));
            product(b.company, s("ΚΑΝΕΝΑ"), s("Του Β")); // another company's product is no match
        }
        auto c = card(sa);
        QVERIFY(c->load(insurerId));
        bool asked = false;
        // Stands in for the pick dialog and notes that it was called. Choice 2 returns
        // frames.at(1), the id of ΣΚΕΛ-2; 0 is the answer of a cancelled dialog.
        c->setProductChooser([&](const QString &) {
            asked = true;
            return choice > 0 ? frames.at(int(choice) - 1) : qint64(0);
        });
        const int row = c->addRow(InsurerList::Contracts);
        // The comparison covers both outcomes: an empty refusal means the text was accepted.
        QCOMPARE(c->setChildValue(InsurerList::Contracts, row, s("InsuranceContract_Product_Code"), typed), refusal);
        QCOMPARE(asked, choice >= 0);
        GridTableModel *m = c->list(InsurerList::Contracts);
        QCOMPARE(m->value(row, m->columnIndex(s("InsuranceContract_Product_Code"))).toString(), code);
        QCOMPARE(m->value(row, m->columnIndex(s("InsuranceContract_Product_Title"))).toString(), title);
        // The product id is expected exactly where a title was filled in, so a row cannot show a
        // title without being linked to its product.
        QCOMPARE(m->value(row, m->columnIndex(s("InsuranceContract_Product_ID"))).toLongLong() > 0, !title.isEmpty());
    }

    void shopImportTwice()
    {
        // The import adds a branch code for each shop of the session's company that has none yet.
        // The fixture has two shops, so the first call returns 2 and the second 0.
        const qint64 id = insurer(s("Καταστήματα"));
        auto ca = card(sa);
        QVERIFY(ca->load(id));
        QCOMPARE(ca->importShops(), 2);
        QCOMPARE(ca->importShops(), 0);
        QCOMPARE(ca->list(InsurerList::BranchCodes)->rowCount(), 2);
        auto cb = card(sb);
        // B opens the same insurer after A's import. If A's rows counted for it, the import that
        // follows could not be told apart from A's.
        QVERIFY(cb->load(id));
        QCOMPARE(cb->list(InsurerList::BranchCodes)->rowCount(), 0); // only its own shops' codes
        QCOMPARE(cb->importShops(), 2);
        QCOMPARE(cb->importShops(), 0);
        // The table holds the codes of both companies, 2 and 2, although each card shows just its
        // own.
        QCOMPARE(count(s("SELECT COUNT(*) FROM InsurancesBranchesCodes WHERE InsuranceBranchCode_Insurance_id = :i"), {{s("i"), id}}), 4);
        GridTableModel *m = cb->list(InsurerList::BranchCodes);
        QCOMPARE(m->rowCount(), 2);
        // The order of the rows is not assumed; it is enough that each belongs to one of B's
        // shops.
        for (int r = 0; r < m->rowCount(); ++r)
            QVERIFY(QList<qint64>({b.shop1, b.shop2}).contains(m->value(r, m->columnIndex(s("InsuranceBranchCode_Shop_id"))).toLongLong()));
        // An imported row starts with the shop's name as its code, for the user to replace.
        QCOMPARE(m->value(0, m->columnIndex(s("InsuranceBranchCode_Code"))).toString(), m->value(0, m->columnIndex(s("shop_name"))).toString());
    }

    void deleteReturnCodes_data()
    {
        // Code 1 means deleted. A policy named by a document answers 0 and a sub-company named by
        // a policy answers 2, each with a message of its own.
        QTest::addColumn<int>("list");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("contact") << int(InsurerList::Contacts) << false << 1 << InsurerText::RowDeleted;
        QTest::newRow("policy with classes") << int(InsurerList::Policies) << false << 1 << InsurerText::RowDeleted;
        QTest::newRow("policy of a document") << int(InsurerList::Policies) << true << 0 << InsurerText::PolicyInUse;
        QTest::newRow("class") << int(InsurerList::Classes) << false << 1 << InsurerText::RowDeleted;
        QTest::newRow("sub-company") << int(InsurerList::Subs) << false << 1 << InsurerText::RowDeleted;
        QTest::newRow("sub-company of a policy") << int(InsurerList::Subs) << true << 2 << InsurerText::SubInUse;
        QTest::newRow("contract") << int(InsurerList::Contracts) << false << 1 << InsurerText::RowDeleted;
        QTest::newRow("branch code") << int(InsurerList::BranchCodes) << false << 1 << InsurerText::RowDeleted;
        QTest::newRow("dispatched document") << int(InsurerList::Dispatched) << false << 1 << InsurerText::RowDeleted;
    }
    void deleteReturnCodes()
    {
        QFETCH(int, list);
        QFETCH(bool, inUse);
        QFETCH(int, code);
        QFETCH(QString, message);
        const auto l = InsurerList(list);
        // One row is made in each child list for every data row, so that the list under test holds
        // exactly one and index 0 is certain to be it.
        const qint64 id = insurer(s("Διαγραφές %1").arg(QTest::currentDataTag()));
        const qint64 sub = storeChild(a.user, InsurerList::Subs, id, {{s("InsuranceSub_Title"), s("Υπο")}}).output(s("@New_Row_id")).toLongLong();
        // The policy names the sub-company only in the case that tests this. Otherwise it gets 0,
        // since the link would make the plain deletion of the sub-company fail with 2.
        const qint64 policy = storeChild(a.user, InsurerList::Policies, id, {{s("InsurancePolicy_Number"), s("1")},
                                                                             {s("InsurancePolicy_InsuranceSub_id"), inUse && l == InsurerList::Subs ? sub : 0}})
                                  .output(s("@New_Row_id")).toLongLong();
        storeChild(a.user, InsurerList::Classes, policy, {{s("InsurancePolicyClass_Title"), s("Κ1")}});
        storeChild(a.user, InsurerList::Contacts, id, {{s("InsuranceContact_Name"), s("Επαφή")}});
        storeChild(a.user, InsurerList::Contracts, id, {{s("InsuranceContract_Product_Code"), s("Χ")}});
        storeChild(a.user, InsurerList::BranchCodes, id, {{s("InsuranceBranchCode_Shop_id"), a.shop1}, {s("InsuranceBranchCode_Code"), s("Κ")}});
        storeChild(a.user, InsurerList::Dispatched, id, {{s("InsuranceDispatchedDocument_InvoiceNumber"), s("ΤΔΑ 5")}});
        if (inUse && l == InsurerList::Policies)
            db().exec(s("INSERT INTO VouchersAdds (VoucherAdd_VoucherStatic_id, VoucherAdd_Insurance_id, VoucherAdd_InsurancePolicy_id) VALUES (:v, :i, :p)"),
                      {{s("v"), 900000 + policy}, {s("i"), id}, {s("p"), policy}});
        auto c = card(sa);
        QVERIFY(c->load(id));
        // The classes shown are those of the focused policy; without the focus the list would be
        // empty and there would be nothing to delete.
        if (l == InsurerList::Classes)
            c->focusPolicy(0);
        // The table's name comes from the list's own specification, so one query serves the seven
        // kinds of row.
        const InsurerListSpec &spec = insurerList(l);
        // Rows of earlier tests are still in the table, so the check compares with this count and
        // not with a fixed number.
        const qint64 before = count(s("SELECT COUNT(*) FROM %1").arg(spec.table));
        QCOMPARE(c->list(l)->rowCount(), 1);
        QCOMPARE(c->deleteRow(l, 0), code);
        QCOMPARE(childDeleteMessage(l, code), message);
        QCOMPARE(count(s("SELECT COUNT(*) FROM %1").arg(spec.table)), before - (code == 1 ? 1 : 0));
        // The list in the card has to follow the table: the row disappears when deleted and stays
        // when refused.
        QCOMPARE(c->list(l)->rowCount(), code == 1 ? 0 : 1);
        // A deleted policy takes its class with it. A refused one must keep it, which shows that
        // the classes are not removed ahead of the check.
        if (l == InsurerList::Policies)
            QCOMPARE(count(s("SELECT COUNT(*) FROM InsurancesPoliciesClasses WHERE InsurancePolicyClass_InsurancePolicy_id = :p"), {{s("p"), policy}}),
                     code == 1 ? 0 : 1);
    }

    void deleteQuestions()
    {
        // The two questions differ by a blank before the question mark. The texts are compared as
        // they are, so tidying one of them breaks this check.
        QCOMPARE(childDeleteQuestion(InsurerList::Contacts), s("Είστε σίγουρος για τη διαγραφή της εγγραφής ;"));
        QCOMPARE(childDeleteQuestion(InsurerList::Classes), s("Είστε σίγουρος για τη διαγραφή της εγγραφής;"));
        // The user must be told beforehand, because the classes go together with the policy.
        QVERIFY(childDeleteQuestion(InsurerList::Policies).endsWith(s(" Αν υπάρχουν Κλάσεις Πολιτικών σε αυτή την εγγραφή θα διαγραφούν επίσης.")));
    }

    void deleteInsurer_data()
    {
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<int>("code");
        QTest::newRow("free: it goes with its rows") << false << 1;
        QTest::newRow("named by a document: kept") << true << 0;
    }
    void deleteInsurer()
    {
        // The same insurer with a policy and a class is deleted twice over, once free and once
        // named by a document.
        QFETCH(bool, inUse);
        QFETCH(int, code);
        const qint64 id = insurer(s("Ολόκληρη %1").arg(QTest::currentDataTag()));
        const qint64 policy = storeChild(a.user, InsurerList::Policies, id, {{s("InsurancePolicy_Number"), s("9")}}).output(s("@New_Row_id")).toLongLong();
        storeChild(a.user, InsurerList::Classes, policy, {{s("InsurancePolicyClass_Title"), s("Κ")}});
        // The id is taken from another range than in the test of the child rows, 800000 against
        // 900000, to keep the documents of the two apart.
        if (inUse)
            db().exec(s("INSERT INTO VouchersAdds (VoucherAdd_VoucherStatic_id, VoucherAdd_Insurance_id) VALUES (:v, :i)"), {{s("v"), 800000 + id}, {s("i"), id}});
        auto c = card(sa);
        QVERIFY(c->load(id));
        QCOMPARE(c->deleteInsurer(), code);
        QCOMPARE(count(s("SELECT COUNT(*) FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}), code == 1 ? 0 : 1);
        // The class is two levels below the insurer, so its absence shows that the deletion went
        // all the way down.
        QCOMPARE(count(s("SELECT COUNT(*) FROM InsurancesPoliciesClasses WHERE InsurancePolicyClass_InsurancePolicy_id = :p"), {{s("p"), policy}}),
                 code == 1 ? 0 : 1);
        // There is one group row, made when company A stored the insurer. It must not outlive the
        // insurer.
        QCOMPARE(count(s("SELECT COUNT(*) FROM InsurancesCompaniesGroups WHERE InsuranceCompanyGroup_Insurance_id = :i"), {{s("i"), id}}),
                 code == 1 ? 0 : 1);
        // After the deletion the card has nothing left to show and returns to Empty; after a
        // refusal the insurer stays open.
        QCOMPARE(c->state(), code == 1 ? InsurersCard::State::Empty : InsurersCard::State::Browsing);
    }

    // ---- Two companies ---------------------------------------------------------------------

    void twoCompaniesShareTheInsurer()
    {
        // The insurer itself is common to the companies. Its customer group, contracts and branch
        // codes belong to one company, and the test checks this in both directions.
        const qint64 id = insurer(s("Κοινή Ασφάλεια"));
        const qint64 pa = product(a.company, s("Α-ΠΡ"), s("Του Α")), pb = product(b.company, s("Β-ΠΡ"), s("Του Β"));
        storeChild(a.user, InsurerList::Contracts, id, {{s("InsuranceContract_Product_ID"), pa}, {s("InsuranceContract_Product_Code"), s("Α-ΠΡ")}});
        storeChild(a.user, InsurerList::BranchCodes, id, {{s("InsuranceBranchCode_Shop_id"), a.shop1}, {s("InsuranceBranchCode_Code"), s("ΑΑ")}});
        // B sees the insurer without a group of its own, stores its group, and A's stays.
        auto cb = card(sb);
        QVERIFY(cb->load(id));
        // Null and not A's group: B has to be able to tell that it has not chosen one yet.
        QVERIFY(cb->field(s("Insurance_CustomerGroup_id")).isNull());
        QCOMPARE(cb->list(InsurerList::Contracts)->rowCount(), 0);
        QCOMPARE(cb->list(InsurerList::BranchCodes)->rowCount(), 0);
        cb->setField(s("Insurance_CustomerGroup_id"), groupB);
        const int k = cb->addRow(InsurerList::Contracts);
        // Typing the code makes the card look up B's own product, so the stored contract belongs
        // to B.
        cb->setChildValue(InsurerList::Contracts, k, s("InsuranceContract_Product_Code"), s("Β-ΠΡ"));
        QVERIFY(cb->store().ok());
        QCOMPARE(cb->field(s("Insurance_CustomerGroup_id")).toLongLong(), groupB);
        QCOMPARE(cb->list(InsurerList::Contracts)->rowCount(), 1);
        // Both groups are read after B's store, since writing B's could have replaced A's.
        QCOMPARE(tables::insurerCustomerGroup(db(), id, b.company), groupB);
        QCOMPARE(tables::insurerCustomerGroup(db(), id, a.company), groupA);
        auto ca = card(sa);
        QVERIFY(ca->load(id));
        QCOMPARE(ca->field(s("Insurance_CustomerGroup_id")).toLongLong(), groupA);
        QCOMPARE(ca->list(InsurerList::Contracts)->rowCount(), 1);
        QCOMPARE(ca->list(InsurerList::Contracts)->value(0, ca->list(InsurerList::Contracts)->columnIndex(s("InsuranceContract_Product_ID"))).toLongLong(), pa);
        // B writes none of A's: not A's group, shop or product, nor A's rows.
        QVERIFY_THROWS_EXCEPTION(DbError, storeChild(b.user, InsurerList::BranchCodes, id, {{s("InsuranceBranchCode_Shop_id"), a.shop2}}));
        QVERIFY_THROWS_EXCEPTION(DbError, storeChild(b.user, InsurerList::Contracts, id, {{s("InsuranceContract_Product_ID"), pa}}));
        // Earlier tests left branch codes for the same shop, so the highest id is taken: it is the
        // one stored above.
        const qint64 aBranch = count(s("SELECT MAX(InsuranceBranchCode_id) FROM InsurancesBranchesCodes WHERE InsuranceBranchCode_Shop_id = :s"), {{s("s"), a.shop1}});
        const qint64 aContract = count(s("SELECT MAX(InsuranceContract_id) FROM InsurancesContracts WHERE InsuranceContract_Product_ID = :p"), {{s("p"), pa}});
        // B names A's row by its id and passes a harmless value, so that the owner of the row is
        // the one thing that can be objected to.
        QCOMPARE(storeChild(b.user, InsurerList::BranchCodes, id, {{s("InsuranceBranchCode_Code"), s("ΚΛΟΠΗ")}}, aBranch).returnValue, 0);
        QCOMPARE(storeChild(b.user, InsurerList::Contracts, id, {{s("InsuranceContract_Amount"), s("1")}}, aContract).returnValue, 0);
        QCOMPARE(db().call(s("Delete_InsuranceBranchCode"), {{s("@User_id"), b.user}, {s("@InsuranceBranchCode_id"), aBranch}}).returnValue, 0);
        QCOMPARE(db().call(s("Delete_InsuranceContract"), {{s("@User_id"), b.user}, {s("@InsuranceContract_id"), aContract}}).returnValue, 0);
        // The code is still the one A stored, which shows that neither the change nor the deletion
        // went through.
        QCOMPARE(db().scalar(s("SELECT InsuranceBranchCode_Code FROM InsurancesBranchesCodes WHERE InsuranceBranchCode_id = :r"), {{s("r"), aBranch}}).toString(), s("ΑΑ"));
        // The current row version is passed along, so the call cannot fail for being out of date.
        // What remains is the group, which is A's.
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(s("Store_Insurance"), {{s("@User_id"), b.user},
                                                                           {s("@Insurance_id"), id},
                                                                           {s("@Insurance_RowVersion"), cb->field(s("Insurance_RowVersion"))},
                                                                           {s("@Values"), QVariantMap{{s("Insurance_Title"), s("Κοινή Ασφάλεια")},
                                                                                                      {s("Insurance_CustomerGroup_id"), groupA}}}}));
        QCOMPARE(tables::insurerCustomerGroup(db(), id, b.company), groupB);
        // A document of each company insured by it takes that company's group.
        for (auto [ses, expected] : {std::pair{&sa, groupA}, std::pair{&sb, groupB}}) {
            // Each pass works with its own session, and the same insurer must yield groupA for the
            // first and groupB for the second.
            docs::VoucherAdds adds(db(), *ses);
            adds.Set_VoucherFormState(1);
            adds.chooseInsurer(id);
            QCOMPARE(adds.Adds_Insurance_CustomerGroup_id(), expected);
        }
        // The pick gives each company its own group.
        const ProcResult pick = db().call(s("SelectInsurance"), {{s("@User_ID"), b.user}, {s("@Insurance_ID"), id}, {s("@Search_Type"), 0}});
        // The pick runs under B's user, so the group it returns has to be looked up for the user's
        // company and not read from the insurer.
        QCOMPARE(pick.resultSet(0).value(0, s("Insurance_CustomerGroup_id")).toLongLong(), groupB);
        // The product is needed so that the typed code finds it; its id is not compared.
        Q_UNUSED(pb);
    }

    // A group still on the insurer's row (from before the companies had one each) counts
    // for its own company only.
    void groupOnTheInsurerRowIsItsCompanys()
    {
        // Inserted directly, because the card would give company A a group row of its own and the
        // case would not arise.
        const qint64 id = test::insertId(db(), s("INSERT INTO Insurances (Insurance_Title, Insurance_CustomerGroup_id) VALUES ('Παλιά', :g) RETURNING Insurance_id"),
                                         {{s("g"), groupA}});
        QCOMPARE(tables::insurerCustomerGroup(db(), id, a.company), groupA);
        // The group on the row is A's, so B gets 0, which stands for no group.
        QCOMPARE(tables::insurerCustomerGroup(db(), id, b.company), 0);
        // Once B has set its own group, that one is found for B.
        tables::setInsurerCustomerGroup(db(), id, b.company, groupB);
        QCOMPARE(tables::insurerCustomerGroup(db(), id, b.company), groupB);
    }

    // ---- Credentials -------------------------------------------------------------------------

    void credentialsAreNeverStoredInClear()
    {
        // Without the file the store below has to create the key itself, which the checks on its
        // permissions rely on.
        QFile::remove(m_key);
        const qint64 id = insurer(s("Κωδικοί"));
        auto c = card(sa);
        QVERIFY(c->load(id));
        // The user name is an ordinary field. The password and the supervisor code are set through
        // methods of their own, as the card does not hand them out with the other fields.
        c->setField(s("Insurance_username"), s("katastima"));
        c->setTypedPassword(s("Μυστικό-Πάροχου-1"));
        c->setTypedSupervisorCode(s("Επόπτης-7"));
        QVERIFY(c->store().ok());
        QVERIFY(c->hasStoredPassword());
        QVERIFY(c->hasStoredSupervisorCode());
        // The first password made the installation's key, owner-only.
        struct stat st {};
        // The mask 0777 keeps the permission bits and drops the file type. 0600 leaves reading and
        // writing to the owner.
        QCOMPARE(::stat(QFile::encodeName(m_key).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 0777), 0600);
        // No table holds either in clear.
        const QString raw = db().scalar(s("SELECT Insurance_password FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).toString();
        const QString code = db().scalar(s("SELECT Insurance_SupervisorCode FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).toString();
        // The two are protected differently. The password has to be read back later, so it is
        // sealed with the key; the supervisor code only needs comparing, so a PBKDF2 hash is kept,
        // from which it cannot be read.
        QVERIFY(isSealedInsurerPassword(raw));
        QVERIFY(!raw.contains(s("Μυστικό")));
        QVERIFY(code.startsWith(s("pbkdf2-sha256$")));
        QVERIFY(!code.contains(s("Επόπτης")));
        // The supervisor code works through the document entry's check.
        for (const auto &[typed, status] : {std::pair{s("Επόπτης-7"), 1}, std::pair{s("επόπτης-7"), 2}, std::pair{s("0000"), 2}}) {
            // Status 1 means that the code matches and 2 that it does not. The second value
            // differs from the right one by its first letter's case, so unlike titles the code is
            // compared exactly.
            const ProcResult r = proc::CheckSupervisorCode(db(), {.User_id = int(a.user), .Kind = 2, .Insurance_id = int(id), .SupervisorCode = typed});
            QCOMPARE(r.output(s("@Status")).toInt(), status);
        }
        // An empty box keeps the stored code and password; the named actions clear them.
        QVERIFY(c->load(id));
        // An empty text means no change, because the boxes open empty and the user may be storing
        // something else.
        c->setTypedSupervisorCode(QString());
        c->setTypedPassword(QString());
        c->setField(s("Insurance_ProviderCode"), s("ΠΡ-1"));
        QVERIFY(c->store().ok());
        // The stored texts must be identical, not just equivalent. Sealing the same password again
        // would give a different text, so equality shows that it was not written anew.
        QCOMPARE(db().scalar(s("SELECT Insurance_SupervisorCode FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).toString(), code);
        QCOMPARE(db().scalar(s("SELECT Insurance_password FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).toString(), raw);
        // The pick and the card's read carry no credential column.
        for (int type : {0, 1}) {
            // Both kinds of search are tried, by id and by text, since each could return columns
            // of its own.
            const ProcResult pick = db().call(s("SelectInsurance"), {{s("@User_ID"), a.user},
                                                                     {s("@Insurance_ID"), id},
                                                                     {s("@Insurance_SearchString"), s("Κωδικοί")},
                                                                     {s("@Search_Type"), type}});
            QVERIFY(pick.resultSet(0).rowCount() >= 1);
            // The names are compared without regard to case, so a different spelling in the result
            // does not hide a credential column.
            for (const QString &column : pick.resultSet(0).columns) {
                QVERIFY2(column.compare(s("Insurance_password"), Qt::CaseInsensitive) != 0, qPrintable(column));
                QVERIFY2(column.compare(s("Insurance_SupervisorCode"), Qt::CaseInsensitive) != 0, qPrintable(column));
            }
            // The values are checked too, which would catch a credential returned under some other
            // column name.
            for (const QVariant &v : pick.resultSet(0).rows.at(0))
                QVERIFY(v.toString() != raw && v.toString() != code);
        }
        // The user who may see it reads it here; one without the right does not.
        QString problem;
        // The fallback "-" turns a missing password into a failed comparison instead of a read
        // from an empty optional.
        QCOMPARE(c->revealPassword(&problem).value_or(s("-")), s("Μυστικό-Πάροχου-1"));
        auto v = card(sv);
        QVERIFY(v->load(id));
        // The viewer gets no value but a reason, which the window can show.
        QVERIFY(!v->revealPassword(&problem));
        QVERIFY(!problem.isEmpty());
        // The procedure is asked directly as well: the right must be checked there, and not just
        // by the card.
        QCOMPARE(db().call(s("Select_InsurancePassword"), {{s("@User_id"), viewer}, {s("@Insurance_id"), id}}).output(s("@Password")).toString(), QString());
        // Clearing is an action of its own because an empty box means no change. It reaches the
        // database with the next store.
        c->clearSupervisorCode();
        QVERIFY(c->store().ok());
        QVERIFY(db().scalar(s("SELECT Insurance_SupervisorCode FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).isNull());
        // With no code stored, even the one that was right before is answered with 2: a missing
        // code must not let everyone through.
        QCOMPARE(proc::CheckSupervisorCode(db(), {.User_id = int(a.user), .Kind = 2, .Insurance_id = int(id), .SupervisorCode = s("Επόπτης-7")})
                     .output(s("@Status")).toInt(),
                 2);
    }

    // A second workstation with the installation's key reads the password; one without it,
    // or with another key, says so and overwrites it only with a newly typed one.
    void otherWorkstations_data()
    {
        // Four stations that differ in their key file alone. Just the first may read the password.
        QTest::addColumn<int>("keyOfStation"); // 0 the same key, 1 none, 2 another key, 3 readable by others
        QTest::addColumn<bool>("reads");
        QTest::newRow("same key") << 0 << true;
        QTest::newRow("no key file") << 1 << false;
        QTest::newRow("another key") << 2 << false;
        QTest::newRow("key readable by others") << 3 << false;
    }
    void otherWorkstations()
    {
        QFETCH(int, keyOfStation);
        QFETCH(bool, reads);
        const qint64 id = insurer(s("Σταθμοί %1").arg(QTest::currentDataTag()));
        auto first = card(sa);
        QVERIFY(first->load(id));
        // The password is sealed with the installation's key at m_key, the one that the stations
        // below have, lack or replace.
        first->setTypedPassword(s("κοινός"));
        QVERIFY(first->store().ok());
        QTemporaryDir station;
        const QString key = station.filePath(s("insurers.key"));
        // Cases 0 and 3 have the right key. Case 3 then opens it to other users, so it is refused
        // for its permissions and not for its contents.
        if (keyOfStation == 0 || keyOfStation == 3)
            QVERIFY(QFile::copy(m_key, key));
        // A valid key, but not the one the password was sealed with.
        if (keyOfStation == 2)
            QVERIFY(createInsurerKey(key));
        if (keyOfStation == 3)
            QVERIFY(QFile::setPermissions(key, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        // The second station has its own connection, card and key file; what it shares with the
        // first is the database.
        auto other = m_tdb->connect();
        InsurersCard second(*other, sa);
        second.loadRights();
        second.setKeyFile(key);
        QVERIFY(second.load(id));
        QString problem;
        const std::optional<QString> shown = second.revealPassword(&problem);
        // The optional is empty when the password could not be read, which is different from an
        // empty password.
        QCOMPARE(bool(shown), reads);
        if (reads) {
            QCOMPARE(*shown, s("κοινός"));
            return;
        }
        // The message has to point to the workstation or to the key, so the user does not take the
        // stored password for a wrong one.
        QVERIFY(problem.contains(s("σταθμό")) || problem.contains(s("κλειδιού")));
        const QString stored = db().scalar(s("SELECT Insurance_password FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).toString();
        // Another change keeps the stored password as it was.
        second.setField(s("Insurance_ProviderCode"), s("Χ"));
        // A station that cannot read the password must still be able to store the rest of the card
        // without damaging it.
        QVERIFY(second.store().ok());
        QCOMPARE(db().scalar(s("SELECT Insurance_password FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).toString(), stored);
        // A newly typed one needs a usable key here.
        second.setTypedPassword(s("νέος"));
        const InsurerMessage m = second.store();
        // Another key is still a usable one, so case 2 replaces the password. Cases 1 and 3 are
        // refused. In case 1 no new key is made, unlike for the first password of an installation,
        // whose key file did not exist yet.
        QCOMPARE(m.ok(), keyOfStation == 2);
        if (keyOfStation == 2)
            QCOMPARE(second.revealPassword(&problem).value_or(QString()), s("νέος"));
        else
            QCOMPARE(db().scalar(s("SELECT Insurance_password FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).toString(), stored);
    }

    void sealedTextIsAuthenticated()
    {
        // Creates the key when the tests before have not, so this one can also be run alone.
        QVERIFY(QFile::exists(m_key) || createInsurerKey(m_key));
        const InsurerKey key = loadInsurerKey(m_key);
        QCOMPARE(key.state, KeyState::Ready);
        const QString sealed = sealInsurerPassword(key.bytes, s("αβγ"));
        QCOMPARE(openInsurerPassword(key.bytes, sealed).value_or(QString()), s("αβγ"));
        QVERIFY(sealInsurerPassword(key.bytes, s("αβγ")) != sealed); // a fresh nonce each time
        // The first three characters are the prefix "k1:" and what follows is Base64. The prefix
        // has to come off before decoding and go back on before the altered text is tried.
        QByteArray raw = QByteArray::fromBase64(sealed.mid(3).toLatin1());
        // One flipped bit is enough: the text must then be refused as a whole, not opened with a
        // changed letter.
        raw[14] = char(raw[14] ^ 1);
        QVERIFY(!openInsurerPassword(key.bytes, s("k1:") + QString::fromLatin1(raw.toBase64())));
        QVERIFY(!openInsurerPassword(key.bytes, s("αβγ"))); // a text in clear is no sealed password
        // The procedure itself turns down a password that is not sealed, so a caller that skips
        // the card cannot leave one in clear. Title and group are valid and leave the password as
        // the reason.
        QVERIFY_THROWS_EXCEPTION(DbError, db().call(s("Store_Insurance"), {{s("@User_id"), a.user},
                                                                           {s("@Values"), QVariantMap{{s("Insurance_Title"), s("Σε καθαρό")},
                                                                                                      {s("Insurance_CustomerGroup_id"), groupA}}},
                                                                           {s("@Password"), s("σε-καθαρό")},
                                                                           {s("@Password_Action"), 1}}));
        // The refusal covers the insurer too: it is not stored without its password.
        QCOMPARE(count(s("SELECT COUNT(*) FROM Insurances WHERE Insurance_Title = 'Σε καθαρό'")), 0);
    }

    // ---- Logo and agreement file ------------------------------------------------------------

    void logoFiles_data()
    {
        // The last two rows test separate limits, one on the file's size and one on the picture's
        // sides.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a picture") << png(40, 20) << true;
        QTest::newRow("a broken picture") << QByteArray("\x89PNG\r\n\x1a\nbroken", 16) << false;
        QTest::newRow("over 2 MB") << QByteArray(3 * 1024 * 1024, 'x') << false;
        // One pixel too wide but only one high, so the file is small and the limit on bytes cannot
        // be what refuses it.
        QTest::newRow("over 4000 px") << png(4001, 1) << false;
    }
    void logoFiles()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, taken);
        // One insurer serves the four data rows, as its title could not be stored a second time.
        // Each run starts by storing the old logo again.
        static qint64 id = 0;
        if (id == 0)
            id = insurer(s("Λογότυπο"));
        auto c = card(sa);
        QVERIFY(c->load(id));
        // A known logo is stored first, so that a refusal can be told from a logo that was
        // cleared.
        const QByteArray old = png(10, 10);
        QVERIFY(c->setLogoFile(file(s("old.png"), old)).isEmpty());
        QVERIFY(c->store().ok());
        // The extension says nothing about the format, so the good picture is accepted by its
        // contents. An empty text means the file was taken.
        const QString problem = c->setLogoFile(file(s("new.img"), bytes));
        QCOMPARE(problem.isEmpty(), taken);
        QCOMPARE(c->field(s("Insurance_Logo")).toByteArray(), taken ? bytes : old);
        // A refused file does not block the card: the store goes through and writes the logo that
        // was there before.
        QCOMPARE(c->store().ok(), true);
        QCOMPARE(db().scalar(s("SELECT Insurance_Logo FROM Insurances WHERE Insurance_id = :i"), {{s("i"), id}}).toByteArray(), taken ? bytes : old);
    }

    void agreementFiles_data()
    {
        // A file is refused for its type, for being executable or for not existing. An empty name
        // stands for the last case.
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<bool>("opens");
        QTest::newRow("a document") << s("συμφωνία.pdf") << false << true;
        QTest::newRow("a script") << s("run.sh") << false << false;
        QTest::newRow("an executable document") << s("trap.pdf") << true << false;
        QTest::newRow("missing") << QString() << false << false;
    }
    void agreementFiles()
    {
        QFETCH(QString, name);
        QFETCH(bool, executable);
        QFETCH(bool, opens);
        // No file of this name is created, so the path stays valid in form but leads nowhere.
        QString path = m_dir.filePath(s("none.pdf"));
        if (!name.isEmpty()) {
            // The contents are the same script in each case, also for the document that opens. The
            // answer therefore depends on the name and the permissions, not on what is inside.
            path = file(name, "#!/bin/sh\n");
            if (executable)
                QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        // Asked without a card or a database, since the answer depends on the path alone. An empty
        // text means that the file may be opened.
        QCOMPARE(InsurersCard::agreementProblem(path).isEmpty(), opens);
    }
};

// The Q_OBJECT class is declared in this .cpp, so the moc code that makes its slots callable is
// included after it.
KOVIRA_DB_TEST_MAIN(TestInsurers)
#include "tdb_insurers.moc"
