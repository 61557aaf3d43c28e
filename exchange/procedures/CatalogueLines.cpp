/*
 * Takes one text line of a supplier's catalogue file and stores it as a product: a frame, a pair
 * of sunglasses or a contact lens. The member record drives everything: its layout cuts the line
 * into named fields, its key decides how an existing product is found, and its flags choose what
 * is written. One Line object carries the fields, ids, markups and prices of a single call, and
 * the later steps read what the earlier ones left in it. Each member is registered as a procedure
 * of its own, all running the same code.
 */
#include "exchange/procedures/CatalogueLines.h"

#include "core/procedures/SessionProcedures.h"
#include "database/Isolation.h"
#include "database/ProcedureRight.h"
#include "products/procedures/PriceProcedures.h"
#include "products/procedures/ProductProcedures.h"
#include "products/procedures/ProductProceduresDecl.h"
#include "reference/procedures/Numbering.h"

#include <QDateTime>

namespace kovira::exchange::catalogue {

// ---- the cutter -----------------------------------------------------------------------

QString fixed(const QString &line, int from, int to)
{
    if (from < 1 || to < from || from > line.size())
        return {};
    return line.mid(from - 1, to - from + 1);
}

// The character goes in front of the 1-based position: a point at position 4 of "12345" gives
// "123.45". Positions below 1 mean the front, and those beyond the text mean the end.
QString putAt(const QString &text, QChar ch, int position)
{
    if (position < 1)
        position = 1;
    if (position - 1 >= text.size())
        return text + ch;
    return text.left(position - 1) + ch + text.mid(position - 1);
}

// Pieces count from 1; a number outside the range gives an empty text, not an error.
QString piece(const QString &text, const QString &delimiter, int number)
{
    const QStringList pieces = text.split(delimiter);
    return number >= 1 && number <= pieces.size() ? pieces.at(number - 1) : QString();
}

Marks Marks::parse(const QString &text)
{
    // Letters are case-sensitive, so t and T are different marks, and characters that are no mark
    // are passed over.
    Marks m;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u's')
            m.s = true;
        else if (c == u't')
            m.t = true;
        else if (c == u'r')
            m.r = true;
        else if (c == u'€')
            m.euro = true;
        else if (c == u'k')
            m.points = true;
        else if (c == u'0')
            m.zero = true;
        else if (c == u'H')
            m.hundredths = true;
        else if (c == u'T')
            m.tenths = true;
        else if (c == u'N')
            m.negative = true;
        else if (c == u'w')
            m.wholesale = true;
        else if (c == u'p') {
            // The p mark carries a signed number: "p-2" sets the point to -2. A p with no digits
            // gives 0, which readPrice() takes as the end of the text.
            int j = i + 1;
            while (j < text.size() && (text.at(j).isDigit() || text.at(j) == u'-'))
                ++j;
            m.point = text.mid(i + 1, j - i - 1).toInt();
            // Steps back by one because the loop's own increment follows; otherwise the mark right
            // after the number would be lost.
            i = j - 1;
        }
    }
    return m;
}

// Cuts plain spaces only; tabs and other white space stay, unlike with trimmed().
static QString cutTrailing(QString t)
{
    while (!t.isEmpty() && t.back() == u' ')
        t.chop(1);
    return t;
}

QString Marks::apply(const QString &text) const
{
    QString t = text;
    // The s mark removes inner spaces as well, t cuts both ends and r only the end, so leading
    // spaces survive r.
    if (s)
        t.remove(QLatin1Char(' '));
    if (this->t) {
        while (t.startsWith(u' '))
            t.remove(0, 1);
        t = cutTrailing(t);
    }
    if (r)
        t = cutTrailing(t);
    return t;
}

// Gives no value when the text is not a price. With the k mark "1.234,50 €" loses its point, sign
// and space, becomes "1234.50" and is read as a number. An empty text is a failure unless the 0
// mark allows it as zero.
std::optional<Money> readPrice(QString text, const Marks &marks)
{
    if (marks.points)
        text.remove(QLatin1Char('.'));
    if (marks.points || marks.euro) {
        text.remove(QChar(u'€'));
        text.remove(QLatin1Char(' '));
    }
    text = text.trimmed();
    if (text.isEmpty())
        return marks.zero ? std::optional<Money>(Money()) : std::nullopt;
    // A positive point counts from the front, zero or a negative one from the end: "12345" with -2
    // gives position 5 - 2 + 1 = 4, so "123.45". It has to come after the trimming, because stray
    // spaces would shift the count.
    if (marks.point)
        text = putAt(text, QLatin1Char('.'), *marks.point > 0 ? *marks.point : int(text.size()) + *marks.point + 1);
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const Money m = Money::fromString(text, &ok);
    if (!ok)
        return std::nullopt;
    return m.round(2);
}

// Unlike a price, an empty number is simply zero, so a field left blank on the line does not
// refuse it.
std::optional<Money> readNumber(QString text, const Marks &marks)
{
    text = text.trimmed();
    if (text.isEmpty())
        return Money();
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    Money m = Money::fromString(text, &ok);
    if (!ok)
        return std::nullopt;
    // The scale marks add up in turn: "250" with H becomes 2.50. Rounding waits until the end so
    // that it acts on the scaled value.
    if (marks.hundredths)
        m = m / 100;
    if (marks.tenths)
        m = m / 10;
    // The N mark makes the value negative but never turns one that already has its minus: "2,50"
    // becomes -2.50 and "-2,50" stays.
    if (marks.negative && !m.isNegative())
        m = -m;
    return m.round(2);
}

