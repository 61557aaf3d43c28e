/*
 * Keeps the lens price lists and reads them for a prescription: surcharges, categories, the offers
 * of both on a manufacturer's type, and prices. One list of specs holds the SQL names of these
 * tables, and the generic list, store, delete and paste procedures build their statements from it.
 * The price lookup takes an eye's sphere and diameter and returns the matching rows, then the
 * extras of the types it found. Chosen extras are copied to the prescription's own rows by
 * recordExtras, which looks them up among the type's current offers. Storing and pasting share
 * numberOf for typed numbers and localKey for new keys.
 */
#include "optics/procedures/LensPriceLists.h"

#include "database/Dialect.h"
#include "optics/model/LensCompare.h"
#include "parties/procedures/CareProcedures.h"
#include "parties/procedures/CustomerStore.h"
#include "reference/procedures/ReferenceScope.h"

#include <QRegularExpression>

#include <cmath>

namespace kovira::optics {

// Dereferences without a test, so each GlsTable value needs an entry in the spec list below. A
// number that comes from a parameter goes through the int overload, which can answer null.
const GlsTableSpec &glsTable(GlsTable table) { return *glsTable(int(table)); }

// Finds a spec by position, not by its table field: entry n - 1 serves number n. The entries must
// therefore stay in the order of the GlsTable numbers, which start at 1, and a new table goes at
// the end. The list is static, so returned pointers stay valid after the call.
const GlsTableSpec *glsTable(int table)
{
    // The flag after the owner column tells whether the owner is a type (true) or a manufacturer
    // (false). In the two offer tables the first written column must stay the link to the
    // surcharge or category, and for surcharges price and percentage must follow in that order,
    // because StoreGlsRow and PasteGlsOffers take them by position.
    static const QList<GlsTableSpec> specs{
        {GlsTable::Adds, QStringLiteral("GlsAdds"), QStringLiteral("GlAdd_id"), QStringLiteral("GlAdd_Manufacturer_id"), false,
         QStringLiteral("GlAdd_SRV_Date"), {QStringLiteral("GlAdd_Title")}, QStringLiteral("@GlAdd_id")},
        {GlsTable::AddsConnect, QStringLiteral("GlsAddsConnect"), QStringLiteral("GlAddConnect_id"),
         QStringLiteral("GlAddConnect_manufacturerType_id"), true, QStringLiteral("GlAddConnect_SRV_Date"),
         {QStringLiteral("GlAddConnect_GlAdd_id"), QStringLiteral("GlAddConnect_price"), QStringLiteral("GlAddConnect_percentage")},
         QStringLiteral("@GlAddConnect_id")},
        {GlsTable::Categories, QStringLiteral("GlsCategories"), QStringLiteral("GlCategory_id"), QStringLiteral("GlCategory_Manufacturer_id"),
         false, QStringLiteral("GlCategory_SRV_Date"), {QStringLiteral("GlCategory_Title")}, QStringLiteral("@GlCategory_id")},
        {GlsTable::CategoriesConnect, QStringLiteral("GlsCategoriesConnect"), QStringLiteral("GlCategoryConnect_id"),
         QStringLiteral("GlCategoryConnect_manufacturerType_id"), true, QStringLiteral("GlCategoryConnect_SRV_Date"),
         {QStringLiteral("GlCategoryConnect_GlCategory_id")}, QStringLiteral("@GlCategoryConnect_id")},
        {GlsTable::Prices, QStringLiteral("GlsPrices"), QStringLiteral("GlPrice_id"), QStringLiteral("GlPrice_manufacturerType_id"), true,
         QStringLiteral("GlPrice_SRV_Date"),
         {QStringLiteral("GlPrice_GlCategory_id"), QStringLiteral("GlPrice_DiametrosFrom"), QStringLiteral("GlPrice_DiametrosTo"),
          QStringLiteral("GlPrice_Sph"), QStringLiteral("GlPrice_Cyl00_lianikhs"), QStringLiteral("GlPrice_Cyl02_lianikhs"),
          QStringLiteral("GlPrice_Cyl24_lianikhs"), QStringLiteral("GlPrice_Cyl46_lianikhs"), QStringLiteral("GlPrice_Cyl68_lianikhs"),
          QStringLiteral("GlPrice_Cyl00_xodrikhs"), QStringLiteral("GlPrice_Cyl02_xodrikhs"), QStringLiteral("GlPrice_Cyl24_xodrikhs"),
          QStringLiteral("GlPrice_Cyl46_xodrikhs"), QStringLiteral("GlPrice_Cyl68_xodrikhs")},
         QStringLiteral("@GlPrice_id")},
    };
    // With five specs, 0 and 6 both give null; callers test for it before they use the spec.
    return table >= 1 && table <= int(specs.size()) ? &specs.at(table - 1) : nullptr;
}

// Ties each code a caller may send to four column names of CustomersPrescriptionsAdds, one entry
// for each of five sections and two frames, ten in all. recordExtras puts these names into its
// SQL, so the caller's text only selects an entry.
const QList<ExtrasColumns> &extrasColumns()
{
    static const QList<ExtrasColumns> c = [] {
        QList<ExtrasColumns> out;
        for (const char *sec : {"makran", "mesaia", "plhsion", "polyestiaka", "sun"})
            for (int frame : {1, 2}) {
                const QString section = QLatin1String(sec);
                // The first frame's columns have no suffix and the second frame's end in 1.
                // Section sun with frame 2 gives the code sun_active1 and the price column
                // CustomerPrescriptionAdd_sun_GlAdd_price1.
                const QString f = frame == 1 ? QString() : QStringLiteral("1");
                const QString stem = QStringLiteral("CustomerPrescriptionAdd_%1_GlAdd_").arg(section);
                out << ExtrasColumns{section + QStringLiteral("_active") + f, section, frame, stem + QStringLiteral("id") + f,
                                     stem + QStringLiteral("title") + f, stem + QStringLiteral("price") + f,
                                     stem + QStringLiteral("percentage") + f};
            }
        return out;
    }();
    return c;
}

// Matches the code exactly, case included, and answers null for an unknown one. The pointer leads
// into the static list, so it outlives the call.
const ExtrasColumns *extrasColumnsOf(const QString &code)
{
    for (const ExtrasColumns &c : extrasColumns())
        if (c.code == code)
            return &c;
    return nullptr;
}

// Reads a text such as (12, 15, 12, 0) into 12 and 15: zeros and duplicates are dropped and the
// order of first appearance is kept. A blank text, 0 or () means no extras and gives an empty
// list, while nullopt means a malformed text, for example 12,15 without brackets. Callers must
// keep the two apart.
std::optional<QList<qint64>> parseExtrasList(const QString &text)
{
    const QString t = text.trimmed();
    if (t == QLatin1String("0") || t.isEmpty())
        return QList<qint64>{};
    // Tests the whole text before it is split, so the loop below meets only digits and blanks. The
    // limit of 12 digits keeps each number well inside qint64.
    static const QRegularExpression whole(QStringLiteral("^\\(\\s*(\\d{1,12}(\\s*,\\s*\\d{1,12})*)?\\s*\\)$"));
    if (!whole.match(t).hasMatch())
        return std::nullopt;
    QList<qint64> ids;
    for (const QString &part : t.mid(1, t.size() - 2).split(u',', Qt::SkipEmptyParts)) {
        // For a text like ( ) one part of blanks is left after the brackets are cut off; it
        // converts to 0 and the next test drops it.
        const qint64 id = part.trimmed().toLongLong();
        if (id > 0 && !ids.contains(id))
            ids << id;
    }
    return ids;
}

// True when the type's manufacturer belongs to the user's company. The company is stored on the
// manufacturer and not on the type, hence the join; an unknown type counts no rows and gives
// false.
bool typeOfUser(ProcContext &ctx, qint64 user, qint64 manufacturerType)
{
    return ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m"
                                     " ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id"
                                     " WHERE t.ManufacturerType_id = :t AND m.manufacturer_company_id = :c"),
                      {{QStringLiteral("t"), manufacturerType}, {QStringLiteral("c"), reference::userCompany(ctx, user)}})
               .toLongLong()
           > 0;
}

