// The stock card of a product on the engine under test: the procedure's rows (carried-forward
// row, running balance, sides by the kind's flags, ties in id order, journal and storages),
// a second company kept out, and the window on the report frame: its run on a worker with
// the window disabled, its refusals and failures, the print read back with pdftotext and the
// xls export read back cell by cell.
#include "core/model/report/ReportFrame.h"
#include "core/model/session/Session.h"
#include "core/ui/grid/DataGrid.h"
#include "stock/procedures/StockReports.h"
#include "stock/ui/TReport_Storage_analytiko_form.h"
#include "tests/stock/PostingFixture.h"
#include "tests/support/TestMain.h"
#include "tests/support/XlsSheet.h"

#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// Every test reads the same six movements planted by init(). The first tests call the procedure
// through card(); the later ones press the window's buttons through waitRun() and then look at its
// rows, its messages, its print and its export.
class StockLedgerCardTest : public QObject {
    Q_OBJECT

    PostingFixture f;
    Session session;
    // Ids filled in by init() for each test. They are members because the data functions cannot
    // know them and the tests pick them up only when they run.
    qint64 journal = 0, emptyJournal = 0, noneKind = 0, outsideKind = 0, voucher = 0;
    // The movements' ids in the order of insertion. Index 3 is the one that belongs to a document,
    // index 4 the one whose kind has no flags.
    QList<qint64> moves;

    // Makes a journal and attaches the given kinds to it, one detail row for each entry. A kind
    // given twice is stored twice, which init() makes use of.
    qint64 journalOf(qint64 company, const QString &title, const QList<qint64> &kinds)
    {
        const qint64 id = insertId(f.db(), QStringLiteral("INSERT INTO CalendarsStorages (CalendarStorage_title, CalendarStorage_company_id)"
                                                          " VALUES (:t, :c) RETURNING CalendarStorage_id"),
                                   {{QStringLiteral("t"), title}, {QStringLiteral("c"), company}});
        for (qint64 k : kinds)
            f.db().exec(QStringLiteral("INSERT INTO CalendarsStoragesDetails (CalendarStorageDetail_CalendarStorage_id, CalendarStorageDetail_transaction_id)"
                                       " VALUES (:j, :k)"),
                        {{QStringLiteral("j"), id}, {QStringLiteral("k"), k}});
        return id;
    }

    // Inserts one movement and returns its id. The quantity is given without a direction: whether
    // it counts as in or out depends on the flags of its kind. A doc of 0 makes a direct movement
    // with no document behind it.
    qint64 move(qint64 company, const QDate &date, qint64 kind, int qty, int value, qint64 storage, qint64 product, qint64 doc = 0,
                const QString &info = QString())
    {
        // The price is the value divided by the quantity in whole numbers, 100 / 10 = 10 for the
        // first movement, and 0 when the quantity is 0, to avoid dividing by it.
        return insertId(f.db(),
                        QStringLiteral("INSERT INTO StoragesTransactions (StorageTransaction_Company_id, StorageTransaction_Date,"
                                       " StorageTransaction_Transaction_ID, StorageTransaction_Product_ID, StorageTransaction_ProductQuantity,"
                                       " StorageTransaction_ProductPrice, StorageTransaction_NetValue, StorageTransaction_ShopStorage_ID,"
                                       " StorageTransaction_Voucher_ID, StorageTransaction_info)"
                                       " VALUES (:c, :d, :k, :p, :q, :pr, :v, :s, :doc, :i) RETURNING StorageTransaction_id"),
                        {{QStringLiteral("c"), company},
                         {QStringLiteral("d"), date},
                         {QStringLiteral("k"), kind},
                         {QStringLiteral("p"), product},
                         {QStringLiteral("q"), qty},
                         {QStringLiteral("pr"), qty ? value / qty : 0},
                         {QStringLiteral("v"), value},
                         {QStringLiteral("s"), storage},
                         {QStringLiteral("doc"), doc},
                         {QStringLiteral("i"), info}});
    }

