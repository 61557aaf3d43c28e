// The fiscal hardware of a stored document: the exchange with a signature device's driver
// (a fake driver thread on a temporary folder), the signing through the print dialog, the
// command text of the four cash-register formats and the export file.
#include "core/model/session/Session.h"
#include "core/model/session/Workstation.h"
#include "core/types/TextCodec.h"
#include "database/DbError.h"
#include "database/Procedure.h"
#include "documents/model/print/AdhmeExport.h"
#include "documents/model/print/FiscalExchange.h"
#include "documents/procedures/print/FiscalProcedures.h"
#include "documents/ui/print/TVoucherPrint_Form.h"
#include "tests/documents/UserParameters.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/TestMain.h"

#include <QDir>
#include <QFile>
#include <QMutex>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <csignal>
#include <sys/resource.h>

using namespace kovira;
using namespace kovira::test;
using print::FiscalExchange;

namespace {

// Decodes as UTF-8 because many literals are Greek: read as Latin-1, each two-byte letter would
// become two wrong characters and neither the SQL nor the expected texts would match.
QString s(const char *text) { return QString::fromUtf8(text); }

// The device's driver: answers each request file input<id>.txt of its folder with the
// next reply of its list (written whole under another name and renamed), and keeps the
// requests it read. A null reply, or an empty list, answers nothing.
class FakeDevice : public QThread {
public:
    // Only stores its arguments; the thread runs after start(). The reply list is filled before
    // that, so this write needs no lock.
    FakeDevice(QString folder, QList<QByteArray> replies) : m_folder(std::move(folder)), m_replies(std::move(replies)) {}
    // The thread must have ended before the mutex and the lists it uses are destroyed, hence the
    // wait. The tests declare the device after its temporary folder, so the thread also stops
    // before the folder is removed.
    ~FakeDevice() override
    {
        m_stop = true;
        wait();
    }
    // While true, requests stay unread in the folder, which keeps an exchange waiting for as long
    // as a test needs. It is atomic because the test thread changes it while run() polls it.
    std::atomic<bool> hold{false};
    // Returns a copy taken under the lock, since run() may be appending to the list at the same
    // moment.
    QList<QByteArray> requests() const
    {
        QMutexLocker lock(&m_mutex);
        return m_requests;
    }

protected:
    // Polls the folder every 5 ms until the destructor sets m_stop. One reply is used up per
    // request file read, whichever user id the file name carries, so tests with several users
    // depend on the order of their requests.
    void run() override
    {
        QDir dir(m_folder);
        while (!m_stop) {
            if (!hold) {
                const QStringList files = dir.entryList({QStringLiteral("input*.txt")}, QDir::Files);
                for (const QString &name : files) {
                    QFile request(dir.filePath(name));
                    // A request that cannot be opened is left in place and tried again on the next
                    // pass, without using up a reply.
                    if (!request.open(QIODevice::ReadOnly))
                        continue;
                    const QByteArray bytes = request.readAll();
                    request.close();
                    // The request is removed once read; otherwise the next pass would record it
                    // again and spend a second reply on it.
                    request.remove();
                    QByteArray reply;
                    {
                        // The request is recorded before its reply file appears, so a test that
                        // has received the reply is sure to find the request in requests(). The
                        // same lock covers the reply list.
                        QMutexLocker lock(&m_mutex);
                        m_requests << bytes;
                        if (!m_replies.isEmpty())
                            reply = m_replies.takeFirst();
                    }
                    // Null is the mark for silence: the request stays counted in requests(), but
                    // no reply file appears and the exchange runs into its timeout.
                    if (reply.isNull())
                        continue;
                    // Dropping the four characters of ".txt" keeps the user's id in the reply
                    // name: input12.txt is answered by input12.k77.
                    const QString stem = name.chopped(4);
                    QFile out(dir.filePath(stem + QStringLiteral(".part")));
                    if (out.open(QIODevice::WriteOnly)) {
                        out.write(reply);
                        out.close();
                        // The exchange can see the .k77 name only when the content is complete.
                        // QFile::rename does not overwrite an existing file, so a new reply can
                        // appear only after the earlier input<id>.k77 has been removed.
                        QFile::rename(out.fileName(), dir.filePath(stem + QStringLiteral(".k77")));
                    }
                }
            }
            QThread::msleep(5);
        }
    }

private:
    QString m_folder;
    QList<QByteArray> m_replies;
    // Mutable so that the const requests() can lock it. It guards both m_requests and, once the
    // thread runs, m_replies.
    mutable QMutex m_mutex;
    QList<QByteArray> m_requests;
    std::atomic<bool> m_stop{false};
};

// Turns the readable reply lists of the data tables into device bytes. "-" becomes a null array,
// which the device treats as no answer; the other texts are plain ASCII, so Latin-1 keeps them
// byte for byte.
QList<QByteArray> replies(const QStringList &texts)
{
    QList<QByteArray> out;
    for (const QString &t : texts)
        out << (t == QLatin1String("-") ? QByteArray() : t.toLatin1());
    return out;
}

// One company with a user, a document code, two VAT classes, a category and two products. Coffee
// has a category and a VAT class with an ADHME id; sugar has neither, so a document with both
// lines covers the filled and the empty case of the register formats. setUp() must run before
// anything else, because db() dereferences tdb.
struct FiscalFixture {
    std::unique_ptr<TestDatabase> tdb;
    CompanyFixture a;
    qint64 code = 0, vat24 = 0, vat13 = 0, category = 0, coffee = 0, sugar = 0;
    Session session;
    Database &db() { return tdb->db(); }

