// The reports of the party ledgers on the engine under test: the ageing example on both
// sides and the trial balance agreeing with it, the balance kinds and grouping, running
// totals of the analytic ledger, the general ledger's months, the balances' kinds, top N
// and orders, the turnover views, the parties not moved, a second company kept out, the
// reports before and after the ledger is rebuilt, and the windows: their runs, the SMS
// queue, the prints read back with pdftotext and the balances window with its chart.
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridServices.h"
#include "documents/procedures/posting/VoucherCancel.h"
#include "finance/model/PartyReportPrints.h"
#include "finance/procedures/PartyReports.h"
#include "finance/ui/BarChart.h"
#include "finance/ui/PartyReportForms.h"
#include "parties/procedures/CustomerRecalc.h"
#include "tests/parties/MovementFixture.h"
#include "tests/support/ModalDriver.h"
#include "tests/support/TestMain.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
// Gives the start of the day as a date with time, the form in which the tests pass period ends to
// the reports. move() stores plain dates, so a report has to treat an end day as a whole day for a
// movement on that day to count.
QVariant day(int y, int m, int d) { return QDate(y, m, d).startOfDay(); }
// Amounts are compared as text with two decimals, so 100 and 100.00 from the engine both read
// "100.00" in the expected rows.
QString money(const QVariant &v) { return Money::fromVariant(v).toString(2); }
} // namespace

// Tests the party reports at two levels. The first half calls the report procedures on movements
// inserted by move() and compares rows flattened to text by shown(); the second half drives the
// windows, their prints, menus and stored layouts. init() runs before each data row and sets up
// the movement kinds, journal, salesman and second company again, so a test adds just its own
// parties and movements. Figures that a report takes from stored balances need recalcAll() after
// the last move().
class PartyReportsTest : public QObject {
    Q_OBJECT

    MovementFixture f;
    CompanyFixture other;
    qint64 otherParty = 0, otherKind = 0;
    qint64 charge = 0, payment = 0, supCharge = 0, supPayment = 0; // kinds: customers' and suppliers'
    qint64 journal = 0;                                            // customer journal: the charges only
    qint64 salesman = 0;
    QHash<QString, qint64> parties;                                // by code

    // Adds a party of the given side (1 customer, 2 supplier) and files its id under the code,
    // which is how move() and recalcAll() find it later. A code used twice in one test would leave
    // the first party out of both. The salesman is set by a separate update, and only when one is
    // given.
    qint64 party(int side, const QString &code, const QString &name, qint64 salesmanId = 0)
    {
        const qint64 id = addParty(f.db(), f.co.company, f.co.shop1, side,
                                   {{QStringLiteral("Customer_Code"), code}, {QStringLiteral("Customer_Lastname"), name}});
        if (salesmanId)
            f.db().exec(QStringLiteral("UPDATE Customers SET Customer_salesman_id = :s WHERE Customer_id = :c"),
                        {{QStringLiteral("s"), salesmanId}, {QStringLiteral("c"), id}});
        parties.insert(code, id);
        return id;
    }

    // A ledger movement as the posting writes it; the party's figures are rebuilt after.
    qint64 move(qint64 company, qint64 partyId, const QDate &date, qint64 kind, const QString &debit, const QString &credit, qint64 storage,
                const QString &tziros = QStringLiteral("0"), qint64 salesmanId = 0)
    {
        // Year and month are stored beside the date, so both are derived from it here and cannot
        // disagree with it. Amounts travel as decimal text, never as floating point. Nothing but
        // the movement row is written, so the party's stored balances stay as they were until a
        // rebuild.
        return insertId(f.db(),
                        QStringLiteral("INSERT INTO CustomersTransactions (CustomerTransaction_Company_id, CustomerTransaction_Date,"
                                       " CustomerTransaction_Year, CustomerTransaction_Month, CustomerTransaction_Customer_ID,"
                                       " CustomerTransaction_Transaction_ID, CustomerTransaction_ShopStorage_id, CustomerTransaction_XrewshValue,"
                                       " CustomerTransaction_PistwshValue, CustomerTransaction_TzirosValue, CustomerTransaction_Salesman_id,"
                                       " CustomerTransaction_Info)"
                                       " VALUES (:co, :d, :y, :m, :c, :k, :s, :x, :p, :t, :sm, :i) RETURNING CustomerTransaction_id"),
                        {{QStringLiteral("co"), company},
                         {QStringLiteral("d"), date},
                         {QStringLiteral("y"), date.year()},
                         {QStringLiteral("m"), date.month()},
                         {QStringLiteral("c"), partyId},
                         {QStringLiteral("k"), kind},
                         {QStringLiteral("s"), storage},
                         {QStringLiteral("x"), debit},
                         {QStringLiteral("p"), credit},
                         {QStringLiteral("t"), tziros},
                         {QStringLiteral("sm"), salesmanId},
                         {QStringLiteral("i"), QStringLiteral("κίνηση ") + date.toString(Qt::ISODate)}});
    }
    // Short form for the test's own company. Storage 0 means the first storage, and the party is
    // looked up by its code, so party() must have been called before.
    qint64 move(const QString &code, const QDate &date, const QString &debit, const QString &credit, qint64 storage = 0,
                const QString &tziros = QStringLiteral("0"), qint64 salesmanId = 0)
    {
        const bool supplier = code.startsWith(u'S');
        // The kind follows from the code's first letter and the debit. S1 with debit "0" and
        // credit "40" becomes a supplier charge, while C1 with debit "0" and credit "30" becomes a
        // customer payment. The debit is compared as text, so a zero has to be written exactly
        // "0"; when both sides are filled, the debit decides.
        const qint64 kind = supplier ? (debit != QLatin1String("0") ? supPayment : supCharge) : (debit != QLatin1String("0") ? charge : payment);
        return move(f.co.company, parties.value(code), date, kind, debit, credit, storage ? storage : f.co.storage1, tziros, salesmanId);
    }

    // Runs the two rebuild procedures for one party, its figures first and its balances second.
    // Movements inserted by move() bypass the posting, so without this the reports that read
    // stored figures would not see them. Just the user and the party go into the calls; the
    // company argument has no effect.
    void recalc(qint64 company, qint64 user, qint64 partyId)
    {
        proc::Recalc_Customers(f.db(), {.User_id = user, .Customer_id = partyId});
        proc::Recalc_CustomersBalances(f.db(), {.User_id = user, .Customer_id = partyId});
        Q_UNUSED(company);
    }
    // Covers the parties made by party() in the current test. The fixture's own customer and
    // supplier and the second company's party are not in the hash, so a test that needs those
    // rebuilt calls recalc() for them.
    void recalcAll()
    {
        for (qint64 id : std::as_const(parties))
            recalc(f.co.company, f.co.user, id);
    }

