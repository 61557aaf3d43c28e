// The document browser's menu rules as one function, the type list it searches with and
// its date pairs.
#include "documents/model/browser/VoucherBrowser.h"
#include "documents/procedures/browser/BrowserRules.h"

#include <QTest>

using namespace kovira;
using namespace kovira::docs::browser;

// Each data row spells its inputs as short words separated by blanks, and the test slots turn them
// into the structs the rules take, so a new case is usually one more line. The rules are called
// directly on values built here. The three pairs of slots share no state, so they can run alone or
// in any order.
class BrowserRulesTest : public QObject {
    Q_OBJECT

private slots:
    // A letter missing from the expected text means the entry is neither usable nor visible, which
    // is a different result from an upper case letter. Keep the letters in the order e d c p x m,
    // because the test joins what it got in that order and compares the two texts as a whole.
    void menuFollowsRowSideParametersAndMode_data()
    {
        QTest::addColumn<int>("side");
        QTest::addColumn<QString>("params"); // "E0 D0 A:ΤΙΜ,ΑΠΟ P" edit 0, delete 0, always-edit list, payment right
        QTest::addColumn<QString>("row");    // "code=ΤΙΜ status=3 mark transformed offline convertible"
        QTest::addColumn<bool>("offline");
        QTest::addColumn<QString>("expected"); // entries that are usable / visible
        // e = edit usable, d = delete usable, c = convert shown, p = payments shown,
        // x = payment delete shown, m = extra fields enabled; upper case: shown but disabled.
        QTest::newRow("sales, all allowed") << 1 << "P" << "code=ΤΙΜ convertible" << false << "e d c p x m";
        QTest::newRow("purchases, all allowed") << 2 << "P" << "code=ΤΙΜ convertible" << false << "e d c p x m";
        QTest::newRow("sales without payment right") << 1 << "" << "code=ΤΙΜ" << false << "e d m";
        QTest::newRow("edit parameter 0") << 1 << "E0 P" << "code=ΤΙΜ" << false << "E d p x m";
        // The lower case e0 is written to the side the row is not on. A sales row with edit 0 for
        // purchases must stay editable, which shows that the two sides' parameters are not mixed
        // up.
        QTest::newRow("edit 0 on the other side only") << 1 << "e0 P" << "code=ΤΙΜ" << false << "e d p x m";
        QTest::newRow("purchases, edit 0") << 2 << "E0 P" << "code=ΤΙΜ" << false << "E d p x m";
        QTest::newRow("delete parameter 0") << 1 << "D0 P" << "code=ΤΙΜ" << false << "e D p x m";
        QTest::newRow("always-edit code listed") << 1 << "E0 A:ΑΠΟ,ΤΙΜ P" << "code=ΤΙΜ" << false << "e d p x m";
        // The list holds ΤΙΜ1, which contains ΤΙΜ. A plain text search in the parameter would find
        // the code and allow the edit, so the rule has to compare whole list items.
        QTest::newRow("always-edit needs the whole code") << 1 << "E0 A:ΤΙΜ1,ΑΠΟ P" << "code=ΤΙΜ" << false << "E d p x m";
        QTest::newRow("always-edit code beginning only") << 1 << "E0 A:ΤΙ P" << "code=ΤΙΜ" << false << "E d p x m";
        // Status 3 takes away edit, convert and payment delete altogether, not just their enabled
        // state. Delete, payments and the extra fields stay usable.
        QTest::newRow("closed: no convert, edit, payment delete") << 1 << "P" << "code=ΤΙΜ status=3 convertible" << false << "- d p m";
        // The always-edit list only overrides an edit parameter of 0. The mark still blocks the
        // edit, and the entry stays visible but disabled, hence E and not a missing letter.
        QTest::newRow("tax mark: no edit, even when always editable") << 1 << "E0 A:ΤΙΜ P" << "code=ΤΙΜ mark" << false << "E d p x m";
        QTest::newRow("converted: no delete") << 1 << "P" << "code=ΤΙΜ transformed" << false << "e - p x m";
        // Payments disappear here although the user holds the payment right, while edit, delete
        // and the extra fields are shown disabled.
        QTest::newRow("offline session, online document") << 1 << "P" << "code=ΤΙΜ" << true << "E D M";
        // E0, D0, the mark and the missing payment right are all passed over for an offline
        // document. Only the extra fields stay disabled, as they do for the other offline rows.
        QTest::newRow("offline document, whatever the parameters") << 1 << "E0 D0" << "code=ΤΙΜ offline mark" << true << "e d p x M";
        QTest::newRow("offline document still closed") << 1 << "P" << "code=ΤΙΜ offline status=3" << true << "- d p x M";
    }
    void menuFollowsRowSideParametersAndMode()
    {
        QFETCH(int, side);
        QFETCH(QString, params);
        QFETCH(QString, row);
        QFETCH(bool, offline);
        QFETCH(QString, expected);
        // A parameter the row does not name keeps the struct's default. The rows with only P
        // expect edit and delete to be usable, so they also pin those defaults.
        UserRules u;
        for (const QString &p : params.split(u' ', Qt::SkipEmptyParts)) {
            if (p == QLatin1String("E0"))
                (side == 1 ? u.editSales : u.editBuys) = QStringLiteral("0");
            else if (p == QLatin1String("e0"))
                (side == 1 ? u.editBuys : u.editSales) = QStringLiteral("0");
            else if (p == QLatin1String("D0"))
                (side == 1 ? u.deleteSales : u.deleteBuys) = QStringLiteral("0");
            else if (p.startsWith(QLatin1String("A:")))
                (side == 1 ? u.alwaysEditSales : u.alwaysEditBuys) = p.mid(2);
            else if (p == QLatin1String("P"))
                (side == 1 ? u.salesPayments : u.buysPayments) = true;
        }
        DocumentFacts f;
        f.side = side;
        for (const QString &p : row.split(u' ', Qt::SkipEmptyParts)) {
            if (p.startsWith(QLatin1String("code=")))
                f.code = p.mid(5);
            else if (p.startsWith(QLatin1String("status=")))
                f.status = p.mid(7).toInt();
            // The loop comes here once per word, so each flag is or-ed with its earlier value.
            // With a plain assignment "offline mark" would lose its offline flag when the second
            // word is read.
            f.taxMark = f.taxMark || p == QLatin1String("mark");
            f.transformed = f.transformed || p == QLatin1String("transformed");
            f.offlineDocument = f.offlineDocument || p == QLatin1String("offline");
            f.canBeTransformed = f.canBeTransformed || p == QLatin1String("convertible");
        }
        const MenuRules m = menuRules(f, u, offline);
        const QStringList want = expected.split(u' ', Qt::SkipEmptyParts);
        // Gives the letter for a usable entry, its upper case for one that is only visible, and an
        // empty text for one not shown. Usable is asked first, otherwise a usable entry that is
        // visible would come out in upper case.
        auto state = [&](const Entry &e, QChar letter) {
            if (e.usable())
                return QString(letter);
            if (e.visible)
                return QString(letter.toUpper());
            return QString();
        };
        QStringList got;
        for (const QString &s : {state(m.edit, u'e'), state(m.remove, u'd'), state(m.convert, u'c'), state(m.payments, u'p'),
                                 state(m.deletePayments, u'x'), state(m.more, u'm')})
            if (!s.isEmpty())
                got << s;
        // The "-" in a row only marks for the reader where a letter is missing, so it is dropped
        // before the comparison.
        QStringList wanted;
        for (const QString &w : want)
            if (w != QLatin1String("-"))
                wanted << w;
        QCOMPARE(got.join(u' '), wanted.join(u' '));
        // These three depend on the side alone, so they are checked for every row whatever its
        // parameters, status or offline flag.
        QCOMPARE(m.supplierStatement, side == 2);
        QCOMPARE(m.customerStatement, side == 1);
        QCOMPARE(m.printBonus, side == 1);
    }

