/*
 * Checks the values passed to a procedure against its declared parameters and throws a DbError
 * through refuse at the first one that does not fit. checkParameters gets a Plan from planOf,
 * which holds one Rule per parameter as ruleOf derived it from the type, direction and id kind,
 * and sends each value present to the check its Rule selects. Maps marked as records go field by
 * field to checkField, which follows the column limits instead of a Rule. The checks only look: no
 * value is converted or changed, so the reader still has to convert it. Plans are cached per
 * thread and so need no lock.
 */
#include "database/ParamCheck.h"

#include "core/types/Money.h"
#include "database/ColumnLimits.h"
#include "database/CompanyScope.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <limits>
#include <unordered_map>
#include <vector>

namespace kovira {

namespace {

// What a parameter's value must be, found once per procedure from its declaration.
struct Rule {
    // Skip is the default, so a parameter that ruleOf has no case for passes without its value
    // being looked at.
    enum class Kind { Skip, Int32, Int64, Number, Flag, Text, Date, Record };
    Kind kind = Kind::Skip;
    // Counted in code points, not UTF-16 units; see checkText.
    int length = 0; // Text
};

// The name and the parameter count are kept beside the rules so that planOf can tell whether an
// entry still fits the procedure found at its address.
struct Plan {
    QString name;
    qsizetype params = 0;
    std::vector<Rule> rules; // by parameter position
};

QString bare(const QString &name) { return name.startsWith(u'@') ? name.mid(1) : name; }

// A text that holds a list of ids or codes ("Voucher_IDs", "Barcodes", "Products").
bool holdsList(const QString &name, IdKind kind)
{
    // The declared id kind decides first; the name is consulted only when the kind says nothing
    // about a list.
    if (kind == IdKind::VoucherList || kind == IdKind::VoucherCodeList || kind == IdKind::ShopList)
        return true;
    // Compared in lower case without the "@": "@Voucher_IDs" becomes "voucher_ids", ends with
    // "ids" and gets ListTextLength instead of FreeTextLength. Entries added to the list below
    // must therefore be lower case.
    const QString n = bare(name).toLower();
    static const QStringList lists{QStringLiteral("barcodes"), QStringLiteral("barcodes_problem"), QStringLiteral("barcodes_notinopenvoucher"),
                                   QStringLiteral("products"), QStringLiteral("list"), QStringLiteral("line"), QStringLiteral("vouchercodes_string"),
                                   QStringLiteral("orderxml") /* a web order, as long as the shop made it */};
    return n.endsWith(QLatin1String("ids")) || lists.contains(n);
}

Rule ruleOf(const ParamSpec &spec, IdKind kind)
{
    Rule r;
    // A pure output takes no value from the caller, so it keeps Skip. An InOut parameter goes on
    // and is checked like an input.
    if (spec.direction == ParamSpec::Out)
        return r;
    switch (spec.type) {
    case QMetaType::Int:
    case QMetaType::Short:
    // An unsigned parameter shares the signed 32-bit range, so 3000000000 is refused for it.
    case QMetaType::UInt:
        r.kind = Rule::Kind::Int32;
        break;
    case QMetaType::LongLong:
    case QMetaType::Long:
        r.kind = Rule::Kind::Int64;
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        r.kind = Rule::Kind::Number;
        break;
    case QMetaType::Bool:
        r.kind = Rule::Kind::Flag;
        break;
    case QMetaType::QString:
        r.kind = Rule::Kind::Text;
        r.length = holdsList(spec.name, kind) ? params::ListTextLength : params::FreeTextLength;
        break;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        r.kind = Rule::Kind::Date;
        break;
    case QMetaType::QVariantMap:
        // A map is checked only when the procedure's scope marks the parameter as a Record;
        // otherwise it stays Skip.
        if (kind == IdKind::Record)
            r.kind = Rule::Kind::Record;
        return r;
    default:
        return r;
    }
    // The scratch slot's key feeds the slot columns. Other parameters named as a column are
    // checked by that column when the body writes them (a body may shorten a text first).
    if (r.kind == Rule::Kind::Text && bare(spec.name).compare(QLatin1String("Scratch_Key"), Qt::CaseInsensitive) == 0)
        if (auto c = ColumnLimits::schema().find(QStringLiteral("VouchersDetailsTemp"), QStringLiteral("voucherdetail_session")))
            r.length = c->length;
    return r;
}

const Plan &planOf(const Procedure &proc)
{
    // Keyed by address, which avoids hashing the name on each call. The map keeps its elements in
    // place when it grows, so a returned reference survives plans added later for other
    // procedures.
    thread_local std::unordered_map<const Procedure *, Plan> plans;
    const auto it = plans.find(&proc);
    // An address can come to hold another procedure, so name and parameter count must match too;
    // otherwise the plan is built again and replaces the entry.
    if (it != plans.end() && it->second.params == proc.params.size() && it->second.name == proc.name)
        return it->second;
    Plan plan;
    plan.name = proc.name;
    plan.params = proc.params.size();
    const ProcedureScope *scope = procedureScope(proc.name);
    // One rule is pushed for each parameter, Skip included, so that a rule's index is also its
    // parameter's index. Scope kinds are looked up by the lower-cased name with its "@".
    for (const ParamSpec &p : proc.params)
        plan.rules.push_back(ruleOf(p, scope ? scope->kinds.value(p.name.toLower(), IdKind::None) : IdKind::None));
    return plans[&proc] = std::move(plan);
}

// Does not return, which lets numberOf end in a call to it without a value. 22023 is the SQLSTATE
// for an invalid parameter value.
[[noreturn]] void refuse(const QString &text)
{
    // The text and kind the layer gives a value it refuses when it is written (ColumnLimits),
    // so a caller reads one answer whether the call or its statement refused it.
    throw DbError(DbError::Kind::Statement, text, InvalidParameterRefused, QStringLiteral("22023"));
}

// Bool and Money are left out on purpose of the callers' order of tests: each caller handles those
// two by itself.
bool isNumberType(int type)
{
    switch (type) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isCompound(const QVariant &v)
{
    const int type = v.metaType().id();
    return type == QMetaType::QVariantMap || type == QMetaType::QVariantList || type == QMetaType::QStringList
        || type == QMetaType::QVariantHash;
}

// Null, invalid or an empty text: the parameter is left without a value.
bool isEmptyValue(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return true;
    // Blanks alone count as empty, so "   " passes for a number, a flag or a date. checkText does
    // not use this test, since blanks still take up length.
    return v.metaType().id() == QMetaType::QString && v.toString().trimmed().isEmpty();
}

// The value as a number (a Money, a number, a text of one); refused when it is none.
double numberOf(const QString &field, const QVariant &v)
{
    if (isCompound(v))
        refuse(params::notOneValueText(field));
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toDouble();
    if (isNumberType(v.metaType().id()))
        return v.toDouble();
    if (v.metaType().id() == QMetaType::QString) {
        bool ok = false;
        const QString t = v.toString().trimmed();
        // Money gets the first try at the text, and a plain double parse follows only if it fails.
        // The second parse sets ok afresh, so ok afterwards tells whether either of them
        // succeeded. The result may still be infinite or NaN, which the callers test for.
        const Money m = Money::fromVariant(QVariant(t), &ok);
        const double d = ok ? m.toDouble() : t.toDouble(&ok);
        if (ok)
            return d;
    }
    refuse(ColumnLimits::notANumberText(field, v.toString()));
}

void checkInteger(const QString &field, const QVariant &v, qint64 low, qint64 high)
{
    // A bool stands for 0 or 1, which fits both integer ranges.
    if (isEmptyValue(v) || v.metaType().id() == QMetaType::Bool)
        return;
    const QString shown = v.toString();
    // Whole numbers as they are, before any trip through a double.
    const int type = v.metaType().id();
    bool whole = type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Long || type == QMetaType::Short;
    qint64 n = whole ? v.toLongLong() : 0;
    if (type == QMetaType::ULongLong || type == QMetaType::ULong) {
        // An unsigned value cannot fall below low, so only the upper bound is compared, and as
        // unsigned: turned into qint64 first, a huge value would become negative.
        if (v.toULongLong() > qulonglong(high))
            refuse(ColumnLimits::outOfRangeText(field, shown));
        return;
    }
    if (type == QMetaType::QString) {
        // A text such as "2147483648" is read exactly and refused for Int32. One that is not a
        // plain whole number, such as "12.0", leaves whole false and goes on to numberOf.
        n = v.toString().trimmed().toLongLong(&whole);
    }
    if (whole) {
        if (n < low || n > high)
            refuse(ColumnLimits::outOfRangeText(field, shown));
        return;
    }
    const double d = numberOf(field, v);
    // The order matters: llround has no defined result for NaN or for values beyond 64 bits, so
    // those are turned away first. Fractions are judged after rounding: the double 2147483647.4
    // passes for Int32, while 2147483647.5 rounds to 2147483648 and is refused.
    if (!std::isfinite(d) || std::fabs(d) >= 9.2e18 || std::llround(d) < low || std::llround(d) > high)
        refuse(ColumnLimits::outOfRangeText(field, shown));
}

void checkNumber(const QString &field, const QVariant &v)
{
    if (isEmptyValue(v) || v.metaType().id() == QMetaType::Bool)
        return;
    const double d = numberOf(field, v);
    // The limit itself is already out of range: 9e14 is refused.
    if (!std::isfinite(d) || std::fabs(d) >= params::NumberLimit)
        refuse(ColumnLimits::outOfRangeText(field, v.toString()));
}

void checkFlag(const QString &field, const QVariant &v)
{
    // Any number will do as a flag, not just 0 and 1.
    if (isEmptyValue(v) || v.metaType().id() == QMetaType::Bool || isNumberType(v.metaType().id()))
        return;
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        bool ok = false;
        // Only ok is of interest here: a whole number in a text is accepted whatever its value, so
        // "2" passes and "yes" is refused.
        t.toLongLong(&ok);
        if (ok || t == QLatin1String("true") || t == QLatin1String("false"))
            return;
    }
    refuse(params::notAFlagText(field, v.toString()));
}

void checkText(const QString &field, const QVariant &v, int length)
{
    if (!v.isValid() || v.isNull())
        return;
    if (isCompound(v))
        refuse(params::notOneValueText(field));
    if (v.metaType().id() == QMetaType::QByteArray)
        return;
    const QString t = v.toString();
    // The unit count is never less than the code point count, so the costly conversion runs only
    // when the cheap test fails. With a length of 10000, 6000 emoji take 12000 units but count as
    // 6000 and pass.
    if (t.size() > length && t.toUcs4().size() > length)
        refuse(ColumnLimits::tooLongText(field, length));
    if (t.contains(QChar(0)))
        refuse(ColumnLimits::nulText(field));
}

void checkDay(const QString &field, const QDate &day, const QString &shown)
{
    // Both bounds are included: 9999-12-30 passes and 9999-12-31 does not.
    if (day < params::firstDate() || day > params::lastDate())
        refuse(params::dateOutOfRangeText(field, shown));
}

void checkDate(const QString &field, const QVariant &v)
{
    if (isEmptyValue(v))
        return;
    const int type = v.metaType().id();
    if (type == QMetaType::QDate) {
        if (v.toDate().isValid())
            checkDay(field, v.toDate(), v.toDate().toString(Qt::ISODate));
        return;
    }
    if (type == QMetaType::QDateTime) {
        if (v.toDateTime().isValid())
            checkDay(field, v.toDateTime().date(), v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")));
        return;
    }
    // Tested before the text branch, so that a number is told apart by its type and gets the
    // message made for it.
    if (isNumberType(type) || type == QMetaType::Bool || v.metaType() == QMetaType::fromType<Money>())
        refuse(params::dateAsNumberText(field, v.toString()));
    if (isCompound(v))
        refuse(params::notOneValueText(field));
    const QString t = v.toString().trimmed();
    // A rejected text that parses as a number, say "45000", gets the same answer as a real number;
    // anything else is called an invalid date.
    if (type != QMetaType::QString || !ColumnLimits::isDateText(t)) {
        bool number = false;
        t.toDouble(&number);
        refuse(number ? params::dateAsNumberText(field, t) : ColumnLimits::invalidDateText(field, t));
    }
    // Anchored at the start only, so a time after the day is ignored. The captures are read
    // without testing the match, which relies on isDateText admitting only texts that begin with
    // year, month and day. "2024-3-5 10:00" gives 2024, 3 and 5.
    static const QRegularExpression day(QStringLiteral("^(\\d{4})-(\\d{1,2})-(\\d{1,2})"));
    const auto m = day.match(t);
    checkDay(field, QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt()), t);
}

// A record's field: one value, and what its column holds when a column has its name.
void checkField(const QString &field, const QVariant &v)
{
    // Comes before the column lookup, so a nested list or map is refused even in a field that
    // matches no column.
    if (isCompound(v))
        refuse(params::notOneValueText(field));
    if (isEmptyValue(v))
        return;
    const std::optional<ColumnLimit> c = ColumnLimits::schema().findAnywhere(field);
    if (!c)
        return;
    switch (c->kind) {
    case ColumnLimit::Kind::Date:
    case ColumnLimit::Kind::DateTime:
        // Goes through checkDate rather than ColumnLimits::check, so that a record's dates keep to
        // the same first and last day as date parameters.
        checkDate(field, v);
        return;
    case ColumnLimit::Kind::Any:
    case ColumnLimit::Kind::Text: // its length is the column's when the body writes it (it may shorten it first)
        return;
    default:
        if (auto bad = ColumnLimits::check(v, *c))
            refuse(bad->message());
    }
}

} // namespace

namespace params {

QString dateAsNumberText(const QString &field, const QString &value)
{
    // The value is cut to 40 characters to keep the message short. Passing both texts to one arg
    // call fills the places in a single pass, so a "%2" inside the value stays as it is.
    return QStringLiteral("Η τιμή «%1» του πεδίου %2 είναι αριθμός, όχι ημερομηνία.").arg(value.left(40), field);
}

QString dateOutOfRangeText(const QString &field, const QString &value)
{
    return QStringLiteral("Η ημερομηνία «%1» του πεδίου %2 είναι εκτός ορίων (%3 έως %4).")
        .arg(value.left(40), field, firstDate().toString(QStringLiteral("dd/MM/yyyy")), lastDate().toString(QStringLiteral("dd/MM/yyyy")));
}

QString notOneValueText(const QString &field)
{
    return QStringLiteral("Το πεδίο %1 δέχεται μία τιμή, όχι λίστα ή πίνακα τιμών.").arg(field);
}

QString notAFlagText(const QString &field, const QString &value)
{
    return QStringLiteral("Η τιμή «%1» του πεδίου %2 δεν είναι ναι ή όχι.").arg(value.left(40), field);
}

} // namespace params

void checkParameters(const Procedure &procedure, const QVariantMap &values)
{
    const Plan &plan = planOf(procedure);
    for (qsizetype i = 0; i < plan.params; ++i) {
        // Safe to index by i because planOf has matched the plan's count with the procedure's
        // parameters.
        const Rule &rule = plan.rules[size_t(i)];
        if (rule.kind == Rule::Kind::Skip)
            continue;
        const ParamSpec &spec = procedure.params.at(i);
        const auto found = values.constFind(spec.name);
        // A parameter the caller left out is passed over, even a required one; names in values
        // that match no parameter are not noticed here.
        if (found == values.cend())
            continue;
        const QVariant &v = *found;
        const QString field = bare(spec.name);
        switch (rule.kind) {
        case Rule::Kind::Int32:
            checkInteger(field, v, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
            break;
        case Rule::Kind::Int64:
            checkInteger(field, v, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
            break;
        case Rule::Kind::Number:
            checkNumber(field, v);
            break;
        case Rule::Kind::Flag:
            checkFlag(field, v);
            break;
        case Rule::Kind::Text:
            checkText(field, v, rule.length);
            break;
        case Rule::Kind::Date:
            checkDate(field, v);
            break;
        case Rule::Kind::Record: {
            // A null record is let through; toMap then gives an empty map and the loop has nothing
            // to check.
            if (v.isValid() && !v.isNull() && v.metaType().id() != QMetaType::QVariantMap)
                refuse(params::notOneValueText(field));
            const QVariantMap record = v.toMap();
            for (auto it = record.constBegin(); it != record.constEnd(); ++it)
                checkField(it.key(), it.value());
            break;
        }
        case Rule::Kind::Skip:
            break;
        }
    }
}

} // namespace kovira
