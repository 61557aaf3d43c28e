/*
 * Deletes a numbering template with its segments, or a single segment, and only within the given
 * company. Both paths report 1 or 0 from the affected row count.
 */
#include "reference/model/forms/CodesDelete.h"

#include "database/Database.h"

#include <QSqlQuery>

namespace kovira::reference {

namespace {

int affected(Database &db, const QString &sql, const Binds &binds)
{
    QSqlQuery &q = db.exec(sql, binds);
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

} // namespace

int deleteCode(Database &db, qint64 companyId, qint64 codeId)
{
    int result = 0;
    // The result is reset inside the block, so it reflects only the run that finishes.
    db.transaction(Database::Mode::Write, [&] {
        const Binds binds{{QStringLiteral("id"), codeId}, {QStringLiteral("c"), companyId}};
        result = 0;
        if (db.scalar(QStringLiteral("SELECT COUNT(*) FROM codes WHERE Code_ID = :id AND Code_Company_ID = :c"), binds).toInt() != 1)
            return;
        // This statement has no company condition of its own; the count above has to confirm
        // ownership first.
        affected(db, QStringLiteral("DELETE FROM codesDetails WHERE CodeDetail_Code_ID = :id"), {{QStringLiteral("id"), codeId}});
        result = affected(db, QStringLiteral("DELETE FROM codes WHERE Code_ID = :id AND Code_Company_ID = :c"), binds) == 1 ? 1 : 0;
    });
    return result;
}

// A segment is tied to its company only through its template, hence the subquery.
int deleteCodeDetail(Database &db, qint64 companyId, qint64 detailId)
{
    return affected(db,
                    QStringLiteral("DELETE FROM codesDetails WHERE CodeDetail_ID = :id AND CodeDetail_Code_ID IN"
                                   " (SELECT Code_ID FROM codes WHERE Code_Company_ID = :c)"),
                    {{QStringLiteral("id"), detailId}, {QStringLiteral("c"), companyId}})
                   == 1
               ? 1
               : 0;
}

} // namespace kovira::reference