namespace {

// The Greek messages are UTF-8 in narrow literals, so they are decoded explicitly and do not
// depend on the local encoding.
QString s(const char *text) { return QString::fromUtf8(text); }

// The key a new local row takes: above the central catalogue's keys and every local one.
QString localKey(const GlsTableSpec &t)
{
    // A subselect placed inside the INSERT, so the key is worked out by the statement that uses
    // it. Only keys above LocalKeyBase are looked at: if there are none, COALESCE falls back to
    // the base and the first local row gets base + 1; if the highest is base + 7, the next gets
    // base + 8.
    return QStringLiteral("(SELECT COALESCE(MAX(%1), %3) + 1 FROM %2 WHERE %1 > %3)").arg(t.key, t.name).arg(LocalKeyBase);
}

// QVariantMap finds keys by exact case, so the map is walked to accept a column name in any case.
// An invalid QVariant comes back when the column is not there.
QVariant valueOf(const QVariantMap &values, const QString &column)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (it.key().compare(column, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

// A text of blanks counts as empty, but a 0 does not: a sphere of 0 is a filled-in value.
bool isEmpty(const QVariant &v) { return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty()); }

// A typed number of a price-list column: amounts, percentages and spheres take two
// decimals, diameters and ids whole numbers; nullopt for a text that is no number.
std::optional<QVariant> numberOf(const QString &column, const QVariant &v)
{
    // Empty input is a valid answer, a null to store. It must stay apart from nullopt, on which
    // the callers reject the text.
    if (isEmpty(v))
        return QVariant();
    QString text = v.toString().trimmed();
    // Points are removed only when there is a comma: 1.234,50 becomes 1234.50, while 12.5 keeps
    // its point as the decimal mark.
    if (v.typeId() == QMetaType::QString && text.contains(u','))
        text.remove(u'.').replace(u',', u'.'); // "1.234,50" as the editors show amounts
    bool ok = false;
    const double d = text.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    // The kind of number follows from the column's name. A new column takes two decimals unless
    // its name ends in _id or contains diametros.
    const QString c = column.toLower();
    if (c.endsWith(QLatin1String("_id")) || c.contains(QLatin1String("diametros"))) {
        // A fraction is rejected, not rounded: 65 passes as a diameter, 65,5 gives nullopt.
        if (d != double(qint64(d)))
            return std::nullopt;
        return QVariant(qint64(d));
    }
    // Rounds through hundredths: 12.346 becomes 1234.6, then 1235, then 12.35.
    return QVariant(std::round(d * 100) / 100);
}

// The manufacturer of a type.
qint64 manufacturerOf(ProcContext &ctx, qint64 type)
{
    return ctx.scalar(QStringLiteral("SELECT ManufacturerType_ProductManufacturer_id FROM ProductsManufacturersTypes WHERE ManufacturerType_id = :t"),
                      {{QStringLiteral("t"), type}})
        .toLongLong();
}

// The counterpart of typeOfUser for tables owned directly by a manufacturer; StoreGlsRow picks
// between the two by ownerIsType.
bool manufacturerOfUser(ProcContext &ctx, qint64 user, qint64 manufacturer)
{
    return ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM ProductsManufacturers WHERE manufacturer_id = :m AND manufacturer_company_id = :c"),
                      {{QStringLiteral("m"), manufacturer}, {QStringLiteral("c"), reference::userCompany(ctx, user)}})
               .toLongLong()
           > 0;
}

// A surcharge or category of the given manufacturer.
bool ofManufacturer(ProcContext &ctx, GlsTable kind, qint64 id, qint64 manufacturer)
{
    // Any kind other than AddsConnect is looked up among the categories, so callers must pass one
    // of the two offer tables. Both callers test the table first.
    const QString sql = kind == GlsTable::AddsConnect
                            ? QStringLiteral("SELECT COUNT(*) FROM GlsAdds WHERE GlAdd_id = :id AND GlAdd_Manufacturer_id = :m")
                            : QStringLiteral("SELECT COUNT(*) FROM GlsCategories WHERE GlCategory_id = :id AND GlCategory_Manufacturer_id = :m");
    return ctx.scalar(sql, {{QStringLiteral("id"), id}, {QStringLiteral("m"), manufacturer}}).toLongLong() > 0;
}

// Profit is left to the SQL subtraction, in which a null on either side gives null, so a band that
// lacks one price does not show the other as its profit. The prefix p must match the alias of
// GlsPrices in SelectGlsPrices.
QString priceColumns()
{
    QStringList c;
    for (const char *b : {"00", "02", "24", "46", "68"}) {
        const QString band = QLatin1String(b);
        c << QStringLiteral("p.GlPrice_Cyl%1_lianikhs, p.GlPrice_Cyl%1_xodrikhs, p.GlPrice_Cyl%1_lianikhs - p.GlPrice_Cyl%1_xodrikhs AS CYL%1_kerdos")
                 .arg(band);
    }
    return c.join(QStringLiteral(", "));
}

} // namespace

