// Price and free-field captions: column names to the session's captions, combo items.
#include "core/ui/frame/Captions.h"
#include "core/model/session/Session.h"

#include <QComboBox>
#include <QTest>

using namespace kovira;

namespace {
// Only six captions are filled in, so every other one keeps its default. The column numbers used
// below run one ahead of the Field numbers: freefield2 reads Field01, freefield4 reads Field03 and
// freetextfield11 reads Field10.
Session captions()
{
    Session s;
    s.Price01 = QStringLiteral("Λιανική");
    s.Price07 = QStringLiteral("Τιμή 7");
    s.Price12 = QStringLiteral("Χονδρική");
    s.Price20 = QStringLiteral("Τιμή 20");
    s.Field01 = QStringLiteral("Χρώμα");
    s.Field03 = QStringLiteral("Μέγεθος");
    s.Field10 = QStringLiteral("Σημείωση");
    return s;
}

// Stands for a grid with columns bound to fields.
class Columns : public QWidget, public RelabelsDataFields {
public:
    using QWidget::QWidget;
    // The callback answers with no value for a column it does not know, and then the caption must
    // stay. The binding is by reference, so the assignment writes into the list itself.
    void relabelDataFields(const std::function<std::optional<QString>(const QString &)> &captionFor) override
    {
        for (auto &[field, caption] : columns)
            if (const auto c = captionFor(field))
                caption = *c;
    }
    // Field name first, then the caption shown for it.
    QList<std::pair<QString, QString>> columns;
};
} // namespace

class TestCaptions : public QObject {
    Q_OBJECT

private slots:
    void columnNamesTakeTheSessionCaptions_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("caption"); // invalid: keeps its own
        QTest::newRow("price 07 in any case") << "PRODUCT_Price07" << QVariant(QStringLiteral("Τιμή 7"));
        QTest::newRow("price 20") << "product_price20" << QVariant(QStringLiteral("Τιμή 20"));
        // Price02 is left unset in the session, yet the name is a price column: the answer must
        // hold a value, though an empty one. A QVariant around an empty string is still valid,
        // which sets this row apart from the ones that keep their caption.
        QTest::newRow("price not set: empty caption") << "product_price02" << QVariant(QString(""));
        // The whole column name has to match; a price name followed by more text gets no caption
        // here, unlike in the combo items further down.
        QTest::newRow("longer price name") << "product_price07_list" << QVariant();
        QTest::newRow("price 21") << "product_price21" << QVariant();
        QTest::newRow("first free field") << "product_freefield2" << QVariant(QStringLiteral("Χρώμα"));
        QTest::newRow("free field 4") << "Product_FreeField4" << QVariant(QStringLiteral("Μέγεθος"));
        QTest::newRow("last free text field") << "product_freetextfield11" << QVariant(QStringLiteral("Σημείωση"));
        QTest::newRow("free field 1 is not one") << "product_freefield1" << QVariant();
        // Number 4 belongs to the freefield name, so the two kinds of free column are not
        // interchangeable.
        QTest::newRow("free text field 4 is not one") << "product_freetextfield4" << QVariant();
        QTest::newRow("other column") << "product_code" << QVariant();
    }
    void columnNamesTakeTheSessionCaptions()
    {
        QFETCH(QString, field);
        QFETCH(QVariant, caption);
        const auto c = PriceCaption(field, captions());
        // Whether there is an answer is compared first, so the text is read only where one exists.
        QCOMPARE(c.has_value(), caption.isValid());
        if (c)
            QCOMPARE(*c, caption.toString());
    }

    void formColumnsAreRelabelledAndOthersKeepTheirCaption()
    {
        QWidget form;
        auto *grid = new Columns(&form);
        grid->columns = {{QStringLiteral("product_price07"), QStringLiteral("p7")},
                         {QStringLiteral("product_freefield2"), QStringLiteral("f2")},
                         {QStringLiteral("product_freeX"), QStringLiteral("Δικό του")}};
        // The call is given the form alone and has to reach the grid as its child. The third
        // column starts like a free field but has no number, so it must come back untouched.
        ApplyPriceCaptions(&form, captions());
        QCOMPARE(grid->columns.at(0).second, QStringLiteral("Τιμή 7"));
        QCOMPARE(grid->columns.at(1).second, QStringLiteral("Χρώμα"));
        QCOMPARE(grid->columns.at(2).second, QStringLiteral("Δικό του"));
    }

    void comboItemsBeginningWithAPriceNameAreRelabelledInPlace()
    {
        QComboBox box;
        // Only the price name at the start is swapped: "product_price01 Αύξηση" keeps its ending
        // and becomes "Λιανική Αύξηση".
        box.addItems({QStringLiteral("product_price12"), QStringLiteral("product_price01 Αύξηση"), QStringLiteral("Τιμή Λιανικής"),
                      QStringLiteral("PRODUCT_PRICE07")});
        ApplyPriceCaptionsToComboBox(&box, captions());
        QCOMPARE(box.count(), 4);
        QCOMPARE(box.itemText(0), QStringLiteral("Χονδρική"));
        QCOMPARE(box.itemText(1), QStringLiteral("Λιανική Αύξηση"));
        QCOMPARE(box.itemText(2), QStringLiteral("Τιμή Λιανικής"));
        QCOMPARE(box.itemText(3), QStringLiteral("PRODUCT_PRICE07")); // replaced as written, case included
    }

    void imageComboItemsShowTheCaptionAndKeepTheirValue()
    {
        QComboBox box;
        // In this kind of combo the item's data decides, not its text: "x" is replaced because its
        // data names Price12.
        box.addItem(QStringLiteral("x"), QStringLiteral("product_price12"));
        box.addItem(QStringLiteral("product_price01"), QString());
        box.addItem(QStringLiteral("y"), QStringLiteral("product_code"));
        ApplyPriceCaptionsToImageComboBox(&box, captions());
        QCOMPARE(box.itemText(0), QStringLiteral("Χονδρική"));
        QCOMPARE(box.itemData(0).toString(), QStringLiteral("product_price12"));
        QCOMPARE(box.itemText(1), QStringLiteral("product_price01")); // no value: skipped
        // The data is a column without a session caption, so the text stays.
        QCOMPARE(box.itemText(2), QStringLiteral("y"));
    }
};

QTEST_MAIN(TestCaptions)
#include "tst_captions.moc"