    // Each row as "date parastatiko in out balance".
    static QStringList shown(const ResultSet &rs)
    {
        QStringList out;
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QVariant d = rs.value(r, QStringLiteral("StorageTransaction_Date"));
            // A movement without a document has an empty Parastatiko, which leaves two spaces in a
            // row, as in "2026-02-05  5 0 12". The expected texts depend on that.
            out << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(d.toDate().toString(Qt::ISODate), rs.value(r, QStringLiteral("Parastatiko")).toString(),
                            Money::fromVariant(rs.value(r, QStringLiteral("Import_quantity"))).toString(0),
                            Money::fromVariant(rs.value(r, QStringLiteral("Export_quantity"))).toString(0),
                            Money::fromVariant(rs.value(r, QStringLiteral("Remaining"))).toString(0));
        }
        return out;
    }

    // Calls the procedure as the first company's user. An invalid date is passed as null, meaning
    // no limit on that side, and a product of 0 means product1.
    ResultSet card(const QVariant &journalId, const QString &storages, const QDate &from, const QDate &to, qint64 product = 0)
    {
        const ProcResult r = proc::Report_AnalytikoStorage(
            f.db(), {.User_id = f.co.user,
                     .CalendarStorage_id = journalId,
                     .Product_id = product ? product : f.product1,
                     .ShopStorage_id = storages,
                     .Start_Date = from.isValid() ? QVariant(from.startOfDay()) : QVariant(),
                     .End_Date = to.isValid() ? QVariant(to.startOfDay()) : QVariant()});
        return r.resultSet(0);
    }

    // Presses refresh and gives back the flag that runFinished carries. It is also false when the
    // window stays enabled during a run, or when no end comes within 30 seconds.
    bool waitRun(ReportForm &form)
    {
        // Must be listening before the click: a run that is refused can end within it, and the
        // signal would be lost.
        QSignalSpy done(&form, &ReportForm::runFinished);
        form.findChild<QPushButton *>(QStringLiteral("refresh_btn"))->click();
        // A signal that is already here means the run never went to the worker, so the check for a
        // disabled window below does not apply.
        if (!done.isEmpty())
            return done.first().first().toBool();
        // The run goes on a worker: the window waits disabled.
        if (form.isEnabled())
            return false;
        if (!done.wait(30000))
            return false;
        return done.first().first().toBool();
    }