std::optional<QString> TabCutter::next()
{
    const qsizetype tab = m_rest.indexOf(QLatin1Char('\t'));
    // A field counts only when a tab closes it, so the last field of a line needs its own tab, or
    // a layout item that takes the rest.
    if (tab < 0)
        return std::nullopt;
    const QString field = m_rest.left(tab);
    // At most 500 characters are kept after a cut, so text further than that behind the first tab
    // is out of reach of the later fields.
    m_rest = m_rest.mid(tab + 1, 500);
    return field;
}

static QString tooFewFields(int field)
{
    return QStringLiteral("Η γραμμή δεν έχει το πεδίο %1: λείπει ο στηλοθέτης (TAB) που το κλείνει.").arg(field);
}

// The result is the reason for a refusal, and an empty optional means success. Fields cut before a
// failure stay in the output. The whole line is also kept under the name "line".
std::optional<QString> cutLine(const QString &layout, const QString &line, LineFields &out)
{
    out.set(QStringLiteral("line"), line);
    // An item is a name with optional marks after a colon. The marks are applied to the text at
    // once and also stored beside it, because the price and number readers need them later. The
    // name "-" drops a column that still has to be counted.
    auto put = [&out](QString item, const QString &value) {
        const qsizetype colon = item.indexOf(QLatin1Char(':'));
        const Marks marks = Marks::parse(colon < 0 ? QString() : item.mid(colon + 1));
        const QString name = colon < 0 ? item : item.left(colon);
        if (name == QLatin1String("-"))
            return;
        out.set(name, marks.apply(value));
        out.marks.insert(name, marks);
    };
    if (layout.startsWith(QLatin1String("fixed:"))) {
        for (const QString &item : layout.mid(6).split(QLatin1Char(','))) {
            // A fixed item reads name@from-to:marks. "size@21-22:t" takes characters 21 and 22 and
            // goes on as "size:t"; a range without a dash is a single character. This form cannot
            // fail, since a short line just gives empty fields.
            const qsizetype at = item.indexOf(QLatin1Char('@'));
            const qsizetype colon = item.indexOf(QLatin1Char(':'), at);
            const QString range = item.mid(at + 1, colon < 0 ? -1 : colon - at - 1);
            const int from = range.section(QLatin1Char('-'), 0, 0).toInt();
            const int to = range.contains(QLatin1Char('-')) ? range.section(QLatin1Char('-'), 1, 1).toInt() : from;
            put(item.left(at) + (colon < 0 ? QString() : item.mid(colon)), fixed(line, from, to));
        }
        return std::nullopt;
    }
    TabCutter cut(line);
    // The other layouts have a prefix of four characters before their items.
    const QStringList items = layout.mid(4).split(QLatin1Char(','));
    for (int i = 0; i < items.size(); ++i) {
        const QString &item = items.at(i);
        // A starred item takes what is left of the line and needs no closing tab.
        if (item.startsWith(QLatin1Char('*'))) {
            put(item.mid(1), cut.rest());
            continue;
        }
        const std::optional<QString> field = cut.next();
        // The number in the message counts the layout's items from 1, dropped ones included.
        if (!field)
            return tooFewFields(i + 1);
        put(item, *field);
    }
    return std::nullopt;
}

// The title is built from the values and not from the line's texts, so the same lens always reads
// the same. Sphere -2.5, cylinder 0, axis 180, base 8.6, diameter 14.2 and no addition give
// "-2,50/+0,00/180/8,60/14,20/0,00/". An addition that is a word takes the place of its number.
QString lensTitle(Money sphere, Money cylinder, int axis, Money base, Money diameter, Money addition, const QString &additionText, bool closing)
{
    auto num = [](Money m, bool sign) {
        QString t = m.toString(2).replace(QLatin1Char('.'), QLatin1Char(','));
        return sign && !m.isNegative() ? QStringLiteral("+") + t : t;
    };
    QString title = num(sphere, true) + u'/' + num(cylinder, true) + u'/' + QString::number(axis) + u'/' + num(base, false) + u'/'
        + num(diameter, false) + u'/' + (additionText.isEmpty() ? num(addition, false) : additionText);
    return closing ? title + u'/' : title;
}

// The first member of the kind wins, and none gives a null pointer. The pointer leads into the
// list members() returns, so that list has to outlive its callers.
const Member *memberOfKind(int kind)
{
    for (const Member &m : members())
        if (m.kind == kind)
            return &m;
    return nullptr;
}

// ---- one line ---------------------------------------------------------------------------

