// The supplier catalogue file run on the engine under test: short lines passed over, a refused
// line ending the run with its reason and the place to resume kept for that file only, files
// without prices, the history rows (none for a file that was not read through), plain files in
// two encodings giving the same products, and another company's user.
#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/types/TextCodec.h"
#include "core/ui/grid/DataGrid.h"
#include "exchange/model/CatalogueFile.h"
#include "exchange/ui/CatalogueImportForm.h"
#include "exchange/procedures/CatalogueFileProcedures.h"
#include "tests/exchange/CatalogueFixture.h"
#include "tests/support/TestMain.h"

#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

using namespace kovira;
using namespace kovira::exchange;
using namespace kovira::test;

namespace {

const QString passphrase = QStringLiteral("Κατάλογος-2026-δοκιμή");

// AMVIS: category, supplier barcode, type, model, colour, size, wholesale, retail.
QString frame(int n, const char *type = "AM", const char *wholesale = "100", const char *retail = "200")
{
    const QByteArray barcode = QByteArray::number(5200 + n), model = "M" + QByteArray::number(n);
    return tabs({"ΟΡΑΣΕΩΣ", barcode.constData(), type, model.constData(), "C1", "50", wholesale, retail});
}

QStringList shown;
int answerYes(const QString &, const QString &big, const QString &small, bool, bool, bool, const QString &)
{
    shown << big + u'|' + small;
    return mrYes;
}

struct Recorder {
    QStringList messages, started;
    int total = 0, done = 0, filesDone = 0;
    CatalogueRunHooks hooks()
    {
        CatalogueRunHooks h;
        h.message = [this](const QString &t) { messages << t; };
        h.fileStarted = [this](const QString &n) { started << n; };
        h.total = [this](int t) { total = t; };
        h.progress = [this](int d, int) { done = d; };
        h.filesDone = [this] { ++filesDone; };
        return h;
    }
};

} // namespace

class TestCatalogueFiles : public QObject {
    Q_OBJECT
    CatalogueFixture f;
    std::unique_ptr<QTemporaryDir> dir;

    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = dir->filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(path));
        file.write(bytes);
        return path;
    }
    QString writeLines(const QString &name, const QStringList &lines)
    {
        return write(name, TextCodec::encode(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), Codepage::Windows1253));
    }
    int history(qint64 company = 0)
    {
        return f.count(QStringLiteral("SELECT COUNT(*) FROM ImportedFiles JOIN Security_Users ON Security_User_id = ImportedFile_user"
                                      " WHERE Security_User_Company_ID = :c"),
                       {{QStringLiteral("c"), company ? company : f.a.company}});
    }
    CatalogueImport importer(const CompanyFixture &as, int kind = 7) { return CatalogueImport(f.db(), as.user, as.company, kind, passphrase); }

