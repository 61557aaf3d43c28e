/*
 * Lists, stores and deletes the image rows of a prescription. The rows hold a location and a
 * remark, while the image files themselves are not touched here. Each procedure first asks
 * mayPrescription for the user's right, and the two that write need "Store". The outcomes are the
 * ImageOutcome values, which callers compare with the return value.
 */
#include "optics/procedures/PrescriptionImages.h"

#include "database/Procedure.h"
#include "optics/model/PrescriptionImages.h"
#include "parties/procedures/CareProcedures.h"

using namespace kovira;
using namespace kovira::optics;

KOVIRA_DEFINE_PROCEDURE(SelectPrescriptionImages, false, [](ProcContext &ctx) {
    const bool allowed = parties::mayPrescription(ctx, ctx.integer(QStringLiteral("@User_id")), QString());
    // The query runs even when the user may not read: "1 = :ok" is then false, and the caller gets
    // a set with the usual columns and no rows.
    ctx.returnRows(QStringLiteral("SELECT CustomerPrescriptionImage_id, CustomerPrescriptionImage_CustomerPrescription_id, CustomerPrescriptionImage_Location,"
                                  " CustomerPrescriptionImage_Info FROM CustomersPrescriptionsImages"
                                  " WHERE CustomerPrescriptionImage_CustomerPrescription_id = :id AND 1 = :ok ORDER BY CustomerPrescriptionImage_id"),
                   {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Prescription_id"))}, {QStringLiteral("ok"), allowed ? 1 : 0}});
    // The return value tells a denied user (0) from a prescription that simply has no images (1),
    // as both give an empty set.
    return allowed ? int(ImageDone) : int(ImageNotFound);
});

KOVIRA_DEFINE_PROCEDURE(StorePrescriptionImage, true, [](ProcContext &ctx) {
    const qint64 user = ctx.integer(QStringLiteral("@User_id"));
    const qint64 prescription = ctx.integer(QStringLiteral("@Prescription_id"));
    const qint64 image = ctx.integer(QStringLiteral("@Image_id"));
    if (!parties::mayPrescription(ctx, user, QStringLiteral("Store")))
        return ctx.refuse(ImageNoRight);
    // An image id above 0 means a change to a stored row, and 0 a new one.
    if (image > 0) {
        const qint64 of = ctx.scalar(QStringLiteral("SELECT CustomerPrescriptionImage_CustomerPrescription_id FROM CustomersPrescriptionsImages"
                                                    " WHERE CustomerPrescriptionImage_id = :i"),
                                     {{QStringLiteral("i"), image}})
                              .toLongLong();
        // An id with no row reads as NULL and so as 0, which differs from a real prescription id.
        // A missing image and one of another prescription are therefore refused alike.
        if (of != prescription)
            return ctx.refuse(ImageNotFound);
        // Only the remark is written, and @Location is ignored on this path, so the row keeps
        // pointing at the file it was created with.
        ctx.exec(QStringLiteral("UPDATE CustomersPrescriptionsImages SET CustomerPrescriptionImage_Info = :t WHERE CustomerPrescriptionImage_id = :i"),
                 {{QStringLiteral("t"), ctx.text(QStringLiteral("@Info"))}, {QStringLiteral("i"), image}});
        ctx.setOutput(QStringLiteral("@New_Image_id"), image);
        return int(ImageDone);
    }
    const QString location = ctx.text(QStringLiteral("@Location"));
    // Checked before the insert because the location is fixed from then on: this is the one place
    // where it enters the table.
    if (!images::isSafeLocation(location))
        return ctx.refuse(ImageBadLocation);
    // RETURNING hands back the new id from the insert itself, so no second query has to find the
    // row.
    const qint64 id = ctx.scalar(QStringLiteral("INSERT INTO CustomersPrescriptionsImages (CustomerPrescriptionImage_CustomerPrescription_id,"
                                                " CustomerPrescriptionImage_Location, CustomerPrescriptionImage_Info) VALUES (:p, :l, :t)"
                                                " RETURNING CustomerPrescriptionImage_id"),
                                 {{QStringLiteral("p"), prescription}, {QStringLiteral("l"), location}, {QStringLiteral("t"), ctx.text(QStringLiteral("@Info"))}})
                         .toLongLong();
    ctx.setOutput(QStringLiteral("@New_Image_id"), id);
    return int(ImageDone);
});

KOVIRA_DEFINE_PROCEDURE(DeletePrescriptionImage, true, [](ProcContext &ctx) {
    // Deleting asks for the same "Store" right as adding or changing an image.
    if (!parties::mayPrescription(ctx, ctx.integer(QStringLiteral("@User_id")), QStringLiteral("Store")))
        return ctx.refuse(ImageNoRight);
    // Removes at most the one row with this id. The location goes with it, so a caller that wants
    // to delete the file needs to have read it before.
    ctx.exec(QStringLiteral("DELETE FROM CustomersPrescriptionsImages WHERE CustomerPrescriptionImage_id = :i"),
             {{QStringLiteral("i"), ctx.integer(QStringLiteral("@Image_id"))}});
    return int(ImageDone);
});