// Copies the chosen extras of a type to a prescription, one row per extra, so each row carries its
// own copy of the title, price and percentage. Returns the number of rows added. This can be lower
// than the number asked for, since extras that are not offered on the type or are already recorded
// are passed over without an error.
int recordExtras(ProcContext &ctx, qint64 prescription, const QString &list, qint64 manufacturerType, const QString &code)
{
    const ExtrasColumns *cols = extrasColumnsOf(code);
    // fail has to leave the function here and below: the code after it uses cols and ids without
    // another test.
    if (!cols)
        ctx.fail(s("Άγνωστη θέση πρόσθετων αξιών: «%1». Δεν καταχωρήθηκε τίποτα.").arg(code.left(50)));
    const std::optional<QList<qint64>> ids = parseExtrasList(list);
    if (!ids)
        ctx.fail(s("Η επιλογή πρόσθετων αξιών «%1» δεν είναι έγκυρη. Δεν καταχωρήθηκε τίποτα.").arg(list.left(50)));
    int recorded = 0;
    for (const qint64 add : *ids) {
        // Only offers of the type, as its price list holds them now.
        const ResultSet offer = ctx.select(QStringLiteral("SELECT a.GlAdd_Title, c.GlAddConnect_price, c.GlAddConnect_percentage FROM GlsAddsConnect c"
                                                          " JOIN GlsAdds a ON a.GlAdd_id = c.GlAddConnect_GlAdd_id"
                                                          " WHERE c.GlAddConnect_manufacturerType_id = :t AND c.GlAddConnect_GlAdd_id = :a"
                                                          " ORDER BY c.GlAddConnect_id"),
                                           {{QStringLiteral("t"), manufacturerType}, {QStringLiteral("a"), add}});
        if (offer.rowCount() == 0)
            continue;
        // An extra already recorded in the same section and frame is not recorded twice.
        if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersPrescriptionsAdds WHERE CustomerPrescriptionAdd_CustomerPrescription_id = :p"
                                      " AND %1 = :a")
                           .arg(cols->id),
                       {{QStringLiteral("p"), prescription}, {QStringLiteral("a"), add}})
                .toLongLong()
            > 0)
            continue;
        // The four columns belong to one section and frame, so a row fills only that group; for
        // sun_active1 the first is CustomerPrescriptionAdd_sun_GlAdd_id1. If the type offers the
        // extra more than once, row 0, the offer with the lowest key, supplies the values.
        ctx.exec(QStringLiteral("INSERT INTO CustomersPrescriptionsAdds (CustomerPrescriptionAdd_CustomerPrescription_id, %1, %2, %3, %4)"
                                " VALUES (:p, :a, :t, :pr, :pc)")
                     .arg(cols->id, cols->title, cols->price, cols->percentage),
                 {{QStringLiteral("p"), prescription},
                  {QStringLiteral("a"), add},
                  {QStringLiteral("t"), offer.rows.at(0).at(0)},
                  {QStringLiteral("pr"), offer.rows.at(0).at(1)},
                  {QStringLiteral("pc"), offer.rows.at(0).at(2)}});
        ++recorded;
    }
    return recorded;
}

} // namespace kovira::optics