    void setUp()
    {
        tdb = std::make_unique<TestDatabase>();
        a = makeCompany(db(), s("Εταιρεία Α"), s("A"));
        // The fixture is a member of the test object and outlives a single test, so the session is
        // reset here. Without this, the ADHME_AutoPrint set by one test would still be on in the
        // next.
        session = Session();
        session.User_ID = int(a.user);
        code = insertId(db(), s("INSERT INTO VouchersCodes (vouchercode_company_id, vouchercode_Type, vouchercode_shortcut, vouchercode_description)"
                                " VALUES (:c, 1, 'ΑΛΠ', 'ΑΠΟΔΕΙΞΗ') RETURNING vouchercode_id"),
                        {{s("c"), a.company}});
        // The ADHME id may be null. The 24 % class gets "A" and the 13 % class none, which format
        // 3 prints as 0.
        auto vat = [&](const char *pct, const QVariant &adhme) {
            return insertId(db(), s("INSERT INTO Vatstates (Vatstate_Company_ID, vatstate_percentage, vatstate_title, vatstate_ADHMEid)"
                                    " VALUES (:c, :p, :t, :a) RETURNING vatstate_id"),
                            {{s("c"), a.company}, {s("p"), QString::fromLatin1(pct)}, {s("t"), s("ΦΠΑ")}, {s("a"), adhme}});
        };
        vat24 = vat("24", s("A"));
        vat13 = vat("13", QVariant());
        category = insertId(db(), s("INSERT INTO ProductsCategories (productCategory_Company_ID, productcategory_title) VALUES (:c, 'Ροφήματα')"
                                    " RETURNING productcategory_id"),
                            {{s("c"), a.company}});
        // The title is a plain 'x' on purpose: the expected texts show the description stored in
        // the document line, so output taken from the product's title would fail the comparison.
        auto product = [&](const char *c, const QVariant &cat) {
            return insertId(db(), s("INSERT INTO Products (product_company_id, product_code, product_title, product_productcategory_id)"
                                    " VALUES (:c, :code, 'x', :cat) RETURNING product_id"),
                            {{s("c"), a.company}, {s("code"), s(c)}, {s("cat"), cat}});
        };
        coffee = product("ABC", category);
        sugar = product("X1", QVariant());
    }

    // Value1..3 of one of the user's parameters; a null value stays null.
    void parameter(const QString &name, const QVariant &v1, const QVariant &v2 = QVariant(), const QVariant &v3 = QVariant())
    {
        setUserParameter(db(), a.company, a.user, name, v1, v2, v3);
    }

    // An export that may go ahead: folder, switched on, rec + insert + .txt, the format.
    void adhmeParameters(const QString &folder, const QString &insert, const QString &format)
    {
        // The parameters belong to the fixture's user, who must also be the session's user for the
        // export to find them. With insert "user_id" the file is rec<user id>.txt; the tests'
        // other values, such as "x" or "no", give rec.txt.
        parameter(s("ADHME_Directory"), folder);
        parameter(s("ADHME_Enable"), s("1"));
        parameter(s("ADHME_Filename"), s("rec"), insert, s(".txt"));
        parameter(s("ADHME_Type"), format);
    }

    // One document line as it is stored, independent of the product it points to. The decimals are
    // kept as text so that they are bound exactly as written, without a detour through double.
    struct Line {
        qint64 product;
        QString code, description, quantity, price, finalPrice;
        qint64 vat;
        QString vatPercentage;
        QVariant discount;
    };
    // 2 x 3.5 = 7. The comma in the description matters: formats 1 and 2 print it as a dot, format
    // 4 keeps it.
    Line coffeeLine() { return {coffee, s("ABC"), s("Καφές, φίλτρου"), s("2"), s("3.5"), s("7"), vat24, s("24"), s("0")}; }
    // The code here is "X,1" although the product's own is "X1", so the "X.1" in the expected
    // texts proves that the code comes from the line. The discount of 0.3 shows up only in format
    // 4, as 0.30.
    Line sugarLine() { return {sugar, s("X,1"), s("Ζάχαρη"), s("1"), s("1.2"), s("1.2"), vat13, s("13"), s("0.3")}; }

    // Stores a document numbered 31 and its lines, and returns its id. The default total of 8.2 is
    // coffee 7 plus sugar 1.2; it is not computed from the lines, so a test with other lines that
    // checks the total has to pass its own.
    qint64 voucher(const QList<Line> &lines, const QVariant &codeId, const QVariant &paymentWay = QVariant(), const QString &total = s("8.2"))
    {
        const qint64 id = insertId(db(), s("INSERT INTO Vouchers (Voucher_Company_ID, voucher_vouchercode_id, voucher_number, voucher_date,"
                                           " voucher_shopstorage_id, voucher_totalvalue, voucher_netvalue, voucher_vatvalue, voucher_paymentway_id,"
                                           " Voucher_StaticID) VALUES (:c, :code, 31, :d, :st, :t, :t2, 0, :pw, 3100) RETURNING Voucher_id"),
                                   {{s("c"), a.company}, {s("code"), codeId}, {s("d"), QDate(2026, 12, 16)}, {s("st"), a.storage1},
                                    {s("t"), total}, {s("t2"), total}, {s("pw"), paymentWay}});
        int n = 0;
        for (const Line &l : lines)
            db().exec(s("INSERT INTO VouchersDetails (voucherdetail_voucher_id, voucherdetail_product_id, voucherdetail_productcode,"
                        " voucherdetail_productdescription, voucherdetail_quantity, voucherdetail_productprice, voucherdetail_finalPrice,"
                        " voucherdetail_vatstate_id, voucherdetail_vatstate_percentage, voucherdetail_discountvalue, voucherdetail_netvalue,"
                        " voucherdetail_VatValue, voucherdetail_convertedQ, VoucherDetail_StaticID)"
                        " VALUES (:v, :p, :code, :d, :q, :pr, :f, :vs, :vp, :disc, :f2, 0, 0, :st)"),
                      {{s("v"), id}, {s("p"), l.product}, {s("code"), l.code}, {s("d"), l.description}, {s("q"), l.quantity}, {s("pr"), l.price},
                       {s("f"), l.finalPrice}, {s("vs"), l.vat}, {s("vp"), l.vatPercentage}, {s("disc"), l.discount}, {s("f2"), l.finalPrice},
                       {s("st"), id * 100 + ++n}});
        return id;
    }

    // The format is not an argument of the procedure; it is read from the user's ADHME_Type
    // parameter. The call therefore leaves that parameter changed for the rest of the test,
    // including a later export. The returned text has no final line break, which the export adds.
    QString registerText(qint64 voucherId, const QString &format, int type = 1)
    {
        parameter(s("ADHME_Type"), format);
        const ProcResult r = proc::VoucherGet4ADHMEPrint(db(), {.User_id = a.user, .Voucher_ID = voucherId, .Type = type});
        return r.resultSet(0).value(0, s("TxtOutput")).toString();
    }

