// `Return_Code`: numbering code templates and prefix counters.
#include "reference/procedures/NumberingDecl.h"
#include "reference/procedures/Numbering.h"

#include "reference/procedures/ReferenceScope.h"

namespace kovira::reference {

// Computes the closing digit of an EAN-8 or EAN-13 from its 7 or 12 leading digits; other lengths
// and non-digits give nullopt.
std::optional<int> eanCheckDigit(const QString &digits)
{
    if (digits.size() != 7 && digits.size() != 12)
        return std::nullopt;
    int sum = 0;
    // Weights 3 and 1 alternate from the rightmost digit of the body.
    for (int i = 0; i < digits.size(); ++i) {
        const QChar c = digits.at(digits.size() - 1 - i);
        // isDigit() also accepts digits of other scripts, whose code points lie above '9' and
        // would spoil the subtraction below.
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        sum += (c.unicode() - '0') * (i % 2 == 0 ? 3 : 1);
    }
    // For 1234567 the weighted sum is 21+6+15+4+9+2+3 = 60, and the outer remainder turns 10 into
    // 0.
    return (10 - sum % 10) % 10;
}

// Returns the text before the first dash, or an empty string. "AB-12" gives "AB"; "AB.12" gives
// "AB" only with dotFallback. A code that starts with a dash has an empty prefix and so also goes
// on to the dot.
QString codePrefix(const QString &code, bool dotFallback)
{
    const int dash = code.indexOf(u'-');
    QString prefix = dash >= 0 ? code.left(dash) : QString();
    if (prefix.isEmpty() && dotFallback) {
        const int dot = code.indexOf(u'.');
        prefix = dot >= 0 ? code.left(dot) : QString();
    }
    return prefix;
}

namespace {

// The template's segments and, when one of them needs it, the user's shop code; nullopt
// when the template is not the company's.
std::optional<CodeSeries::Template> readTemplate(ProcContext &ctx, qint64 companyId, qint64 userId, qint64 codeId)
{
    // Ownership is checked before the segments are read, because the segment query filters by
    // template id alone.
    const QVariant owner = ctx.scalar(QStringLiteral("SELECT Code_Company_ID FROM codes WHERE Code_ID = :id"), {{QStringLiteral("id"), codeId}});
    if (!owner.isValid() || owner.toLongLong() != companyId)
        return std::nullopt;
    CodeSeries::Template t;
    const ResultSet segments = ctx.select(
        QStringLiteral("SELECT CodeDetail_FieldType, CodeDetail_FieldLength, CodeDetail_FieldChar FROM codesDetails"
                       " WHERE CodeDetail_Code_ID = :id ORDER BY CodeDetail_FieldOrder, CodeDetail_ID"),
        {{QStringLiteral("id"), codeId}});
    // A NULL length becomes 0, which compose() reads as no limit. The type is trimmed for
    // comparison, while the fixed text keeps its spaces because they are part of the code.
    for (const QVariantList &s : segments.rows)
        t.segments << CodeSeries::Segment{s.at(0).toString().trimmed(), s.at(2).toString(), s.at(1).isNull() ? 0 : s.at(1).toInt()};
    for (const CodeSeries::Segment &s : std::as_const(t.segments))
        if (s.type == CodeSegment::shopCode()) {
            // The shop must belong to the same company as the template. When the join finds
            // nothing the shop code stays empty, and compose() then refuses the template.
            t.shopCode = ctx.scalar(QStringLiteral("SELECT s.shop_code FROM Security_Users u JOIN Shops s ON s.shop_id = u.Security_User_shop_id"
                                                   " WHERE u.Security_User_id = :u AND s.shop_company_id = :c"),
                                    {{QStringLiteral("u"), userId}, {QStringLiteral("c"), companyId}})
                             .toString()
                             .trimmed();
            break;
        }
    return t;
}

} // namespace

// Builds the code from left to right without touching the database, so a series can call it
// repeatedly on one loaded template. A segment that cannot be filled makes the whole result
// nullopt.
std::optional<QString> CodeSeries::Template::compose(qint64 number) const
{
    if (segments.isEmpty())
        return std::nullopt;
    QString code;
    for (const Segment &s : segments) {
        QString part;
        if (s.type == CodeSegment::number()) {
            part = QString::number(number);
            // A number wider than its segment would wrap onto codes already given.
            if (s.length > 0 && part.size() > s.length)
                return std::nullopt;
            // With length 4, number 42 becomes 0042, while 10000 was already refused above. Length
            // 0 leaves the number unpadded.
            if (s.length > 0)
                part = part.rightJustified(s.length, u'0');
        } else if (s.type == CodeSegment::numberNoZeros()) {
            part = QString::number(number);
        } else if (s.type == CodeSegment::shopCode()) {
            part = shopCode;
            // An overlong shop code is refused, not cut, since cutting could give two shops the
            // same code.
            if (part.isEmpty() || (s.length > 0 && part.size() > s.length))
                return std::nullopt;
        } else if (s.type == CodeSegment::eanCheckDigit()) {
            // The digit covers just what has been built so far, so the earlier segments must add
            // up to 7 or 12 digits. Segments placed after it are not covered.
            const std::optional<int> digit = eanCheckDigit(code);
            if (!digit)
                return std::nullopt;
            part = QString::number(*digit);
        } else {
            // Fixed text (also the product-category segment, which carries its text).
            part = s.text;
            // Unlike numbers and shop codes, fixed text is shortened to its segment.
            if (s.length > 0 && part.size() > s.length)
                part = part.left(s.length);
        }
        code += part;
    }
    if (code.isEmpty() || code.size() > 200)
        return std::nullopt;
    return code;
}

// Leaves the counter alone. The caller gets nullopt both for a template of another company and for
// a number that does not fit.
std::optional<QString> composeCode(ProcContext &ctx, qint64 companyId, qint64 userId, qint64 codeId, qint64 number)
{
    const std::optional<CodeSeries::Template> t = readTemplate(ctx, companyId, userId, codeId);
    return t ? t->compose(number) : std::nullopt;
}

std::optional<QString> composePrefixCode(const QString &prefix, qint64 number)
{
    // The same limits stand in advance(), so a prefix refused here does not move its counter
    // either.
    if (prefix.trimmed().isEmpty() || prefix.size() > 100)
        return std::nullopt;
    // Four digits are a minimum: "AB" with 7 gives AB-0007, and 12345 stays whole as AB-12345.
    return prefix + u'-' + QString::number(number).rightJustified(4, u'0');
}

// Previews the next code without locking or advancing the counter, so two callers can be shown the
// same code and a later takeCode() may return another. A positive codeId takes precedence over the
// prefix.
std::optional<QString> proposeCode(ProcContext &ctx, qint64 companyId, qint64 userId, qint64 codeId, const QString &prefix)
{
    if (codeId > 0) {
        const QVariant last = ctx.scalar(QStringLiteral("SELECT Code_LastUsed FROM codes WHERE Code_ID = :id AND Code_Company_ID = :c"),
                                         {{QStringLiteral("id"), codeId}, {QStringLiteral("c"), companyId}});
        if (!last.isValid())
            return std::nullopt;
        return composeCode(ctx, companyId, userId, codeId, last.toLongLong() + 1);
    }
    if (prefix.trimmed().isEmpty())
        return std::nullopt;
    const QVariant last = ctx.scalar(QStringLiteral("SELECT CodePrefix_LastUsed FROM codesPrefixes WHERE CodePrefix_Company_ID = :c"
                                                    " AND CodePrefix_BeginWith = :p"),
                                     {{QStringLiteral("c"), companyId}, {QStringLiteral("p"), prefix}});
    // A prefix without a counter row starts at 1.
    return composePrefixCode(prefix, (last.isValid() ? last.toLongLong() : 0) + 1);
}

namespace {

// Counter first: the row is locked for the rest of the transaction before anything else
// reads it, so concurrent writers queue (or retry) instead of reading the same value.
std::optional<qint64> advance(ProcContext &ctx, qint64 companyId, qint64 codeId, const QString &prefix)
{
    if (codeId > 0) {
        // Increment and read are one statement, so the returned number belongs to this
        // transaction. A NULL counter counts as 0 and gives 1; no row returned means the template
        // is not the company's.
        const QVariant n = ctx.scalar(QStringLiteral("UPDATE codes SET Code_LastUsed = COALESCE(Code_LastUsed, 0) + 1"
                                                     " WHERE Code_ID = :id AND Code_Company_ID = :c RETURNING Code_LastUsed"),
                                      {{QStringLiteral("id"), codeId}, {QStringLiteral("c"), companyId}});
        if (!n.isValid())
            return std::nullopt;
        return n.toLongLong();
    }
    if (prefix.trimmed().isEmpty() || prefix.size() > 100)
        return std::nullopt;
    // The first use of a prefix inserts 1 and later uses add 1 through the conflict branch. This
    // relies on a unique constraint over company and prefix, without which ON CONFLICT fails.
    const QVariant n = ctx.scalar(QStringLiteral("INSERT INTO codesPrefixes (CodePrefix_Company_ID, CodePrefix_BeginWith, CodePrefix_LastUsed)"
                                                 " VALUES (:c, :p, 1) ON CONFLICT (CodePrefix_Company_ID, CodePrefix_BeginWith)"
                                                 " DO UPDATE SET CodePrefix_LastUsed = codesPrefixes.CodePrefix_LastUsed + 1"
                                                 " RETURNING CodePrefix_LastUsed"),
                                  {{QStringLiteral("c"), companyId}, {QStringLiteral("p"), prefix}});
    if (!n.isValid())
        return std::nullopt;
    return n.toLongLong();
}

} // namespace

// Moves the counter without composing a code, so it succeeds even when the new number would not
// fit the template.
bool advanceCode(ProcContext &ctx, qint64 companyId, qint64 codeId, const QString &prefix)
{
    return advance(ctx, companyId, codeId, prefix).has_value();
}

// The counter moves before the code is composed. If composing then fails, the number stays used
// unless the caller rolls the transaction back.
std::optional<QString> takeCode(ProcContext &ctx, qint64 companyId, qint64 userId, qint64 codeId, const QString &prefix)
{
    const std::optional<qint64> n = advance(ctx, companyId, codeId, prefix);
    if (!n)
        return std::nullopt;
    return codeId > 0 ? composeCode(ctx, companyId, userId, codeId, *n) : composePrefixCode(prefix, *n);
}

// Starts a run of codes that reads the template once and counts in memory. Call open(), then
// take() for each code, then close(), all in one transaction, because the row lock taken here
// lasts only that long.
std::optional<CodeSeries> CodeSeries::open(ProcContext &ctx, qint64 companyId, qint64 userId, qint64 codeId)
{
    // Locked first, as advance() locks it, and left as it is until close().
    const QVariant last = ctx.scalar(QStringLiteral("UPDATE codes SET Code_LastUsed = Code_LastUsed WHERE Code_ID = :id AND Code_Company_ID = :c"
                                                    " RETURNING COALESCE(Code_LastUsed, 0)"),
                                     {{QStringLiteral("id"), codeId}, {QStringLiteral("c"), companyId}});
    if (!last.isValid())
        return std::nullopt;
    std::optional<Template> t = readTemplate(ctx, companyId, userId, codeId);
    if (!t)
        return std::nullopt;
    CodeSeries series;
    series.m_codeId = codeId;
    series.m_companyId = companyId;
    // Both start at the stored counter; close() compares them to see whether a number was taken.
    series.m_opened = series.m_last = last.toLongLong();
    series.m_template = std::move(*t);
    return series;
}

std::optional<QString> CodeSeries::take()
{
    // The number moves on only after a code was formed, so a failed take() uses nothing up and
    // repeating it fails in the same way.
    const std::optional<QString> code = m_template.compose(m_last + 1);
    if (code)
        ++m_last;
    return code;
}

// Stores the last number taken. Without this call the counter keeps its old value and the next
// series would give the same codes again. Writing an absolute value is correct because the row has
// been locked since open().
void CodeSeries::close(ProcContext &ctx) const
{
    if (m_last == m_opened)
        return;
    ctx.exec(QStringLiteral("UPDATE codes SET Code_LastUsed = :n WHERE Code_ID = :id AND Code_Company_ID = :c"),
             {{QStringLiteral("n"), m_last}, {QStringLiteral("id"), m_codeId}, {QStringLiteral("c"), m_companyId}});
}

} // namespace kovira::reference