namespace {

// The three ids must stay consecutive, because readCategory() uses the distance from the first one
// as an index into the titles.
constexpr int LensCategory = 2, FrameCategory = 3, SunCategory = 4;

QString missingLayout() { return QStringLiteral("Για αυτόν τον προμηθευτή δεν υπάρχει διάταξη γραμμής: η γραμμή δεν καταχωρήθηκε."); }
QString noType() { return QStringLiteral("Δεν υπάρχει καταχωρημένη συντόμευση για τον συγκεκριμένο τύπο κατασκευαστή."); }
QString emptyBarcode() { return QStringLiteral("Η γραμμή δεν έχει barcode προμηθευτή: δεν μπορεί να συγκριθεί με τα υπάρχοντα είδη."); }

// One hit among the values is enough. The member's match rule holds for its whole list, and case
// never matters.
bool matches(const Member &m, const QStringList &values, const QString &text)
{
    for (const QString &v : values) {
        if (m.match == Match::Equals && text.compare(v, Qt::CaseInsensitive) == 0)
            return true;
        if (m.match == Match::Begins && text.startsWith(v, Qt::CaseInsensitive))
            return true;
        if (m.match == Match::Contains && text.contains(v, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// A text key column: an empty value matches an empty or missing one.
void keyText(QStringList &where, Binds &binds, const QString &column, const QString &bind, const QString &value)
{
    // The bind is added only together with its placeholder, so the empty case returns before it.
    // The column name is pasted into the SQL and must come from the code, not from the line.
    if (value.isEmpty()) {
        where << QStringLiteral("(%1 IS NULL OR %1 = '')").arg(column);
        return;
    }
    where << QStringLiteral("%1 = :%2").arg(column, bind);
    binds.add(bind, value);
}

// The state of one call. It keeps references to the context and the member, so both have to
// outlive it. The ids, markups and category title are filled by lookUp() and readCategory(), and
// the prices by readPrices(); anything that builds a product comes after them.
struct Line {
    Line(ProcContext &c, const Member &member) : ctx(c), m(member) {}
    ProcContext &ctx;
    const Member &m;
    qint64 user = 0, company = 0;
    QVariant type; // @Type: 1, 2 or null
    LineFields f;
    qint64 manufacturer = 0, supplier = 0, vat = 0, typeId = 0, category = 0;
    QString categoryTitle;
    QVariant titles[3]; // of the categories 2, 3 and 4
    QVariant markupSoleW, markupSoleR, markupVistaW, markupVistaR;
    Money wholesale, retail;
    bool sun = false;

    int refuse(const QString &reason)
    {
        // The reason travels in an output and the return value only says that the line was
        // refused.
        ctx.setOutput(QStringLiteral("@Reason"), reason);
        return ctx.refuse(LineRefused);
    }
    QString v(const char *name) const { return f.value(QString::fromLatin1(name)); }
    QString prefix() const { return sun ? QStringLiteral("product_hliou_") : QStringLiteral("product_skeletoi_"); }
    QString title() const { return v("model") + u'/' + v("colour") + u'/' + v("size"); }
    // The text starts with the category's title, so readCategory() has to run before it is built
    // or compared.
    QString typos(const QString &t) const { return categoryTitle + QStringLiteral("  ") + t; }
    // A parameter that is missing or no number comes out as 0, which post() turns into a null VAT
    // state.
    qint64 parameter(const char *code)
    {
        return proc::SelectParameter(ctx, {.User_id = user, .Parameter_Code = QString::fromLatin1(code), .Company_id = {}, .Value1 = {}, .Value2 = {}, .Value3 = {}})
            .output(QStringLiteral("@Value1"))
            .toLongLong();
    }

    // Manufacturer, VAT state, type and the titles of the fixed categories, in one statement:
    // the company's rows only. A non-empty text is the refusal.
    std::optional<QString> lookUp()
    {
        auto title = [](const char *bind) {
            return QStringLiteral("(SELECT productcategory_title FROM ProductsCategories WHERE productcategory_id = :%1 AND productCategory_Company_ID = :c2)")
                .arg(QLatin1String(bind));
        };
        // The left join keeps a known manufacturer whose type is unknown, so the two cases get
        // different refusals. The order makes the pick stable: the lowest manufacturer id comes
        // first, then its lowest type id. The columns are read by position below, so both lists
        // must change together.
        const ResultSet r = ctx.select(QStringLiteral("SELECT m.manufacturer_id, m.manufacturer_supplier_id, t.ManufacturerType_id, t.ManufacturerType_MarkupXodrikhsSole,"
                                                      " t.ManufacturerType_MarkupLiakikhsSole, t.ManufacturerType_MarkupXodrikhsVista,"
                                                      " t.ManufacturerType_MarkupLiakikhsVista, %1, %2, %3"
                                                      " FROM ProductsManufacturers m LEFT JOIN ProductsManufacturersTypes t"
                                                      " ON t.ManufacturerType_ProductManufacturer_id = m.manufacturer_id AND t.ManufacturerType_ShortCut = :t"
                                                      " WHERE m.manufacturer_company_id = :c AND m.manufacturer_name = :n ORDER BY m.manufacturer_id, t.ManufacturerType_id")
                                           .arg(title("k2"), title("k3"), title("k4"))
                                           + ctx.dialect().limit(1),
                                       {{QStringLiteral("t"), cutTrailing(v("type"))},
                                        {QStringLiteral("c"), company},
                                        {QStringLiteral("c2"), company},
                                        {QStringLiteral("n"), QString::fromUtf8(m.manufacturer)},
                                        {QStringLiteral("k2"), LensCategory},
                                        {QStringLiteral("k3"), FrameCategory},
                                        {QStringLiteral("k4"), SunCategory}});
        if (r.rowCount() == 0)
            return QStringLiteral("Ο κατασκευαστής «%1» δεν υπάρχει στην εταιρεία.").arg(QString::fromUtf8(m.manufacturer));
        const QVariantList &row = r.rows.at(0);
        manufacturer = row.at(0).toLongLong();
        supplier = row.at(1).toLongLong();
        // Read ahead of the type check, though only a line that is stored uses it.
        vat = parameter("DefaultVatstate_ID");
        if (row.at(2).isNull())
            return noType() + QStringLiteral(" («%1»)").arg(v("type"));
        typeId = row.at(2).toLongLong();
        // In the names, W is the Xodrikhs markup and R the Liakikhs one, in the order of the
        // select.
        markupSoleW = row.at(3), markupSoleR = row.at(4), markupVistaW = row.at(5), markupVistaR = row.at(6);
        for (int i = 0; i < 3; ++i)
            titles[i] = row.at(7 + i);
        return std::nullopt;
    }

    // The category of the line, by its fixed id; refused when the company lacks it.
    std::optional<QString> readCategory(qint64 id)
    {
        category = id;
        // Only the ids 2 to 4 fit: category 4 reads the third title. Any other id would index
        // outside the array.
        const QVariant t = titles[id - LensCategory];
        if (t.isNull() || !t.isValid())
            return QStringLiteral("Η κατηγορία %1 δεν υπάρχει στην εταιρεία.").arg(id);
        categoryTitle = t.toString();
        return std::nullopt;
    }

    // A "price" field sets both prices and ends the reading. Otherwise wholesale and retail are
    // read where the layout has them, and one it lacks stays zero.
    std::optional<QString> readPrices()
    {
        auto one = [&](const char *name, Money &into) -> std::optional<QString> {
            const QString n = QString::fromLatin1(name);
            const std::optional<Money> p = readPrice(f.value(n), f.marks.value(n));
            if (!p)
                return QStringLiteral("Η τιμή «%1» της γραμμής δεν είναι αριθμός.").arg(f.value(n));
            into = *p;
            return std::nullopt;
        };
        if (f.has(QStringLiteral("price"))) {
            if (auto why = one("price", wholesale))
                return why;
            retail = wholesale;
            return std::nullopt;
        }
        // Wholesale has to be read before retail, because the w mark copies it into an empty
        // retail price.
        if (f.has(QStringLiteral("wholesale")))
            if (auto why = one("wholesale", wholesale))
                return why;
        if (f.has(QStringLiteral("retail"))) {
            // The w mark: an empty retail price is the wholesale one.
            const QString r = QStringLiteral("retail");
            if (f.marks.value(r).wholesale && QString(f.value(r)).remove(QChar(u'€')).trimmed().isEmpty())
                retail = wholesale;
            else if (auto why = one("retail", retail))
                return why;
        }
        return std::nullopt;
    }

    // The code and barcode of a new product, taken inside this line's transaction.
    std::optional<QString> take(const char *parameter)
    {
        // The parameter names the number series. No code and an empty code are the same failure
        // here, so callers have one case to test.
        const std::optional<QString> code = reference::takeCode(ctx, company, user, this->parameter(parameter), QString());
        if (!code || code->isEmpty())
            return std::nullopt;
        return code;
    }

    // Adds the fields shared by new frames and new lenses to the caller's map, then stores them.
    // The zero id marks a new product. The result is the new id, or -1 when the store refused.
    int post(QVariantMap &values)
    {
        // An id of 0 means none was found, and it is sent as null so that no row 0 is referred to.
        values.insert(QStringLiteral("product_vatstate_id"), vat > 0 ? QVariant(vat) : QVariant());
        values.insert(QStringLiteral("product_measures_id"), 1);
        values.insert(QStringLiteral("product_info"), QString());
        values.insert(QStringLiteral("product_productcategory_id"), category);
        values.insert(QStringLiteral("product_manufacturer_id"), manufacturer);
        values.insert(QStringLiteral("product_manufacturerType_id"), typeId);
        values.insert(QStringLiteral("product_supplier_id"), supplier > 0 ? QVariant(supplier) : QVariant());
        const ProcResult r = proc::PostProduct(ctx, {.User_id = user, .Company_id = company, .Product_id = 0, .RowVersion = 0, .Values = values, .New_Product_id = {}, .New_RowVersion = {}});
        if (r.returnValue != products::PostResult::Stored)
            return -1;
        return int(r.output(QStringLiteral("@New_Product_id")).toLongLong());
    }

    static QString postRefusal()
    {
        return QStringLiteral("Το είδος της γραμμής δεν καταχωρήθηκε: ο κωδικός ή το barcode υπάρχει ήδη, ή μια τιμή δεν χωράει στο πεδίο της.");
    }

    int setPrices(qint64 product)
    {
        return proc::SetProductPrices(ctx, {.User_id = user, .Product_id = product}).returnValue;
    }

    // ---- frames and sunglasses ----

    int frame()
    {
        // Tested before any query, so a blank line is passed over even when its type is unknown.
        if (m.has(SkipBlankModel) && v("model").trimmed().isEmpty())
            return LineTaken;
        if (auto why = lookUp())
            return refuse(*why);
        const QString value = cutTrailing(v("category"));
        // The manufacturer and type have been looked up by now, so a line of a skipped category is
        // still refused when its type is not registered.
        if (m.skipCategories.contains(value, Qt::CaseInsensitive))
            return LineTaken;
        // Sunglasses are tried first: a text that fits both lists becomes sunglasses. The flag set
        // here also selects the column prefix, the category and the markups further down.
        if (matches(m, m.sun, value))
            sun = true;
        else if (!matches(m, m.frame, value))
            return m.has(SkipOtherCategory) ? LineTaken : refuse(QStringLiteral("Η κατηγορία «%1» της γραμμής δεν είναι ούτε γυαλιά ηλίου ούτε σκελετός.").arg(value));
        // A line the member passes over stays passed over; one it would store needs its barcode.
        if (m.keyedByBarcode() && v("barcode").isEmpty())
            return refuse(emptyBarcode());
        if (auto why = readCategory(sun ? SunCategory : FrameCategory))
            return refuse(*why);
        if (auto why = readPrices())
            return refuse(*why);

        // The conditions and their binds grow together, and every search stays inside the company.
        QStringList where{QStringLiteral("product_company_id = :c")};
        Binds binds{{QStringLiteral("c"), company}};
        // Category and type only filter: the barcode or the model finds the rows (the unary
        // plus keeps an engine without statistics from walking the whole category instead).
        auto ct = [&] {
            where << QStringLiteral("+product_productcategory_id = :cat") << QStringLiteral("+product_manufacturerType_id = :type");
            binds.add(QStringLiteral("cat"), category);
            binds.add(QStringLiteral("type"), typeId);
        };
        const QString p = prefix();
        // The member's key decides which conditions make two products the same one.
        switch (m.key) {
        case Key::CtBarcode:
            ct();
            keyText(where, binds, QStringLiteral("Product_SupplierBarCode"), QStringLiteral("sb"), v("barcode"));
            break;
        case Key::BarcodeAlone:
            keyText(where, binds, QStringLiteral("Product_SupplierBarCode"), QStringLiteral("sb"), v("barcode"));
            break;
        case Key::ZeroBarcode:
            // Sunglasses are matched without their type, while frames need category and type both.
            if (sun) {
                where << QStringLiteral("+product_productcategory_id = :cat");
                binds.add(QStringLiteral("cat"), category);
            } else {
                ct();
            }
            where << QStringLiteral("(Product_SupplierBarCode = :sb OR Product_SupplierBarCode = :sb0)");
            // The supplier's barcode may be stored with a leading zero: a line with "123" finds
            // "123" and "0123".
            binds.add(QStringLiteral("sb"), v("barcode"));
            binds.add(QStringLiteral("sb0"), QStringLiteral("0") + v("barcode"));
            break;
        case Key::CtModelColourSize:
        case Key::CtModelColourSize0:
        case Key::CtModelColour:
        case Key::CtModelColourTitlePosition:
            ct();
            keyText(where, binds, p + QStringLiteral("modello"), QStringLiteral("mo"), v("model"));
            keyText(where, binds, p + QStringLiteral("color"), QStringLiteral("co"), v("colour"));
            if (m.key == Key::CtModelColourSize)
                keyText(where, binds, p + QStringLiteral("megethos"), QStringLiteral("si"), v("size"));
            // A size of "0" also finds products with no size. It does not work the other way: an
            // empty size on the line does not find a stored "0".
            if (m.key == Key::CtModelColourSize0) {
                if (v("size") == QLatin1String("0"))
                    where << QStringLiteral("(%1 = '0' OR %1 IS NULL OR %1 = '')").arg(p + QStringLiteral("megethos"));
                else
                    keyText(where, binds, p + QStringLiteral("megethos"), QStringLiteral("si"), v("size"));
            }
            // Here a product is the same only if its stored title, description and position also
            // equal what this line would write.
            if (m.key == Key::CtModelColourTitlePosition) {
                keyText(where, binds, QStringLiteral("product_title"), QStringLiteral("ti"), title());
                keyText(where, binds, QStringLiteral("product_typos"), QStringLiteral("ty"), typos(title()));
                keyText(where, binds, QStringLiteral("product_position"), QStringLiteral("po"), v("position"));
            }
            break;
        case Key::LensValues:
            break;
        }
        // updateFrame() reads these columns by position. Of several matches the lowest product id
        // is taken.
        const ResultSet found = ctx.select(QStringLiteral("SELECT product_id, product_locked, product_priceXodrikhs, Product_SupplierBarCode,"
                                                          " product_dateofchange FROM Products WHERE ")
                                               + where.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY product_id") + ctx.dialect().limit(1),
                                           binds);
        if (found.rowCount() == 0)
            return insertFrame();
        return updateFrame(found.rows.at(0));
    }

    int insertFrame()
    {
        // Both numbers are drawn before anything is written, so a failing series refuses the line
        // without a half-made product.
        const std::optional<QString> code = take("CodeForNewProduct");
        const std::optional<QString> barcode = take("BarCodeForNewProduct");
        if (!code || !barcode)
            return refuse(QStringLiteral("Η αρίθμηση των νέων ειδών (CodeForNewProduct, BarCodeForNewProduct) δεν έδωσε κωδικό."));
        const QString t = title();
        const QString p = prefix();
        QVariantMap values{{QStringLiteral("product_code"), *code},
                           {QStringLiteral("Product_BarCode"), *barcode},
                           {QStringLiteral("product_title"), t},
                           {QStringLiteral("product_typos"), typos(t)},
                           {p + QStringLiteral("modello"), v("model")},
                           {p + QStringLiteral("color"), v("colour")},
                           {p + QStringLiteral("megethos"), v("size")},
                           {QStringLiteral("product_priceLianikhs"), retail.toVariant()},
                           {QStringLiteral("product_priceXodrikhs"), wholesale.toVariant()}};
        // The column is sent only when the layout has a barcode, which keeps a missing field apart
        // from an empty one.
        if (f.has(QStringLiteral("barcode")))
            values.insert(QStringLiteral("Product_SupplierBarCode"), v("barcode"));
        auto markups = [&](const QVariant &r, const QVariant &w) {
            values.insert(QStringLiteral("product_markupLianikhs"), Money::fromVariant(r).toVariant());
            values.insert(QStringLiteral("product_markupXodrikhs"), Money::fromVariant(w).toVariant());
        };
        // Frames take the Vista markups. Sunglasses follow the member's choice, and with neither
        // choice no markup is sent at all.
        if (!sun)
            markups(markupVistaR, markupVistaW);
        else if (m.sunMarkups == SunMarkups::Sole)
            markups(markupSoleR, markupSoleW);
        else if (m.sunMarkups == SunMarkups::Vista)
            markups(markupVistaR, markupVistaW);
        if (m.has(StorePosition))
            values.insert(QStringLiteral("product_position"), v("position"));
        if (m.has(StoreBarcode2))
            values.insert(QStringLiteral("Product_SupplierBarCode1"), v("barcode2"));
        if (m.has(StoreMaterial))
            values.insert(sun ? QStringLiteral("product_hliou_aYlh_id") : QStringLiteral("product_skeletoi_aylh_id"), material());
        const int product = post(values);
        if (product <= 0)
            return refuse(postRefusal());
        // The price routine works on the stored product, so it can run only once post() has given
        // the id.
        setPrices(product);
        return LineTaken;
    }

    // The material of the line: the row of its title, added when none has it.
    qint64 material()
    {
        const QString table = sun ? QStringLiteral("ProductsHliou_Aylh") : QStringLiteral("ProductsSkeletoi_Aylh");
        const QString key = sun ? QStringLiteral("Hliou_Aylh_id") : QStringLiteral("Skeletoi_Aylh_id");
        const QString titleColumn = sun ? QStringLiteral("Hliou_Aylh_Title") : QStringLiteral("Skeletoi_Aylh_title");
        const Binds b{{QStringLiteral("t"), v("material")}};
        // MIN always returns one row, null when no title fits, so the null test decides about
        // adding. With duplicate titles the lowest id is used.
        const QVariant id = ctx.scalar(QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %3 = :t").arg(key, table, titleColumn), b);
        if (!id.isNull())
            return id.toLongLong();
        return ctx.scalar(QStringLiteral("INSERT INTO %1 (%2) VALUES (:t) RETURNING %3").arg(table, titleColumn, key), b).toLongLong();
    }

    // The one path for direct updates of a product. Each call marks the row for synchronising and
    // raises its version by one, which is why an empty list must return early. The bind names pid
    // and pc are taken here and must not be used by callers.
    void write(qint64 product, QStringList sets, Binds binds)
    {
        if (sets.isEmpty())
            return;
        sets << QStringLiteral("product_LinkSync = 1") << QStringLiteral("product_RowVersion = product_RowVersion + 1");
        binds.add(QStringLiteral("pid"), product);
        binds.add(QStringLiteral("pc"), company);
        ctx.exec(QStringLiteral("UPDATE Products SET %1 WHERE product_id = :pid AND product_company_id = :pc").arg(sets.join(QStringLiteral(", "))), binds);
    }

    int updateFrame(const QVariantList &row)
    {
        const qint64 product = row.at(0).toLongLong();
        const bool locked = row.at(1).toLongLong() != 0;
        const QString storedBarcode = row.at(3).toString();
        // Comes before the lock test, so a locked product loses the zero as well. Just one zero
        // goes: "0123" becomes "123".
        if (m.has(DropZeroOnFound) && storedBarcode.startsWith(QLatin1Char('0')))
            write(product, {QStringLiteral("Product_SupplierBarCode = :sb")}, {{QStringLiteral("sb"), storedBarcode.mid(1)}});
        // From here on a locked product is left alone, and its line still counts as taken.
        if (locked)
            return LineTaken;
        // The comparison uses the price read before any write. A product without a wholesale price
        // counts as changed.
        const bool differs = row.at(2).isNull() || Money::fromVariant(row.at(2)) != wholesale;
        const int type = type_();
        const bool vista = !sun || m.has(SunUsesFrameMarkups);
        QStringList sets;
        Binds binds;
        if (differs)
            sets << QStringLiteral("product_dateofchange = ") + ctx.dialect().today();
        // Type 1 writes both prices and markups, type 2 only the wholesale pair. Any other type
        // writes no price, though a differing one still stamps the date.
        if (type == 1) {
            sets << QStringLiteral("product_priceXodrikhs = :w") << QStringLiteral("product_priceLianikhs = :r") << QStringLiteral("product_markupXodrikhs = :mw")
                 << QStringLiteral("product_markupLianikhs = :mr");
            binds.add(QStringLiteral("r"), retail.toVariant());
            binds.add(QStringLiteral("mr"), Money::fromVariant(vista ? markupVistaR : markupSoleR).toVariant());
        } else if (type == 2) {
            sets << QStringLiteral("product_priceXodrikhs = :w") << QStringLiteral("product_markupXodrikhs = :mw");
        }
        // The wholesale binds are shared by both types and are added only here, because a bind
        // needs its placeholder in the statement.
        if (type == 1 || type == 2) {
            binds.add(QStringLiteral("w"), wholesale.toVariant());
            binds.add(QStringLiteral("mw"), Money::fromVariant(vista ? markupVistaW : markupSoleW).toVariant());
            if (m.has(SunBarcodeOnUpdate) && sun && f.has(QStringLiteral("barcode"))) {
                sets << QStringLiteral("Product_SupplierBarCode = :sb");
                binds.add(QStringLiteral("sb"), v("barcode"));
            }
            if (m.has(RewriteOnPriceUpdate))
                rewriteTexts(sets, binds, false);
        }
        write(product, sets, binds);
        // Retail prices are recalculated only for type 1. The date written afterwards is today
        // when the price differed, else the one read with the row, so an unchanged price keeps its
        // old date.
        if (type == 1) {
            setPrices(product);
            // The price routine stamps the change; the import's rule stands.
            write(product, {QStringLiteral("product_dateofchange = ") + (differs ? ctx.dialect().today() : QStringLiteral(":old"))},
                  differs ? Binds{} : Binds{{QStringLiteral("old"), row.at(4)}});
        }
        // A second statement after the prices, which also moves the product to the line's
        // category.
        if (m.has(RewriteAfterPrice)) {
            QStringList texts;
            Binds tb;
            rewriteTexts(texts, tb, true);
            write(product, texts, tb);
        }
        return LineTaken;
    }

    void rewriteTexts(QStringList &sets, Binds &binds, bool withCategory)
    {
        const QString p = prefix();
        // The bind names begin with n so that they cannot clash with those updateFrame() has
        // already put into the same statement.
        sets << QStringLiteral("product_title = :nt") << QStringLiteral("product_typos = :nty") << p + QStringLiteral("modello = :nmo")
             << p + QStringLiteral("color = :nco") << p + QStringLiteral("megethos = :nsi");
        binds.add(QStringLiteral("nt"), title());
        binds.add(QStringLiteral("nty"), typos(title()));
        binds.add(QStringLiteral("nmo"), v("model"));
        binds.add(QStringLiteral("nco"), v("colour"));
        binds.add(QStringLiteral("nsi"), v("size"));
        if (withCategory) {
            sets << QStringLiteral("product_productcategory_id = :ncat");
            binds.add(QStringLiteral("ncat"), category);
        }
    }

    // A null type becomes 0, which matches neither price update.
    int type_() const { return type.isNull() || !type.isValid() ? 0 : type.toInt(); }

    // ---- contact lenses ----

    int lens()
    {
        // Checked before the lookups, unlike with frames, because no lens line is passed over for
        // its category.
        if (m.keyedByBarcode() && v("barcode").isEmpty())
            return refuse(emptyBarcode());
        if (auto why = lookUp())
            return refuse(*why);
        if (auto why = readCategory(LensCategory))
            return refuse(*why);
        struct Value {
            const char *name;
            // The order matters: the values are picked out by index after the loop.
            Money value;
        } values[] = {{"sphere", {}}, {"cylinder", {}}, {"axis", {}}, {"base", {}}, {"diameter", {}}};
        for (Value &x : values) {
            const QString n = QString::fromLatin1(x.name);
            const std::optional<Money> read = readNumber(f.value(n), f.marks.value(n));
            if (!read)
                return refuse(QStringLiteral("Η τιμή «%1» της γραμμής δεν είναι αριθμός.").arg(f.value(n)));
            x.value = *read;
        }
        const Money sphere = values[0].value, cylinder = values[1].value, base = values[3].value, diameter = values[4].value;
        // The axis is rounded to a whole number before the conversion, so the cast has no fraction
        // to cut off.
        const int axis = int(values[2].value.round(0).toDouble());
        Money addition;
        QString additionText;
        const QString add = f.value(QStringLiteral("addition")).trimmed();
        if (!add.isEmpty()) {
            // An addition that is no number is kept as text and its number stays zero, so a word
            // in that field does not refuse the line.
            if (const std::optional<Money> a = readNumber(add, {}))
                addition = *a;
            else
                additionText = add;
        }
        if (m.has(LensStorePrices))
            if (auto why = readPrices())
                return refuse(*why);
        QVariant water;
        // A blank water content stays null instead of becoming zero, because readNumber() would
        // read it as 0.
        if (m.has(LensStoreWater) && !v("water").trimmed().isEmpty()) {
            const std::optional<Money> w = readNumber(v("water"), {});
            if (!w)
                return refuse(QStringLiteral("Η τιμή «%1» της γραμμής δεν είναι αριθμός.").arg(v("water")));
            water = w->toVariant();
        }
        const QString t = lensTitle(sphere, cylinder, axis, base, diameter, addition, additionText, !m.has(LensTitleOpen));

        // Found by the supplier barcode, or (no barcode) within the lens category.
        const QString byIndex = m.key == Key::LensValues ? QString() : QStringLiteral("+");
        // The plus is left off the category when the search goes by lens values, so an index on it
        // can be used. With a barcode key it is put on, and the barcode leads.
        QStringList where{QStringLiteral("product_company_id = :c"), byIndex + QStringLiteral("product_productcategory_id = :cat"),
                          QStringLiteral("+product_manufacturerType_id = :type")};
        Binds binds{{QStringLiteral("c"), company}, {QStringLiteral("cat"), category}, {QStringLiteral("type"), typeId}};
        // Without a barcode a lens is the same only when all its values agree. The addition's text
        // is compared through COALESCE because an empty one is stored as null further down.
        if (m.key == Key::LensValues) {
            where << QStringLiteral("product_fakoiEpafhs_sphere = :sph") << QStringLiteral("product_fakoiEpafhs_cylinder = :cyl")
                  << QStringLiteral("product_fakoiEpafhs_moires = :ax") << QStringLiteral("product_fakoiEpafhs_kabylothta = :bc")
                  << QStringLiteral("product_fakoiEpafhs_Add = :ad") << QStringLiteral("COALESCE(product_fakoiEpafhs_AddText, '') = :adt")
                  << QStringLiteral("product_fakoiEpafhs_diametros = :di");
            binds.add(QStringLiteral("sph"), sphere.toVariant());
            binds.add(QStringLiteral("cyl"), cylinder.toVariant());
            binds.add(QStringLiteral("ax"), axis);
            binds.add(QStringLiteral("bc"), base.toVariant());
            binds.add(QStringLiteral("ad"), addition.toVariant());
            binds.add(QStringLiteral("adt"), additionText);
            binds.add(QStringLiteral("di"), diameter.toVariant());
        } else {
            keyText(where, binds, QStringLiteral("Product_SupplierBarCode"), QStringLiteral("sb"), v("barcode"));
        }
        const ResultSet found = ctx.select(QStringLiteral("SELECT product_id, product_RowVersion FROM Products WHERE ") + where.join(QStringLiteral(" AND "))
                                               + QStringLiteral(" ORDER BY product_id") + ctx.dialect().limit(1),
                                           binds);
        // These values serve both the rewrite of a found lens and the insert of a new one.
        QVariantMap lensValues{{QStringLiteral("product_title"), t},
                               {QStringLiteral("product_typos"), typos(t)},
                               {QStringLiteral("product_fakoiEpafhs_sphere"), sphere.toVariant()},
                               {QStringLiteral("product_fakoiEpafhs_cylinder"), cylinder.toVariant()},
                               {QStringLiteral("product_fakoiEpafhs_moires"), axis},
                               {QStringLiteral("product_fakoiEpafhs_kabylothta"), base.toVariant()},
                               {QStringLiteral("product_fakoiEpafhs_diametros"), diameter.toVariant()},
                               {QStringLiteral("product_fakoiEpafhs_Add"), addition.toVariant()},
                               {QStringLiteral("product_fakoiEpafhs_AddText"), additionText.isEmpty() ? QVariant() : QVariant(additionText)}};
        if (found.rowCount() > 0) {
            // By default a lens that exists is left as it is, and the line counts as taken.
            if (!m.has(LensRewriteFound))
                return LineTaken;
            // Rewritten from the line through the card's store; the retail price stays.
            lensValues.insert(QStringLiteral("product_priceXodrikhs"), wholesale.toVariant());
            lensValues.insert(QStringLiteral("product_vatstate_id"), vat > 0 ? QVariant(vat) : QVariant());
            lensValues.insert(QStringLiteral("product_measures_id"), 1);
            lensValues.insert(QStringLiteral("product_info"), QString());
            lensValues.insert(QStringLiteral("product_productcategory_id"), category);
            lensValues.insert(QStringLiteral("product_manufacturer_id"), manufacturer);
            lensValues.insert(QStringLiteral("product_manufacturerType_id"), typeId);
            lensValues.insert(QStringLiteral("product_supplier_id"), supplier > 0 ? QVariant(supplier) : QVariant());
            // Goes through the same store as a new product, but with the found id and the version
            // read by the search.
            const ProcResult r = proc::PostProduct(ctx, {.User_id = user, .Company_id = company, .Product_id = found.rows.at(0).at(0).toLongLong(),
                                                          .RowVersion = found.rows.at(0).at(1).toLongLong(), .Values = lensValues,
                                                          .New_Product_id = {}, .New_RowVersion = {}});
            return r.returnValue == products::PostResult::Stored ? LineTaken : refuse(postRefusal());
        }
        std::optional<QString> code;
        if (m.has(LensCodeFromLine))
            code = v("code").trimmed();
        else
            code = take("CodeForNewProduct");
        // The number is drawn before the member's flag is looked at, so the line needs a working
        // series even when its own barcode replaces the number below.
        std::optional<QString> barcode = take("BarCodeForNewProduct");
        if (!code || !barcode)
            return refuse(QStringLiteral("Η αρίθμηση των νέων ειδών (CodeForNewProduct, BarCodeForNewProduct) δεν έδωσε κωδικό."));
        if (m.has(LensBarcodeIsProductBarcode))
            barcode = v("barcode");
        lensValues.insert(QStringLiteral("product_code"), *code);
        lensValues.insert(QStringLiteral("Product_BarCode"), *barcode);
        if (m.has(LensStoreBarcode))
            lensValues.insert(QStringLiteral("Product_SupplierBarCode"), v("barcode"));
        // A member that does not store prices gets explicit zeros, and a new lens has zero markups
        // in either case.
        lensValues.insert(QStringLiteral("product_priceLianikhs"), m.has(LensStorePrices) ? retail.toVariant() : Money().toVariant());
        lensValues.insert(QStringLiteral("product_priceXodrikhs"), m.has(LensStorePrices) ? wholesale.toVariant() : Money().toVariant());
        lensValues.insert(QStringLiteral("product_markupLianikhs"), Money().toVariant());
        lensValues.insert(QStringLiteral("product_markupXodrikhs"), Money().toVariant());
        if (m.has(LensStoreWater))
            lensValues.insert(QStringLiteral("product_fakoiEpafhs_water"), water);
        return post(lensValues) > 0 ? LineTaken : refuse(postRefusal());
    }

    // The order is fixed: the ids come first because the lookups use them, then the line is cut,
    // then the member's shape function may adjust the fields, and only then are they read.
    int run()
    {
        user = ctx.integer(QStringLiteral("@User_id"));
        company = ctx.integer(QStringLiteral("@Company_id"));
        type = ctx.param(QStringLiteral("@Type"));
        // The reason is cleared at the start, so a line that is taken returns an empty one.
        ctx.setOutput(QStringLiteral("@Reason"), QString());
        if (!m.layout)
            return refuse(missingLayout());
        if (auto why = cutLine(QString::fromUtf8(m.layout), ctx.text(QStringLiteral("@Line")), f))
            return refuse(*why);
        if (m.shape)
            m.shape(f);
        return m.lens ? lens() : frame();
    }
};

// Each member under its own procedure name, with the one parameter list and right.
struct Registrations {
    Registrations()
    {
        for (const Member &member : members()) {
            // The lambda keeps this pointer for as long as the procedure stays registered, so
            // members() must return lasting storage. A fresh Line is made for each call, and no
            // state passes from one line to the next.
            const Member *m = &member;
            const QString name = QString::fromLatin1(m->procedure);
            DeclaredRegistrar(Procedure{name, true, proc::CatalogueLine_args::kv_specs(),
                                        [m](ProcContext &ctx) { return Line(ctx, *m).run(); }},
                              proc::CatalogueLine_args::kv_scope(), __FILE__, __LINE__);
            // The right is declared under the same name as the procedure, so a new member gets
            // both from its one entry in the list.
            declareProcedureRight(name, ProcedureRight{ProcedureRight::Kind::Action, {QStringLiteral("TUlvarSkeletoiImportFromFile_Form/Store")}, {}});
        }
    }
};
// Building this object does the registering, while the program's static objects are set up, so
// members() must already work at that time.
const Registrations registrations;

} // namespace

} // namespace kovira::exchange::catalogue

// The prices "from the stored prices and markups, rounded to whole units" the catalogue
// lines ask for, as the one price routine gives them.
KOVIRA_DEFINE_PROCEDURE(SetProductPrices, true, [](kovira::ProcContext &ctx) {
    using namespace kovira;
    // Only the user and the product come from the caller. The routine's return value is passed on
    // unchanged, and setPrices() hands it back in turn.
    return proc::SetProductPricesAdvanced(ctx, {.User_id = ctx.integer(QStringLiteral("@User_id")), .Product_id = ctx.integer(QStringLiteral("@Product_id")),
                                                .newMarkupLianikhs = {}, .newMarkupXodrikhs = {}, .newPriceLianikhs = {}, .newPriceXodrikhs = {},
                                                .newPlusPriceLianikhs = {}, .newPlusPriceXodrikhs = {}, .StartPrice = 0, .EndPrice = 0,
                                                .Percentage = {}, .Type = 2, .RoundTo = 0, .ToDo = 0})
        .returnValue;
});

namespace {
// Its one write is the price routine's UPDATE that ends it: a line's call needs no savepoint.
[[maybe_unused]] const bool kLinePricesJoinBare = (kovira::joinWithoutSavepoint(QStringLiteral("SetProductPrices")), true);
} // namespace
