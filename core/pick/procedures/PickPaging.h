#pragma once

// Paging of lookup procedures. A lookup procedure that may return many rows declares
// the two parameters below; the pick dialog then asks for one window of rows at a time
// (in the procedure's own order) instead of the whole result.

#include "database/Procedure.h"

namespace kovira::PickPaging {

inline const QString OffsetParam = QStringLiteral("@Page_Offset");
inline const QString SizeParam = QStringLiteral("@Page_Size");

// Both default to 0: no paging, every row the procedure finds.
inline ParamSpec offsetParam() { return in(OffsetParam, QMetaType::Int, 0); }
inline ParamSpec sizeParam() { return in(SizeParam, QMetaType::Int, 0); }

// True when the procedure takes the paging parameters.
inline bool isPaged(const Procedure &proc)
{
    int found = 0;
    for (const ParamSpec &p : proc.params)
        if (p.name.compare(OffsetParam, Qt::CaseInsensitive) == 0 || p.name.compare(SizeParam, Qt::CaseInsensitive) == 0)
            ++found;
    return found == 2;
}

// " LIMIT n OFFSET m" for the window asked for, empty when no window was asked for. The
// query it ends must be ordered by a unique key so windows neither overlap nor skip.
inline QString limitClause(ProcContext &ctx)
{
    const qint64 size = ctx.integer(SizeParam);
    if (size <= 0)
        return {};
    return ctx.dialect().limit(size, qMax<qint64>(0, ctx.integer(OffsetParam)));
}

} // namespace kovira::PickPaging