using namespace kovira;
using namespace kovira::optics;

// The rows of each (type, category, diameter range) of the user's company's active
// manufacturers and types whose range holds the eye's diameter (any range when the
// diameter is empty), at the first sphere step at or above the eye's absolute sphere.
// Profit is retail minus wholesale per band, empty when either is.
KOVIRA_DEFINE_PROCEDURE(SelectGlsPrices, false, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 id = ctx.integer(QStringLiteral("@CustomerPrescription_id"));
    const QString section = ctx.text(QStringLiteral("@Type"));
    const int eye = int(ctx.integer(QStringLiteral("@R_L")));
    // These defaults stay when the section, the eye or the prescription row is not found. Sphere 0
    // then takes the lowest step from 0 up, and diameter 0 switches the range test off.
    double sphere = 0;
    int diameter = 0;
    if (const LensSection *sec = lensSection(section); sec && (eye == 1 || eye == 2)) {
        // Eye 1 reads the columns ending in r and eye 2 those ending in l; sun sections have a
        // table of their own with its own key column.
        const QString e = eye == 1 ? QStringLiteral("r") : QStringLiteral("l");
        const QString sql = sec->sun ? QStringLiteral("SELECT %1, %2 FROM CustomersPrescriptionsSun WHERE CustomerPrescriptionSun_CustomerPrescription_id = :id")
                                     : QStringLiteral("SELECT %1, %2 FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id");
        const ResultSet row = ctx.select(sql.arg(sec->sphere + e, sec->diameter + e), {{QStringLiteral("id"), id}});
        if (row.rowCount() > 0) {
            // Price steps are compared with the sphere without its sign: -2.25 looks for steps
            // from 2.25 upward.
            sphere = std::fabs(row.rows.at(0).at(0).toDouble());
            // An empty diameter converts to 0, the value the query takes as any range. Others are
            // rounded to whole numbers, as numberOf stores the ranges.
            diameter = int(std::lround(row.rows.at(0).at(1).toDouble()));
        }
    }
    const Binds b{{QStringLiteral("co"), reference::userCompany(ctx, user)},
                  {QStringLiteral("s1"), sphere},
                  {QStringLiteral("d1"), diameter},
                  {QStringLiteral("d2"), diameter},
                  {QStringLiteral("d3"), diameter}};
    // The steps: per type, category and diameter range of the company's active types, the
    // lowest sphere at or above the eye's, read from the index that holds these columns in
    // this order; then the rows at those steps, found through the type-and-sphere index.
    const QString steps = QStringLiteral(
        "SELECT q.GlPrice_manufacturerType_id AS ty, q.GlPrice_GlCategory_id AS cat, q.GlPrice_DiametrosFrom AS df, q.GlPrice_DiametrosTo AS dt,"
        " MIN(q.GlPrice_Sph) AS sph FROM GlsPrices q"
        " WHERE q.GlPrice_manufacturerType_id IN (SELECT t.ManufacturerType_id FROM ProductsManufacturersTypes t JOIN ProductsManufacturers m"
        " ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id WHERE m.manufacturer_company_id = :co"
        " AND COALESCE(m.manufacturer_isActive, 1) <> 0 AND COALESCE(t.ManufacturerType_isActive, 1) <> 0)"
        " AND q.GlPrice_Sph >= :s1"
        " AND (:d1 = 0 OR (q.GlPrice_DiametrosFrom <= :d2 AND COALESCE(q.GlPrice_DiametrosTo, q.GlPrice_DiametrosFrom) >= :d3))"
        " GROUP BY q.GlPrice_manufacturerType_id, q.GlPrice_GlCategory_id, q.GlPrice_DiametrosFrom, q.GlPrice_DiametrosTo");
    // Joins GlsPrices back on the step found for each group. With steps 2, 4 and 6 and an eye at
    // 2.25, only the row at 4 comes back; a group whose highest step lies below the eye's sphere
    // is left out. In SQL null does not equal null, so category and upper diameter are compared
    // through COALESCE, or rows without them would be lost. A row without an upper diameter covers
    // only its lower one: from 65 alone fits 65 but not 70.
    ResultSet prices = ctx.select(
        QStringLiteral("SELECT p.GlPrice_id, p.GlPrice_manufacturerType_id, t.ManufacturerType_id, t.ManufacturerType_Title AS ManufacturerType_title,"
                       " p.GlPrice_DiametrosFrom, p.GlPrice_DiametrosTo, t.ManufacturerType_diathlash, m.manufacturer_name,"
                       " t.ManufacturerType_Category, g.GlCategory_Title, p.GlPrice_Sph, %1"
                       " FROM (%2) st JOIN GlsPrices p ON p.GlPrice_manufacturerType_id = st.ty AND p.GlPrice_Sph = st.sph"
                       " AND COALESCE(p.GlPrice_GlCategory_id, 0) = COALESCE(st.cat, 0) AND p.GlPrice_DiametrosFrom = st.df"
                       " AND COALESCE(p.GlPrice_DiametrosTo, -1) = COALESCE(st.dt, -1)"
                       " JOIN ProductsManufacturersTypes t ON t.ManufacturerType_id = p.GlPrice_manufacturerType_id"
                       " JOIN ProductsManufacturers m ON m.manufacturer_id = t.ManufacturerType_ProductManufacturer_id"
                       " LEFT JOIN GlsCategories g ON g.GlCategory_id = p.GlPrice_GlCategory_id"
                       " ORDER BY m.manufacturer_name, t.ManufacturerType_Title, g.GlCategory_Title, p.GlPrice_DiametrosFrom, p.GlPrice_id")
            .arg(priceColumns(), steps),
        b);
    // Collects each type once, for the extras query. This has to happen before prices is moved
    // into the results below, after which it must not be read.
    QStringList types;
    const int typeColumn = prices.column(QStringLiteral("GlPrice_manufacturerType_id"));
    for (const QVariantList &row : prices.rows)
        if (const QString t = QString::number(row.at(typeColumn).toLongLong()); !types.contains(t))
            types << t;
    ctx.returnRows(std::move(prices));
    // The extras of the listed types only.
    ctx.returnRows(QStringLiteral("SELECT a.GlAdd_Title, c.GlAddConnect_price, c.GlAddConnect_percentage, c.GlAddConnect_manufacturerType_id"
                                  " FROM GlsAddsConnect c JOIN %1 ON ids.id = c.GlAddConnect_manufacturerType_id"
                                  " LEFT JOIN GlsAdds a ON a.GlAdd_id = c.GlAddConnect_GlAdd_id"
                                  " ORDER BY c.GlAddConnect_manufacturerType_id, c.GlAddConnect_id")
                       .arg(ctx.dialect().idListSource(QStringLiteral(":types"), QStringLiteral("ids"))),
                   {{QStringLiteral("types"), types.join(u',')}});
    return 1;
});