    void typeListFromCheckedItems_data()
    {
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << QStringList{} << "";
        // The ids follow the checked texts, not the type list, where 7 stands before 12. The comma
        // after the last id turns into a blank, so "12,7," becomes "12,7 ".
        QTest::newRow("in list order, trailing comma a blank") << QStringList{"Απόδειξη", "Τιμολόγιο"} << "12,7 ";
        QTest::newRow("same description: the first type") << QStringList{"Διπλό"} << "30 ";
        QTest::newRow("unknown text skipped") << QStringList{"Άγνωστο", "Τιμολόγιο"} << "7 ";
    }
    void typeListFromCheckedItems()
    {
        QFETCH(QStringList, checked);
        QFETCH(QString, expected);
        // Types 30 and 31 share one description on purpose. The lookup goes by text, so the second
        // of them cannot be reached through a checked item.
        const QList<QPair<qint64, QString>> types{{7, QStringLiteral("Τιμολόγιο")}, {12, QStringLiteral("Απόδειξη")},
                                                  {30, QStringLiteral("Διπλό")}, {31, QStringLiteral("Διπλό")}};
        QCOMPARE(voucherCodesString(checked, types), expected);
    }

    // The date the user has just changed wins and the other one is moved to it. The same pair, 5
    // March and 1 March, therefore ends as two different days depending on firstChanged.
    void datePairsStayInOrder_data()
    {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("second");
        QTest::addColumn<bool>("firstChanged");
        QTest::addColumn<QDate>("newFirst");
        QTest::addColumn<QDate>("newSecond");
        QTest::newRow("first moved past the second") << QDate(2024, 3, 5) << QDate(2024, 3, 1) << true << QDate(2024, 3, 5) << QDate(2024, 3, 5);
        QTest::newRow("second moved before the first") << QDate(2024, 3, 5) << QDate(2024, 3, 1) << false << QDate(2024, 3, 1) << QDate(2024, 3, 1);
        QTest::newRow("in order: unchanged") << QDate(2024, 3, 1) << QDate(2024, 3, 5) << true << QDate(2024, 3, 1) << QDate(2024, 3, 5);
        // A null QDate sorts before every valid date, so without a check for it the pair would
        // look out of order and the empty second date would be filled in.
        QTest::newRow("an empty date is left") << QDate(2024, 3, 5) << QDate() << true << QDate(2024, 3, 5) << QDate();
    }
    void datePairsStayInOrder()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, second);
        QFETCH(bool, firstChanged);
        QFETCH(QDate, newFirst);
        QFETCH(QDate, newSecond);
        keepDatePair(first, second, firstChanged);
        QCOMPARE(first, newFirst);
        QCOMPARE(second, newSecond);
    }
};

QTEST_GUILESS_MAIN(BrowserRulesTest)
#include "tst_browser_rules.moc"