    // The rows of a result as "code: field field …".
    static QStringList shown(const ResultSet &rs, const QStringList &fields, bool withCode = true)
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            QStringList parts;
            for (const QString &fl : fields) {
                const QVariant v = rs.value(r, fl);
                // The value's type is asked first: real dates are written as ISO days. A field
                // with "Date" in its name that arrives as another type is cut to its first ten
                // characters, so "2026-01-10 00:00:00" gives the same "2026-01-10". Everything
                // else is taken as an amount.
                parts << (v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QDateTime ? v.toDate().toString(Qt::ISODate)
                          : fl.contains(QLatin1String("Date"), Qt::CaseInsensitive) ? v.toString().left(10)
                                                                                    : money(v));
            }
            out << (withCode ? rs.value(r, QStringLiteral("customer_code")).toString() + QStringLiteral(": ") : QString()) + parts.join(u' ');
        }
        return out;
    }

    // The order here is the order of the ten figures in the expected texts: debit and credit
    // before the year, debit and credit in the year's earlier months, debit, credit and balance of
    // the month, then total debit, credit and balance up to the month's end. Reordering the list
    // breaks those texts without any report having changed.
    static QStringList ageingFields()
    {
        return {QStringLiteral("APOGRAFH_XrewshValue"), QStringLiteral("APOGRAFH_PistwshValue"), QStringLiteral("THISYEAR_XrewshValue"),
                QStringLiteral("THISYEAR_PistwshValue"), QStringLiteral("MHNA_XrewshValue"),     QStringLiteral("MHNA_PistwshValue"),
                QStringLiteral("MHNA_Ypoloipo"),        QStringLiteral("Proodeftika_Xrewsh"),   QStringLiteral("Proodeftika_Pistwsh"),
                QStringLiteral("Proodeftika_Ypoloipo")};
    }

    // Shorthand for the ageing report, with a default for all but the side and the month. User 0
    // stands for the test company's user. Kind 1 keeps rows with a zero balance, so a party whose
    // figures cancel out still appears unless the test asks for another kind.
    ResultSet ageing(int side, int month, int year, int kind = 1, bool grouped = false, const QString &storages = QString(),
                     const QString &code = QString(), qint64 user = 0)
    {
        return proc::Report_BalanceToDate(f.db(), {.User_id = user ? user : f.co.user,
                                                   .Start_Customer_Code = code,
                                                   .End_Month = month,
                                                   .End_Year = year,
                                                   .Storage_id = storages,
                                                   .CustomerType = side,
                                                   .BalanceType = kind,
                                                   .Grouped = grouped ? 1 : 0})
            .resultSet(0);
    }
    // The trial balance is asked for by the first day of the month, where ageing() passes month
    // and year as numbers. With equal arguments both describe the same month, which is what lets
    // ageingExample() hold them to the same text.
    ResultSet trial(int side, int month, int year, const QString &code = QString())
    {
        return proc::Report_IsozygioCustomer(f.db(), {.User_id = f.co.user, .Start_Customer_Code = code, .Start_Date = day(year, month, 1), .CustomerType = side})
            .resultSet(0);
    }

    // Clicks the window's refresh button and waits for the end of the run. The spy is created
    // before the click because a run may finish within it; waiting first would then miss the
    // signal. The result is the flag the signal carries, and a run that takes more than 30 seconds
    // also gives false, so false alone does not tell a refusal from a timeout.
    template<class Form>
    bool run(Form &form)
    {
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.template findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        if (done.isEmpty() && !done.wait(30000))
            return false;
        return done.first().first().toBool();
    }

    // One of the report windows by class name, on the test's database and session.
    QWidget *window(const QString &form)
    {
        // The map holds functions rather than windows, so just the requested window is built. It
        // has no parent and belongs to the caller, which keeps it in a unique_ptr. A name not
        // listed here yields an empty function, and calling that throws.
        const QHash<QString, std::function<QWidget *()>> make{
            {QStringLiteral("TReport_Customers_analytiko_form"), [this] { return new TReport_Customers_analytiko_form(f.db(), f.session); }},
            {QStringLiteral("TReport_Customers_geniko_form"), [this] { return new TReport_Customers_geniko_form(f.db(), f.session); }},
            {QStringLiteral("TReport_Customers_Isozygio_form"), [this] { return new TReport_Customers_Isozygio_form(f.db(), f.session); }},
            {QStringLiteral("TReport_Customers_statistika_form"), [this] { return new TReport_Customers_statistika_form(f.db(), f.session); }},
            {QStringLiteral("TReport_Customers_BalanceToDate_form"), [this] { return new TReport_Customers_BalanceToDate_form(f.db(), f.session); }},
            {QStringLiteral("TReport_Customer_TopTziros_form"), [this] { return new TReport_Customer_TopTziros_form(f.db(), f.session); }},
            {QStringLiteral("TReport_Customer_Balance_form"), [this] { return new TReport_Customer_Balance_form(f.db(), f.session); }},
            {QStringLiteral("TReport_Customer_NotMoved_form"), [this] { return new TReport_Customer_NotMoved_form(f.db(), f.session); }}};
        return make.value(form)();
    }

    // Reads a PDF back through the external pdftotext program, which must be on the path. The
    // -layout option keeps the columns side by side, and the final dash sends the text to standard
    // output. If the program cannot start, the result is empty and the checks for expected words
    // fail.
    static QString pdfText(const QString &pdf)
    {
        QProcess p;
        p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // Answers OK to message boxes, so a window under test does not stop to wait for a user.
    static int recordBox(const QString &, const QString &big, const QString &, bool, bool, bool, const QString &)
    {
        boxes() << big;
        return mrOk;
    }
    static QStringList &boxes()
    {
        static QStringList b;
        return b;
    }

private slots:
    void initTestCase() { setMessageBoxHandler(recordBox); }

    void init()
    {
        // The fixture comes first because all that follows needs its database, company and
        // session. The hash is emptied next: ids kept from the previous data row would make
        // recalcAll() rebuild parties that do not belong to this one.
        f.setUpMovements();
        parties.clear();
        f.session.Company_Name = u8("Εμπορική Α.Ε.");
        f.session.Username = QStringLiteral("tester");
        // Storage titles in the order of their ids, for the rows ordered by title.
        f.db().exec(QStringLiteral("UPDATE ShopsStorages SET storage_title = CASE WHEN storage_id = :a THEN 'Α αποθήκη' ELSE 'Β αποθήκη' END"
                                   " WHERE storage_id IN (:a, :b)"),
                    {{QStringLiteral("a"), f.co.storage1}, {QStringLiteral("b"), f.co.storage2}});
        // The supplier kinds mirror the customer ones: a customer charge and a supplier payment
        // share one set of effects, a customer payment and a supplier charge the other. This
        // matches move(), where a debit is a charge for a customer and a payment for a supplier.
        charge = f.kind(1, QStringLiteral("ΧΡ"), {{0, u'+'}, {1, u'+'}});
        payment = f.kind(1, QStringLiteral("ΠΙ"), {{0, u'+'}, {2, u'+'}});
        supCharge = f.kind(2, QStringLiteral("ΑΓ"), {{0, u'+'}, {2, u'+'}});
        supPayment = f.kind(2, QStringLiteral("ΠΛ"), {{0, u'+'}, {1, u'+'}});
        // The journal contains a single kind, the customer charge. A report run through it must
        // keep the debits of C1 and drop its payments, which is how the journal rows below differ
        // from the rows without a journal.
        journal = insertId(f.db(), QStringLiteral("INSERT INTO CalendarsCustomers (CalendarCustomer_title, CalendarCustomer_company_id) VALUES ('Χρεώσεις', :c)"
                                                  " RETURNING CalendarCustomer_id"),
                           {{QStringLiteral("c"), f.co.company}});
        f.db().exec(QStringLiteral("INSERT INTO CalendarsCustomersDetails (CalendarCustomerDetail_CalendarCustomer_id, CalendarCustomerDetail_transaction_id)"
                                   " VALUES (:j, :k)"),
                    {{QStringLiteral("j"), journal}, {QStringLiteral("k"), charge}});
        // The salesman is given to one party in the tests that filter by salesman, so a filter
        // that works returns exactly that party.
        salesman = insertId(f.db(), QStringLiteral("INSERT INTO Salesmen (salesman_Company_ID, salesman_code, salesman_name) VALUES (:c, 'S1', 'Νίκος')"
                                                   " RETURNING salesman_id"),
                            {{QStringLiteral("c"), f.co.company}});
        // A second company with a party that moved, to be kept out of everything.
        other = makeCompany(f.db(), QStringLiteral("Άλλη Ε.Π.Ε."), QStringLiteral("Q"));
        otherKind = insertId(f.db(), QStringLiteral("INSERT INTO Transactions (Transaction_Company_ID, transaction_type, transaction_code) VALUES (:c, 1, 'ΑΛ')"
                                                    " RETURNING transaction_id"),
                             {{QStringLiteral("c"), other.company}});
        // This party has the code C1, which many tests also give to their own party. A report that
        // matched by code without regard to the company would therefore mix the two. It is not
        // entered in the hash, since the short move() would book under the wrong company.
        otherParty = addParty(f.db(), other.company, other.shop1, 1,
                              {{QStringLiteral("Customer_Code"), QStringLiteral("C1")}, {QStringLiteral("Customer_Lastname"), QStringLiteral("Ξένος")}});
        // The long form of move() is used because company, kind and storage all have to be the
        // second company's. The two movements lie in 2025 and 2026, the years the tests mostly ask
        // about, so a leak would show in their figures.
        move(other.company, otherParty, QDate(2025, 5, 10), otherKind, QStringLiteral("500"), QStringLiteral("0"), other.storage1, QStringLiteral("500"));
        move(other.company, otherParty, QDate(2026, 3, 1), otherKind, QStringLiteral("70"), QStringLiteral("0"), other.storage1, QStringLiteral("70"));
        recalc(other.company, other.user, otherParty);
    }

    // The worked example of docs/finance.md: debit 100 in an earlier year, credit 30 in an
    // earlier month, debit 20 in the month.
    void ageingExample_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("month");
        QTest::addColumn<QString>("figures");
        // For March the 100 of May 2025 lies before the year, the credit of 30 in an earlier month
        // and the debit of 20 in the month itself. The totals are 100 + 20 = 120 debit and 30
        // credit, which leaves 90.
        QTest::newRow("customer, March") << 1 << 3 << "100.00 0.00 0.00 30.00 20.00 0.00 20.00 120.00 30.00 90.00";
        // Same movements, opposite sign: a supplier's balance is credit minus debit, so the month
        // gives 0 - 20 = -20 and the total 30 - 120 = -90. The debit and credit columns themselves
        // do not change.
        QTest::newRow("supplier, March") << 2 << 3 << "100.00 0.00 0.00 30.00 20.00 0.00 -20.00 120.00 30.00 -90.00";
        // The movements of February and March lie after the month asked for, so they count
        // nowhere, not even in the totals. The 100 from the earlier year is all that remains.
        QTest::newRow("customer, January: nothing earlier in the year") << 1 << 1 << "100.00 0.00 0.00 0.00 0.00 0.00 0.00 100.00 0.00 100.00";
        // In December both movements of 2026 have become earlier months: 20 debit and 30 credit
        // move to the second pair, and the month's own three figures are zero. The totals match
        // those of March.
        QTest::newRow("customer, December: the year's end") << 1 << 12 << "100.00 0.00 20.00 30.00 0.00 0.00 0.00 120.00 30.00 90.00";
        // February shows the credit as the month's own, 0 - 30 = -30, and the total is 100 - 30 =
        // 70. The debit of 20 in March has not happened yet.
        QTest::newRow("customer, February: the credit is the month's") << 1 << 2 << "100.00 0.00 0.00 0.00 0.00 30.00 -30.00 100.00 30.00 70.00";
    }
    void ageingExample()
    {
        QFETCH(int, side);
        QFETCH(int, month);
        QFETCH(QString, figures);
        // The code's first letter has to agree with the side, because move() chooses the supplier
        // kinds from a leading S.
        const QString code = side == 1 ? QStringLiteral("C1") : QStringLiteral("S1");
        party(side, code, QStringLiteral("Αλφα"));
        move(code, QDate(2025, 5, 10), QStringLiteral("100"), QStringLiteral("0"));
        move(code, QDate(2026, 2, 3), QStringLiteral("0"), QStringLiteral("30"));
        move(code, QDate(2026, 3, 15), QStringLiteral("20"), QStringLiteral("0"));
        // The ageing reads the parties' rebuilt figures, so this has to come after the last
        // movement and before the first report.
        recalcAll();
        const QString expected = code + QStringLiteral(": ") + figures;
        QCOMPARE(shown(ageing(side, month, 2026), ageingFields()), QStringList{expected});
        // The trial balance of the same month reads the movements and agrees.
        QCOMPARE(shown(trial(side, month, 2026), ageingFields()), QStringList{expected});
    }

    void ageingKinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("grouped");
        QTest::addColumn<QStringList>("rows");
        // A: +50 in two storages (30 and 20); B: -40; Z: zero overall; L: only rows after the year.
        const QString a1 = QStringLiteral("A: 30.00"), a2 = QStringLiteral("A: 20.00");
        QTest::newRow("0 without zeros") << 0 << false << QStringList{a1, a2, QStringLiteral("B: -40.00")};
        // L appears with 0.00 because it has a row in the ledger, although its 80 of February 2027
        // comes after the month asked for. Z comes before L since the rows follow the Greek names,
        // Ζ before Λ; by code the two would change places.
        QTest::newRow("1 every row") << 1 << false
                                     << QStringList{a1, a2, QStringLiteral("B: -40.00"), QStringLiteral("Z: 0.00"), QStringLiteral("L: 0.00")};
        QTest::newRow("2 positive") << 2 << false << QStringList{a1, a2};
        QTest::newRow("3 negative") << 3 << false << QStringList{QStringLiteral("B: -40.00")};
        // Grouping adds the storages of a party together: A's 30 and 20 become one row of 50. The
        // kinds then work on the summed row.
        QTest::newRow("grouped: A once, summed") << 0 << true << QStringList{QStringLiteral("A: 50.00"), QStringLiteral("B: -40.00")};
        QTest::newRow("grouped, every row") << 1 << true
                                            << QStringList{QStringLiteral("A: 50.00"), QStringLiteral("B: -40.00"), QStringLiteral("Z: 0.00"),
                                                           QStringLiteral("L: 0.00")};
    }
    void ageingKinds()
    {
        QFETCH(int, kind);
        QFETCH(bool, grouped);
        QFETCH(QStringList, rows);
        party(1, QStringLiteral("A"), QStringLiteral("Α"));
        party(1, QStringLiteral("B"), QStringLiteral("Β"));
        party(1, QStringLiteral("Z"), QStringLiteral("Ζ"));
        party(1, QStringLiteral("L"), QStringLiteral("Λ"));
        move(QStringLiteral("A"), QDate(2026, 1, 5), QStringLiteral("30"), QStringLiteral("0"), f.co.storage1);
        move(QStringLiteral("A"), QDate(2026, 1, 6), QStringLiteral("20"), QStringLiteral("0"), f.co.storage2);
        move(QStringLiteral("B"), QDate(2025, 1, 6), QStringLiteral("0"), QStringLiteral("40"));
        // One movement with 10 on both sides gives Z a ledger row whose balance is zero, the case
        // that separates kind 0 from kind 1. As its debit is not "0", move() books it as a charge.
        move(QStringLiteral("Z"), QDate(2026, 1, 6), QStringLiteral("10"), QStringLiteral("10"));
        move(QStringLiteral("L"), QDate(2027, 2, 1), QStringLiteral("80"), QStringLiteral("0"));
        recalcAll();
        // June 2026 is later than the movements of January 2026 and earlier than L's of 2027, so
        // the balances are 30 and 20 for A, -40 for B and zero for Z and L.
        const ResultSet rs = ageing(1, 6, 2026, kind, grouped);
        QCOMPARE(shown(rs, {QStringLiteral("Proodeftika_Ypoloipo")}), rows);
        // A grouped row may stand for several storages, so it carries no storage title; an
        // ungrouped row must name its storage.
        QCOMPARE(rs.value(0, QStringLiteral("storage_title")).isNull(), grouped);
    }

    void analyticRunningTotals_data()
    {
        QTest::addColumn<QVariant>("journalId");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        QTest::addColumn<QStringList>("rows");
        // After the date come debit, credit, running debit, running credit and the remaining
        // balance on its debit or credit side. For C1 the running totals reach 100 and 30 + 90 =
        // 120, so the last row shows 20 on the credit side and 0 on the debit side, never a
        // negative figure. C2 starts again from zero.
        const QStringList all{QStringLiteral("C1: 2026-01-10 100.00 0.00 100.00 0.00 100.00 0.00"),
                              QStringLiteral("C1: 2026-02-01 0.00 30.00 100.00 30.00 70.00 0.00"),
                              QStringLiteral("C1: 2026-02-01 0.00 90.00 100.00 120.00 0.00 20.00"),
                              QStringLiteral("C2: 2026-03-01 5.00 0.00 5.00 0.00 5.00 0.00")};
        QTest::newRow("every movement, ties by id") << QVariant() << "" << QVariant() << QVariant() << all;
        QTest::newRow("one party") << QVariant() << "C2" << QVariant() << QVariant() << all.mid(3);
        // Nothing is carried in from before the period: the debit of 100 in January is missing
        // from the totals, which start at 0 and 30. Both movements of the single day are included,
        // so the period's two ends count.
        QTest::newRow("the period starts the running totals")
            << QVariant() << "C1" << day(2026, 2, 1) << day(2026, 2, 1)
            << QStringList{QStringLiteral("C1: 2026-02-01 0.00 30.00 0.00 30.00 0.00 30.00"),
                           QStringLiteral("C1: 2026-02-01 0.00 90.00 0.00 120.00 0.00 120.00")};
        QTest::newRow("end date only") << QVariant() << "" << QVariant() << day(2026, 1, 31) << all.mid(0, 1);
        // The journal leaves out the payments before the running totals are built. C1 therefore
        // keeps one row with 100 remaining, not a total lowered by credits that are not shown.
        QTest::newRow("the charges journal")
            << QVariant(journal) << "" << QVariant() << QVariant()
            << QStringList{QStringLiteral("C1: 2026-01-10 100.00 0.00 100.00 0.00 100.00 0.00"), QStringLiteral("C2: 2026-03-01 5.00 0.00 5.00 0.00 5.00 0.00")};
    }
    void analyticRunningTotals()
    {
        QFETCH(QVariant, journalId);
        QFETCH(QString, code);
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        QFETCH(QStringList, rows);
        party(1, QStringLiteral("C1"), QStringLiteral("Αλφα"));
        party(1, QStringLiteral("C2"), QStringLiteral("Βήτα"));
        party(2, QStringLiteral("S1"), QStringLiteral("Άλφα Προμ."));
        move(QStringLiteral("C1"), QDate(2026, 1, 10), QStringLiteral("100"), QStringLiteral("0"));
        move(QStringLiteral("C1"), QDate(2026, 2, 1), QStringLiteral("0"), QStringLiteral("30"));
        move(QStringLiteral("C1"), QDate(2026, 2, 1), QStringLiteral("0"), QStringLiteral("90"));
        move(QStringLiteral("C2"), QDate(2026, 3, 1), QStringLiteral("5"), QStringLiteral("0"));
        // This supplier movement falls on the same day as the one of C2. It must be absent from
        // all the expected rows, because the report is asked for side 1.
        move(QStringLiteral("S1"), QDate(2026, 3, 1), QStringLiteral("0"), QStringLiteral("7"));
        // The same code goes in as start and end, which narrows the report to one party. The data
        // rows without a code leave both ends open, just as null dates leave the period open.
        const ResultSet rs = proc::Report_AnalytikoCustomer(f.db(), {.User_id = f.co.user,
                                                                     .CalendarCustomer_id = journalId,
                                                                     .Start_Customer_Code = code,
                                                                     .End_Customer_Code = code,
                                                                     .Start_Date = from,
                                                                     .End_Date = to,
                                                                     .CustomerType = 1})
                                 .resultSet(0);
        QCOMPARE(shown(rs, {QStringLiteral("CustomerTransaction_Date"), QStringLiteral("CustomerTransaction_XrewshValue"),
                            QStringLiteral("CustomerTransaction_PistwshValue"), QStringLiteral("Proodeftika_Xrewsh"),
                            QStringLiteral("Proodeftika_Pistwsh"), QStringLiteral("Remaining_Xrewsh"), QStringLiteral("Remaining_Pistwsh")}),
                 rows);
    }

    void generalLedgerMonths_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QVariant>("journalId");
        QTest::addColumn<QString>("row");
        // For March 2026 the first three figures cover what came before the month, 100 - 30 = 70,
        // and the last three the month alone, 20 - 5 = 15. The running totals here stop before the
        // month, unlike those of the ageing report, which include it.
        QTest::newRow("customers, every movement") << 1 << QVariant() << "C1: 100.00 30.00 70.00 20.00 5.00 15.00";
        // Through the charges journal both credits disappear, the 30 of February and the 5 of
        // March. The balances then equal the debits, 100 and 20.
        QTest::newRow("customers, the charges") << 1 << QVariant(journal) << "C1: 100.00 0.00 100.00 20.00 0.00 20.00";
        // The supplier owes nothing on the debit side before March, so 40 - 0 = 40, and the
        // payment of 10 in the month gives 0 - 10 = -10.
        QTest::newRow("suppliers: credit minus debit") << 2 << QVariant() << "S1: 0.00 40.00 40.00 10.00 0.00 -10.00";
    }
    void generalLedgerMonths()
    {
        QFETCH(int, side);
        QFETCH(QVariant, journalId);
        QFETCH(QString, row);
        party(1, QStringLiteral("C1"), QStringLiteral("Αλφα"));
        party(2, QStringLiteral("S1"), QStringLiteral("Προμ."));
        move(QStringLiteral("C1"), QDate(2025, 12, 31), QStringLiteral("100"), QStringLiteral("0"));
        move(QStringLiteral("C1"), QDate(2026, 2, 28), QStringLiteral("0"), QStringLiteral("30"));
        // Movements on the 1st and on the 31st are both expected in the month's figures, and the
        // 1000 of 1 April in none of them. An error of one day at either end would change the row.
        move(QStringLiteral("C1"), QDate(2026, 3, 1), QStringLiteral("20"), QStringLiteral("0"));
        move(QStringLiteral("C1"), QDate(2026, 3, 31), QStringLiteral("0"), QStringLiteral("5"));
        move(QStringLiteral("C1"), QDate(2026, 4, 1), QStringLiteral("1000"), QStringLiteral("0")); // after the month
        move(QStringLiteral("S1"), QDate(2026, 1, 5), QStringLiteral("0"), QStringLiteral("40"));
        move(QStringLiteral("S1"), QDate(2026, 3, 5), QStringLiteral("10"), QStringLiteral("0"));
        // No rebuild comes before this call, so the expected figures have to come from the
        // movements themselves. The journal is passed for customers only, since it holds a
        // customer kind.
        const ResultSet rs = proc::Report_GenikoCustomer(f.db(), {.User_id = f.co.user,
                                                                  .CalendarCustomer_id = side == 1 ? journalId : QVariant(),
                                                                  .Start_Date = day(2026, 3, 1),
                                                                  .CustomerType = side})
                                 .resultSet(0);
        QCOMPARE(shown(rs, {QStringLiteral("Proodeftika_Xrewsh"), QStringLiteral("Proodeftika_Pistwsh"), QStringLiteral("Remaining"),
                            QStringLiteral("month_XrewshValue"), QStringLiteral("month_PistwshValue"), QStringLiteral("month_Remaining")}),
                 QStringList{row});
    }

    void balances_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("max");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QVariant>("salesmanId");
        QTest::addColumn<QStringList>("rows");
        // A: 50 (30 + 20 in two storages), B: -40, Z: 0 overall with +10 and -10, D: 5 of the salesman.
        QTest::newRow("kind 0 leaves out a zero overall balance") << 0 << 0 << "" << QVariant()
                                                                  << QStringList{"A: 50.00 30.00", "A: 50.00 20.00", "D: 5.00 5.00", "B: -40.00 -40.00"};
        // The first figure is the party's balance over its storages, the second that of the row's
        // storage. Z has 10 and -10 in two storages, so its overall zero hides it under kind 0,
        // while kind 1 lists both rows. In descending order its 0.00 stands between D's 5.00 and
        // B's -40.00.
        QTest::newRow("kind 1 keeps it, per storage") << 1 << 0 << "Customer_Balance DESC" << QVariant()
                                                      << QStringList{"A: 50.00 30.00", "A: 50.00 20.00", "D: 5.00 5.00", "Z: 0.00 10.00",
                                                                     "Z: 0.00 -10.00", "B: -40.00 -40.00"};
        QTest::newRow("kind 3 negative") << 3 << 0 << "" << QVariant() << QStringList{"B: -40.00 -40.00"};
        // The limit counts rows, not parties: the two rows of A use it up, and D does not appear.
        QTest::newRow("top 2") << 0 << 2 << "" << QVariant() << QStringList{"A: 50.00 30.00", "A: 50.00 20.00"};
        QTest::newRow("by name") << 2 << 0 << "Customer_LastName ASC" << QVariant()
                                 << QStringList{"A: 50.00 30.00", "A: 50.00 20.00", "D: 5.00 5.00"};
        // Kind 1 would list every party, so the single row of D is the work of the salesman filter
        // alone. The id is passed as text.
        QTest::newRow("the salesman's party") << 1 << 0 << "" << QVariant(QString::number(salesman)) << QStringList{"D: 5.00 5.00"};
        QTest::newRow("salesman 0 is any") << 2 << 0 << "" << QVariant(QStringLiteral("0"))
                                           << QStringList{"A: 50.00 30.00", "A: 50.00 20.00", "D: 5.00 5.00"};
    }
    void balances()
    {
        QFETCH(int, kind);
        QFETCH(int, max);
        QFETCH(QString, order);
        QFETCH(QVariant, salesmanId);
        QFETCH(QStringList, rows);
        party(1, QStringLiteral("A"), QStringLiteral("Α"));
        party(1, QStringLiteral("B"), QStringLiteral("Β"));
        party(1, QStringLiteral("Z"), QStringLiteral("Ζ"));
        party(1, QStringLiteral("D"), QStringLiteral("Δ"), salesman);
        move(QStringLiteral("A"), QDate(2026, 1, 5), QStringLiteral("30"), QStringLiteral("0"), f.co.storage1);
        move(QStringLiteral("A"), QDate(2026, 1, 6), QStringLiteral("20"), QStringLiteral("0"), f.co.storage2);
        move(QStringLiteral("B"), QDate(2025, 1, 6), QStringLiteral("0"), QStringLiteral("40"));
        move(QStringLiteral("Z"), QDate(2026, 1, 6), QStringLiteral("10"), QStringLiteral("0"), f.co.storage1);
        move(QStringLiteral("Z"), QDate(2026, 1, 7), QStringLiteral("0"), QStringLiteral("10"), f.co.storage2);
        move(QStringLiteral("D"), QDate(2026, 1, 7), QStringLiteral("5"), QStringLiteral("0"));
        recalcAll();
        // The storage list ends with a space after the second id, so the procedure has to accept
        // blanks in the list and still find both storages.
        const ResultSet rs = proc::Report_BalanceCustomer(f.db(), {.User_id = f.co.user,
                                                                   .Customer_Type = 1,
                                                                   .OrderField = order,
                                                                   .ShopStorage_ID = QStringLiteral("%1,%2 ").arg(f.co.storage1).arg(f.co.storage2),
                                                                   .Salesman_ID = salesmanId,
                                                                   .BalanceType = kind,
                                                                   .MaxRecords = max})
                                 .resultSet(0);
        QCOMPARE(shown(rs, {QStringLiteral("customer_balance"), QStringLiteral("CustomerStorage_Customer_Balance")}), rows);
        // A's last debit was on 6/1/2026 and it has no credit: whole months of 30 days.
        if (rows.first().startsWith(u'A')) {
            // The first row is A's first storage, whose own last debit was on 5 January. The
            // expected value counts from the 6th, in the other storage, so the figure belongs to
            // the party as a whole. Integer division drops the started month: 59 days give 1 and
            // 60 days give 2.
            QCOMPARE(rs.value(0, QStringLiteral("MonthsFromLastXrewsh")).toInt(), int(QDate(2026, 1, 6).daysTo(QDate::currentDate()) / 30));
            QVERIFY(rs.value(0, QStringLiteral("MonthsFromLastPistwsh")).isNull());
        }
    }

    void balancesRefuseAnOrderOutsideTheThree()
    {
        // The order text is meant for the query itself, so anything but the three permitted orders
        // must be refused with an error before the query runs. Reaching the line after the call is
        // already a failure. The count afterwards shows that the customer table still exists with
        // rows in it.
        try {
            proc::Report_BalanceCustomer(f.db(), {.User_id = f.co.user, .OrderField = QStringLiteral("1; DROP TABLE Customers")});
            QFAIL("an order outside the three ran");
        } catch (const DbError &e) {
            QVERIFY(e.message().contains(u8("σειρά")));
        }
        QVERIFY(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Customers")).toLongLong() > 0);
    }

    void turnover_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        QTest::addColumn<QString>("storages");
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QStringList>("rows");
        const QString both = QStringLiteral("%1,%2").arg(f.co.storage1).arg(f.co.storage2);
        // Rows are per party and storage in descending turnover, so A appears twice with B's 15
        // between its 70 and its 8. A's 100 of February lies outside the period.
        QTest::newRow("per party and storage, by turnover") << 0 << day(2026, 3, 1) << day(2026, 3, 31) << both
                                                            << QStringList{"customer_sumTziros"}
                                                            << QStringList{"A: 70.00", "B: 15.00", "A: 8.00"};
        QTest::newRow("one storage") << 0 << day(2026, 3, 1) << day(2026, 3, 31) << QString::number(f.co.storage2)
                                     << QStringList{"customer_sumTziros"} << QStringList{"A: 8.00"};
        // The outcome differs from leaving out a filter: when no storage is named the report
        // returns nothing, even with both dates open.
        QTest::newRow("an empty storage list gives no rows") << 0 << QVariant() << QVariant() << QString() << QStringList{"customer_sumTziros"}
                                                             << QStringList{};
        // A moved in March; its months count whole, February and the other storage included.
        QTest::newRow("months: whole months of the year") << 1 << day(2026, 3, 10) << day(2026, 3, 20) << both
                                                          << QStringList{"Feb", "Mar", "SumTziros"} << QStringList{"A: 100.00 78.00 178.00"};
        // The start year 2026 fixes the columns at 2016 to 2026, and the end date in 2030 adds
        // none. A shows its 9 of 2016 and 70 + 8 + 100 = 178 for 2026, while 2025 stays at zero.
        QTest::newRow("years: eleven ending with the start's") << 2 << day(2026, 3, 1) << day(2030, 1, 1) << both
                                                               << QStringList{"2016", "2025", "2026"}
                                                               << QStringList{"A: 9.00 0.00 178.00", "B: 0.00 0.00 15.00"};
    }
    void turnover()
    {
        QFETCH(int, type);
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        QFETCH(QString, storages);
        QFETCH(QStringList, fields);
        QFETCH(QStringList, rows);
        party(1, QStringLiteral("A"), QStringLiteral("Α"));
        party(1, QStringLiteral("B"), QStringLiteral("Β"));
        // The turnover is a value of its own in a movement, separate from debit and credit. These
        // movements pass it explicitly, as the report would otherwise find the default of zero.
        move(QStringLiteral("A"), QDate(2026, 3, 5), QStringLiteral("70"), QStringLiteral("0"), f.co.storage1, QStringLiteral("70"));
        move(QStringLiteral("A"), QDate(2026, 3, 12), QStringLiteral("8"), QStringLiteral("0"), f.co.storage2, QStringLiteral("8"));
        move(QStringLiteral("A"), QDate(2026, 2, 1), QStringLiteral("100"), QStringLiteral("0"), f.co.storage1, QStringLiteral("100"));
        move(QStringLiteral("A"), QDate(2016, 6, 1), QStringLiteral("9"), QStringLiteral("0"), f.co.storage1, QStringLiteral("9"));
        // On the 25th B lies inside the whole of March but outside the 10th to the 20th. The
        // months view therefore leaves B out, while A qualifies through its movement of the 12th.
        move(QStringLiteral("B"), QDate(2026, 3, 25), QStringLiteral("15"), QStringLiteral("0"), f.co.storage1, QStringLiteral("15"));
        // The other company's storage in the list changes nothing.
        const QString list = storages.isEmpty() ? storages : storages + u',' + QString::number(other.storage1);
        const ResultSet rs = proc::Report_TopTzirosCustomer(
                                 f.db(), {.User_id = f.co.user, .Customer_Type = 1, .ShopStorage_ID = list, .Start_Date = from, .End_Date = to, .Type = type})
                                 .resultSet(0);
        QCOMPARE(shown(rs, fields), rows);
        // A column that does not exist has the index -1. The years on both sides of the range are
        // asked for, which shows that there are eleven year columns and not twelve.
        if (type == 2) {
            QCOMPARE(rs.column(QStringLiteral("2015")), -1);
            QCOMPARE(rs.column(QStringLiteral("2027")), -1);
        }
    }

    void notMoved_data()
    {
        QTest::addColumn<QVariant>("from");
        QTest::addColumn<QVariant>("to");
        QTest::addColumn<QVariant>("moved1");
        QTest::addColumn<QVariant>("moved2");
        QTest::addColumn<QVariant>("salesmanId");
        QTest::addColumn<QStringList>("codes");
        // A moved 2026-02-10 and 2025-06-01, B 2025-06-01 only, C never; D (salesman) never.
        QTest::newRow("no movement up to the day") << QVariant() << day(2026, 3, 1) << QVariant() << QVariant() << QVariant()
                                                   << QStringList{"C", "D"};
        // A moved on 10 February, one day after this period ends, so it still counts as not moved.
        // The next row ends on the 10th itself and loses A: the two rows together fix the end day
        // as included.
        QTest::newRow("the period's ends are included") << day(2026, 1, 1) << day(2026, 2, 9) << QVariant() << QVariant() << QVariant()
                                                        << QStringList{"A", "B", "C", "D"};
        QTest::newRow("end day included") << day(2026, 1, 1) << day(2026, 2, 10) << QVariant() << QVariant() << QVariant()
                                          << QStringList{"B", "C", "D"};
        // Two conditions apply together: no movement in 2026 and at least one in 2025. A fails the
        // first, C and D fail the second, and B alone is left.
        QTest::newRow("moved in the other period") << day(2026, 1, 1) << day(2026, 12, 31) << day(2025, 1, 1) << day(2025, 12, 31) << QVariant()
                                                   << QStringList{"B"};
        // The second period is a single day, 1 June 2025, and both A and B moved on it. A drops
        // out because it also moved in February 2026.
        QTest::newRow("moved in both periods is left out") << day(2026, 2, 1) << day(2026, 2, 28) << day(2025, 6, 1) << day(2025, 6, 1)
                                                           << QVariant() << QStringList{"B"};
        // A second period with one end missing is not read as open on that side. The result is
        // empty, although A and B both moved after the given day.
        QTest::newRow("one end of the moved period: nobody") << QVariant() << QVariant() << day(2025, 1, 1) << QVariant() << QVariant()
                                                             << QStringList{};
        // With no period at all, A and B are excluded by their movements and C by the salesman
        // filter, which leaves D.
        QTest::newRow("the salesman's parties only") << QVariant() << QVariant() << QVariant() << QVariant() << QVariant(QString::number(salesman))
                                                     << QStringList{"D"};
    }
    void notMoved()
    {
        QFETCH(QVariant, from);
        QFETCH(QVariant, to);
        QFETCH(QVariant, moved1);
        QFETCH(QVariant, moved2);
        QFETCH(QVariant, salesmanId);
        QFETCH(QStringList, codes);
        // The fixture's own parties move too, so they stay out of the way.
        f.db().exec(QStringLiteral("UPDATE Customers SET Customer_CustomerType = 2 WHERE Customer_id = :c"), {{QStringLiteral("c"), f.customer}});
        party(1, QStringLiteral("A"), QStringLiteral("Α"));
        party(1, QStringLiteral("B"), QStringLiteral("Β"));
        party(1, QStringLiteral("C"), QStringLiteral("Γ"));
        party(1, QStringLiteral("D"), QStringLiteral("Δ"), salesman);
        move(QStringLiteral("A"), QDate(2026, 2, 10), QStringLiteral("1"), QStringLiteral("0"));
        move(QStringLiteral("A"), QDate(2025, 6, 1), QStringLiteral("1"), QStringLiteral("0"));
        move(QStringLiteral("B"), QDate(2025, 6, 1), QStringLiteral("1"), QStringLiteral("0"));
        // No rebuild is needed before this report: the parties are judged by the dates of their
        // movements, not by stored balances.
        const ResultSet rs = proc::Report_NotMovedCustomer(f.db(), {.User_id = f.co.user,
                                                                    .Customer_Type = 1,
                                                                    .Start_Date = from,
                                                                    .End_Date = to,
                                                                    .Moved_Date1 = moved1,
                                                                    .Moved_Date2 = moved2,
                                                                    .Salesman_id = salesmanId})
                                 .resultSet(0);
        QStringList got;
        for (int r = 0; r < rs.rowCount(); ++r)
            got << rs.value(r, QStringLiteral("customer_code")).toString();
        QCOMPARE(got, codes);
    }

    // Every report of one company's user, the other company's storage named in the lists,
    // shows nothing of the other company.
    void nothingOfTheOtherCompany()
    {
        // The party has the same code as the second company's, so the reports must tell the two
        // apart by company.
        party(1, QStringLiteral("C1"), QStringLiteral("Αλφα"));
        move(QStringLiteral("C1"), QDate(2026, 3, 1), QStringLiteral("10"), QStringLiteral("0"), f.co.storage1, QStringLiteral("10"));
        recalcAll();
        const QString foreign = QString::number(other.storage1);
        // The list names the second company's storage beside the user's own. A report that relied
        // on the list alone would bring in that company's figures.
        const QString mixed = QStringLiteral("%1,%2").arg(f.co.storage1).arg(other.storage1);
        QList<ResultSet> all;
        all << proc::Report_AnalytikoCustomer(f.db(), {.User_id = f.co.user}).resultSet(0)
            << proc::Report_GenikoCustomer(f.db(), {.User_id = f.co.user, .Start_Date = day(2026, 3, 1)}).resultSet(0)
            << trial(1, 3, 2026)
            << proc::Report_Statistika_Customer(f.db(), {.User_id = f.co.user}).resultSet(0)
            << ageing(1, 3, 2026, 1, false, mixed)
            << proc::Report_TopTzirosCustomer(f.db(), {.User_id = f.co.user, .ShopStorage_ID = mixed}).resultSet(0)
            << proc::Report_TopTzirosCustomer(f.db(), {.User_id = f.co.user, .ShopStorage_ID = mixed, .Type = 1}).resultSet(0)
            << proc::Report_TopTzirosCustomer(f.db(), {.User_id = f.co.user, .ShopStorage_ID = mixed, .Start_Date = day(2026, 1, 1), .Type = 2})
                   .resultSet(0)
            << proc::Report_BalanceCustomer(f.db(), {.User_id = f.co.user, .ShopStorage_ID = mixed, .BalanceType = 1}).resultSet(0)
            << proc::Report_NotMovedCustomer(f.db(), {.User_id = f.co.user, .Start_Date = day(2030, 1, 1)}).resultSet(0);
        // The check is on the party's id, since the code C1 exists in both companies. On failure
        // the column names are printed, which identifies the report, as the loop itself does not
        // know which one it holds.
        for (const ResultSet &rs : all)
            for (int r = 0; r < rs.rowCount(); ++r)
                QVERIFY2(rs.value(r, QStringLiteral("Customer_ID")).toLongLong() != otherParty, qPrintable(rs.columns.join(u',')));
        // The other company's storage alone: nothing at all.
        QCOMPARE(ageing(1, 3, 2026, 1, false, foreign).rowCount(), 0);
        QCOMPARE(proc::Report_BalanceCustomer(f.db(), {.User_id = f.co.user, .ShopStorage_ID = foreign, .BalanceType = 1}).resultSet(0).rowCount(), 0);
        QCOMPARE(proc::Report_Statistika_Customer(f.db(), {.User_id = f.co.user, .ShopStorage_ID = foreign}).resultSet(0).rowCount(), 0);
        // The other company's journal keeps nothing.
        const qint64 foreignJournal = insertId(f.db(), QStringLiteral("INSERT INTO CalendarsCustomers (CalendarCustomer_title, CalendarCustomer_company_id)"
                                                                      " VALUES ('Ξένο', :c) RETURNING CalendarCustomer_id"),
                                               {{QStringLiteral("c"), other.company}});
        f.db().exec(QStringLiteral("INSERT INTO CalendarsCustomersDetails (CalendarCustomerDetail_CalendarCustomer_id, CalendarCustomerDetail_transaction_id)"
                                   " VALUES (:j, :k)"),
                    {{QStringLiteral("j"), foreignJournal}, {QStringLiteral("k"), charge}});
        // The second company's journal contains this company's charge kind, and C1 has a charge.
        // An empty result therefore depends on the journal's owner being checked; a match by kind
        // alone would return that row.
        QCOMPARE(proc::Report_AnalytikoCustomer(f.db(), {.User_id = f.co.user, .CalendarCustomer_id = foreignJournal}).resultSet(0).rowCount(), 0);
    }

    // Stored, edited and cancelled documents and direct movements: the reports read the same
    // before and after the ledger is rebuilt from the movements.
    void reportsAgreeWithTheRebuiltLedger()
    {
        // A sale that stays as stored. The line of 4 at 10 adds up to the header's 40, and the
        // return value 1 marks a successful posting here and in the calls below.
        const qint64 kept = f.sale(QStringLiteral("40"));
        f.line(kept, f.product1, QStringLiteral("4"), QStringLiteral("10"));
        QCOMPARE(f.insert(kept).returnValue, 1);
        // Stored at 21, then edited to 20: the working copy re-posted in place of the stored one.
        const qint64 edited = f.sale(QStringLiteral("21"));
        f.line(edited, f.product1, QStringLiteral("3"), QStringLiteral("7"));
        QCOMPARE(f.insert(edited).returnValue, 1);
        // The working copy takes over the static id and the header of the stored sale but carries
        // the new total of 20. It is a second row in Vouchers, and the steps below need both ids.
        const qint64 copy = f.db()
                                .scalar(QStringLiteral("INSERT INTO Vouchers (Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id, voucher_number,"
                                                       " voucher_date, voucher_shopstorage_id, voucher_Customer_ID, voucher_netvalue, voucher_vatvalue,"
                                                       " voucher_totalvalue, Voucher_myMode) SELECT Voucher_StaticID, Voucher_Company_ID, voucher_vouchercode_id,"
                                                       " voucher_number, voucher_date, voucher_shopstorage_id, voucher_Customer_ID, 20, 0, 20, 1 FROM Vouchers"
                                                       " WHERE Voucher_id = :v RETURNING Voucher_id"),
                                        {{QStringLiteral("v"), edited}})
                                .toLongLong();
        // This call has to come before the update of VouchersDetailsTemp, since it prepares the
        // working lines of the copy that the update changes.
        QCOMPARE(f.db().call(QStringLiteral("Voucher_Edit"), {{QStringLiteral("@User_id"), f.co.user}, {QStringLiteral("@Voucher_id"), edited},
                                                              {QStringLiteral("@New_Voucher_ID"), copy}, {QStringLiteral("@Type"), 1}})
                     .returnValue,
                 1);
        // The lines are brought into agreement with the new header, 2 at 10 making 20. The
        // condition on the product id leaves lines without a product alone.
        f.db().exec(QStringLiteral("UPDATE VouchersDetailsTemp SET voucherdetail_quantity = 2, voucherdetail_netvalue = 20, voucherdetail_productprice = 10"
                                   " WHERE voucherdetail_product_id <> 0"));
        // Posts the copy in place of the old document. If the old sale's movement remained, the
        // customer's balance would be 21 too high in the final check.
        QCOMPARE(f.db().call(QStringLiteral("VoucherRepost"), {{QStringLiteral("@User_ID"), f.co.user}, {QStringLiteral("@Voucher_id"), copy},
                                                               {QStringLiteral("@VoucherOld_id"), edited}})
                     .returnValue,
                 1);
        const qint64 cancelled = f.sale(QStringLiteral("25"));
        f.line(cancelled, f.product1, QStringLiteral("1"), QStringLiteral("25"));
        QCOMPARE(f.insert(cancelled).returnValue, 1);
        // The sale of 25 is posted in full before it is cancelled, so the cancellation has a real
        // movement to undo.
        QCOMPARE(proc::Voucher_Cancel(f.db(), {.User_id = f.co.user, .Voucher_id = cancelled}).returnValue, 1);
        const qint64 bought = PostingFixture::postHeader(f.db(), f.co.company, f.purchaseCode, f.co.storage1, f.supplier, QStringLiteral("12"),
                                                         QStringLiteral("0"), f.date);
        f.line(bought, f.product2, QStringLiteral("1"), QStringLiteral("12"));
        QCOMPARE(f.insert(bought, 2).returnValue, 1);
        QVERIFY(f.store(f.input(f.receipt, QStringLiteral("15"))).ok);
        QVERIFY(f.store(f.input(f.charge, QStringLiteral("7"))).ok);

        // Collects ageing, trial balance and balances for both sides into one list. Kind 1 is used
        // so that rows with a zero balance are compared as well; a row that vanished or appeared
        // in the rebuild would then be noticed.
        auto snapshot = [this] {
            QStringList out;
            const int y = f.date.year(), m = f.date.month();
            for (int side : {1, 2}) {
                out << shown(ageing(side, m, y, 1, false, QString()), ageingFields()) << shown(trial(side, m, y), ageingFields());
                out << shown(proc::Report_BalanceCustomer(f.db(), {.User_id = f.co.user, .Customer_Type = side, .BalanceType = 1}).resultSet(0),
                             {QStringLiteral("customer_balance"), QStringLiteral("CustomerStorage_Customer_Balance")});
            }
            return out;
        };
        const QStringList posted = snapshot();
        // The two parties are named directly because they belong to the fixture and are not in the
        // hash that recalcAll() goes through.
        for (qint64 id : {f.customer, f.supplier})
            recalc(f.co.company, f.co.user, id);
        QCOMPARE(snapshot(), posted);
        // The customer: 40 charged, 20 charged (the edit, not the stored 21), 15 received, 7
        // charged; the cancelled sale counts nothing.
        QVERIFY2(posted.contains(QStringLiteral("Λ0001: 52.00 52.00")), qPrintable(posted.join(u'|')));
    }

    // ---- windows ----------------------------------------------------------------------

    void everyWindowTakesItsSide_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("side");
        // Combines eight windows with two sides, sixteen rows in all, and names each after its
        // window and side so that a failure points to both.
        for (const char *name : {"TReport_Customers_analytiko_form", "TReport_Customers_geniko_form", "TReport_Customers_Isozygio_form",
                                 "TReport_Customers_statistika_form", "TReport_Customers_BalanceToDate_form", "TReport_Customer_TopTziros_form",
                                 "TReport_Customer_Balance_form", "TReport_Customer_NotMoved_form"})
            for (int side : {1, 2})
                QTest::addRow("%s %d", name, side) << QString::fromLatin1(name) << side;
    }
    void everyWindowTakesItsSide()
    {
        QFETCH(QString, form);
        QFETCH(int, side);
        QVERIFY(FormRegistry::global().has(form));
        std::unique_ptr<QWidget> w(window(form));
        // The side is set on a finished window, just as the program's menus would hand it over, so
        // the captions and the journal list have to follow a change of the property and not the
        // constructor.
        w->setProperty("CustomerType", side);
        auto *report = qobject_cast<ReportForm *>(w.get());
        QVERIFY(report);
        const int name = report->results().columnIndex(QStringLiteral("customer_lastname"));
        // The ageing window is left out of this check on the column title; its headings are tested
        // by their print instead.
        if (form != QLatin1String("TReport_Customers_BalanceToDate_form"))
            QCOMPARE(report->results().column(name).title(), side == 2 ? u8("Προμηθευτής") : u8("Πελάτης"));
        QCOMPARE(w->findChild<QLabel *>(QStringLiteral("Label13"))->text(), side == 2 ? u8("Εκτυπώσεις Προμηθευτών") : u8("Εκτυπώσεις Πελατών"));
        QCOMPARE(w->findChild<QGroupBox *>(QStringLiteral("RzGroupBox4"))->title(), side == 2 ? u8(" Επιλογή Προμηθευτών ") : u8(" Επιλογή Πελατών "));
        // The journals, where the report has them, are the side's.
        if (auto *journals = w->findChild<QComboBox *>(QStringLiteral("Calendar")))
            QCOMPARE(journals->findData(journal) >= 0, side == 1);
    }

    void analyticWindowRunsAndPrints()
    {
        party(1, QStringLiteral("C1"), u8("Αλφαδόρος"));
        move(QStringLiteral("C1"), QDate(2026, 1, 10), QStringLiteral("100"), QStringLiteral("0"));
        move(QStringLiteral("C1"), QDate(2026, 2, 1), QStringLiteral("0"), QStringLiteral("30"));
        TReport_Customers_analytiko_form form(f.db(), f.session);
        // The side goes in before the window is shown, because captions, journals and the choice
        // of party all depend on it.
        form.setProperty("CustomerType", 1);
        form.show();
        // Start without end is refused.
        QString told;
        form.tell = [&told](const QString &t) { told = t; };
        // A start date with an empty end date is the refused combination. The run must end with
        // false and leave its reason in the tell hook; clearing the start date below makes the
        // period fully open and the next run possible.
        form.setStartDate(QDate(2026, 1, 1));
        form.setEndDate(QDate());
        QVERIFY(!run(form));
        QCOMPARE(told, u8("Δεν έχει συμπληρωθεί τελική Ημερομηνία"));
        form.setStartDate(QDate());
        form.setJournal(0); // every movement of the side
        // Replaces the party picker. It returns the id of C1 for the customer side and 0 for any
        // other, so the code is filled in below only if the window asked for the right side.
        form.pickParty = [this](int side, const QString &) { return side == 1 ? int(parties.value(QStringLiteral("C1"))) : 0; };
        auto *code = form.findChild<QLineEdit *>(QStringLiteral("code1"));
        // Return in the still empty code box opens the picker. The window then has to look up the
        // returned id and fill in both the code and the surname.
        QTest::keyClick(code, Qt::Key_Return);
        QCOMPARE(code->text(), QStringLiteral("C1"));
        QCOMPARE(form.findChild<QLineEdit *>(QStringLiteral("customer_lastname"))->text(), u8("Αλφαδόρος"));
        QVERIFY(run(form));
        QCOMPARE(form.results().rowCount(), 2);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("ledger.pdf"));
        QString error;
        QVERIFY2(form.printToPdf(pdf, &error), qPrintable(error));
        // The PDF is checked through its text: the title, the party, one amount from each movement
        // and the totals line. The amounts are expected with a decimal comma.
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(u8("ΑΝΑΛΥΤΙΚΟ ΚΑΘΟΛΙΚΟ")), qPrintable(text));
        QVERIFY(text.contains(u8("Αλφαδόρος")));
        QVERIFY(text.contains(QStringLiteral("100,00")));
        QVERIFY(text.contains(QStringLiteral("30,00")));
        QVERIFY(text.contains(u8("Σύνολα")));
        // The supplier side lists the supplier journals and captions its name column.
        form.setProperty("CustomerType", 2);
        QCOMPARE(form.results().column(form.results().columnIndex(QStringLiteral("customer_lastname"))).title(), u8("Προμηθευτής"));
        QCOMPARE(form.findChild<QLabel *>(QStringLiteral("Label1"))->text(), u8("Κωδ. Προμηθευτή :"));
    }

    // Each window's print over the same two movements of one party (debit 100 in January,
    // credit 30 in February 2026, turnover 100): its title, name head, party and figures.
    void everyWindowPrintsItsRows_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<int>("side");
        QTest::addColumn<QStringList>("shown");
        // Adds one case and builds its name from window and side. The texts listed are pieces to
        // be found anywhere in the print, so their order and position do not matter.
        const auto row = [](const char *form, int side, QStringList shown) {
            QTest::addRow("%s %d", form, side) << QString::fromLatin1(form) << side << shown;
        };
        // For February the debit of 100 belongs to the earlier months and the credit of 30 to the
        // month, whose own balance is therefore 0 - 30 = -30.
        row("TReport_Customers_geniko_form", 1, {u8("ΓΕΝΙΚΟ ΚΑΘΟΛΙΚΟ - Φεβρουάριος 2026"), u8("ΠΡΟΗΓΟΥΜΕΝΩΝ ΜΗΝΩΝ"), u8("Σύνολα"), "100,00", "30,00", "-30,00"});
        // pdftotext joins the letter-spaced heads.
        row("TReport_Customers_Isozygio_form", 1, {u8("ΙΣΟΖΥΓΙΟ - Φεβρουάριος 2026"), u8("Πελάτης"), u8("ΠΡΟΟΔΕΥΤΙΚΑ"), "100,00", "30,00", "70,00"});
        row("TReport_Customers_Isozygio_form", 2, {u8("ΙΣΟΖΥΓΙΟ - Φεβρουάριος 2026"), u8("Προμηθευτής"), "100,00", "30,00"});
        row("TReport_Customers_statistika_form", 1, {u8("Στατιστικά Πελατών"), u8("Πωλήσεων"), u8("ΠΡΟΟΔΕΥΤΙΚΗ"), u8("Σύνολα"), "100,00", "30,00"});
        row("TReport_Customers_statistika_form", 2, {u8("Αγορών"), "100,00", "30,00"});
        // The ageing for February shows the same -30 for the month and 100 - 30 = 70 in total.
        row("TReport_Customers_BalanceToDate_form", 1, {u8("ΕΝΗΛΙΚΙΩΣΗ ΥΠΟΛΟΙΠΩΝ"), u8("Φεβρουάριος 2026"), u8("ΜΗΝΙΑΙΑ"), "-30,00", "70,00"});
        row("TReport_Customer_TopTziros_form", 1, {u8("Κατάσταση Συγγεντρωτικών - Τζίρων Πελατών"), u8("Από 01/01/2026"), u8("Με Καταχώρηση Κωδικού"), "100,00"});
        // The party did not move in March, the period set by the test, so it is listed. The
        // expected date is that of its charge on 10 January.
        row("TReport_Customer_NotMoved_form", 1, {u8("Πελάτες που δεν Κινήθηκαν"), u8("Από 01/03/2026"), u8("Επώνυμο Πελάτη"), "10/01/2026"});
        row("TReport_Customer_NotMoved_form", 2, {u8("Προμηθευτές που δεν Κινήθηκαν"), u8("Επωνυμία Προμηθευτή")});
    }

    void everyWindowPrintsItsRows()
    {
        QFETCH(QString, form);
        QFETCH(int, side);
        QFETCH(QStringList, shown);
        const QString code = side == 2 ? QStringLiteral("S1") : QStringLiteral("C1");
        party(side, code, u8("Αλφαδόρος"));
        // Debit and credit as each side books a charge and a payment.
        move(code, QDate(2026, 1, 10), side == 2 ? QStringLiteral("0") : QStringLiteral("100"), side == 2 ? QStringLiteral("100") : QStringLiteral("0"),
             0, QStringLiteral("100"));
        // A payment is a debit for a supplier and a credit for a customer. With the sides swapped
        // like this, move() chooses the payment kind in both cases.
        move(code, QDate(2026, 2, 1), side == 2 ? QStringLiteral("30") : QStringLiteral("0"), side == 2 ? QStringLiteral("0") : QStringLiteral("30"));
        recalcAll();
        f.session.User_Shops2SeeReports_Ids = QString::number(f.co.shop1); // the storages the turnover lists
        std::unique_ptr<QWidget> w(window(form));
        auto *report = qobject_cast<LedgerReportForm *>(w.get());
        QVERIFY(report);
        report->setProperty("CustomerType", side);
        // The cast also succeeds for a window derived from this class, so month and year are set
        // for all of them, while the journal is set only after comparing the exact name.
        if (auto *g = qobject_cast<TReport_Customers_geniko_form *>(report)) {
            g->setMonth(2);
            g->setYear(2026);
            if (form == QLatin1String("TReport_Customers_geniko_form"))
                g->setJournal(0);
        } else if (auto *a = qobject_cast<TReport_Customers_BalanceToDate_form *>(report)) {
            a->setMonth(2);
            a->setYear(2026);
        } else if (auto *n = qobject_cast<TReport_Customer_NotMoved_form *>(report)) {
            // The movements are in January and February, so a period in March is what makes the
            // party count as not moved.
            n->setNotMoved(QDate(2026, 3, 1), QDate(2026, 3, 31));
        } else {
            report->setStartDate(QDate(2026, 1, 1));
            report->setEndDate(QDate(2026, 12, 31));
            if (qobject_cast<TReport_Customers_statistika_form *>(report))
                report->setJournal(0);

        }
        report->show();
        QString told;
        report->tell = [&told](const QString &t) { told = t; };
        QVERIFY(run(*report));
        // An empty result would make the print checks pointless, so it stops here. The message
        // shows what the window said and which storages were ticked, the two likely reasons for
        // finding no rows.
        QVERIFY2(report->results().rowCount() > 0, qPrintable(told + u'|' + report->storageChecks().storageString()));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
        QString error;
        QVERIFY2(report->printToPdf(pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(u8("Αλφαδόρος")), qPrintable(text));
        QVERIFY2(text.contains(u8("Εμπορική Α.Ε.")), qPrintable(text));
        // A missing piece is reported together with the whole text of the PDF, so a changed layout
        // can be told from a missing figure without running the test again.
        for (const QString &s : shown)
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
    }

    void generalLedgerWithoutMonthRunsJanuary()
    {
        party(1, QStringLiteral("C1"), QStringLiteral("Αλφα"));
        // Neither month nor year is set on the window, so the movement is dated in January of the
        // current year, where the run is expected to look.
        move(QStringLiteral("C1"), QDate(QDate::currentDate().year(), 1, 10), QStringLiteral("5"), QStringLiteral("0"));
        TReport_Customers_Isozygio_form form(f.db(), f.session);
        form.setProperty("CustomerType", 1);
        QString told;
        form.tell = [&told](const QString &t) { told = t; };
        QVERIFY(run(form));
        // The missing month is reported but does not stop the run: the window falls back to month
        // 1 and still delivers the row.
        QCOMPARE(told, u8("Δεν έχετε επιλέξει μήνα."));
        QCOMPARE(form.month(), 1);
        QCOMPARE(form.results().rowCount(), 1);
    }

    void balancesWindowPrintsAndShowsItsChart()
    {
        party(1, QStringLiteral("A"), u8("Ανδρέου"));
        party(1, QStringLiteral("B"), u8("Βασιλείου"));
        move(QStringLiteral("A"), QDate(2026, 1, 5), QStringLiteral("30"), QStringLiteral("0"), f.co.storage1);
        move(QStringLiteral("A"), QDate(2026, 1, 6), QStringLiteral("20"), QStringLiteral("0"), f.co.storage2);
        move(QStringLiteral("B"), QDate(2026, 1, 6), QStringLiteral("12"), QStringLiteral("0"));
        recalcAll();
        TReport_Customer_Balance_form form(f.db(), f.session);
        form.setProperty("CustomerType", 1);
        form.resize(900, 600);
        form.show();
        form.deselectAllClick(); // the run ticks every storage again
        QVERIFY(run(form));
        // A has a row for each of its two storages and B has one, which makes three. The chart
        // checked below draws one value per row, so it has three as well.
        QCOMPARE(form.results().rowCount(), 3);
        // A party in two storages counts once in the total.
        QCOMPARE(form.partiesBalance(), Money(62));
        QCOMPARE(form.chart()->values().size(), 3);
        QCOMPARE(form.chart()->title(), u8("Υπόλοιπα Πελατών"));
        // The row menu works on the focused row, so the focus has to be set before the menu is
        // asked for. The menu belongs to the caller, which deletes it.
        form.grid()->setFocusedRow(0);
        QMenu *menu = form.rowMenu();
        QVERIFY(menu);
        // The action depends on another window being registered in the running program, so the
        // test compares it with the registry and holds whether or not that window is linked in.
        QCOMPARE(menu->findChild<QAction *>(QStringLiteral("crm_btn"))->isEnabled(), FormRegistry::global().has(QStringLiteral("Tcrm_form")));
        delete menu;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("balances.pdf"));
        QString error;
        QVERIFY2(form.printToPdf(2, pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(u8("Υπόλοιπα Πελατών με αλφαβητική σειρά")), qPrintable(text));
        QVERIFY(text.contains(u8("Ανδρέου")));
        // The total is 30 + 20 + 12 = 62. Adding the party balance of each printed row would count
        // A's 50 twice and give 112.
        QVERIFY(text.contains(QStringLiteral("62,00"))); // the summary: each party once
        // The print ran again by name: the grid follows its order.
        QCOMPARE(form.results().value(0, form.results().columnIndex(QStringLiteral("customer_code"))).toString(), QStringLiteral("A"));
        // The chart page, drawn offscreen.
        form.pages()->setCurrentWidget(form.findChild<QWidget *>(QStringLiteral("Chart_tab")));
        // Kept beside the test's other output for a look.
        QVERIFY(form.grab().toImage().save(QDir::current().absoluteFilePath(QStringLiteral("balances-chart.png"))));
        // Samples every fourth pixel in both directions and counts strongly coloured ones. White,
        // black and grey have hardly any saturation, so background, axes and labels do not count.
        // More than 20 hits stand for roughly 20 × 16 = 320 coloured pixels, which needs drawn
        // columns.
        const QImage chart = form.chart()->grab().toImage();
        int coloured = 0;
        for (int y = 0; y < chart.height(); y += 4)
            for (int x = 0; x < chart.width(); x += 4)
                if (QColor(chart.pixel(x, y)).saturation() > 100)
                    ++coloured;
        QVERIFY2(coloured > 20, "the chart draws no columns");
    }

    // "Υπόλοιπα Παραστατικών" hands the row's party to the unpaid-documents report and runs it.
    void ageingHandsThePartyToTheUnpaidBalances()
    {
        party(2, QStringLiteral("S7"), u8("Σταθόπουλος"));
        move(QStringLiteral("S7"), QDate(2026, 1, 5), QStringLiteral("0"), QStringLiteral("40"));
        recalcAll();
        TReport_Customers_BalanceToDate_form form(f.db(), f.session);
        form.setProperty("CustomerType", 2);
        form.setMonth(3);
        form.setYear(2026);
        QVERIFY(run(form));
        QCOMPARE(form.results().rowCount(), 1);
        form.grid()->setFocusedRow(0);
        // A first menu is built while the real report is still registered, to show that the action
        // is enabled in the program as it stands. The replacement below would otherwise hide that.
        QMenu *none = form.rowMenu();
        QVERIFY(none->findChild<QAction *>(QStringLiteral("balances_btn"))->isEnabled()); // the report is part of the program
        delete none;
        // A guarded pointer turns null when its window is destroyed, so the check after the menu's
        // deletion shows that the opened window does not go with the menu.
        QPointer<QWidget> opened;
        int clicks = 0;
        // A small substitute takes the report's place under the same name. It has the three text
        // boxes and the refresh button, found by object name, that the handover fills and presses,
        // and it counts the clicks. The names must equal those of the real window, since this is
        // how the calling code finds them.
        FormRegistry::global().replace(QStringLiteral("TReport_Vouchers_FinalBalance_Form"), [&](QWidget *parent) -> QWidget * {
            auto *w = new QWidget(parent);
            for (const char *name : {"code1", "customer_lastname", "Customer_FirstName"})
                (new QLineEdit(w))->setObjectName(QLatin1String(name));
            auto *refresh = new QPushButton(w);
            refresh->setObjectName(QStringLiteral("refresh_btn"));
            connect(refresh, &QPushButton::clicked, w, [&clicks] { ++clicks; });
            opened = w;
            return w;
        });
        // The menu is built again after the replacement, so that the action opens the substitute.
        QMenu *menu = form.rowMenu();
        QAction *balances = menu->findChild<QAction *>(QStringLiteral("balances_btn"));
        QVERIFY(balances->isEnabled());
        balances->trigger();
        delete menu;
        QVERIFY(opened);
        // The side has to travel with the party: the same code may exist among customers and
        // suppliers, and only the property tells the opened window which one is meant.
        QCOMPARE(opened->property("CustomerType").toInt(), 2);
        QCOMPARE(opened->findChild<QLineEdit *>(QStringLiteral("code1"))->text(), QStringLiteral("S7"));
        QCOMPARE(opened->findChild<QLineEdit *>(QStringLiteral("customer_lastname"))->text(), u8("Σταθόπουλος"));
        // Exactly one click: the report runs once the fields are filled, and does not run a second
        // time.
        QCOMPARE(clicks, 1);
        delete opened.data();
    }

    // The turnover's three views keep a layout each: what the user changes in one view is
    // back when the view is shown again, in this window and in the next one.
    void turnoverViewsKeepTheirOwnLayouts_data()
    {
        QTest::addColumn<int>("option");
        QTest::addColumn<bool>("runs");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("section");
        // Option 1 shows its month columns as soon as it is selected, so no run is needed.
        QTest::newRow("months") << 1 << false << QStringLiteral("Jan") << QStringLiteral("TopTzirosCustomer_gridDBTableView_Months");
        // The year columns appear with a run, so this case runs the report each time the view is
        // selected. The columns are addressed by position, Year0 and Year1, and not by a calendar
        // year.
        QTest::newRow("years, shown by a run") << 4 << true << QStringLiteral("Year0") << QStringLiteral("TopTzirosCustomer_gridDBTableView_Years");
    }
    void turnoverViewsKeepTheirOwnLayouts()
    {
        QFETCH(int, option);
        QFETCH(bool, runs);
        QFETCH(QString, field);
        QFETCH(QString, section);
        // Layouts are stored under the program's home folder. Pointing it to a temporary one keeps
        // the user's own layouts out of the test and makes both windows share a store that starts
        // empty.
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("KOVIRA_HOME");
        qputenv("KOVIRA_HOME", home.path().toUtf8());
        QDir(home.path()).mkpath(QStringLiteral("Uses"));
        // The guard restores the variable on every way out, including the early return of a failed
        // check. An empty old value means that the variable is removed again, not set to an empty
        // text.
        const auto restoreHome = qScopeGuard([&oldHome] { oldHome.isEmpty() ? qunsetenv("KOVIRA_HOME") : qputenv("KOVIRA_HOME", oldHome); });
        party(1, QStringLiteral("C1"), u8("Αλφαδόρος"));
        move(QStringLiteral("C1"), QDate(2026, 1, 10), QStringLiteral("100"), QStringLiteral("0"), 0, QStringLiteral("100"));
        recalcAll();
        f.session.User_Shops2SeeReports_Ids = QString::number(f.co.shop1); // the storages the turnover lists
        const QString partyField = QStringLiteral("customer_phone1");
        // Switches the view and, for the case that needs it, runs the report so that the view's
        // columns exist before they are looked at. Going back to option 0 never triggers a run.
        const auto showOption = [&](TReport_Customer_TopTziros_form &form, int o) {
            form.setOption(o);
            if (runs && o == option)
                QVERIFY(run(form));
        };
        {
            // The first window lives in its own block, so it is closed and destroyed before the
            // layout file is read and the second window is built.
            TReport_Customer_TopTziros_form form(f.db(), f.session);
            form.setProperty("CustomerType", 1);
            form.setStartDate(QDate(2026, 1, 1));
            form.setEndDate(QDate(2026, 12, 31));
            form.show();
            QVERIFY(form.grid()->isColumnVisible(partyField));
            // One column is hidden in the party view and another in the second view. Switching
            // back and forth must bring back each view's own choice; a shared layout would lose
            // one or carry it over to the other.
            form.grid()->setColumnVisible(partyField, false);
            showOption(form, option);
            QVERIFY(form.grid()->isColumnVisible(field));
            form.grid()->setColumnVisible(field, false);
            showOption(form, 0);
            QVERIFY(!form.grid()->isColumnVisible(partyField));
            QVERIFY(!form.grid()->isColumnVisible(field));
            showOption(form, option);
            QVERIFY(!form.grid()->isColumnVisible(field));
            QVERIFY(!form.grid()->isColumnVisible(partyField)); // not a column of this view
            form.findChild<QPushButton *>(QStringLiteral("close_btn"))->click();
        }
        // The file must contain a section for each of the two views used, which shows that the
        // layouts are stored separately and not only held in memory by the window.
        QFile file(tableLayoutFile(f.session.Username));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("[TopTzirosCustomer_gridDBTableView1]")), qPrintable(text.left(300)));
        QVERIFY2(text.contains(u'[' + section + u']'), qPrintable(text.left(300)));
        // The next window starts on the party view with its layout, then the other view's.
        TReport_Customer_TopTziros_form next(f.db(), f.session);
        next.setProperty("CustomerType", 1);
        next.setStartDate(QDate(2026, 1, 1));
        next.setEndDate(QDate(2026, 12, 31));
        next.show();
        QVERIFY(!next.grid()->isColumnVisible(partyField));
        // A column that nobody touched is still visible, so the restored layout hides just the
        // chosen one. The check on Feb or Year1 at the end does the same for the second view.
        QVERIFY(next.grid()->isColumnVisible(QStringLiteral("customer_address")));
        showOption(next, option);
        QVERIFY(!next.grid()->isColumnVisible(field));
        QVERIFY(next.grid()->isColumnVisible(field == QLatin1String("Jan") ? QStringLiteral("Feb") : QStringLiteral("Year1")));
    }

    void notMovedWindowQueuesTheSelectedParties()
    {
        // The fixture's own customer is moved to the supplier side, so that the report lists the
        // three parties added here and the row numbers used below stay fixed.
        f.db().exec(QStringLiteral("UPDATE Customers SET Customer_CustomerType = 2 WHERE Customer_id = :c"), {{QStringLiteral("c"), f.customer}});
        party(1, QStringLiteral("A"), QStringLiteral("Α"));
        party(1, QStringLiteral("B"), QStringLiteral("Β"));
        party(1, QStringLiteral("C"), QStringLiteral("Γ"));
        TReport_Customer_NotMoved_form form(f.db(), f.session);
        form.setProperty("CustomerType", 1);
        QVERIFY(run(form));
        QCOMPARE(form.results().rowCount(), 3);
        // Reads back the queue for this user as party codes in a fixed order, so the comparison
        // does not depend on the order in which the rows were queued.
        auto queued = [this] {
            QStringList out;
            QSqlQuery &q = f.db().exec(QStringLiteral("SELECT c.Customer_Code FROM Sms2Send s JOIN Customers c ON c.Customer_id = s.Sms2Send_Customer_id"
                                                      " WHERE s.Sms2Send_user_id = :u ORDER BY c.Customer_Code"),
                                       {{QStringLiteral("u"), f.co.user}});
            while (q.next())
                out << q.value(0).toString();
            return out;
        };
        form.grid()->selectRows({});
        QStringList said;
        {
            // queueSms() blocks in a modal dialog when nothing is selected, so the driver has to
            // exist before the call. It collects the dialog's label texts and presses the first
            // visible button; without that press the test would hang.
            test::ModalDriver driver([&said](QWidget *w) {
                for (QLabel *l : w->findChildren<QLabel *>())
                    if (!l->text().isEmpty())
                        said << l->text();
                for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
                    if (b->isVisible()) {
                        b->click();
                        return;
                    }
            });
            QVERIFY(!form.queueSms());
        }
        QVERIFY2(said.contains(u8("Δεν έχετε επιλέξει εγγραφές για επεξεργασία.")), qPrintable(said.join(u'|')));
        QCOMPARE(queued(), QStringList{});
        // Rows 0 and 2 are A and C. B lies between them and is not selected, so a queue filled
        // with a range or with all rows would be noticed.
        form.grid()->selectRows({0, 2});
        QVERIFY(form.queueSms());
        QCOMPARE(queued(), (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        // The SMS window is part of the program: the action is enabled.
        QMenu *menu = form.rowMenu();
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("Sms"))->isEnabled());
        delete menu;
    }
};

// The test class is declared with Q_OBJECT in a source file, not in a header, so its generated moc
// code has to be included after the class, as the next line does.
KOVIRA_DB_TEST_MAIN(PartyReportsTest)
#include "tdb_party_reports.moc"