    // Text template 1, the device's layout.
    void deviceTemplate()
    {
        // The row counts make a page of 2 + 6 + 2 rows. The text around the @ fields stays as it
        // is, and each field is padded to its length: '@CODE @TOTAL' for coffee is "ABC" filled to
        // 5, a blank, and "7,00" right-aligned in 8, so seven blanks stand between code and
        // amount.
        db().exec(s("INSERT INTO Print_Templates (Template_ID, Template_Title, Template_Header, Template_Details, Template_Footer,"
                    " Template_HeaderRows, Template_DetailsRows, Template_FooterRows)"
                    " VALUES (1, 'ΦΗΜ', 'ΑΠΟΔΕΙΞΗ @NUM', '@CODE @TOTAL', 'ΣΥΝΟΛΟ @SUM', 2, 6, 2)"));
        const QString field = s("INSERT INTO Print_Templates_Details (TemplateDetail_Template_ID, TemplateDetail_FieldCode, TemplateDetail_FieldName,"
                                " TemplateDetail_Alignment, TemplateDetail_Length, TemplateDetail_isNumber, TemplateDetail_Decimals)"
                                " VALUES (1, :c, :n, :a, :l, :num, 1)");
        db().exec(field, {{s("c"), s("NUM")}, {s("n"), s("voucher_number")}, {s("a"), s("Αριστερή")}, {s("l"), 4}, {s("num"), 0}});
        db().exec(field, {{s("c"), s("CODE")}, {s("n"), s("voucherdetail_productcode")}, {s("a"), s("Αριστερή")}, {s("l"), 5}, {s("num"), 0}});
        db().exec(field, {{s("c"), s("TOTAL")}, {s("n"), s("VoucherDetail_FinalPrice")}, {s("a"), s("Δεξιά")}, {s("l"), 8}, {s("num"), 1}});
        db().exec(field, {{s("c"), s("SUM")}, {s("n"), s("voucher_totalvalue")}, {s("a"), s("Δεξιά")}, {s("l"), 8}, {s("num"), 1}});
    }

