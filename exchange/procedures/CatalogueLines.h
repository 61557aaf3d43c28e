#pragma once

// Supplier catalogue lines: one line of a frame, sunglass or contact-lens supplier's file
// turned into a product, or the prices of the product it stands for updated. Every supplier
// kind is a descriptor (CatalogueMembers.cpp) run by one engine; each is registered under its
// procedure name with the parameters below.
#include "core/types/Money.h"
#include "database/ProcedureDecl.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// The parameters every catalogue line procedure takes (`LUXOTTICA_ImportProducts` …). Returns
// 1 for a line taken or passed over, -1 for a refused one with its reason in @Reason.
KOVIRA_DECLARE_PROCEDURE(CatalogueLine, Company,
                         (User_id, required, Int, ActingUser),
                         (Company_id, required, Int, Company),
                         (Line, required, QString, None),
                         (Type, in, Int, None, QVariant()),
                         (Reason, out, QString, None))
// A product's prices from its stored prices and markups, rounded to whole units.
KOVIRA_DECLARE_PROCEDURE(SetProductPrices, Company,
                         (User_id, required, Int, ActingUser),
                         (Product_id, required, Int, Product))

namespace kovira::exchange::catalogue {

inline constexpr int LineTaken = 1;
inline constexpr int LineRefused = -1;

// ---- the cutter -----------------------------------------------------------------------

// Characters `from`..`to` (1-based, both included) of a fixed-width line; short lines give
// what they have.
QString fixed(const QString &line, int from, int to);
// The text with `ch` put in so that it stands at 1-based `position` (appended to a shorter text).
QString putAt(const QString &text, QChar ch, int position);
// The pieces between the delimiters, numbered from 1; a missing piece is empty.
QString piece(const QString &text, const QString &delimiter, int number);

// The marks of one field, as a layout writes them after its colon: s (all blanks removed),
// t (trimmed), r (trailing blanks cut), € (euro sign and blanks removed from a price),
// k (points removed, then as €), 0 (an empty price is 0), pN (a point put as the Nth
// character; p-2 before the last two), w (an empty retail price is the wholesale one),
// H/T (a lens value in hundredths/tenths), N (stored negative).
struct Marks {
    bool s = false, t = false, r = false, euro = false, points = false, zero = false, hundredths = false, tenths = false,
         negative = false, wholesale = false;
    std::optional<int> point;
    static Marks parse(const QString &text);
    QString apply(const QString &text) const; // the text marks (s, t, r)
};

// A price as the layouts read it: comma as the point, two decimals; nullopt when it is not a
// number (an empty one without the 0 mark included).
std::optional<Money> readPrice(QString text, const Marks &marks);
// A lens value: empty gives 0; comma or point; scaled by the H or T mark; nullopt when not a number.
std::optional<Money> readNumber(QString text, const Marks &marks);

// A TAB line cut field by field: field k is the text before the next TAB of what remains, and
// after each field only the next 500 characters are kept.
class TabCutter {
public:
    explicit TabCutter(const QString &line) : m_rest(line) {}
    // The next field; nullopt when no TAB follows (the line has too few fields).
    std::optional<QString> next();
    bool hasTab() const { return m_rest.contains(QLatin1Char('\t')); }
    QString rest() const { return m_rest; }

private:
    QString m_rest;
};

// What a layout gives of one line, by field name (type, model, colour, size, barcode,
// category, barcode2, material, position, wholesale, retail, price, code, sign, sphere,
// cylinder, axis, base, diameter, addition, water, or a raw slot a/b/c of a member's shaping).
struct LineFields {
    QHash<QString, QString> text;
    QHash<QString, Marks> marks;
    QString value(const QString &name) const { return text.value(name); }
    void set(const QString &name, const QString &v) { text.insert(name, v); }
    bool has(const QString &name) const { return text.contains(name); }
};

// Cuts `line` by a layout: "tab:" then the fields in order, separated by commas, each
// name[:marks], "-" for an ignored field, the last one written "*name" for the rest; or
// "fixed:" then name@from-to[:marks] items. Returns the reason of a line it cannot cut.
std::optional<QString> cutLine(const QString &layout, const QString &line, LineFields &out);

// ---- the members ----------------------------------------------------------------------

enum class Match { Equals, Begins, Contains };
enum class Key {
    CtBarcode,        // category, type and supplier barcode
    BarcodeAlone,     // supplier barcode, any category and type
    CtModelColourSize,
    CtModelColour,
    ZeroBarcode,      // a frame by ct and the barcode with or without a leading "0"; a sunglass by category and that barcode
    CtModelColourSize0, // as CtModelColourSize, a stored empty size counting as "0"
    CtModelColourTitlePosition,
    LensValues,       // category 2, the type and every lens value
};
enum class SunMarkups { Sole, Vista, None };
// The members' own rules ("Other"), as named hooks.
enum Hook : unsigned {
    SkipOtherCategory = 1u << 0,    // a category value neither sun nor frame: 1, nothing stored
    DropZeroOnFound = 1u << 1,      // a found product's supplier barcode loses a leading "0"
    SunUsesFrameMarkups = 1u << 2,  // sunglass updates take the frame markups
    RewriteAfterPrice = 1u << 3,    // found and unlocked: title, description, model, colour, size, category from the line
    RewriteOnPriceUpdate = 1u << 4, // @Type 1 and 2 also rewrite title, description, model, colour, size
    SunBarcodeOnUpdate = 1u << 5,   // sunglass price updates store the line's supplier barcode
    StorePosition = 1u << 6,        // a new product keeps the line's position
    StoreBarcode2 = 1u << 7,        // a new product keeps the second barcode
    StoreMaterial = 1u << 8,        // a new product keeps the material (added when unknown)
    SkipBlankModel = 1u << 9,       // a blank model: 1, nothing stored
    LensBarcodeIsProductBarcode = 1u << 10, // the product barcode is the supplier barcode
    LensCodeFromLine = 1u << 11,    // the product code is the line's; only the barcode numbering is taken
    LensStoreBarcode = 1u << 12,
    LensStorePrices = 1u << 13,
    LensRewriteFound = 1u << 14,    // a found lens is rewritten from the line
    LensTitleOpen = 1u << 15,       // the title has no closing "/"
    LensStoreWater = 1u << 16,
};

struct Member {
    int kind = 0;
    const char *procedure = nullptr;
    const char *manufacturer = nullptr;
    const char *layout = nullptr; // nullptr: no layout, every line refused
    QStringList sun, frame;       // category values
    Match match = Match::Equals;
    Key key = Key::CtBarcode;
    SunMarkups sunMarkups = SunMarkups::None;
    unsigned hooks = 0;
    QStringList skipCategories;                 // values passed over (1, nothing stored)
    std::function<void(LineFields &)> shape;    // a member's own splitting of its fields
    bool lens = false;

    bool has(Hook h) const { return (hooks & h) != 0; }
    bool keyedByBarcode() const { return key == Key::CtBarcode || key == Key::BarcodeAlone || key == Key::ZeroBarcode; }
};

// Every member, frames and sunglasses first, then contact lenses, then the kinds without a layout.
const QList<Member> &members();
const Member *memberOfKind(int kind);

// The title of a lens: sphere/cylinder/axis/base/diameter/addition/ (two decimals with a
// comma, "+" on a sphere or cylinder of 0 or more, the axis whole, the addition's text when it has one).
QString lensTitle(Money sphere, Money cylinder, int axis, Money base, Money diameter, Money addition, const QString &additionText,
                  bool closing = true);

} // namespace kovira::exchange::catalogue
