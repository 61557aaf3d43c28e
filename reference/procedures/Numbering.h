#pragma once

#include "database/Procedure.h"

#include <QString>

#include <optional>

namespace kovira::reference {

// Numbering code templates (`codes` / `codesDetails`) and the prefix counters. Each
// routine runs inside the caller's transaction, so a procedure that stores a record can
// take its code and advance the counter in the same unit: nothing is reserved unless the
// record is kept, and no two records receive the same code.
namespace CodeSegment {
inline QString text() { return QStringLiteral("Κείμενο"); }
inline QString number() { return QStringLiteral("Αυτόματη Αρίθμηση"); }
inline QString numberNoZeros() { return QStringLiteral("Αυτόματη Αρίθμηση χωρίς 0"); }
inline QString shopCode() { return QStringLiteral("Κωδικός Καταστήματος [Χρήστη]"); }
inline QString eanCheckDigit() { return QStringLiteral("EAN 8/13 Check Digit"); }
} // namespace CodeSegment

// The digit that completes 7 (EAN-8) or 12 (EAN-13) digits; nullopt for anything else.
std::optional<int> eanCheckDigit(const QString &digits);

// The code a template gives for `number`; nullopt when the template is not the company's,
// has no segments, or a segment cannot hold its value.
std::optional<QString> composeCode(ProcContext &ctx, qint64 companyId, qint64 userId, qint64 codeId, qint64 number);
// Prefix mode: "<prefix>-<number, at least 4 digits>"; nullopt for an empty prefix.
std::optional<QString> composePrefixCode(const QString &prefix, qint64 number);

// The next code without advancing anything (`Return_Code` @Type 0).
std::optional<QString> proposeCode(ProcContext &ctx, qint64 companyId, qint64 userId, qint64 codeId, const QString &prefix);
// Advances the counter by one (`Return_Code` @Type 1); false when there is no such template.
bool advanceCode(ProcContext &ctx, qint64 companyId, qint64 codeId, const QString &prefix);
// Advances first and forms the code of the number taken. A nullopt result leaves the
// counter advanced: the caller refuses, which undoes it.
std::optional<QString> takeCode(ProcContext &ctx, qint64 companyId, qint64 userId, qint64 codeId, const QString &prefix);

// The codes of one template taken one after another in one transaction, as takeCode takes
// them: the counter is locked when the series opens, the segments are read once and the
// counter is written once when it closes.
class CodeSeries {
public:
    // Nullopt when there is no such template of the company.
    static std::optional<CodeSeries> open(ProcContext &ctx, qint64 companyId, qint64 userId, qint64 codeId);
    // The next number's code; nullopt when the template cannot form it (the number is not
    // taken, so the next call tries it again).
    std::optional<QString> take();
    // Writes the last number taken; nothing when none was.
    void close(ProcContext &ctx) const;

    struct Segment {
        QString type, text;
        int length = 0;
    };
    struct Template {
        QList<Segment> segments;
        QString shopCode;
        std::optional<QString> compose(qint64 number) const;
    };

private:
    qint64 m_codeId = 0, m_companyId = 0, m_opened = 0, m_last = 0;
    Template m_template;
};

// The prefix the editors pass: the part of a code before its first "-" (and, for the
// customer editor, before the first "." when that is empty).
QString codePrefix(const QString &code, bool dotFallback = false);

} // namespace kovira::reference