namespace kovira {

using namespace reference;

// @Type 0 proposes the next code, 1 advances the counter, 2 takes a code (advances and
// returns the code of the number taken, in this one transaction). @Code is NULL when no
// code could be formed. Acts only on the templates of the user's company.
KOVIRA_DEFINE_PROCEDURE(Return_Code, true,
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 company = userCompany(ctx, user);
                     const qint64 codeId = ctx.integer(QStringLiteral("@Code_id"));
                     // Trimmed here because the functions below look up and store the prefix
                     // exactly as they receive it.
                     const QString prefix = ctx.text(QStringLiteral("@Code_BeginWith")).trimmed();
                     const int type = int(ctx.integer(QStringLiteral("@Type")));
                     const QVariant null(QMetaType(QMetaType::QString));
                     // Set before the first exit, so the early refusals need not set it
                     // themselves.
                     ctx.setOutput(QStringLiteral("@Code"), null);
                     if (company == 0)
                         return ctx.refuse(0);
                     if (type == 1) {
                         if (!advanceCode(ctx, company, codeId, prefix))
                             return ctx.refuse(0);
                         // An empty string, unlike the NULL of a refusal, marks an advance that
                         // succeeded without returning a code.
                         ctx.setOutput(QStringLiteral("@Code"), QString());
                         return 1;
                     }
                     // Types other than 1 and 2 all end up as proposals, not just 0.
                     const std::optional<QString> code =
                         type == 2 ? takeCode(ctx, company, user, codeId, prefix) : proposeCode(ctx, company, user, codeId, prefix);
                     if (!code) {
                         ctx.refuse(0);
                         ctx.setOutput(QStringLiteral("@Code"), null);
                         return 0;
                     }
                     ctx.setOutput(QStringLiteral("@Code"), *code);
                     return 1;
                 });

} // namespace kovira