    // Null until a signature has been stored, which lets a test tell an unsigned document from a
    // signed one.
    QVariant signature(qint64 voucherId) { return db().scalar(s("SELECT voucher_FHM_Code FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucherId}}); }
    int printed(qint64 voucherId) { return db().scalar(s("SELECT Voucher_isPrinted FROM Vouchers WHERE Voucher_id = :v"), {{s("v"), voucherId}}).toInt(); }
};

const QString CRLF = QStringLiteral("\r\n");

// A file that is missing or cannot be opened gives an empty array, so compare the result with
// non-empty content or check separately that the file exists.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test calls init() and cleanup() around each row of a data table too, so each row starts from
// a new database with the same content and no row sees what another one stored.
class TestFiscal : public QObject {
    Q_OBJECT
    FiscalFixture f;

private slots:
    void init() { f.setUp(); }
    void cleanup() { f.tdb.reset(); }

    void exchangeFollowsTheReplies_data()
    {
        QTest::addColumn<QStringList>("answers"); // "-": no answer to that request
        QTest::addColumn<int>("timeout");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("signature");
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("requests");
        using O = FiscalExchange::Outcome;
        // A generous limit, so that a slow machine does not turn an answered row into NoReply. It
        // costs no time, because the exchange ends as soon as the answer is there; only the row
        // without a reply waits its limit out and therefore uses 300 ms.
        const int wait = 60000;
        QTest::newRow("0 and a signature") << QStringList{s("0\r\nABCD1234 0001\r\n")} << wait << int(O::Signed) << s("ABCD1234 0001") << QStringList()
                                           << QString() << 1;
        // A non-zero first line is an error code. The exchange announces it through notify and
        // sends the request again, hence one note and two requests here.
        QTest::newRow("5 and empty, then 0") << QStringList{s("5\r\n\r\n"), s("0\r\nSIG-2\r\n")} << wait << int(O::Signed) << s("SIG-2")
                                             << QStringList{FiscalExchange::retryText(5)} << QString() << 2;
        // Three attempts give only two notes, since the last failure is reported as the final
        // message and not as a repeat. The "X" after the error code must not end up as the
        // signature, and a reply without a line end is still read.
        QTest::newRow("an error every time") << QStringList{s("7\r\nX\r\n"), s("7\r\n"), s("7")} << wait << int(O::DeviceError) << QString()
                                             << QStringList{FiscalExchange::retryText(7), FiscalExchange::retryText(7)}
                                             << FiscalExchange::deviceErrorText(7, 3) << 3;
        // Silence is not repeated: one request goes out, and the exchange ends when its time is
        // up.
        QTest::newRow("no reply") << QStringList() << 300 << int(O::NoReply) << QString() << QStringList() << FiscalExchange::noReplyText(0) << 1;
        // An unreadable status is not treated as a device error either: there is no repeat, and
        // message() stays empty, so the caller has to supply a text of its own.
        QTest::newRow("first line not a number") << QStringList{s("OK\r\n123\r\n")} << wait << int(O::Failed) << QString() << QStringList()
                                                 << QString() << 1;
        QTest::newRow("0 and no signature") << QStringList{s("0\r\n\r\n")} << wait << int(O::NoSignature) << QString() << QStringList()
                                            << FiscalExchange::noSignatureText() << 1;
        // A single LF separates the two lines as well as CR LF does, and the signature needs no
        // line end after it.
        QTest::newRow("0 without a line break") << QStringList{s("0\nLAST")} << wait << int(O::Signed) << s("LAST") << QStringList() << QString() << 1;
    }
    void exchangeFollowsTheReplies()
    {
        QFETCH(QStringList, answers);
        QFETCH(int, timeout);
        QFETCH(int, outcome);
        QFETCH(QString, signature);
        QFETCH(QStringList, notes);
        QFETCH(QString, message);
        QFETCH(int, requests);
        QTemporaryDir dir;
        // A reply left from an earlier request never answers this one.
        {
            // The file carries the exact name this exchange waits for, id 12. If it were not
            // removed before the request goes out, STALE would be taken as the signature, and the
            // row without a reply would end as Signed.
            QFile stale(QDir(dir.path()).filePath(s("input12.k77")));
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.write("0\r\nSTALE\r\n");
        }
        FakeDevice device(dir.path(), replies(answers));
        device.start();
        FiscalExchange exchange(dir.path(), 12);
        exchange.timeoutMs = timeout;
        exchange.settleMs = 0;
        QStringList shown;
        // Collects only the announcements made while the exchange runs; the final text is kept in
        // message() and compared on its own.
        exchange.notify = [&](const QString &m) { shown << m; };
        // The last, empty line must survive as a blank line at the end of the request, which is
        // why the expected bytes end in two CR LF pairs.
        const QStringList lines{s("ΑΠΟΔΕΙΞΗ 31"), s("ABC        7,00"), QString()};
        QCOMPARE(int(exchange.run(lines)), outcome);
        QCOMPARE(exchange.signature(), signature);
        QCOMPARE(shown, notes);
        QCOMPARE(exchange.message(), message);
        QVERIFY(!exchange.isRunning());
        // The reply is cleared away after errors and refusals too, so the next exchange of this
        // user starts with a free name.
        QVERIFY(!QFile::exists(exchange.replyPath()));
        const QList<QByteArray> got = device.requests();
        QCOMPARE(got.size(), requests);
        const QByteArray expected = TextCodec::encode(s("ΑΠΟΔΕΙΞΗ 31"), Codepage::Windows1253) + "\r\nABC        7,00\r\n\r\n";
        // A repeat has to send the complete document again, so each recorded request is compared
        // with the same bytes.
        for (const QByteArray &r : got)
            QCOMPARE(r, expected);
        // Checks one raw byte, because the expected text went through the same TextCodec and an
        // error in its table would otherwise cancel out.
        QCOMPARE(got.value(0).at(0), char(0xC1)); // 'Α' in Windows-1253
    }

    void secondExchangeOfTheSameUserIsRefused()
    {
        QTemporaryDir dir;
        FakeDevice device(dir.path(), replies({s("0\r\nFIRST\r\n"), s("0\r\nOTHER\r\n")}));
        // Set before the thread starts; otherwise the first exchange could be answered before the
        // second one has tried to begin.
        device.hold = true;
        device.start();
        // The id separates the users: first and second both want input12.txt, while otherUser
        // works with input13.txt in the same folder.
        FiscalExchange first(dir.path(), 12), second(dir.path(), 12), otherUser(dir.path(), 13);
        for (FiscalExchange *e : {&first, &second, &otherUser})
            e->settleMs = 0;
        QSignalSpy firstDone(&first, &FiscalExchange::finished);
        first.start({s("ΠΡΩΤΟ")});
        QVERIFY(first.isRunning());
        // Refused at once, although the device is still on hold and the first exchange is
        // unanswered.
        QCOMPARE(second.run({s("ΔΕΥΤΕΡΟ")}), FiscalExchange::Outcome::Busy);
        QCOMPARE(second.message(), FiscalExchange::busyText());
        // The same exchange asked again while it waits is refused too, and goes on waiting.
        first.start({s("ΞΑΝΑ")});
        QVERIFY(first.isRunning());
        // The refusal arrives through finished() while the first request is still running, so a
        // listener has to look at the outcome and must not take the signal as the end of the
        // exchange.
        QCOMPARE(firstDone.count(), 1);
        QCOMPARE(firstDone.at(0).at(0).value<FiscalExchange::Outcome>(), FiscalExchange::Outcome::Busy);
        device.hold = false;
        QCOMPARE(first.wait(), FiscalExchange::Outcome::Signed);
        QCOMPARE(first.signature(), s("FIRST"));
        // Another user shares the folder under names of its own.
        QCOMPARE(otherUser.run({s("ΑΛΛΟΣ")}), FiscalExchange::Outcome::Signed);
        // OTHER is the second reply in the list. That it is still there for this user shows that
        // neither refused attempt sent a request to the device.
        QCOMPARE(otherUser.signature(), s("OTHER"));
        // Once the first has ended, the same user may sign again.
        FiscalExchange again(dir.path(), 12);
        // The reply list is used up by now, so NoReply means the request was accepted and waited
        // for; Busy would mean the lock of user 12 was still held. The object first still exists
        // here, so the lock is released by the end of the exchange, not by its destruction.
        again.timeoutMs = 200;
        QCOMPARE(again.run({s("ΤΡΙΤΟ")}), FiscalExchange::Outcome::NoReply);
    }

    void unwritableFolderReachesTheGuard()
    {
        // The request file cannot be created in a folder that does not exist. The outcome must be
        // Failed, not NoReply, because no request was ever there to be answered.
        FiscalExchange exchange(s("/nonexistent/kovira-fhm"), 12);
        QCOMPARE(exchange.run({s("x")}), FiscalExchange::Outcome::Failed);
    }

    void dialogSignsBeforeItPrints_data()
    {
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<bool>("folderSet");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("outputs");
        QTest::addColumn<QStringList>("messages");
        // Expected where the exchange fails without a message of its own, as it does for a reply
        // that is not a number.
        const QString sys = print::VoucherPrintJob::systemErrorText();
        QTest::newRow("signed, then printed") << QStringList{s("0\r\nFHM 77\r\n")} << true << QVariant(s("FHM 77")) << 1 << QStringList();
        QTest::newRow("5, then 0") << QStringList{s("5\r\n\r\n"), s("0\r\nFHM 78\r\n")} << true << QVariant(s("FHM 78")) << 1
                                   << QStringList{FiscalExchange::retryText(5)};
        QTest::newRow("no reply: not signed, not printed") << QStringList() << true << QVariant() << 0 << QStringList{FiscalExchange::noReplyText(0)};
        // The dialog is limited to two attempts below, so the first 9 is announced as a repeat and
        // the second becomes the final error with its count of 2.
        QTest::newRow("device error: nothing stored") << QStringList{s("9\r\nBAD\r\n"), s("9\r\nBAD\r\n")} << true << QVariant() << 0
                                                      << QStringList{FiscalExchange::retryText(9), FiscalExchange::deviceErrorText(9, 2)};
        QTest::newRow("reply not a number: the guard") << QStringList{s("??\r\n")} << true << QVariant() << 0 << QStringList{sys};
        // A reply that ends after the status line counts as an empty signature: nothing is stored
        // and nothing is printed.
        QTest::newRow("empty signature") << QStringList{s("0\r\n")} << true << QVariant() << 0 << QStringList{FiscalExchange::noSignatureText()};
        QTest::newRow("no exchange folder") << QStringList() << false << QVariant() << 0
                                            << QStringList{s("Η παράμετρος FHM_Directory δεν έχει οριστεί σωστά.")};
    }
    void dialogSignsBeforeItPrints()
    {
        QFETCH(QStringList, answers);
        QFETCH(bool, folderSet);
        QFETCH(QVariant, stored);
        QFETCH(int, outputs);
        QFETCH(QStringList, messages);
        QTemporaryDir home, exchangeDir;
        // Points the workstation settings at an empty folder, so that those of the machine running
        // the test have no influence. The folder is set for the whole process and is put back at
        // the end.
        Workstation::setFolder(home.path());
        f.deviceTemplate();
        f.parameter(s("FHM_Enable"), s("1"));
        f.parameter(s("InvoiceLaserPrint"), s("1"));
        f.parameter(s("VoucherCopies"), s("1"));
        if (folderSet)
            f.parameter(s("FHM_Directory"), exchangeDir.path());
        const qint64 v = f.voucher({f.coffeeLine(), f.sugarLine()}, f.code);
        // Started in each row, even where no folder parameter is set; in that row it simply finds
        // no request.
        FakeDevice device(exchangeDir.path(), replies(answers));
        device.start();
        TVoucherPrint_Form form;
        // The form lives on the stack. With the attribute on, closing it would delete it, and it
        // would then be destroyed a second time at the end of the scope.
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.db = &f.db();
        form.session = &f.session;
        form.Voucher_id = v;
        form.IS_New_Voucher = true;
        form.UsesFhmSignature = true;
        // Short enough for the silent row to end quickly, and still many of the device's 5 ms
        // polls. The options have to be set before yesClick() starts the exchange.
        form.fiscalOptions.timeoutMs = 300;
        form.fiscalOptions.settleMs = 0;
        form.fiscalOptions.maxAttempts = 2;
        QStringList shown;
        form.PrepareVoucherPrint(QString());
        // Attached after the preparation, so the collected messages are those of yesClick() alone.
        form.showMessage = [&](const QString &m) {
            shown << m;
            // A repeat is announced while the dialog still says what it waits for.
            if (m.startsWith(s("Παρουσιάστηκε σφάλμα στη σήμανση")))
                QCOMPARE(form.question->text(), s("Αναμονή απάντησης από τον φορολογικό μηχανισμό…"));
        };
        int printedTimes = 0;
        // Stands in for the printer. Returning true counts as a successful print, so a signed
        // document is expected to be marked as printed, while the other rows must never get here.
        form.output = [&](report::ReportDocument &, const print::PrinterChoice &, QString *) {
            ++printedTimes;
            return true;
        };
        // Comes back only when the exchange and the print after it are over, which is why the
        // results can be checked directly below.
        form.yesClick();
        QCOMPARE(shown, messages);
        QCOMPARE(printedTimes, outputs);
        // Compared as text, so the null of a document without a signature equals the null of the
        // table.
        QCOMPARE(f.signature(v).toString(), stored.toString());
        QCOMPARE(f.printed(v), outputs);
        // Cleared even when the exchange failed, so a second click on the same dialog does not ask
        // the device for another signature.
        QVERIFY(!form.IS_New_Voucher); // one exchange per dialog
        QCOMPARE(form.question->text(), s("Επιθυμείτε εκτύπωση του παραστατικού ;"));
        if (outputs) {
            // The device got the document laid out with template 1.
            const QString request = TextCodec::decode(device.requests().value(0), Codepage::Windows1253);
            QVERIFY2(request.startsWith(s("ΑΠΟΔΕΙΞΗ 31  \r\n")), qPrintable(request));
            QVERIFY(request.contains(s("ABC       7,00\r\n")));
            QVERIFY(request.contains(s("ΣΥΝΟΛΟ     8,20\r\n")));
        }
        Workstation::setFolder(QString());
    }

    void textPrinterTakesTheCodesTemplate_data()
    {
        QTest::addColumn<bool>("withTemplate");
        QTest::addColumn<bool>("dosGreek");
        QTest::newRow("DOS Greek") << true << true;
        QTest::newRow("Windows-1253") << true << false;
        QTest::newRow("code without a text template") << false << true;
    }
    void textPrinterTakesTheCodesTemplate()
    {
        QFETCH(bool, withTemplate);
        QFETCH(bool, dosGreek);
        QTemporaryDir dir;
        f.deviceTemplate();
        // The template is chosen by the document's code. Without one the job has to stop, even
        // though template 1 exists in the database.
        f.db().exec(s("UPDATE VouchersCodes SET vouchercode_Template_id = :t WHERE vouchercode_id = :c"),
                    {{s("t"), withTemplate ? QVariant(1) : QVariant()}, {s("c"), f.code}});
        const qint64 v = f.voucher({f.coffeeLine()}, f.code);
        print::VoucherPrintJob job(f.db(), f.session);
        job.Voucher_id = v;
        job.RawOutput = true;
        // The "file:" prefix sends the raw bytes to a file instead of a printer, so the test can
        // read exactly what would be printed.
        job.RawPrinterName = s("file:") + dir.filePath(s("lp.bin"));
        job.RawDosGreek = dosGreek;
        // Reports failure if called, so the outcome Printed can come only from the raw text path.
        job.output = [](report::ReportDocument &, const print::PrinterChoice &, QString *) { return false; };
        const auto outcome = job.run();
        QCOMPARE(f.printed(v), withTemplate ? 1 : 0);
        if (!withTemplate) {
            QCOMPARE(int(outcome), int(print::VoucherPrintJob::Outcome::TemplateMissing));
            QCOMPARE(job.message(), print::VoucherPrintJob::noTextTemplateText());
            // Stopping for a missing template must come before the output is opened; not even an
            // empty file may remain.
            QVERIFY(!QFile::exists(dir.filePath(s("lp.bin"))));
            return;
        }
        QCOMPARE(int(outcome), int(print::VoucherPrintJob::Outcome::Printed));
        const QByteArray bytes = fileBytes(dir.filePath(s("lp.bin")));
        // One page of 2 + 6 + 2 - 1 lines, each ended by LF CR; Α is 128 in CP737, 0xC1 in Windows-1253.
        QCOMPARE(bytes.count("\n\r"), 9);
        QCOMPARE(bytes.at(0), dosGreek ? char(128) : char(0xC1));
        // These characters are plain ASCII and have the same bytes in both code pages, so one
        // expected text serves both rows.
        QVERIFY(bytes.contains("ABC       7,00\n\r"));
        // Latin a-z go upper case, Greek keeps its case.
        QCOMPARE(print::rawPrinterLine(s("abc-z Ωω"), dosGreek),
                 dosGreek ? QByteArray("ABC-Z ") + char(151) + char(224) : QByteArray("ABC-Z ") + char(0xD9) + char(0xF9));
    }

    void textPrinterIsOfferedWhenTheInstallationAsks_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("printer");
        // A null array means that no kovira.ini is written at all, which is different from an
        // empty one.
        QTest::newRow("no settings file") << QByteArray() << false << QString();
        // Only the part before the first comma is the printer's name, and the blanks around it are
        // dropped.
        QTest::newRow("switched on") << QByteArray("[RawPrinter]\r\nEnabled=1\r\nDevice=  Epson LQ,winspool,LPT1:\r\n") << true << s("Epson LQ");
        // The name is read even when the printer is switched off; only the choice in the dialog
        // disappears.
        QTest::newRow("switched off") << QByteArray("[RawPrinter]\r\nEnabled=0\r\nDevice=Oki\r\n") << false << s("Oki");
    }
    void textPrinterIsOfferedWhenTheInstallationAsks()
    {
        QFETCH(QByteArray, ini);
        QFETCH(bool, offered);
        QFETCH(QString, printer);
        QTemporaryDir home;
        Workstation::setFolder(home.path());
        if (!ini.isNull()) {
            // The file object ends with this block, which closes and flushes it before the form
            // reads the settings.
            QFile file(QDir(home.path()).filePath(s("kovira.ini")));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(ini);
        }
        TVoucherPrint_Form form;
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.db = &f.db();
        form.session = &f.session;
        form.Voucher_id = f.voucher({f.coffeeLine()}, f.code);
        // A child widget counts as visible only while its window is shown, so isVisible() would be
        // false in each row without this call.
        form.show();
        QCOMPARE(form.radio_text->isVisible(), offered);
        QCOMPARE(form.PrinterName, printer);
        form.hide();
        Workstation::setFolder(QString());
    }

    void signatureIsStoredInTheUsersCompanyOnly()
    {
        const qint64 v = f.voucher({f.coffeeLine()}, f.code);
        // A second company with its own user, who has no right to the document stored above.
        const CompanyFixture other = makeCompany(f.db(), s("Εταιρεία Β"), s("B"));
        bool refused = false;
        try {
            proc::VoucherUpdate_FHM_Code(f.db(), {.User_id = other.user, .Voucher_ID = v, .FHM_Code = s("FOREIGN")});
        } catch (const DbError &) {
            refused = true;
        }
        QVERIFY(refused);
        QVERIFY(f.signature(v).isNull());
        // The same call by the document's own user goes through, so the refusal above was due to
        // the company and not to the document or the text.
        proc::VoucherUpdate_FHM_Code(f.db(), {.User_id = f.a.user, .Voucher_ID = v, .FHM_Code = s("OWN")});
        QCOMPARE(f.signature(v).toString(), s("OWN"));
    }

    void registerFormats_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QVariant>("payment");    // the code's VoucherCode_AdhmePayment
        QTest::addColumn<QVariant>("paymentWay"); // the document's
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("expected");
        // Commas separate the fields of this format, so those inside descriptions and codes are
        // turned into dots: "X,1" becomes "X.1". Line breaks stand before the elements, which
        // gives the blank line after the opening and no break at the end.
        QTest::newRow("CASIO without payment") << "1" << QVariant() << QVariant() << 1
                                               << s("<%OPEN RECEIPT>\r\n"
                                                    "\r\n<%SALE ITEM, Καφές. φίλτρου,ABC,2.00,3.50,7.00,24.00,>"
                                                    "\r\n<%SALE ITEM, Ζάχαρη,X.1,1.00,1.20,1.20,13.00,>"
                                                    "\r\n<%CLOSE RECEIPT>");
        // The payment element appears only when the code has a payment value. It carries the
        // document's total, 8.20, followed by that value.
        QTest::newRow("CASIO with payment") << "1" << QVariant(s("3")) << QVariant() << 1
                                            << s("<%OPEN RECEIPT>\r\n"
                                                 "\r\n<%SALE ITEM, Καφές. φίλτρου,ABC,2.00,3.50,7.00,24.00,>"
                                                 "\r\n<%SALE ITEM, Ζάχαρη,X.1,1.00,1.20,1.20,13.00,>"
                                                 "\r\n<%PAYMENT,8.20,3>"
                                                 "\r\n<%CLOSE RECEIPT>");
        // With type 2 the receipt is opened and closed without items, although the document has
        // two lines.
        QTest::newRow("CASIO, not a sale: no items") << "1" << QVariant() << QVariant() << 2 << s("<%OPEN RECEIPT>\r\n\r\n<%CLOSE RECEIPT>");
        // Without a payment way the closing line is "to1" 1; payment way 2 in the next row gives
        // "to2" 2. Columns have fixed widths here, so "ABC" is followed by nine blanks of padding
        // and one separator.
        QTest::newRow("ICS, cash") << "2" << QVariant() << QVariant() << 1
                                   << s("\r\n\"plu\" ABC          Καφές. φίλτρου                 2.00      3.50    24.00"
                                        "\r\n\"plu\" X.1          Ζάχαρη                         1.00      1.20    13.00"
                                        "\r\n\"to1\" 1");
        QTest::newRow("ICS, other payment") << "2" << QVariant() << QVariant(2) << 1
                                            << s("\r\n\"plu\" ABC          Καφές. φίλτρου                 2.00      3.50    24.00"
                                                 "\r\n\"plu\" X.1          Ζάχαρη                         1.00      1.20    13.00"
                                                 "\r\n\"to2\" 2");
        // The item line names the category, not the product, and is empty for sugar; the
        // description follows on a line of its own. Fields are separated by bars, so the comma in
        // it can stay.
        QTest::newRow("FTEXT") << "4" << QVariant() << QVariant() << 1
                               << s("S|Ροφήματα|2.00|3.50|24.00||0.00\r\nCMT|Καφές, φίλτρου\r\n"
                                    "S||1.00|1.20|13.00||0.30\r\nCMT|Ζάχαρη\r\n"
                                    "PAY");
        // An unknown format is not an error for the procedure: it returns an empty text.
        QTest::newRow("unknown format") << "9" << QVariant() << QVariant() << 1 << QString();
    }
    void registerFormats()
    {
        QFETCH(QString, format);
        QFETCH(QVariant, payment);
        QFETCH(QVariant, paymentWay);
        QFETCH(int, type);
        QFETCH(QString, expected);
        f.db().exec(s("UPDATE VouchersCodes SET VoucherCode_AdhmePayment = :p WHERE vouchercode_id = :c"), {{s("p"), payment}, {s("c"), f.code}});
        const qint64 v = f.voucher({f.coffeeLine(), f.sugarLine()}, f.code, paymentWay);
        QCOMPARE(f.registerText(v, format, type), expected);
    }

    void icsWidthsCountBytes()
    {
        // 31 characters: cut to 25; a 14-character code cut to 12.
        FiscalFixture::Line l = f.coffeeLine();
        // The words take 9, 7, 10 and 2 characters, with three blanks between them. The cut at 25
        // falls after the seventh letter of the third word, so "εξαιρετ" is what remains.
        l.description = s("Ελαιόλαδο παρθένο εξαιρετικό 1L");
        l.code = s("ABCDEFGHIJKLMN");
        l.quantity = s("1");
        const qint64 v = f.voucher({l}, f.code);
        const QString text = f.registerText(v, s("2"));
        QCOMPARE(text, s("\r\n\"plu\" ABCDEFGHIJKL Ελαιόλαδο παρθένο εξαιρετ      1.00      3.50    24.00\r\n\"to1\" 1"));
        // "plu", a blank, ABC and nine blanks; 1.00 takes seven characters.
        QCOMPARE(print::registerField(s("ABC"), 12, true), s("ABC         "));
        // The last argument chooses the side: true pads on the right for texts, false on the left
        // for numbers.
        QCOMPARE(print::registerField(s("1.00"), 7, false), s("   1.00"));
        // A Greek letter takes one place, as in a single-byte code page. Counted in UTF-8 bytes, a
        // width of 3 would split the second letter.
        QCOMPARE(print::registerField(s("Ωραίο"), 3, true), s("Ωρα"));
        QCOMPARE(print::registerNumber(s("2")), s("2.00"));
        // A half is rounded away from zero, for negative values too: -0.125 becomes -0.13. A null
        // value is printed as zero.
        QCOMPARE(print::registerNumber(s("-0.125")), s("-0.13"));
        QCOMPARE(print::registerNumber(QVariant()), s("0.00"));
    }

    void superCashGroupsByCategoryAndVat_data()
    {
        QTest::addColumn<int>("code"); // 17, 7, or the fixture's code (-1); a document always has one
        QTest::addColumn<QString>("ending");
        // The ending depends on the id of the document's code itself, so the test stores codes
        // with exactly these ids.
        QTest::newRow("code 17") << 17 << s("\r\n\r\nKa;");
        QTest::newRow("code 7") << 7 << s("\r\n\r\nGa;");
        QTest::newRow("another code") << -1 << QString();
    }
    void superCashGroupsByCategoryAndVat()
    {
        QFETCH(int, code);
        QFETCH(QString, ending);
        QVariant codeId = f.code;
        if (code > 0) {
            f.db().exec(s("INSERT INTO VouchersCodes (vouchercode_id, vouchercode_company_id, vouchercode_Type, vouchercode_shortcut)"
                          " VALUES (:id, :c, 1, 'Χ')"),
                        {{s("id"), code}, {s("c"), f.a.company}});
            codeId = code;
        }
        FiscalFixture::Line a = f.coffeeLine(), b = f.coffeeLine(), c = f.coffeeLine();
        // Quantity and price stay at 2 x 3.5, so the sum can be right only if it is built from the
        // final prices: 7 + 1.5 + 0.25 = 8.75.
        b.finalPrice = s("1.5");
        c.finalPrice = s("0.25");
        // Sugar is stored between the coffee lines, so the grouping cannot depend on neighbouring
        // lines. The last column is 1.00 for the row of three lines as well; it does not add up
        // the quantities.
        const qint64 v = f.voucher({a, f.sugarLine(), b, c}, codeId);
        // Three lines of one category and VAT class are one row; lines without a category
        // (an empty id) come first.
        QCOMPARE(f.registerText(v, s("3")), s(";;0;1.20;1.00\r\n") + QString::number(f.category) + s(";Ροφήματα;A;8.75;1.00\r\n") + ending);
    }

    void exportFollowsTheParameters_data()
    {
        QTest::addColumn<QVariant>("directory"); // "<dir>" stands for the temporary folder
        QTest::addColumn<QVariant>("enable");
        QTest::addColumn<QVariant>("stem");
        QTest::addColumn<QVariant>("insert");
        QTest::addColumn<QVariant>("suffix");
        QTest::addColumn<QString>("file"); // "<user>" stands for the user id; empty: nothing written
        QTest::addColumn<QString>("message");
        // "user_id" is a keyword for the file name's second value: it stands for the id of the
        // session's user, while other texts add nothing.
        const QVariant dir(s("<dir>")), on(s("1")), rec(s("rec")), uid(s("user_id")), txt(s(".txt"));
        QTest::newRow("rec + user id + .txt") << dir << on << rec << uid << txt << s("rec<user>.txt") << QString();
        QTest::newRow("other second value: rec.txt") << dir << QVariant(s("True")) << rec << QVariant(s("no")) << txt << s("rec.txt") << QString();
        // A null in these columns means that the parameter is not stored at all, as opposed to
        // being stored with a bad value.
        QTest::newRow("no folder parameter") << QVariant() << on << rec << uid << txt << QString()
                                             << s("Η παράμετρος ADHME_Directory δεν έχει οριστεί σωστά.");
        QTest::newRow("no enable parameter") << dir << QVariant() << rec << uid << txt << QString()
                                             << s("Η παράμετρος ADHME_Enable δεν έχει οριστεί σωστά.");
        QTest::newRow("switched off") << dir << QVariant(s("False")) << rec << uid << txt << QString()
                                      << s("Η αποστολή στον φορολογικό μηχανισμό είναι απενεργοποιημένη (παράμετρος ADHME_Enable).");
        // "1", "True" and "False" are understood as switches. A word that is none of these ends in
        // the general system error and does not count as switched off.
        QTest::newRow("enable not a Boolean") << dir << QVariant(s("ναι")) << rec << uid << txt << QString()
                                              << print::VoucherPrintJob::systemErrorText();
        QTest::newRow("folder missing") << QVariant(s("<dir>/none")) << on << rec << uid << txt << QString()
                                        << s("Δεν υπάρχει ο φάκελος :    <dir>/none");
        QTest::newRow("file name incomplete") << dir << on << rec << uid << QVariant() << QString()
                                              << s("Η παράμετρος ADHME_Filename δεν έχει οριστεί σωστά.");
    }
    void exportFollowsTheParameters()
    {
        QFETCH(QVariant, directory);
        QFETCH(QVariant, enable);
        QFETCH(QVariant, stem);
        QFETCH(QVariant, insert);
        QFETCH(QVariant, suffix);
        QFETCH(QString, file);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // Takes the text by value, because replace() changes it in place. It serves the expected
        // message too, since that can contain the folder's path.
        auto place = [&](QString t) { return t.replace(s("<dir>"), dir.path()).replace(s("<user>"), QString::number(f.a.user)); };
        if (!directory.isNull())
            f.parameter(s("ADHME_Directory"), place(directory.toString()));
        if (!enable.isNull())
            f.parameter(s("ADHME_Enable"), enable);
        f.parameter(s("ADHME_Filename"), stem, insert, suffix);
        f.parameter(s("ADHME_Type"), s("1"));
        const qint64 v = f.voucher({f.coffeeLine(), f.sugarLine()}, f.code);
        const print::AdhmeResult r = print::exportAdhme(f.db(), f.session, v);
        QCOMPARE(r.message, place(message));
        // A document counts as printed only when its file has been written; each refused export
        // must leave the mark at 0.
        QCOMPARE(f.printed(v), file.isEmpty() ? 0 : 1);
        // Lists the temporary folder itself, so a file written under a wrong name is noticed as
        // well.
        const QStringList written = QDir(dir.path()).entryList(QDir::Files);
        if (file.isEmpty()) {
            QCOMPARE(written, QStringList());
            return;
        }
        QCOMPARE(written, QStringList{place(file)});
        QCOMPARE(r.path, QDir(dir.path()).filePath(place(file)));
        const QByteArray bytes = fileBytes(r.path);
        QVERIFY(bytes.startsWith("<%OPEN RECEIPT>\r\n\r\n<%SALE ITEM, "));
        // The file ends with a line break that the procedure's text does not have.
        QVERIFY(bytes.endsWith("<%CLOSE RECEIPT>\r\n"));
        QVERIFY(bytes.contains(TextCodec::encode(s("Καφές. φίλτρου"), Codepage::Windows1253)));
    }

    void exportReplacesTheOldFileAndWritesLongReceiptsWhole()
    {
        QTemporaryDir dir;
        f.adhmeParameters(dir.path(), s("user_id"), s("1"));
        const QString path = QDir(dir.path()).filePath(s("rec%1.txt").arg(f.a.user));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // Longer than the new receipt, which has about 8,400 characters, so a write over the
            // old file without truncation would leave a tail of O's.
            old.write(QByteArray(20000, 'O'));
        }
        QList<FiscalFixture::Line> lines;
        for (int i = 0; i < 150; ++i)
            lines << f.coffeeLine();
        const qint64 v = f.voucher(lines, f.code);
        const QString text = f.registerText(v, s("1"));
        // Makes sure the receipt is really long before the comparison; 150 item lines of about 56
        // characters each reach this size.
        QVERIFY(text.size() > 8000);
        QCOMPARE(text.count(s("<%SALE ITEM")), 150);
        const print::AdhmeResult r = print::exportAdhme(f.db(), f.session, v);
        QCOMPARE(int(r.outcome), int(print::AdhmeResult::Outcome::Written));
        QCOMPARE(fileBytes(path), TextCodec::encode(text + CRLF, Codepage::Windows1253));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 1); // no leftover beside it
    }

