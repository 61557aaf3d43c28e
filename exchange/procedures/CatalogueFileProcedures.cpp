/*
 * Keeps the history of imported catalogue files as rows of one table. Inserting stamps a row with
 * the acting user and the current day, and deleting first proves that the row belongs to that
 * user's company.
 */
#include "exchange/procedures/CatalogueFileProcedures.h"

#include "reference/procedures/ReferenceScope.h"

#include <QDate>

namespace kovira {

KOVIRA_DEFINE_PROCEDURE(Insert_ImportedFiles, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    // RETURNING hands back the new key from the same statement, so no second query is needed to
    // fill the output.
    const QVariant id = ctx.scalar(QStringLiteral("INSERT INTO ImportedFiles (ImportedFile_user, ImportedFile_path, ImportedFile_dateImported, ImportedFile_Identity)"
                                                  " VALUES (:u, :p, :d, :k) RETURNING ImportedFile_id"),
                                   {{QStringLiteral("u"), user},
                                    {QStringLiteral("p"), ctx.text(QStringLiteral("@ImportedFile_path"))},
                                    {QStringLiteral("d"), QDate::currentDate()},
                                    {QStringLiteral("k"), ctx.integer(QStringLiteral("@ImportedFile_Identity"))}});
    ctx.setOutput(QStringLiteral("@ImportedFile_id"), id);
    return 1;
});

KOVIRA_DEFINE_PROCEDURE(Delete_ImportedFiles, true, [](ProcContext &ctx) {
    // The history row has no company of its own, so the company is reached through the user who
    // wrote it.
    const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
    // Only a row written by a user of the same company.
    const QVariant found = ctx.scalar(QStringLiteral("SELECT ImportedFile_id FROM ImportedFiles JOIN Security_Users ON Security_User_id = ImportedFile_user"
                                                     " WHERE ImportedFile_id = :id AND Security_User_Company_ID = :c"),
                                      {{QStringLiteral("id"), ctx.integer(QStringLiteral("@ImportedFile_id"))}, {QStringLiteral("c"), company}});
    // An id that does not exist and one of another company get the same refusal.
    if (!found.isValid() || found.isNull())
        return ctx.refuse(exchange::ImportedFileUnknown);
    ctx.exec(QStringLiteral("DELETE FROM ImportedFiles WHERE ImportedFile_id = :id"), {{QStringLiteral("id"), found}});
    return 1;
});

} // namespace kovira