// Sun sections read their own table, and an unknown section falls back to the main prescription
// table. Without the right the query still runs with a condition that is false, so the caller gets
// the usual columns with no rows, and 0 as the return value.
KOVIRA_DEFINE_PROCEDURE(SelectPrescriptionLensRow, false, [](ProcContext &ctx) {
    const qint64 id = ctx.integer(QStringLiteral("@Prescription_id"));
    const bool allowed = parties::mayPrescription(ctx, ctx.integer(QStringLiteral("@User_id")), QString());
    const LensSection *sec = lensSection(ctx.text(QStringLiteral("@Type")));
    const QString sql = sec && sec->sun
                            ? QStringLiteral("SELECT * FROM CustomersPrescriptionsSun WHERE CustomerPrescriptionSun_CustomerPrescription_id = :id AND 1 = :ok")
                            : QStringLiteral("SELECT * FROM CustomersPrescriptions WHERE CustomerPrescription_id = :id AND 1 = :ok");
    ctx.returnRows(sql, {{QStringLiteral("id"), id}, {QStringLiteral("ok"), allowed ? 1 : 0}});
    return allowed ? 1 : 0;
});

// Lists a type's categories when @Kind is the number of CategoriesConnect, and its surcharges for
// any other value. The left joins keep an offer whose category or surcharge has been deleted; it
// comes back with an empty title.
KOVIRA_DEFINE_PROCEDURE(SelectGlsOffers, false, [](ProcContext &ctx) {
    const Binds b{{QStringLiteral("t"), ctx.integer(QStringLiteral("@ManufacturerType_id"))}};
    if (ctx.integer(QStringLiteral("@Kind")) == int(GlsTable::CategoriesConnect))
        ctx.returnRows(QStringLiteral("SELECT c.GlCategoryConnect_id, c.GlCategoryConnect_GlCategory_id, c.GlCategoryConnect_manufacturerType_id,"
                                      " g.GlCategory_Title FROM GlsCategoriesConnect c"
                                      " LEFT JOIN GlsCategories g ON g.GlCategory_id = c.GlCategoryConnect_GlCategory_id"
                                      " WHERE c.GlCategoryConnect_manufacturerType_id = :t ORDER BY c.GlCategoryConnect_id"),
                       b);
    else
        ctx.returnRows(QStringLiteral("SELECT c.GlAddConnect_GlAdd_id, c.GlAddConnect_manufacturerType_id, c.GlAddConnect_id, a.GlAdd_Title,"
                                      " c.GlAddConnect_price, c.GlAddConnect_percentage FROM GlsAddsConnect c"
                                      " LEFT JOIN GlsAdds a ON a.GlAdd_id = c.GlAddConnect_GlAdd_id"
                                      " WHERE c.GlAddConnect_manufacturerType_id = :t ORDER BY c.GlAddConnect_id"),
                       b);
    return 1;
});