    void failedWriteKeepsTheOldFile()
    {
        QTemporaryDir dir;
        // "x" is not the keyword for the user id, so the export aims at rec.txt, the file prepared
        // below.
        f.adhmeParameters(dir.path(), s("x"), s("1"));
        const QString path = QDir(dir.path()).filePath(s("rec.txt"));
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("OLD RECEIPT\r\n");
        }
        QList<FiscalFixture::Line> lines;
        // A hundred item lines make more than 5 KB, well above the limit of 1,024 bytes set below.
        for (int i = 0; i < 100; ++i)
            lines << f.coffeeLine();
        const qint64 v = f.voucher(lines, f.code);
        // The disk takes no file over 1 KiB for the length of the export: the write fails
        // half-way, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit saved{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
        // Only the soft limit is lowered. The hard limit stays as it was, so an ordinary process
        // may raise the soft one again.
        rlimit small = saved;
        small.rlim_cur = 1024;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const print::AdhmeResult r = print::exportAdhme(f.db(), f.session, v);
        // Restored before the results are checked: the limit holds for the whole process, and a
        // failing QCOMPARE leaves the function at once.
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &saved), 0);
        QCOMPARE(int(r.outcome), int(print::AdhmeResult::Outcome::Failed));
        QCOMPARE(r.message, print::VoucherPrintJob::systemErrorText());
        // The old receipt has to be untouched, so the new text may take its place only after it
        // has been written completely.
        QCOMPARE(fileBytes(path), QByteArray("OLD RECEIPT\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{s("rec.txt")});
        QCOMPARE(f.printed(v), 0);
    }

    void dialogExportsWithoutAskingWhenTheSessionSaysSo()
    {
        QTemporaryDir dir;
        f.adhmeParameters(dir.path(), s("user_id"), s("4"));
        // The switch that makes the dialog export by itself; the test never calls yesClick().
        f.session.ADHME_AutoPrint = true;
        const qint64 v = f.voucher({f.coffeeLine()}, f.code);
        TVoucherPrint_Form form;
        form.setAttribute(Qt::WA_DeleteOnClose, false);
        form.db = &f.db();
        form.session = &f.session;
        form.VoucherType = print::Adhme;
        form.openAdhmePrint(int(f.a.user), int(v), 1);
        QStringList shown;
        form.showMessage = [&](const QString &m) { shown << m; };
        // The document must be prepared before the form is shown, since showing it is what sets
        // off the export.
        form.PrepareVoucherPrint(QString());
        form.show();
        QCOMPARE(shown, QStringList());
        // The form marks itself for closing once the export has succeeded, because nothing is left
        // to ask.
        QVERIFY(form.CloseTheForm);
        // isHidden() tests the widget's own state, so the check also holds when the window itself
        // is no longer on screen; isVisible() would then be false in either case.
        QVERIFY(form.radio_printType->isHidden()); // a file for the register: no printer choice
        QCOMPARE(fileBytes(QDir(dir.path()).filePath(s("rec%1.txt").arg(f.a.user))),
                 TextCodec::encode(s("S|Ροφήματα|2.00|3.50|24.00||0.00\r\nCMT|Καφές, φίλτρου\r\nPAY\r\n"), Codepage::Windows1253));
        QCOMPARE(f.printed(v), 1);
    }
};

// The class with Q_OBJECT is declared in this source file and not in a header, so the generated
// moc code has to be included below it, where the full class is known.
KOVIRA_DB_TEST_MAIN(TestFiscal)
#include "tdb_fiscal.moc"