private slots:
    // Runs before each data row as well, so no test sees the rows or changed shops that another
    // one left behind.
    void init()
    {
        f.setUp();
        session = Session();
        session.User_ID = int(f.co.user);
        session.Company_ID = int(f.co.company);
        session.Company_Name = QStringLiteral("Εμπορική Α.Ε.");
        session.User_Shops2SeeReports_Ids = QStringLiteral("%1,%2").arg(f.co.shop1).arg(f.co.shop2);
        // Belongs to the journal but has no flags, so its movement is listed and counts on neither
        // side.
        noneKind = f.kind(3, QStringLiteral("ΚΕΝ"), {});
        // Has a flag but belongs to no journal, so its movement of 4 on 15/2 must never show or
        // change a balance.
        outsideKind = f.kind(3, QStringLiteral("ΕΚΤ"), {{2, u'+'}});
        const qint64 unused = f.kind(3, QStringLiteral("ΑΧΡ"), {{2, u'+'}});
        // f.stockIn is listed twice on purpose. A plain join on the journal's details would show
        // each of its movements twice, and the first balance would no longer be 10.
        journal = journalOf(f.co.company, u8("Αποθήκη"), {f.stockIn, f.stockOut, noneKind, f.stockIn});
        emptyJournal = journalOf(f.co.company, u8("Άλλες"), {unused});
        // The shortcut and the header's number 42 together give the "ΤΔΑ-42" that the tests look
        // for.
        f.db().exec(QStringLiteral("UPDATE VouchersCodes SET vouchercode_shortcut = 'ΤΔΑ' WHERE vouchercode_id = :v"), {{QStringLiteral("v"), f.salesCode}});
        voucher = PostingFixture::postHeader(f.db(), f.co.company, f.salesCode, f.co.storage1, f.customer, QStringLiteral("20"), QStringLiteral("0"),
                                             QDate(2026, 2, 5), 42);
        // With every storage the balance runs 10, 10 - 3 = 7, 7 + 5 = 12, 12 - 2 = 10, and stays
        // 10 at the flagless kind. Two movements share 5/2/2026, so their order can come only from
        // the id. Only the third one lies in storage2.
        moves = {move(f.co.company, QDate(2026, 1, 10), f.stockIn, 10, 100, f.co.storage1, f.product1, 0, u8("Απογραφή")),
                 move(f.co.company, QDate(2026, 1, 20), f.stockOut, 3, 30, f.co.storage1, f.product1),
                 move(f.co.company, QDate(2026, 2, 5), f.stockIn, 5, 50, f.co.storage2, f.product1),
                 move(f.co.company, QDate(2026, 2, 5), f.stockOut, 2, 20, f.co.storage1, f.product1, voucher),
                 move(f.co.company, QDate(2026, 2, 10), noneKind, 7, 70, f.co.storage1, f.product1),
                 move(f.co.company, QDate(2026, 2, 15), outsideKind, 4, 40, f.co.storage1, f.product1)};
    }

    // Qt calls this before init(), so no id can be used here. The journal is given as a number and
    // the storage as "%1", and rows() puts in the real ids.
    void rows_data()
    {
        QTest::addColumn<int>("which"); // 0 the journal, 1 the journal without the product's kinds
        QTest::addColumn<QString>("storages");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("expected");
        const QString cf = u8("ΕΚ ΜΕΤΑΦΟΡΑΣ");
        // The movements before 1/2 are folded into one row: 10 - 3 = 7, dated 20/1 like the last
        // of them, with 0 on both sides.
        QTest::newRow("carried forward") << 0 << QString() << QDate(2026, 2, 1) << QDate(2026, 2, 28)
                                         << QStringList{QStringLiteral("2026-01-20 %1 0 0 7").arg(cf), QStringLiteral("2026-02-05  5 0 12"),
                                                        QStringLiteral("2026-02-05 ΤΔΑ-42 0 2 10"), QStringLiteral("2026-02-10  0 0 10")};
        // "%" asks for every storage, like an empty text. Nothing lies before 1/1, so there is no
        // carried-forward row.
        QTest::newRow("first movement inside the period")
            << 0 << QStringLiteral("%") << QDate(2026, 1, 1) << QDate(2026, 12, 31)
            << QStringList{QStringLiteral("2026-01-10  10 0 10"), QStringLiteral("2026-01-20  0 3 7"), QStringLiteral("2026-02-05  5 0 12"),
                           QStringLiteral("2026-02-05 ΤΔΑ-42 0 2 10"), QStringLiteral("2026-02-10  0 0 10")};
        // The movement on the end date itself is included. With no start date there is nothing to
        // carry forward.
        QTest::newRow("end date only") << 0 << QString() << QDate() << QDate(2026, 1, 20)
                                       << QStringList{QStringLiteral("2026-01-10  10 0 10"), QStringLiteral("2026-01-20  0 3 7")};
        // No matching movement gives an empty result, not a carried-forward row of zeros.
        QTest::newRow("a journal without the product's kinds") << 1 << QString() << QDate() << QDate() << QStringList{};
        // The space at the end is part of the case: the window's storage text ends in one, and the
        // procedure has to accept it. Only the movement of 5 lies in this storage, so the balance
        // starts at 5.
        QTest::newRow("one storage, as the window sends it") << 0 << QStringLiteral("%1 ") << QDate() << QDate()
                                                              << QStringList{QStringLiteral("2026-02-05  5 0 5")};
        // Everything is earlier than the start, so the carried-forward row stands alone. It is
        // dated 10/2 and not 15/2, because the movement of 15/2 is of a kind outside the journal.
        QTest::newRow("a start after every movement") << 0 << QString() << QDate(2026, 3, 1) << QDate(2026, 3, 31)
                                                      << QStringList{QStringLiteral("2026-02-10 %1 0 0 10").arg(cf)};
    }

    void rows()
    {
        QFETCH(int, which);
        QFETCH(QString, storages);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, expected);
        // Only a text with the marker is filled in. The "%" row has none and must reach the
        // procedure unchanged.
        if (storages.contains(QLatin1String("%1")))
            storages = storages.arg(f.co.storage2);
        const ResultSet rs = card(which == 0 ? journal : emptyJournal, storages, from, to);
        QCOMPARE(shown(rs), expected);
    }

    void rowColumnsFollowTheirOrigin()
    {
        // Starting on 15/1 leaves just the first movement to carry forward. Row 0 is then the
        // carried row, and rows 1 to 4 are the movements with the same index in moves.
        const ResultSet rs = card(journal, QString(), QDate(2026, 1, 15), QDate(2026, 2, 28));
        QCOMPARE(rs.rowCount(), 5);
        // The carried row: the totals after the last earlier movement, its own figures 0.
        QCOMPARE(rs.value(0, QStringLiteral("Type")).toString(), u8("ΕΚ ΜΕΤΑΦΟΡΑΣ"));
        QCOMPARE(rs.value(0, QStringLiteral("Aitiologia")).toString(), u8("ΕΚ ΜΕΤΑΦΟΡΑΣ"));
        // The running totals of the carried row keep the sides apart: 10 pieces and a value of 100
        // came in with the first movement.
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("Proodeftika_Import_Quantity"))).toString(0), QStringLiteral("10"));
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("Proodeftika_Import_Value"))).toString(0), QStringLiteral("100"));
        QCOMPARE(Money::fromVariant(rs.value(0, QStringLiteral("StorageTransaction_NetValue"))).toString(0), QStringLiteral("0"));
        // A direct movement shows its note; a document's row its kind's text and party.
        QCOMPARE(rs.value(1, QStringLiteral("Type")).toString(), u8("Εγγραφή"));
        QCOMPARE(rs.value(1, QStringLiteral("Aitiologia")).toString(), QString());
        QCOMPARE(rs.value(1, QStringLiteral("Voucher_Customer_Name")).toString(), QString());
        QCOMPARE(rs.value(3, QStringLiteral("Type")).toString(), u8("Παραστατικό"));
        QCOMPARE(rs.value(3, QStringLiteral("Aitiologia")).toString(), QStringLiteral("ΠΩΛ"));
        QCOMPARE(rs.value(3, QStringLiteral("Voucher_Customer_Name")).toString(), u8("Παπαδόπουλος"));
        // Rows 2 and 3 have the same date. The document's movement was inserted after the other
        // one, so it must come second.
        QCOMPARE(rs.value(3, QStringLiteral("StorageTransaction_id")).toLongLong(), moves.at(3));
        // The kind without flags: on neither side, the balance unchanged.
        QCOMPARE(rs.value(4, QStringLiteral("StorageTransaction_id")).toLongLong(), moves.at(4));
        QCOMPARE(Money::fromVariant(rs.value(4, QStringLiteral("Import_Value"))).toString(0), QStringLiteral("0"));
        QCOMPARE(Money::fromVariant(rs.value(4, QStringLiteral("Export_Value"))).toString(0), QStringLiteral("0"));
        // 30 + 20 = 50 from the two outgoing movements. The 70 of the flagless kind is in neither
        // total.
        QCOMPARE(Money::fromVariant(rs.value(4, QStringLiteral("Proodeftika_Export_Value"))).toString(0), QStringLiteral("50"));
        // The only movement with a note is that of 10/1, which the first call folded into the
        // carried row. This call starts early enough to show it as a row of its own.
        const ResultSet early = card(journal, QString(), QDate(2026, 1, 1), QDate(2026, 1, 31));
        QCOMPARE(rs.value(4, QStringLiteral("Parastatiko")).toString(), QString());
        QCOMPARE(early.value(0, QStringLiteral("Aitiologia")).toString(), u8("Απογραφή"));
    }

    void anotherCompanyNeverReachesTheCard()
    {
        const CompanyFixture other = makeCompany(f.db(), QStringLiteral("Άλλη"), QStringLiteral("X"));
        // Their journal holds our kind, so it would find our movements if the procedure took it.
        // Only the owner of the journal can be the reason to refuse it.
        const qint64 theirJournal = journalOf(other.company, u8("Ξένο"), {f.stockIn});
        // Their movement of our product in their storage, under our kind.
        move(other.company, QDate(2026, 1, 12), f.stockIn, 99, 990, other.storage1, f.product1);
        // This one carries our company's id but lies in their storage, so filtering by the company
        // of the movement is not enough to keep it out.
        move(f.co.company, QDate(2026, 1, 12), f.stockIn, 99, 990, other.storage1, f.product1);
        const QStringList all = shown(card(journal, QString(), QDate(), QDate()));
        // The same five movements as without the foreign rows; either row of 99 would make it six.
        QCOMPARE(all.size(), 5);
        // A foreign storage in the list is left out without an error, and the rest of the list
        // still counts. A foreign journal, tried further down, is refused.
        const QStringList listed = shown(card(journal, QStringLiteral("%1,%2").arg(other.storage1).arg(f.co.storage2), QDate(), QDate()));
        QCOMPARE(listed, QStringList{QStringLiteral("2026-02-05  5 0 5")});
        // A storage outside the user's report shops is left out as well.
        f.db().exec(QStringLiteral("UPDATE Security_Users SET Security_User_Shops2SeeReports_Ids = :s WHERE Security_User_id = :u"),
                    {{QStringLiteral("s"), QString::number(f.co.shop1)}, {QStringLiteral("u"), f.co.user}});
        // The shops now come from the user's row in the database, and storage2 is outside them.
        // Asking for it gives nothing, while asking for every storage still gives the four
        // movements in storage1.
        QCOMPARE(shown(card(journal, QString::number(f.co.storage2), QDate(), QDate())), QStringList{});
        QCOMPARE(shown(card(journal, QString(), QDate(), QDate())).size(), 4);
        try {
            card(theirJournal, QString(), QDate(), QDate());
            // Reached only if the call did not throw, so a journal that is quietly accepted fails
            // the test.
            QFAIL("another company's journal was taken");
        } catch (const DbError &e) {
            QCOMPARE(e.code(), ForeignIdRefused);
        }
        try {
            card(journal, QStringLiteral("1;DELETE FROM Products"), QDate(), QDate());
            QFAIL("a list that is not ids was taken");
        } catch (const DbError &e) {
            QVERIFY2(e.message().contains(u8("δεν είναι έγκυρος")), qPrintable(e.message()));
        }
        // The list above carried a DELETE on this table, so its rows must still be there.
        QVERIFY(f.db().scalar(QStringLiteral("SELECT COUNT(*) FROM Products")).toInt() > 0);
    }

    void windowRunsOnAWorkerAndShowsTheRows()
    {
        TReport_Storage_analytiko_form form(f.db(), session);
        QStringList told;
        // Collects the window's messages in place of a dialog, which would hold the test up.
        form.tell = [&](const QString &t) { told << t; };
        // The company's storages in the report shops, all checked, and its journals only.
        auto *list = form.findChild<QListWidget *>(QStringLiteral("Storage_list"));
        QCOMPARE(list->count(), 2);
        // All the storages start checked, and the text made from them ends in a space. The same
        // form is given to the procedure in rows_data().
        QCOMPARE(form.storageChecks().storageString(), QStringLiteral("%1,%2 ").arg(f.co.storage1).arg(f.co.storage2));
        auto *journals = form.findChild<QComboBox *>(QStringLiteral("Calendar"));
        QStringList titles;
        for (int i = 0; i < journals->count(); ++i)
            titles << journals->itemText(i);
        // A blank entry comes first, so a window just opened has no journal chosen.
        QCOMPARE(titles, (QStringList{QString(), u8("Αποθήκη"), u8("Άλλες")}));

        QVERIFY(!waitRun(form));
        // takeLast() also removes the message, so each later check sees only what the next run
        // said, and the list is empty for the run that succeeds.
        QCOMPARE(told.takeLast(), u8("Δεν έχετε επιλέξει είδος."));
        form.setProduct(f.product1);
        form.setStartDate(QDate(2026, 2, 1));
        // An invalid date clears the field. A start without an end is refused before any run
        // begins.
        form.setEndDate(QDate());
        QVERIFY(!waitRun(form));
        QCOMPARE(told.takeLast(), u8("Δεν έχει συμπληρωθεί τελική Ημερομηνία"));

        form.setJournal(journal);
        form.setEndDate(QDate(2026, 2, 28));
        QVERIFY(waitRun(form));
        QVERIFY(form.isEnabled());
        QVERIFY(told.isEmpty());
        // The same period as the "carried forward" case above, so the same four rows: the carried
        // one and three movements.
        QCOMPARE(form.results().rowCount(), 4);
        auto *pages = form.findChild<QTabWidget *>(QStringLiteral("PageControl"));
        QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("results_tab"));
        // Back on the filters the results wait for the next run.
        pages->setCurrentIndex(0);
        QVERIFY(!pages->isTabEnabled(1));

        // A run that finds nothing still counts as finished, so waitRun() gives true. The
        // difference shows in the message and in the window staying on its filters.
        form.setJournal(emptyJournal);
        QVERIFY(waitRun(form));
        QCOMPARE(told.takeLast(), u8("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"));
        QCOMPARE(pages->currentIndex(), 0);
        QVERIFY(!pages->isTabEnabled(1));
    }

    void aFailingRunGivesItsMessageAndEnablesTheWindow()
    {
        // A copy, so the member session keeps its real user.
        Session stranger = session;
        stranger.User_ID = 987654; // no such user: the call is refused
        TReport_Storage_analytiko_form form(f.db(), stranger);
        QStringList told;
        form.tell = [&](const QString &t) { told << t; };
        form.setProduct(f.product1);
        form.setJournal(journal);
        QVERIFY(!waitRun(form));
        // The window is disabled while it waits for a run, so a failure has to enable it again, or
        // the user could do nothing more with it.
        QVERIFY(form.isEnabled());
        QCOMPARE(told.size(), 1);
        QVERIFY(!told.first().isEmpty());

        // The worker on its own: a list that is not ids comes back as the procedure's text.
        auto *run = new report::ReportRun(f.tdb->settings(), QStringLiteral("Report_AnalytikoStorage"),
                                          {{QStringLiteral("@User_id"), f.co.user}, {QStringLiteral("@Product_id"), f.product1},
                                           {QStringLiteral("@ShopStorage_id"), QStringLiteral("1 OR 1=1")}});
        // The run may have been deleted by the time its failure is seen here. The QPointer turns
        // null in that case, and the plain pointer must not be used after start().
        QPointer<report::ReportRun> guard(run);
        // Connected before start(), since the worker could otherwise fail before anyone listens.
        // The spy keeps copies of the arguments, so the text can be read after the run has ended.
        QSignalSpy failed(run, &report::ReportRun::failed);
        run->start();
        QVERIFY(failed.wait(30000));
        if (guard)
            guard->wait();
        QVERIFY2(failed.first().first().toString().contains(u8("δεν είναι έγκυρος")), qPrintable(failed.first().first().toString()));
    }

    // With free dates the two fields push each other so that the start is never after the end.
    // With a locked date both stay on today, whatever is pressed.
    void periodKeepsItsOrderAndTheLockedDateStays()
    {
        {
            TReport_Storage_analytiko_form form(f.db(), session);
            form.setEndDate(QDate(2026, 3, 1));
            // The start passes the end of 1/3, so the end follows it to 10/3. Below, the end goes
            // back to 1/2 and takes the start with it.
            form.setStartDate(QDate(2026, 3, 10));
            QCOMPARE(form.endDate(), QDate(2026, 3, 10));
            form.setEndDate(QDate(2026, 2, 1));
            QCOMPARE(form.startDate(), QDate(2026, 2, 1));
            form.findChild<QPushButton *>(QStringLiteral("new"))->click();
            QVERIFY(!form.startDate().isValid());
            QVERIFY(!form.endDate().isValid());
        }
        Session locked = session;
        locked.CannotChangeDate = true;
        TReport_Storage_analytiko_form form(f.db(), locked);
        auto *d1 = form.findChild<QDateEdit *>(QStringLiteral("date1"));
        QVERIFY(!d1->isEnabled());
        QCOMPARE(form.startDate(), QDate::currentDate());
        // For a free user this button empties both dates; for a locked one it must put today back,
        // not clear the fields.
        form.findChild<QPushButton *>(QStringLiteral("new"))->click();
        QCOMPARE(form.startDate(), QDate::currentDate());
        QCOMPARE(form.endDate(), QDate::currentDate());
    }

    void printAndExportReadBack()
    {
        TReport_Storage_analytiko_form form(f.db(), session);
        form.tell = [](const QString &) {};
        form.setJournal(journal);
        form.setStartDate(QDate(2026, 2, 1));
        form.setEndDate(QDate(2026, 2, 28));
        form.setProduct(f.product1);
        // The print and the export both work on the rows of a run, so one has to succeed first.
        QVERIFY(waitRun(form));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("card.pdf"));
        QString error;
        QVERIFY2(form.printToPdf(pdf, &error), qPrintable(error));
        QProcess text;
        // "-" as the output sends the text to standard output, where the test reads it. The
        // pdftotext program must be on the path, or the wait below fails.
        text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(text.waitForFinished(30000));
        const QString printed = QString::fromUtf8(text.readAllStandardOutput());
        // One sample from each part of the page: title, company, journal, product code, carried
        // row, document, sums and print date. On a miss the whole text is shown, to make the cause
        // easy to find.
        for (const QString &part : {u8("ΚΑΡΤΕΛΛΑ ΕΙΔΟΥΣ"), u8("Εμπορική Α.Ε."), u8("Αποθήκη"), QStringLiteral("P1"), u8("ΕΚ ΜΕΤΑΦΟΡΑΣ"),
                                    QStringLiteral("ΤΔΑ-42"), u8("Σύνολα"), u8("Ημερομηνία Εκτύπωσης: ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yy"))})
            QVERIFY2(printed.contains(part), qPrintable(part + QStringLiteral(" missing from:\n") + printed));

        const QString xls = dir.filePath(QStringLiteral("card.xls"));
        QVERIFY2(form.exportXls(xls, &error), qPrintable(error));
        XlsSheet sheet(xls);
        QVERIFY(sheet.ok);
        QCOMPARE(sheet.rows, 6u); // captions, four rows, the sums
        // Captions, then the rows in the grid's order.
        QCOMPARE(sheet.at(0, 0), u8("t:Αποθηκευτικός χώρος"));
        QCOMPARE(sheet.at(0, 8), u8("t:Παραστατικό"));
        QCOMPARE(sheet.at(1, 8), u8("t:ΕΚ ΜΕΤΑΦΟΡΑΣ"));
        // Row 0 holds the captions and row 1 the carried-forward row, so row 3 is the second
        // movement of 5/2, the one with the document. The "t:" in front marks a text cell.
        QCOMPARE(sheet.at(3, 8), QStringLiteral("t:ΤΔΑ-42"));
        QCOMPARE(sheet.at(3, 1), u8("t:Παπαδόπουλος"));
        QVERIFY2(sheet.at(3, 21).endsWith(QLatin1String(":10")), qPrintable(sheet.at(3, 21)));
        QVERIFY2(sheet.at(2, 7).contains(QLatin1String("2026-02-05")), qPrintable(sheet.at(2, 7)));
    }
};

// As the class is defined in this .cpp, its moc output is included after it; the signals and slots
// would otherwise have no code to link to.
KOVIRA_DB_TEST_MAIN(StockLedgerCardTest)
#include "tdb_stock_ledger_card.moc"