// Returns two result sets in a fixed order: the owner's rows, then the choices for the column that
// links to a surcharge or category. The choices follow the same rules StoreGlsRow enforces, so the
// two must be changed together.
KOVIRA_DEFINE_PROCEDURE(SelectGlsList, false, [](ProcContext &ctx) {
    const GlsTableSpec *t = glsTable(int(ctx.integer(QStringLiteral("@Table"))));
    if (!t)
        ctx.fail(s("Άγνωστος πίνακας τιμοκαταλόγου."));
    // The owner is a type for the three tables with ownerIsType and a manufacturer for the other
    // two. The three cases below that use :o again depend on it being a type.
    const qint64 owner = ctx.integer(t->ownerIsType ? QStringLiteral("@ManufacturerType_id") : QStringLiteral("@Manufacturer_id"));
    const Binds b{{QStringLiteral("o"), owner}};
    ctx.returnRows(QStringLiteral("SELECT * FROM %1 WHERE %2 = :o ORDER BY %3").arg(t->name, t->owner, t->key), b);
    switch (t->table) {
    case GlsTable::AddsConnect:
        ctx.returnRows(QStringLiteral("SELECT a.GlAdd_id, a.GlAdd_Title FROM GlsAdds a JOIN ProductsManufacturersTypes t"
                                      " ON t.ManufacturerType_ProductManufacturer_id = a.GlAdd_Manufacturer_id WHERE t.ManufacturerType_id = :o"
                                      " ORDER BY a.GlAdd_Title, a.GlAdd_id"),
                       b);
        break;
    case GlsTable::CategoriesConnect:
        ctx.returnRows(QStringLiteral("SELECT g.GlCategory_id, g.GlCategory_Title FROM GlsCategories g JOIN ProductsManufacturersTypes t"
                                      " ON t.ManufacturerType_ProductManufacturer_id = g.GlCategory_Manufacturer_id WHERE t.ManufacturerType_id = :o"
                                      " ORDER BY g.GlCategory_Title, g.GlCategory_id"),
                       b);
        break;
    case GlsTable::Prices:
        // A price may name only a category offered on its type, so the choices come from the
        // offers and not from the manufacturer's whole list. DISTINCT shows a category once even
        // if it was offered twice.
        ctx.returnRows(QStringLiteral("SELECT DISTINCT g.GlCategory_id, g.GlCategory_Title FROM GlsCategoriesConnect c"
                                      " JOIN GlsCategories g ON g.GlCategory_id = c.GlCategoryConnect_GlCategory_id"
                                      " WHERE c.GlCategoryConnect_manufacturerType_id = :o ORDER BY g.GlCategory_Title, g.GlCategory_id"),
                       b);
        break;
    default:
        // Surcharges and categories link to nothing, so an empty set keeps the number of result
        // sets the same for each table.
        ctx.returnRows(ResultSet{});
    }
    return 1;
});