private slots:
    void init()
    {
        f.setUp();
        dir = std::make_unique<QTemporaryDir>();
        f.type(7, QStringLiteral("AM"));
    }

    // Three lines, one of 20 characters: two calls, progress 3 of 3, one history row.
    void shortLinesCostNoCall()
    {
        const QString path = writeLines(QStringLiteral("amvis.txt"), {frame(1), QStringLiteral("12345678901234567890"), frame(2)});
        CatalogueImport run = importer(f.a);
        Recorder rec;
        CataloguePrices prices = CataloguePrices::Both;
        const CatalogueRunResult r = run.run({path}, prices, rec.hooks());
        QVERIFY(r.completed);
        QCOMPARE(r.calls, 2);
        QCOMPARE(rec.total, 3);
        QCOMPARE(rec.done, 3);
        QCOMPARE(rec.started, QStringList{QStringLiteral("amvis.txt")});
        QCOMPARE(rec.messages.last(), CatalogueMessages::done());
        QCOMPARE(f.products(), 2);
        QCOMPARE(history(), 1);
        const auto rows = run.history();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().path, path);
        QCOMPARE(rows.first().date, QDate::currentDate());
        QCOMPARE(rows.first().kind, 7);
    }

    // A refused line ends the run with its number and reason and no history row; that file
    // resumes one line before it, another file starts at 0, and a whole run returns to 0.
    void refusalResumesThatFileOnly_data()
    {
        QTest::addColumn<int>("refusedAt");
        QTest::addColumn<int>("resume");
        QTest::newRow("index 5") << 5 << 4;
        QTest::newRow("index 1 keeps 0") << 1 << 0;
    }
    void refusalResumesThatFileOnly()
    {
        QFETCH(int, refusedAt);
        QFETCH(int, resume);
        QStringList lines;
        for (int n = 0; n < 8; ++n)
            lines << frame(n, n == refusedAt ? "ZZ" : "AM");
        const QString path = writeLines(QStringLiteral("a.txt"), lines);
        QStringList others;
        for (int n = 10; n < 13; ++n)
            others << frame(n);
        const QString other = writeLines(QStringLiteral("b.txt"), others);
        CatalogueImport run = importer(f.a);
        Recorder rec;
        CataloguePrices prices = CataloguePrices::Both;
        CatalogueRunResult r = run.run({path, other}, prices, rec.hooks());
        QVERIFY(!r.completed);
        QCOMPARE(r.calls, refusedAt + 1);
        QCOMPARE(rec.messages.size(), 1);
        QVERIFY2(rec.messages.first().contains(QStringLiteral("εγγραφή %1").arg(refusedAt + 1)), qPrintable(rec.messages.first()));
        QVERIFY2(rec.messages.first().contains(QStringLiteral("συντόμευση")), qPrintable(rec.messages.first()));
        QVERIFY(rec.messages.first().contains(QStringLiteral("\tZZ\t")));
        QCOMPARE(f.products(), refusedAt);
        QCOMPARE(history(), 0);
        QCOMPARE(run.resumeAt(path), resume);
        QCOMPARE(run.resumeAt(other), 0);

        // Another file is read from its first line.
        r = run.run({other}, prices, rec.hooks());
        QVERIFY(r.completed);
        QCOMPARE(r.calls, 3);
        QCOMPARE(run.resumeAt(path), resume);

        // The missing type entered, the same file continues where it was left.
        f.type(7, QStringLiteral("ZZ"));
        r = run.run({path}, prices, rec.hooks());
        QVERIFY(r.completed);
        QCOMPARE(r.calls, 8 - resume);
        QCOMPARE(run.resumeAt(path), 0);
        QCOMPARE(f.products(), 8 + 3);
        QCOMPARE(history(), 2);
    }

    // "ZEROPRICES" in the path: the retail-and-wholesale option is cleared and the lines go
    // without a price update (or wholesale only when that was chosen).
    void filesWithoutPrices_data()
    {
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<QString>("wholesale");
        QTest::addColumn<QString>("retail");
        QTest::newRow("both") << int(CataloguePrices::Both) << int(CataloguePrices::None) << "100" << "200";
        QTest::newRow("wholesale only") << int(CataloguePrices::WholesaleOnly) << int(CataloguePrices::WholesaleOnly) << "0" << "200";
    }
    void filesWithoutPrices()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(QString, wholesale);
        QFETCH(QString, retail);
        CatalogueImport run = importer(f.a);
        Recorder rec;
        CataloguePrices prices = CataloguePrices::Both;
        QVERIFY(run.run({writeLines(QStringLiteral("first.txt"), {frame(1)})}, prices, rec.hooks()).completed);
        const qint64 p = f.lastProduct();
        prices = CataloguePrices(before);
        bool told = false;
        CatalogueRunHooks hooks = rec.hooks();
        hooks.pricesChanged = [&](CataloguePrices) { told = true; };
        QVERIFY(run.run({writeLines(QStringLiteral("ZEROPRICES.txt"), {frame(1, "AM", "0", "0")})}, prices, hooks).completed);
        QCOMPARE(int(prices), after);
        QCOMPARE(told, before != after);
        QVERIFY(rec.messages.contains(CatalogueMessages::zeroPrices()));
        QCOMPARE(Money::fromVariant(f.column(p, QStringLiteral("product_priceXodrikhs"))), Money::fromString(wholesale));
        QCOMPARE(Money::fromVariant(f.column(p, QStringLiteral("product_priceLianikhs"))), Money::fromString(retail));
    }

    // Files that give no lines: a message, the run ended, no history row.
    void filesThatAreNotRead_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        const QByteArray text = TextCodec::encode(frame(1) + QStringLiteral("\r\n"), Codepage::Windows1253);
        QTest::newRow("15-byte enciphered file") << "short.mns" << encipherCatalogue(text, passphrase, "saltsalt", "vectorvv").left(15)
                                                 << CatalogueMessages::unreadable();
        QTest::newRow("wrong passphrase") << "other.mns" << encipherCatalogue(text, QStringLiteral("λάθος"), "saltsalt", "vectorvv")
                                          << CatalogueMessages::unreadable();
        QTest::newRow("capital extension") << "amvis.TXT" << text << CatalogueMessages::wrongFile();
    }
    void filesThatAreNotRead()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = write(name, bytes);
        const QString good = writeLines(QStringLiteral("good.txt"), {frame(2)});
        CatalogueImport run = importer(f.a);
        Recorder rec;
        CataloguePrices prices = CataloguePrices::Both;
        const CatalogueRunResult r = run.run({path, good}, prices, rec.hooks());
        QVERIFY(!r.completed);
        QCOMPARE(rec.messages, QStringList{message});
        QCOMPARE(r.calls, 0);
        QCOMPARE(history(), 0);
        QCOMPARE(f.products(), 0);
    }

    // An enciphered file and a missing one among others: the missing one is said and passed
    // over without a history row; the others are imported, one row each.
    void severalFiles()
    {
        const QByteArray text = TextCodec::encode(frame(1) + QStringLiteral("\r\n") + frame(2), Codepage::Windows1253);
        const QString mns = write(QStringLiteral("amvis.mns"), encipherCatalogue(text, passphrase, "12345678", "abcdefgh"));
        const QString txt = writeLines(QStringLiteral("amvis.txt"), {frame(3)});
        CatalogueImport run = importer(f.a);
        Recorder rec;
        CataloguePrices prices = CataloguePrices::Both;
        const CatalogueRunResult r = run.run({mns, dir->filePath(QStringLiteral("gone.txt")), txt}, prices, rec.hooks());
        QVERIFY(r.completed);
        QCOMPARE(rec.messages, (QStringList{CatalogueMessages::missingFile(), CatalogueMessages::done()}));
        QCOMPARE(r.calls, 3);
        QCOMPARE(f.products(), 3);
        QCOMPARE(history(), 2);
        QCOMPARE(rec.started.size(), 3);
    }

    // One catalogue in Windows-1253 and in UTF-8 with a byte-order mark: the same product.
    void encodingsGiveTheSameProducts()
    {
        CatalogueImport run = importer(f.a);
        Recorder rec;
        CataloguePrices prices = CataloguePrices::Both;
        QVERIFY(run.run({writeLines(QStringLiteral("ansi.txt"), {frame(1)})}, prices, rec.hooks()).completed);
        QCOMPARE(f.products(), 1);
        const qint64 p = f.lastProduct();
        const QVariant version = f.column(p, QStringLiteral("product_RowVersion"));
        QVERIFY(run.run({write(QStringLiteral("utf8.txt"), QByteArray("\xEF\xBB\xBF") + (frame(1, "AM", "110", "220") + u'\n').toUtf8())}, prices,
                        rec.hooks())
                    .completed);
        QCOMPARE(f.products(), 1);
        QCOMPARE(Money::fromVariant(f.column(p, QStringLiteral("product_priceXodrikhs"))), Money::fromString(QStringLiteral("110")));
        QVERIFY(f.column(p, QStringLiteral("product_RowVersion")) != version);
        QCOMPARE(f.column(p, QStringLiteral("product_productcategory_id")).toInt(), 3);
    }

    // A user of company B runs company A's file: only company B is touched, each company sees
    // its own history and may delete only its own rows.
    void anotherCompany()
    {
        const QString path = writeLines(QStringLiteral("amvis.txt"), {frame(1)});
        CatalogueImport mine = importer(f.a), theirs = importer(f.b);
        Recorder rec;
        CataloguePrices prices = CataloguePrices::Both;
        QVERIFY(mine.run({path}, prices, rec.hooks()).completed);
        QCOMPARE(f.products(), 1);
        // Company B lacks the manufacturer: its line is refused, company A's product untouched.
        const QVariant version = f.column(f.lastProduct(), QStringLiteral("product_RowVersion"));
        QVERIFY(!theirs.run({path}, prices, rec.hooks()).completed);
        QCOMPARE(f.products(f.b.company), 0);
        QCOMPARE(f.column(f.lastProduct(), QStringLiteral("product_RowVersion")), version);
        // With its own manufacturer and type it still cannot reach company A's category.
        const qint64 man = f.manufacturer(f.b.company, QStringLiteral("AMVIS"));
        f.db().exec(QStringLiteral("INSERT INTO ProductsManufacturersTypes (ManufacturerType_ProductManufacturer_id, ManufacturerType_Title, ManufacturerType_ShortCut)"
                                   " VALUES (:m, 'AM', 'AM')"),
                    {{QStringLiteral("m"), man}});
        QVERIFY(!theirs.run({path}, prices, rec.hooks()).completed);
        QVERIFY2(rec.messages.last().contains(QStringLiteral("κατηγορία 3")), qPrintable(rec.messages.last()));
        QCOMPARE(f.products(f.b.company), 0);
        QCOMPARE(f.products(), 1);
        QCOMPARE(f.column(f.lastProduct(), QStringLiteral("product_RowVersion")), version);

        QCOMPARE(mine.history().size(), 1);
        const qint64 row = mine.history().first().id;
        for (const auto &h : theirs.history(true))
            QVERIFY(h.id != row);
        QString why;
        QVERIFY(!theirs.deleteHistory(row, &why));
        QVERIFY(!why.isEmpty());
        QCOMPARE(history(), 1);
        QVERIFY(mine.deleteHistory(row));
        QCOMPARE(history(), 0);
        QVERIFY(QFile::exists(path));
    }

    // The window over the run: the kind's caption, the folder listed, the picked files run
    // with the price option, the processed list ticked, the history shown and deleted.
    void theWindowRunsTheSelectedFiles()
    {
        Session session;
        session.User_ID = int(f.a.user);
        session.Company_ID = int(f.a.company);
        writeLines(QStringLiteral("a.txt"), {frame(1), frame(2)});
        writeLines(QStringLiteral("b ZEROPRICES.txt"), {frame(3)});
        writeLines(QStringLiteral("c.txt"), {frame(4)});
        shown.clear();
        const MessageBoxHandler before = setMessageBoxHandler(answerYes);
        TUlvarSkeletoiImportFromFile_Form window(f.db(), session);
        window.Set_SP(45);
        QCOMPARE(window.windowTitle(), QStringLiteral("Εισαγωγή Αρχείου Προϊόντων - [ NATURE HELLAS]"));
        window.Set_SP(7);
        QCOMPARE(window.windowTitle(), QStringLiteral("Εισαγωγή Αρχείου Προϊόντων - [ AMVIS HELLAS ]"));
        window.listFiles(dir->path());
        QCOMPARE(window.fileList()->topLevelItemCount(), 3);
        window.fileList()->topLevelItem(0)->setSelected(true);
        window.fileList()->topLevelItem(1)->setSelected(true);
        // The price options exclude each other.
        QListWidgetItem *both = window.options()->item(2), *wholesale = window.options()->item(3);
        QCOMPARE(both->checkState(), Qt::Checked);
        wholesale->setCheckState(Qt::Checked);
        QCOMPARE(both->checkState(), Qt::Unchecked);
        both->setCheckState(Qt::Checked);
        QCOMPARE(wholesale->checkState(), Qt::Unchecked);
        window.runImport();
        setMessageBoxHandler(before);
        QCOMPARE(f.products(), 3);
        QVERIFY2(shown.last().startsWith(CatalogueMessages::done()), qPrintable(shown.join(u'\n')));
        // The file without prices cleared the retail-and-wholesale option.
        QCOMPARE(both->checkState(), Qt::Unchecked);
        QCOMPARE(window.processed()->count(), 3); // the heading and the two files
        QCOMPARE(window.processed()->item(1)->text(), QStringLiteral("a.txt"));
        QCOMPARE(window.processed()->item(2)->checkState(), Qt::Checked);
        QCOMPARE(window.progress()->value(), 1);
        QVERIFY(window.findChild<QPushButton *>(QStringLiteral("Run_btn"))->isEnabled());
        QCOMPARE(window.historyGrid()->model()->rowCount(), 2);

        // The history of another kind is empty until every kind is shown.
        TUlvarSkeletoiImportFromFile_Form other(f.db(), session);
        other.Set_SP(1);
        QCOMPARE(other.historyGrid()->model()->rowCount(), 0);
        other.showHistory(true);
        QCOMPARE(other.historyGrid()->model()->rowCount(), 2);

        setMessageBoxHandler(answerYes);
        window.historyGrid()->setFocusedRow(0);
        window.deleteHistoryRow();
        setMessageBoxHandler(before);
        QCOMPARE(window.historyGrid()->model()->rowCount(), 1);
        QCOMPARE(history(), 1);
    }
};

KOVIRA_DB_TEST_MAIN(TestCatalogueFiles)
#include "tdb_catalogue_files.moc"
