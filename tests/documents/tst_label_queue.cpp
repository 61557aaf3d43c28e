// What the label queues decide without a database: which layout parameter names a file of
// the template folder, how a quantity becomes a number of labels, what an id list queues,
// the blank labels typed and the search text of the similar products.
#include "core/model/session/Workstation.h"
#include "documents/model/labels/LabelQueue.h"
#include "reports/model/LayoutParameter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace kovira;

// The slots pass texts straight to the queue's and the layout's functions. Several of those return
// an optional, and the tables write its empty state as -1 or "refused", so that an input that is
// rejected can be told from one that gives zero or an empty list.
class TestLabelQueue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An accepted value comes back relative to the template folder, with forward slashes. One
    // leading backslash is accepted, whereas a leading forward slash counts as an absolute path
    // and is refused even when RTMs follows it.
    void layoutParameter_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("name"); // empty: refused
        QTest::newRow("below the program folder") << "\\RTMs\\Labels.rtm" << "Labels.rtm";
        QTest::newRow("forward slashes") << "RTMs/Labels.rtm" << "Labels.rtm";
        QTest::newRow("folder in another case") << "\\rtms\\Labels.rtm" << "Labels.rtm";
        QTest::newRow("a bare file name") << "Labels.rtm" << "Labels.rtm";
        // This folder stays in the result as a prefix, unlike RTMs, which is dropped because names
        // are relative to it.
        QTest::newRow("the prescription folder") << "\\PrescriptionRTM\\Lens.rtm" << "PrescriptionRTM/Lens.rtm";
        QTest::newRow("blanks around") << "  \\RTMs\\Labels.rtm  " << "Labels.rtm";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("parent folder") << "../x.rtm" << "";
        QTest::newRow("parent inside the folder") << "\\RTMs\\..\\x.rtm" << "";
        // Two dots are refused wherever they stand, even where they only begin a file name and
        // lead to no other folder.
        QTest::newRow("dots in the file name") << "\\RTMs\\..x.rtm" << "";
        QTest::newRow("absolute path") << "/etc/x.rtm" << "";
        QTest::newRow("absolute path into the folder") << "/RTMs/x.rtm" << "";
        QTest::newRow("drive") << "C:\\RTMs\\x.rtm" << "";
        QTest::newRow("network share") << "\\\\server\\RTMs\\x.rtm" << "";
        QTest::newRow("another folder") << "\\Uses\\x.rtm" << "";
        QTest::newRow("a folder below the templates") << "\\RTMs\\sub\\x.rtm" << "";
        QTest::newRow("the folder alone") << "\\RTMs\\" << "";
    }
    void layoutParameter()
    {
        QFETCH(QString, value);
        QFETCH(QString, name);
        QCOMPARE(report::layoutFromParameter(value), name);
    }

    // The list: the folder's layouts in order, any case of the extension, then the built-in
    // one unless a file replaces it.
    void layoutList()
    {
        QTemporaryDir dir;
        // The layout list is given no folder as an argument. It reads the RTMs folder below the
        // one set here, so this has to come before the calls.
        Workstation::setFolder(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("RTMs"));
        // The files stay empty because only their names count. The text file must not appear in
        // the list, and the upper case extension must.
        for (const char *f : {"b.rtm", "A.RTM", "notes.txt"}) {
            QFile file(QDir(dir.path()).filePath(QStringLiteral("RTMs/") + QString::fromLatin1(f)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(report::layoutFiles({QStringLiteral("product_labels.rtm")}),
                 (QStringList{QStringLiteral("A.RTM"), QStringLiteral("b.rtm"), QStringLiteral("product_labels.rtm")}));
        // B.rtm and b.rtm count as the same layout: the file on disk takes the built-in one's
        // place, and the list shows the file's spelling once.
        QCOMPARE(report::layoutFiles({QStringLiteral("B.rtm")}), (QStringList{QStringLiteral("A.RTM"), QStringLiteral("b.rtm")}));
    }

    // Quantities are rounded up, so 2,3 gives 3 labels, and both decimal signs are read. Negative
    // stock gives 0, and a number above the limit is cut to it, not refused. Only text that is no
    // number gives no result.
    void wholeLabels_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<qint64>("labels"); // -1: not a number
        QTest::newRow("whole") << "3" << qint64(3);
        QTest::newRow("fraction counts a label") << "2,3" << qint64(3);
        QTest::newRow("decimal point") << "2.5" << qint64(3);
        // Rounding up must not see this tail as a fraction, or a stock of 4 would print 5 labels.
        QTest::newRow("decimal tail of a column") << "4.0000000001" << qint64(4);
        QTest::newRow("below one") << "0,2" << qint64(1);
        QTest::newRow("zero") << "0" << qint64(0);
        QTest::newRow("negative stock") << "-4" << qint64(0);
        QTest::newRow("above the limit") << "25000" << labels::kMaxLabelsPerRow;
        QTest::newRow("a word") << "δύο" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }
    void wholeLabels()
    {
        QFETCH(QString, quantity);
        QFETCH(qint64, labels);
        // -1 can stand for the empty optional because a negative quantity gives 0, so no valid
        // result collides with it.
        QCOMPARE(labels::wholeLabels(quantity).value_or(-1), labels);
    }

    // An ID holds the key and, after ###, a quantity. Without the ### the quantity is one label,
    // but with ### and nothing behind it the quantity is 0. One bad record refuses the list, and
    // repeated ids stay separate rows.
    void itemsFromXml_data()
    {
        QTest::addColumn<QString>("records");
        QTest::addColumn<QString>("queued"); // "id:quantity …"; "refused"
        QTest::newRow("no values are one label") << "<REC ID=\"5\" /><REC ID=\"7\" />" << "5:1 7:1";
        QTest::newRow("values made whole") << "<REC ID=\"5###2,5\" /><REC ID=\"7###-1\" />" << "5:3 7:0";
        QTest::newRow("a product twice is two rows") << "<REC ID=\"5###1\" /><REC ID=\"5###2\" />" << "5:1 5:2";
        QTest::newRow("empty value") << "<REC ID=\"5###\" />" << "5:0";
        QTest::newRow("empty list") << "" << "";
        QTest::newRow("id not a key") << "<REC ID=\"5 OR 1=1\" />" << "refused";
        QTest::newRow("quantity not a number") << "<REC ID=\"5###x\" />" << "refused";
    }
    void itemsFromXml()
    {
        QFETCH(QString, records);
        QFETCH(QString, queued);
        const auto items = labels::itemsFromXml(QString::fromLatin1(IdList::XmlHeader) + records + QString::fromLatin1(IdList::XmlFooter));
        if (queued == QLatin1String("refused")) {
            QVERIFY(!items);
            return;
        }
        // Needed before the loop: QVERIFY leaves the function when it fails, so the optional is
        // only dereferenced when it holds a list. An empty list is a value too and passes here.
        QVERIFY(items);
        QStringList got;
        for (const labels::QueuedItem &i : *items)
            got << QStringLiteral("%1:%2").arg(i.id).arg(i.quantity);
        QCOMPARE(got.join(u' '), queued);
    }

    // Stricter than the quantities of the rows: a fraction, a negative number or one above the
    // limit is refused, where wholeLabels would round it up, make it 0 or cut it. Empty input
    // means no blank labels and is accepted.
    void blanks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("blanks"); // -1: refused
        QTest::newRow("empty is none") << "" << 0;
        QTest::newRow("five") << "5" << 5;
        QTest::newRow("blanks around") << " 7 " << 7;
        QTest::newRow("a word") << "πέντε" << -1;
        QTest::newRow("a fraction") << "2,5" << -1;
        QTest::newRow("negative") << "-1" << -1;
        QTest::newRow("above a sheet's limit") << "100000" << -1;
    }
    void blanks()
    {
        QFETCH(QString, typed);
        QFETCH(int, blanks);
        QCOMPARE(labels::LabelQueue::blanks(typed).value_or(-1), blanks);
    }

    // The slash itself stays in the search text, so "RAY-BAN 2140/" does not also match a model
    // number that merely starts with 2140. A title without a slash is searched whole.
    void similarSearch_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("search");
        QTest::newRow("cut after the first slash") << "RAY-BAN 2140/901 50" << "RAY-BAN 2140/";
        QTest::newRow("no slash") << "ΓΥΑΛΙΑ ΗΛΙΟΥ" << "ΓΥΑΛΙΑ ΗΛΙΟΥ";
        QTest::newRow("two slashes") << "A/B/C" << "A/";
    }
    void similarSearch()
    {
        QFETCH(QString, title);
        QFETCH(QString, search);
        QCOMPARE(labels::LabelQueue::similarSearch(title), search);
    }
};

QTEST_GUILESS_MAIN(TestLabelQueue)
#include "tst_label_queue.moc"