// Inserts a row when the key is 0 or negative, else updates the row with that key. The checks run
// in order over right, column names, owner, values and links, and the single write comes after all
// of them. Input the user can correct is refused with a @Message, while an unknown table or column
// fails the call.
KOVIRA_DEFINE_PROCEDURE(StoreGlsRow, true, [](ProcContext &ctx) {
    const GlsTableSpec *t = glsTable(int(ctx.integer(QStringLiteral("@Table"))));
    if (!t)
        ctx.fail(s("Άγνωστος πίνακας τιμοκαταλόγου."));
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 id = qMax<qint64>(0, ctx.integer(t->keyParam));
    // Set before the checks, so a refusal leaves the given key here, or 0 for a new row. A
    // successful insert replaces it with the new key.
    ctx.setOutput(QStringLiteral("@New_id"), id);
    auto refuse = [&](const QString &message) {
        ctx.setOutput(QStringLiteral("@Message"), message);
        return ctx.refuse(GlsRefusedValue);
    };
    if (id == 0 && !parties::holdsFormRight(ctx, user, lensPriceFormName(), QStringLiteral("New")))
        return ctx.refuse(GlsNoRight);
    const QVariantMap values = ctx.param(QStringLiteral("@Values")).toMap();
    // Key, owner and stamp may come along with the values, though they are not written from the
    // column list. Any other unknown name fails here, since the loop over the spec's columns below
    // would pass over it without notice.
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (it.key().compare(t->owner, Qt::CaseInsensitive) != 0 && it.key().compare(t->key, Qt::CaseInsensitive) != 0
            && it.key().compare(t->stamp, Qt::CaseInsensitive) != 0 && !t->columns.contains(it.key(), Qt::CaseInsensitive))
            ctx.fail(s("Η στήλη %1 δεν υπάρχει στον πίνακα %2.").arg(it.key().left(60), t->name));
    // The owner is set at the insert and stays.
    qint64 owner = 0;
    // On an update an owner among the values is ignored, and the checks below run against the
    // stored one.
    if (id > 0)
        owner = ctx.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(t->owner, t->name, t->key), {{QStringLiteral("id"), id}}).toLongLong();
    else
        owner = valueOf(values, t->owner).toLongLong();
    if (owner <= 0)
        return refuse(t->ownerIsType ? s("Δεν δόθηκε ο τύπος του κατασκευαστή.") : s("Δεν δόθηκε ο κατασκευαστής."));
    if (t->ownerIsType ? !typeOfUser(ctx, user, owner) : !manufacturerOfUser(ctx, user, owner))
        return ctx.refuse(GlsNotFound);

    // Gathers the columns to write, in the spec's order. An insert lists each column, with null
    // for those not given; an update lists only the given ones.
    QList<std::pair<QString, QVariant>> cols;
    for (const QString &c : t->columns) {
        const QVariant given = valueOf(values, c);
        // The exact name is tested as well because valueOf alone cannot tell a missing column from
        // one sent with an invalid value. The second counts as given and clears the stored value.
        if (!values.contains(c) && !given.isValid() && id > 0)
            continue; // not given: kept as stored
        QVariant v = given;
        // Text columns are known by the ending _Title, and blank titles are stored as null. The
        // other columns must read as numbers.
        if (!c.endsWith(QLatin1String("_Title"))) {
            const std::optional<QVariant> n = numberOf(c, given);
            if (!n)
                return refuse(s("Η τιμή «%1» δεν είναι αριθμός.").arg(given.toString().left(40)));
            v = *n;
        } else if (isEmpty(v)) {
            v = QVariant();
        }
        cols.append({c, v});
    }
    // Gives the value the row will have after the write: the new one if given, else the stored
    // one. An update that sends only a price is thus still checked against the row's stored
    // category, diameter and sphere.
    auto column = [&](const QString &name) {
        for (const auto &[c, v] : cols)
            if (c == name)
                return v;
        return id > 0 ? ctx.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :id").arg(name, t->name, t->key), {{QStringLiteral("id"), id}})
                      : QVariant();
    };
    // What the editors' lists keep: offers of the type's manufacturer, prices of categories
    // offered on the type; a price row needs its lower diameter and its sphere.
    if (t->table == GlsTable::AddsConnect || t->table == GlsTable::CategoriesConnect) {
        const QVariant link = column(t->columns.first());
        if (isEmpty(link))
            return refuse(t->table == GlsTable::AddsConnect ? s("Επιλέξτε την πρόσθετη αξία.") : s("Επιλέξτε την κατηγορία."));
        if (!ofManufacturer(ctx, t->table, link.toLongLong(), manufacturerOf(ctx, owner)))
            return refuse(t->table == GlsTable::AddsConnect ? s("Η πρόσθετη αξία δεν ανήκει στον κατασκευαστή του τύπου.")
                                                             : s("Η κατηγορία δεν ανήκει στον κατασκευαστή του τύπου."));
    }
    if (t->table == GlsTable::Prices) {
        if (isEmpty(column(QStringLiteral("GlPrice_DiametrosFrom"))))
            return refuse(s("Συμπληρώστε τη διάμετρο «Διαμ.Από»."));
        if (isEmpty(column(QStringLiteral("GlPrice_Sph"))))
            return refuse(s("Συμπληρώστε τη σφαίρα «SPH»."));
        // The category is optional, so only a named one is checked against the type's offers.
        const QVariant category = column(QStringLiteral("GlPrice_GlCategory_id"));
        if (!isEmpty(category)
            && ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM GlsCategoriesConnect WHERE GlCategoryConnect_manufacturerType_id = :t"
                                         " AND GlCategoryConnect_GlCategory_id = :g"),
                          {{QStringLiteral("t"), owner}, {QStringLiteral("g"), category}})
                       .toLongLong()
                   == 0)
            return refuse(s("Η κατηγορία δεν προσφέρεται στον τύπο."));
    }

    // Marks are numbered by position in cols. An update that gives only the price and percentage
    // of a surcharge offer becomes GlAddConnect_price = :v0, GlAddConnect_percentage = :v1.
    Binds b;
    QStringList names, marks, sets;
    for (int i = 0; i < cols.size(); ++i) {
        const QString mark = QStringLiteral("v%1").arg(i);
        b.add(mark, cols.at(i).second);
        names << cols.at(i).first;
        marks << u':' + mark;
        sets << cols.at(i).first + QStringLiteral(" = :") + mark;
    }
    const QString now = ctx.dialect().now();
    if (id == 0) {
        b.add(QStringLiteral("o"), owner);
        names << t->owner;
        marks << QStringLiteral(":o");
        // RETURNING hands back the key the subselect worked out, so no second query is needed to
        // find the new row. The pieces go in through one arg call, which does not search the
        // inserted text for further place marks.
        const ResultSet made = ctx.select(QStringLiteral("INSERT INTO %1 (%2, %3, %4) VALUES (%5, %6, %7) RETURNING %2")
                                              .arg(t->name, t->key, t->stamp, names.join(QStringLiteral(", ")), localKey(*t), now,
                                                   marks.join(QStringLiteral(", "))),
                                          b);
        ctx.setOutput(QStringLiteral("@New_id"), made.rows.at(0).at(0));
    } else {
        b.add(QStringLiteral("id"), id);
        // The stamp changes with each update, and it also keeps the SET list from being empty when
        // no column was given.
        sets << t->stamp + QStringLiteral(" = ") + now;
        ctx.exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :id").arg(t->name, sets.join(QStringLiteral(", ")), t->key), b);
    }
    return int(GlsDone);
});

