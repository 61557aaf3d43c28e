/*
 * Keeps one table of the columns of `Products`, with each column's kind, writer and text limit,
 * and uses it to find a column by name and to turn a loose value into the form that column stores.
 * Lookups go through an index of lower-case names built from the table on first use. A column
 * found that way can be handed to columnValue, which picks its conversion from the column's kind.
 * Table and index are filled once and not changed afterwards, so pointers into the table stay
 * good. Who may write a column is recorded in the table but not enforced here.
 */
#include "products/procedures/ProductColumns.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

#include "core/types/Money.h"

namespace kovira::products {

// The list is a function-local static, built on the first call and returned by reference.
// findProductColumn hands out addresses of its elements, so it must stay const: adding a row at
// run time could move the elements and leave those pointers dangling.
const QList<ProductColumn> &productColumns()
{
    // Each row gives name, kind, writer and text limit. Text rows carry a limit, while LongText
    // rows have 0, which columnValue takes as no limit. The rows do more than describe:
    // Products2Copy builds its INSERT from the Card and OnInsert rows, so a new row of either sort
    // is copied without further work, and a name the database table does not have makes that
    // statement fail. Moving a row does no harm to lookups, since the index is worked out from the
    // list.
    static const QList<ProductColumn> columns{
        {QStringLiteral("product_company_id"), ColumnKind::Integer, ColumnAccess::ByStore, 0},
        {QStringLiteral("product_code"), ColumnKind::Text, ColumnAccess::Card, 200},
        {QStringLiteral("Product_Locked"), ColumnKind::Flag, ColumnAccess::Card, 0},
        {QStringLiteral("Product_BarCode"), ColumnKind::Text, ColumnAccess::Card, 200},
        {QStringLiteral("Product_SupplierBarCode"), ColumnKind::Text, ColumnAccess::Card, 200},
        {QStringLiteral("Product_SupplierBarCode1"), ColumnKind::Text, ColumnAccess::Card, 200},
        {QStringLiteral("Product_SupplierBarCode2"), ColumnKind::Text, ColumnAccess::Card, 200},
        {QStringLiteral("Product_SupplierBarCode3"), ColumnKind::Text, ColumnAccess::Card, 200},
        {QStringLiteral("Product_SupplierBarCode4"), ColumnKind::Text, ColumnAccess::Card, 200},
        {QStringLiteral("product_title"), ColumnKind::Text, ColumnAccess::Card, 500},
        {QStringLiteral("product_typos"), ColumnKind::Text, ColumnAccess::Card, 500},
        {QStringLiteral("product_productcategory_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_measures_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_position"), ColumnKind::Text, ColumnAccess::Card, 100},
        {QStringLiteral("product_supplier_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_manufacturer_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_manufacturerType_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_manufacturerTypeModel_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("Product_Parent_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("Product_notActive"), ColumnKind::Flag, ColumnAccess::Card, 0},
        {QStringLiteral("product_eshopisActive"), ColumnKind::Flag, ColumnAccess::Card, 0},
        {QStringLiteral("product_b2bisActive"), ColumnKind::Flag, ColumnAccess::Card, 0},
        {QStringLiteral("product_user_id"), ColumnKind::Integer, ColumnAccess::OnInsert, 0},
        {QStringLiteral("product_dateofentry"), ColumnKind::Date, ColumnAccess::OnInsert, 0},
        {QStringLiteral("product_dateofchange"), ColumnKind::DateTime, ColumnAccess::ByStore, 0},
        {QStringLiteral("product_LinkSync"), ColumnKind::Flag, ColumnAccess::ByStore, 0},
        {QStringLiteral("product_priceLianikhs"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_priceXodrikhs"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_markupLianikhs"), ColumnKind::Percent, ColumnAccess::Card, 0},
        {QStringLiteral("product_markupXodrikhs"), ColumnKind::Percent, ColumnAccess::Card, 0},
        {QStringLiteral("product_discount"), ColumnKind::Percent, ColumnAccess::Card, 0},
        {QStringLiteral("product_discount_buys"), ColumnKind::Percent, ColumnAccess::Card, 0},
        {QStringLiteral("product_vatstate_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_pricelist_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_IsExpense"), ColumnKind::Flag, ColumnAccess::Card, 0},
        {QStringLiteral("product_measuresSecond_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_measuresSecond2First"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_LotIsActive"), ColumnKind::Flag, ColumnAccess::Card, 0},
        {QStringLiteral("Product_SerialNo"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_price01"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price02"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price03"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price04"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price05"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price06"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price07"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price08"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price09"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price10"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price11"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price12"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price13"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price14"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price15"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price16"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price17"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price18"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price19"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_price20"), ColumnKind::Money, ColumnAccess::Card, 0},
        {QStringLiteral("product_expense_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_eisfora"), ColumnKind::Decimal8, ColumnAccess::Card, 0},
        {QStringLiteral("product_syntelesthsEisforas"), ColumnKind::Decimal8, ColumnAccess::Card, 0},
        {QStringLiteral("product_BP_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("Product_Bonus4Salesman"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_unititle"), ColumnKind::Text, ColumnAccess::Card, 200},
        {QStringLiteral("product_CharDetail1_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_CharDetail2_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_weight"), ColumnKind::Decimal8, ColumnAccess::Card, 0},
        {QStringLiteral("product_width"), ColumnKind::Decimal8, ColumnAccess::Card, 0},
        {QStringLiteral("product_lenght"), ColumnKind::Decimal8, ColumnAccess::Card, 0},
        {QStringLiteral("product_height"), ColumnKind::Decimal8, ColumnAccess::Card, 0},
        {QStringLiteral("product_glAgorwn"), ColumnKind::Text, ColumnAccess::Card, 50},
        {QStringLiteral("product_glPwlhsewn"), ColumnKind::Text, ColumnAccess::Card, 50},
        {QStringLiteral("product_onlineproductselements"), ColumnKind::Flag, ColumnAccess::Card, 0},
        {QStringLiteral("product_dateofexpiry"), ColumnKind::Date, ColumnAccess::Card, 0},
        {QStringLiteral("product_TotalQuantity"), ColumnKind::Quantity, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_Waiting"), ColumnKind::Quantity, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_freeQuantity"), ColumnKind::Quantity, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_blockedquantity"), ColumnKind::Quantity, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_securityLimit"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_OrderLimit"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_dateLastImport"), ColumnKind::Date, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_priceLastBuy"), ColumnKind::Decimal8, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_ProodeftikhImport"), ColumnKind::Decimal8, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_SumImport"), ColumnKind::Decimal8, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_ValueImport"), ColumnKind::Decimal8, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_dateLastExport"), ColumnKind::Date, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_priceLastSale"), ColumnKind::Decimal8, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_ProodeftikhExport"), ColumnKind::Decimal8, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_SumExport"), ColumnKind::Decimal8, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_ValueExport"), ColumnKind::Decimal8, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_ValueTotalQuantity"), ColumnKind::Decimal8, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_KostosSumExport"), ColumnKind::Decimal8, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_MiktoKerdos"), ColumnKind::Decimal8, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_MiktoKerdosPercent"), ColumnKind::Decimal8, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_Markup"), ColumnKind::Decimal8, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_dateofimport"), ColumnKind::Date, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_dateofexport"), ColumnKind::Date, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("Product_Recalc"), ColumnKind::Flag, ColumnAccess::ByDatabase, 0},
        {QStringLiteral("product_freeField"), ColumnKind::Text, ColumnAccess::Card, 200},
        {QStringLiteral("product_freefield2"), ColumnKind::Text, ColumnAccess::Card, 500},
        {QStringLiteral("product_freefield3"), ColumnKind::Text, ColumnAccess::Card, 500},
        {QStringLiteral("product_freefield4"), ColumnKind::Text, ColumnAccess::Card, 500},
        {QStringLiteral("product_freeTextfield5"), ColumnKind::LongText, ColumnAccess::Card, 0},
        {QStringLiteral("product_freeTextfield6"), ColumnKind::LongText, ColumnAccess::Card, 0},
        {QStringLiteral("product_freeTextfield7"), ColumnKind::LongText, ColumnAccess::Card, 0},
        {QStringLiteral("product_freeTextfield8"), ColumnKind::LongText, ColumnAccess::Card, 0},
        {QStringLiteral("product_freeTextfield9"), ColumnKind::LongText, ColumnAccess::Card, 0},
        {QStringLiteral("product_freeTextfield10"), ColumnKind::LongText, ColumnAccess::Card, 0},
        {QStringLiteral("product_freeTextfield11"), ColumnKind::LongText, ColumnAccess::Card, 0},
        {QStringLiteral("Product_Reminder"), ColumnKind::Text, ColumnAccess::Card, 500},
        {QStringLiteral("product_info"), ColumnKind::LongText, ColumnAccess::Card, 0},
        {QStringLiteral("product_ctID"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_mnfID"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_avID"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_parent_ecom"), ColumnKind::Text, ColumnAccess::Card, 200},
        {QStringLiteral("product_Sort"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoi_ADD"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoi_sphere"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoi_cylinder"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoi_moires"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoi_diametros"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoi_eidos_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoi_color_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoi_Aylh_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoiEpafhs_water"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoiEpafhs_paxos"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoiEpafhs_megethos"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoiEpafhs_kabylothta"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoiEpafhs_kabylothtaText"), ColumnKind::Text, ColumnAccess::Card, 100},
        {QStringLiteral("product_fakoiEpafhs_sphere"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoiEpafhs_cylinder"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoiEpafhs_moires"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoiEpafhs_diametros"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoiEpafhs_Add"), ColumnKind::Decimal2, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoiEpafhs_AddText"), ColumnKind::Text, ColumnAccess::Card, 100},
        {QStringLiteral("product_fakoiEpafhs_color_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoiEpafhs_aylh_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoiEpafhs_type_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_fakoiEpafhs_period_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_skeletoi_megethosbraxion"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_skeletoi_modello"), ColumnKind::Text, ColumnAccess::Card, 100},
        {QStringLiteral("product_skeletoi_color"), ColumnKind::Text, ColumnAccess::Card, 100},
        {QStringLiteral("product_skeletoi_megethos"), ColumnKind::Text, ColumnAccess::Card, 100},
        {QStringLiteral("product_skeletoi_colorSkeletou"), ColumnKind::Text, ColumnAccess::Card, 200},
        {QStringLiteral("product_skeletoi_eidos_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_skeletoi_aylh_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_skeletoi_category_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_hliou_megethosbraxion"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_hliou_modello"), ColumnKind::Text, ColumnAccess::Card, 100},
        {QStringLiteral("product_hliou_color"), ColumnKind::Text, ColumnAccess::Card, 100},
        {QStringLiteral("product_hliou_megethos"), ColumnKind::Text, ColumnAccess::Card, 100},
        {QStringLiteral("product_hliou_colorSkeletou"), ColumnKind::Text, ColumnAccess::Card, 200},
        {QStringLiteral("product_hliou_colorFakou"), ColumnKind::Text, ColumnAccess::Card, 200},
        {QStringLiteral("product_hliou_eidos_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_hliou_aYlh_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_hliou_category_id"), ColumnKind::Integer, ColumnAccess::Card, 0},
        {QStringLiteral("product_hearingAid_type"), ColumnKind::Text, ColumnAccess::Card, 100},
        {QStringLiteral("product_hearingAid_modello"), ColumnKind::Text, ColumnAccess::Card, 100},
    };
    return columns;
}

namespace {

// Maps the lower-case name to the row's position in productColumns(), so that a lookup need not
// walk the whole list. Whoever searches it must lower the name first, as findProductColumn does; a
// name with capitals finds nothing.
const QHash<QString, int> &columnIndex()
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        const QList<ProductColumn> &cols = productColumns();
        // "Product_BarCode" goes in as "product_barcode" with its position. Two rows whose names
        // differ only in case would share one key, and the later row would replace the earlier
        // one, so names must be unique without regard to case.
        for (int i = 0; i < cols.size(); ++i)
            h.insert(cols.at(i).name.toLower(), i);
        return h;
    }();
    return index;
}

} // namespace

// Lowers the name and looks it up, so "PRODUCT_CODE" and "product_code" give the same row. The
// name is not trimmed: one with a space around it is unknown. The pointer belongs to the static
// table and must not be deleted.
const ProductColumn *findProductColumn(const QString &name)
{
    const auto it = columnIndex().constFind(name.toLower());
    // Both calls of columnIndex() return the same static hash, which is what makes comparing the
    // iterator with constEnd() valid.
    return it == columnIndex().constEnd() ? nullptr : &productColumns().at(*it);
}

// Gives back the table's own spelling, so "product_barcode" becomes "Product_BarCode". An unknown
// name gives an empty string, which the caller has to test before putting the result into a
// statement.
QString canonicalProductColumn(const QString &name)
{
    const ProductColumn *c = findProductColumn(name);
    return c ? c->name : QString();
}

// Converts by the column's kind and has three sorts of result: a value, a typed NULL for a missing
// one, and an invalid QVariant for one that does not fit. The typed NULL is valid but null, so a
// caller that passes no ok pointer can still tell NULL from failure with isValid(). The column's
// access is not looked at here, so a ByDatabase column converts like the others.
QVariant columnValue(const ProductColumn &column, const QVariant &value, bool *ok)
{
    // Success is set up front, so the branches only have to report failure, and they do that
    // through bad().
    if (ok)
        *ok = true;
    // The one way out for a value that does not fit: it clears *ok when there is one and returns
    // an invalid QVariant. A new check should return bad() too, or the caller would see *ok still
    // true.
    auto bad = [&]() {
        if (ok)
            *ok = false;
        return QVariant();
    };
    // A missing value, or a string with nothing but white space. The string test goes by the
    // stored type, so the number 0 is not blank, nor is the text "0". Flags, numbers and dates use
    // this; the text kinds make their own test.
    const bool blank = value.isNull() || !value.isValid()
        || (value.metaType().id() == QMetaType::QString && value.toString().trimmed().isEmpty());
    switch (column.kind) {
    case ColumnKind::Flag:
        // A flag has no NULL here: a missing value is stored as 0.
        if (blank)
            return 0;
        // Text is compared by hand: only "1" and "true", in any case and with spaces around them,
        // count as set. "yes" and "2" both give 0, whereas the number 2 goes through toBool()
        // below and gives 1. A flag is never reported as bad.
        if (value.metaType().id() == QMetaType::QString) {
            const QString t = value.toString().trimmed();
            return (t == QLatin1String("1") || t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) ? 1 : 0;
        }
        return value.toBool() ? 1 : 0;
    case ColumnKind::Text:
    case ColumnKind::LongText: {
        // Blank is not used here, because spaces may be real content: a text of three spaces is
        // returned as it came, untrimmed. Only a null or invalid value becomes NULL.
        if (value.isNull() || !value.isValid())
            return QVariant(QMetaType(QMetaType::QString));
        const QString t = value.toString();
        // A text that is too long is refused, not cut: for product_code, with its limit of 200,
        // 200 characters pass and 201 fail. QString::size() counts UTF-16 units, so a character
        // outside the basic plane counts as two. The test for a length above 0 lets LongText
        // through at any size.
        if (column.length > 0 && t.size() > column.length)
            return bad();
        return t;
    }
    case ColumnKind::Integer: {
        // The NULL is typed as a 64-bit integer, the same type as the values returned below.
        if (blank)
            return QVariant(QMetaType(QMetaType::LongLong));
        bool good = false;
        // Text is parsed as a whole number only, so " 12 " gives 12, but "12.5", "12,5" and "12
        // pcs" are refused instead of being cut to 12. A value beyond the 64-bit range also leaves
        // good false. Other types use QVariant's own conversion.
        const qlonglong n = value.metaType().id() == QMetaType::QString ? value.toString().trimmed().toLongLong(&good)
                                                                       : value.toLongLong(&good);
        return good ? QVariant(n) : bad();
    }
    case ColumnKind::Date: {
        if (blank)
            return QVariant(QMetaType(QMetaType::QString));
        // A date keeps no time. A QDateTime gives its date part, and text is cut to its first ten
        // characters, so "2024-05-31T10:15:00" is read as "2024-05-31". Text with leading spaces
        // is not trimmed before the cut and so does not parse.
        const QDate d = value.metaType().id() == QMetaType::QDate ? value.toDate()
            : value.metaType().id() == QMetaType::QDateTime      ? value.toDateTime().date()
                                                                  : QDate::fromString(value.toString().left(10), Qt::ISODate);
        // The date goes on as ISO text, not as a QDate. An impossible day such as "2024-02-30"
        // gives an invalid QDate and is refused.
        return d.isValid() ? QVariant(d.toString(Qt::ISODate)) : bad();
    }
    case ColumnKind::DateTime: {
        if (blank)
            return QVariant(QMetaType(QMetaType::QString));
        // Unlike the Date branch, the whole text is parsed, because the time matters here. A date
        // alone is accepted and means midnight of that day.
        const QDateTime t = value.metaType().id() == QMetaType::QDateTime ? value.toDateTime()
                                                                          : QDateTime::fromString(value.toString(), Qt::ISODate);
        // The text always has milliseconds and a space between date and time:
        // "2024-05-31T10:15:00" becomes "2024-05-31 10:15:00.000". The format has no place for a
        // time zone, so an offset in the input is not carried over.
        return t.isValid() ? QVariant(t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))) : bad();
    }
    // Takes the remaining kinds: Money, Percent, Decimal2, Decimal8 and Quantity. A new ColumnKind
    // without a case of its own would land here too and be treated as a number.
    default: {
        // Exact decimals: money and quantities never pass through binary floating point
        // when they come as text.
        if (blank)
            return QVariant(QMetaType(QMetaType::QString));
        // A value that is already Money needs no parsing. This comes before the Decimal8 test, so
        // such a column also gets the Money as it is.
        if (value.metaType() == QMetaType::fromType<Money>())
            return value;
        bool good = false;
        // Text is trimmed and each comma becomes a point, so "12,50" is parsed as "12.50". There
        // is no handling of thousands separators: "1.234,50" reaches Money::fromString as
        // "1.234.50", with two points. Other types go through Money::fromVariant.
        const Money m = value.metaType().id() == QMetaType::QString
            ? Money::fromString(QString(value.toString().trimmed()).replace(u',', u'.'), &good)
            : Money::fromVariant(value, &good);
        if (!good)
            return bad();
        // For this kind the Money made above only proves that the input is a number. The result is
        // taken from the input again, so "0,12345678" goes on as "0.12345678" with its eight
        // decimals. A value that did not come as text is passed as a double.
        if (column.kind == ColumnKind::Decimal8) {
            // Eight decimals are more than Money keeps: pass the number as text.
            return value.metaType().id() == QMetaType::QString ? QVariant(QString(value.toString().trimmed()).replace(u',', u'.'))
                                                               : QVariant(value.toDouble());
        }
        // Money, Percent, Decimal2 and Quantity all leave as Money. The column's kind makes no
        // further difference, so no range is checked here, not even for a percentage.
        return QVariant::fromValue(m);
    }
    }
}

} // namespace kovira::products
