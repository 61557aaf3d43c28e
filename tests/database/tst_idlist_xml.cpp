// The XML id-list reader every procedure uses: items in order, ids once each, any length,
// and a malformed list refused.
#include "database/Dialect.h"

#include <QTest>

using namespace kovira;

namespace {

// With no records this is just header and footer, which counts as a valid empty list.
QString list(const QStringList &records) { return QLatin1String(IdList::XmlHeader) + records.join(QString()) + QLatin1String(IdList::XmlFooter); }
// The id goes in unescaped, so a test can pass any text, such as "12###2,5", as the attribute
// value.
QString rec(const QString &id) { return QStringLiteral("<REC ID=\"%1\" />").arg(id); }

} // namespace

class IdListXmlTest : public QObject {
    Q_OBJECT

private slots:
    // Two readers are checked on each text. With ok false and items at 0 or more, the list is well
    // formed but holds something that isn't an id; items of -1 means that even the item reader
    // must refuse it.
    void idsOnceInFirstOrder_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<int>("items"); // what the item reader keeps, repeats included
        QTest::newRow("empty") << list({}) << true << QList<qint64>{} << 0;
        // Five items go in; the second 15 and the second 12 are dropped, leaving 15, 12, 7 in
        // order of first appearance.
        QTest::newRow("repeated ids") << list({rec("15"), rec("12"), rec("15"), rec("7"), rec("12")}) << true << QList<qint64>{15, 12, 7} << 5;
        // Only the part before ### is the id, so both records name 12: one id, but two items.
        QTest::newRow("values after the separator") << list({rec("12###2,5"), rec("12###3")}) << true << QList<qint64>{12} << 2;
        QTest::newRow("self-closing without blank") << list({QStringLiteral("<REC ID=\"4\"/>")}) << true << QList<qint64>{4} << 1;
        // One bad id refuses the whole id list, while the item reader, which doesn't judge the
        // text, still returns it.
        QTest::newRow("not a key") << list({rec("1;DROP TABLE Vouchers")}) << false << QList<qint64>{} << 1;
        QTest::newRow("negative") << list({rec("-3")}) << false << QList<qint64>{} << 1;
        QTest::newRow("no declaration") << QStringLiteral("<ROOT><REC ID=\"1\" /></ROOT>") << false << QList<qint64>{} << -1;
        QTest::newRow("unclosed record") << QLatin1String(IdList::XmlHeader) + QStringLiteral("<REC ID=\"1\"</ROOT>") << false << QList<qint64>{} << -1;
        QTest::newRow("other element") << list({QStringLiteral("<ROW ID=\"1\" />")}) << false << QList<qint64>{} << -1;
        // The record itself is complete but the footer is missing, so a truncated list isn't taken
        // for a shorter one.
        QTest::newRow("cut short") << QLatin1String(IdList::XmlHeader) + rec("1") << false << QList<qint64>{} << -1;
    }
    void idsOnceInFirstOrder()
    {
        QFETCH(QString, xml);
        QFETCH(bool, ok);
        QFETCH(QList<qint64>, ids);
        QFETCH(int, items);
        const auto read = IdList::idsFromXml(xml);
        QCOMPARE(read.has_value(), ok);
        // The ids are compared only when a list is expected, since a refused one leaves nothing to
        // dereference.
        if (ok)
            QCOMPARE(*read, ids);
        const auto all = IdList::readXml(xml);
        QCOMPARE(all.has_value(), items >= 0);
        if (all)
            QCOMPARE(int(all->size()), items);
    }

    // No cut at any length: 500 ids, and a list far beyond the old 7,000 characters.
    void longListsAreReadWhole_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<qint64>("base");
        // At 13 characters plus the digits for each record, the 501 records come to 7,906
        // characters, just past 7,000.
        QTest::newRow("500 ids") << 500 << qint64(1);
        // Each record takes 23 characters, so the 2,001 records come to 46,023.
        QTest::newRow("2,000 long ids") << 2000 << qint64(1000000000);
    }
    void longListsAreReadWhole()
    {
        QFETCH(int, count);
        QFETCH(qint64, base);
        QStringList records;
        QList<qint64> expected;
        for (int i = 0; i < count; ++i) {
            records << rec(QString::number(base + i));
            expected << base + i;
        }
        // It repeats the very first id, so the reader must remember ids across the whole list;
        // otherwise the size would be count + 1.
        records << rec(QString::number(base)); // a repeat at the end
        const QString xml = list(records);
        const auto read = IdList::idsFromXml(xml);
        // Must come before the lines below, which dereference the result.
        QVERIFY(read);
        QCOMPARE(read->size(), count);
        QCOMPARE(*read, expected);
    }
};

QTEST_GUILESS_MAIN(IdListXmlTest)
#include "tst_idlist_xml.moc"