KOVIRA_DEFINE_PROCEDURE(DeleteGlsRow, true, [](ProcContext &ctx) {
    const GlsTableSpec *t = glsTable(int(ctx.integer(QStringLiteral("@Table"))));
    if (!t)
        ctx.fail(s("Άγνωστος πίνακας τιμοκαταλόγου."));
    const qint64 id = ctx.integer(t->keyParam);
    // Zero and negative keys stand for an unsaved row and are refused. A positive key without a
    // row deletes nothing and still ends in GlsDone.
    if (id <= 0)
        return ctx.refuse(GlsNotFound);
    // A surcharge or category goes alone: offers and prices that name it stay, as the
    // editors show them (an empty description).
    ctx.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(t->name, t->key), {{QStringLiteral("id"), id}});
    return int(GlsDone);
});

KOVIRA_DEFINE_PROCEDURE(PasteGlsOffers, true, [](ProcContext &ctx) {
    const GlsTableSpec *t = glsTable(int(ctx.integer(QStringLiteral("@Table"))));
    if (!t || (t->table != GlsTable::AddsConnect && t->table != GlsTable::CategoriesConnect))
        ctx.fail(s("Επικόλληση γίνεται μόνο σε πρόσθετες αξίες και κατηγορίες τύπου."));
    const qint64 type = ctx.integer(QStringLiteral("@ManufacturerType_id"));
    const qint64 manufacturer = manufacturerOf(ctx, type);
    const bool adds = t->table == GlsTable::AddsConnect;
    int written = 0, skipped = 0;
    ctx.setOutput(QStringLiteral("@Written"), 0);
    ctx.setOutput(QStringLiteral("@Skipped"), 0);
    const QStringList lines = ctx.text(QStringLiteral("@Offers")).split(u'\n', Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        // Empty fields are kept, so 1200;; still has three fields and stores null for price and
        // percentage.
        const QStringList f = line.split(u';');
        bool ok = false;
        const qint64 link = f.value(0).trimmed().toLongLong(&ok);
        // Rows of earlier lines may already be inserted at this point. The message says that
        // nothing was pasted, so they must not outlive the failure.
        if (!ok || link <= 0 || f.size() != (adds ? 3 : 1))
            ctx.fail(s("Το πρόχειρο δεν περιέχει έγκυρες γραμμές. Δεν επικολλήθηκε τίποτα."));
        QVariant price, percentage;
        if (adds) {
            const std::optional<QVariant> p = numberOf(t->columns.at(1), f.at(1)), c = numberOf(t->columns.at(2), f.at(2));
            if (!p || !c)
                ctx.fail(s("Το πρόχειρο δεν περιέχει έγκυρες γραμμές. Δεν επικολλήθηκε τίποτα."));
            price = *p;
            percentage = *c;
        }
        // Reads the table again for each line, so a key that appears twice in the pasted text is
        // written the first time and skipped the second.
        const bool there = ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = :t AND %3 = :l").arg(t->name, t->owner, t->columns.first()),
                                      {{QStringLiteral("t"), type}, {QStringLiteral("l"), link}})
                               .toLongLong()
                           > 0;
        if (there || !ofManufacturer(ctx, t->table, link, manufacturer)) {
            ++skipped;
            continue;
        }
        Binds b{{QStringLiteral("t"), type}, {QStringLiteral("l"), link}};
        // This form serves categories; for surcharges it is replaced below by one that also writes
        // price and percentage.
        QString sql = QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (%6, %7, :t, :l)")
                          .arg(t->name, t->key, t->stamp, t->owner, t->columns.first(), localKey(*t), ctx.dialect().now());
        if (adds) {
            sql = QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (%8, %9, :t, :l, :p, :c)")
                      .arg(t->name, t->key, t->stamp, t->owner, t->columns.at(0), t->columns.at(1), t->columns.at(2), localKey(*t),
                           ctx.dialect().now());
            b.add(QStringLiteral("p"), price);
            b.add(QStringLiteral("c"), percentage);
        }
        ctx.exec(sql, b);
        ++written;
    }
    ctx.setOutput(QStringLiteral("@Written"), written);
    ctx.setOutput(QStringLiteral("@Skipped"), skipped);
    return int(GlsDone);
});

// @tmp carries the section and frame code, such as sun_active1. The return value is the number of
// rows added, so 0 is a normal result for an empty selection or for extras already recorded.
KOVIRA_DEFINE_PROCEDURE(CustomersPrescriptionsStoreGlsAdds, true, [](ProcContext &ctx) {
    return recordExtras(ctx, ctx.integer(QStringLiteral("@Prescription_id")), ctx.text(QStringLiteral("@GlsAdds")),
                        ctx.integer(QStringLiteral("@ManufacturerType_id")), ctx.text(QStringLiteral("@tmp")));
});

// Without the right the query gives its columns but no rows, as in SelectPrescriptionLensRow. The
// return value tells the cases apart: 0 for no right, 1 for a prescription that has no extras.
KOVIRA_DEFINE_PROCEDURE(SelectPrescriptionAdds, false, [](ProcContext &ctx) {
    const bool allowed = parties::mayPrescription(ctx, ctx.integer(QStringLiteral("@User_id")), QString());
    ctx.returnRows(QStringLiteral("SELECT * FROM CustomersPrescriptionsAdds WHERE CustomerPrescriptionAdd_CustomerPrescription_id = :id AND 1 = :ok"
                                  " ORDER BY CustomerPrescriptionAdd_id"),
                   {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Prescription_id"))}, {QStringLiteral("ok"), allowed ? 1 : 0}});
    return allowed ? 1 : 0;
});
