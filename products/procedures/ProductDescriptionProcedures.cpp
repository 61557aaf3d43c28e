// The description templates: the fixed rows of `ProductsDescriptions`, of which only the
// order and the active mark change.
#include "database/Procedure.h"
#include "products/procedures/ProductProcedures.h"
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

using namespace products;

// The rows of one type (1 the description, 2 the alternative one) in the order the card
// takes them: by ProductDescription_order, rows of the same order by their key.
KOVIRA_PROCEDURE(SelectProductsDescriptions, false,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@ProductDescription_type"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     if (reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id"))) == 0)
                         return ctx.refuse(DescriptionResult::NoRight);
                     ctx.returnRows(QStringLiteral("SELECT ProductDescription_ID, ProductDescription_type, ProductDescription_order,"
                                                   " ProductDescription_isActive, ProductDescription_Label, ProductDescription_Field"
                                                   " FROM ProductsDescriptions WHERE ProductDescription_type = :t"
                                                   " ORDER BY ProductDescription_order, ProductDescription_ID"),
                                    {{QStringLiteral("t"), ctx.integer(QStringLiteral("@ProductDescription_type"))}});
                     return DescriptionResult::Stored;
                 });

// Stores the order and the active mark of rows of one type, all or none. @Rows maps each
// row's key (as text) to {"order": n, "active": 0/1}. The user must be allowed the
// template editor's menu item; a row of another type, or one no longer there, refuses
// the whole store, as does an order outside 0..MaxOrder.
KOVIRA_PROCEDURE(StoreProductsDescriptions, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@ProductDescription_type"), QMetaType::Int),
                                   required(QStringLiteral("@Rows"), QMetaType::QVariantMap)}),
                 [](ProcContext &ctx) {
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 type = ctx.integer(QStringLiteral("@ProductDescription_type"));
                     if (reference::userCompany(ctx, user) == 0)
                         return ctx.refuse(DescriptionResult::NoRight);
                     const qint64 denied =
                         ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM Security_usersRights ur"
                                                   " JOIN Security_Rights r ON r.Security_Right_id = ur.Security_UserRight_Right_id"
                                                   " WHERE ur.Security_UserRight_User_id = :u AND r.Security_Right_Type = 1"
                                                   " AND LOWER(r.Security_Right_component) = LOWER(:c) AND ur.Security_UserRight_value = 0"),
                                    {{QStringLiteral("u"), user}, {QStringLiteral("c"), productDescriptionMenuItem()}})
                             .toLongLong();
                     if (denied > 0)
                         return ctx.refuse(DescriptionResult::NoRight);
                     if (type != 1 && type != 2)
                         return ctx.refuse(DescriptionResult::NotFound);
                     const QVariantMap rows = ctx.param(QStringLiteral("@Rows")).toMap();
                     for (auto it = rows.constBegin(); it != rows.constEnd(); ++it) {
                         bool okId = false;
                         const qint64 id = it.key().toLongLong(&okId);
                         const QVariantMap v = it.value().toMap();
                         bool okOrder = false;
                         const qint64 order = v.value(QStringLiteral("order")).toLongLong(&okOrder);
                         if (!okId || !okOrder || order < 0 || order > DescriptionResult::MaxOrder || !v.contains(QStringLiteral("active")))
                             return ctx.refuse(DescriptionResult::BadValue);
                         const int active = v.value(QStringLiteral("active")).toBool() ? 1 : 0;
                         const ResultSet changed = ctx.select(
                             QStringLiteral("UPDATE ProductsDescriptions SET ProductDescription_order = :o, ProductDescription_isActive = :a"
                                            " WHERE ProductDescription_ID = :id AND ProductDescription_type = :t RETURNING ProductDescription_ID"),
                             {{QStringLiteral("o"), order}, {QStringLiteral("a"), active}, {QStringLiteral("id"), id}, {QStringLiteral("t"), type}});
                         if (changed.rowCount() == 0)
                             return ctx.refuse(DescriptionResult::NotFound);
                     }
                     return DescriptionResult::Stored;
                 });

} // namespace kovira
