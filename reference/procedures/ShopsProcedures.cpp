// Deletion of shops, shop groups and storages: refused while anything names the row.
#include "reference/procedures/ReferenceScope.h"

namespace kovira {

using namespace reference;

// 1 deleted (with its untouched per-shop code and kind rows); 0 not a shop of the user's
// company, or storages, users, documents or advanced counters still refer to it.
KOVIRA_PROCEDURE(DeleteShop, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@Shop_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 company = userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     const qint64 id = ctx.integer(QStringLiteral("@Shop_id"));
                     const QVariant owner = ctx.scalar(QStringLiteral("SELECT shop_company_id FROM Shops WHERE shop_id = :id"),
                                                       {{QStringLiteral("id"), id}});
                     // An unknown shop leaves owner invalid. Company 0 is tested on its own,
                     // because a shop row with a null company also reads as 0 and would otherwise
                     // pass as the user's.
                     if (company == 0 || !owner.isValid() || owner.toLongLong() != company)
                         return ctx.refuse(0);
                     const Binds byId{{QStringLiteral("id"), id}};
                     // A counter that moved numbered documents or movements of this shop.
                     const qint64 used =
                         ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM VouchersCodesShops WHERE VoucherCodeShop_Shop_id = :id"
                                                   " AND VoucherCodeShop_number <> 1"),
                                    byId)
                             .toLongLong()
                         + ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM TransactionsShops WHERE TransactionShop_Shop_id = :id"
                                                     " AND TransactionShop_number <> 0"),
                                      byId)
                               .toLongLong();
                     // Document counters start at 1 and movement counters at 0, so each query
                     // above counts the rows that have left their own starting value. One movement
                     // counter at 3 with all document counters at 1 gives 0 + 1, and the shop
                     // stays.
                     if (used > 0)
                         return ctx.refuse(0);
                     // The pattern needs an underscore before shop_id, so the key of Shops does
                     // not match and the shop is not taken for a reference to itself. The two
                     // skipped tables were judged by their counters above and lose their rows
                     // below; any other table with a match blocks the deletion.
                     const QList<Reference> refs = referencesTo(ctx, id, {QStringLiteral("%\\_shop\\_id")},
                                                                {QStringLiteral("voucherscodesshops"), QStringLiteral("transactionsshops")});
                     if (!refs.isEmpty())
                         return ctx.refuse(0);
                     // The rows that name the shop go before the shop itself, so no statement
                     // leaves a counter pointing at a missing shop.
                     ctx.exec(QStringLiteral("DELETE FROM VouchersCodesShops WHERE VoucherCodeShop_Shop_id = :id"), byId);
                     ctx.exec(QStringLiteral("DELETE FROM TransactionsShops WHERE TransactionShop_Shop_id = :id"), byId);
                     ctx.exec(QStringLiteral("DELETE FROM Shops WHERE shop_id = :id"), byId);
                     return 1;
                 });

// 1 deleted; 0 a shop still belongs to the group. Groups are shared by every company.
KOVIRA_PROCEDURE(DeleteShopGroup, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@ShopGroup_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     // With no company on the group to compare, this only makes sure that the user
                     // belongs to one.
                     if (userCompany(ctx, ctx.integer(QStringLiteral("@User_id"))) == 0)
                         return ctx.refuse(0);
                     const qint64 id = ctx.integer(QStringLiteral("@ShopGroup_id"));
                     // Deleting an unknown id would touch no row and still return 1, so the
                     // group's existence is checked first.
                     if (!ctx.scalar(QStringLiteral("SELECT ShopGroup_id FROM ShopsGroups WHERE ShopGroup_id = :id"), {{QStringLiteral("id"), id}})
                              .isValid())
                         return ctx.refuse(0);
                     // A table added later with a column ending in _ShopGroup_id blocks the
                     // deletion without a change here.
                     if (!referencesTo(ctx, id, {QStringLiteral("%\\_shopgroup\\_id")}, {QStringLiteral("shopsgroups")}).isEmpty())
                         return ctx.refuse(0);
                     ctx.exec(QStringLiteral("DELETE FROM ShopsGroups WHERE ShopGroup_id = :id"), {{QStringLiteral("id"), id}});
                     return 1;
                 });

// 1 deleted; 0 not a storage of the user's company, or documents, movements, balances or
// used approval codes name it.
KOVIRA_PROCEDURE(DeleteShopStorage, true,
                 (QList<ParamSpec>{required(QStringLiteral("@User_id"), QMetaType::Int),
                                   required(QStringLiteral("@ShopStorage_id"), QMetaType::Int)}),
                 [](ProcContext &ctx) {
                     const qint64 company = userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     const qint64 id = ctx.integer(QStringLiteral("@ShopStorage_id"));
                     const QVariant owner = ctx.scalar(QStringLiteral("SELECT storage_Company_ID FROM ShopsStorages WHERE storage_ID = :id"),
                                                       {{QStringLiteral("id"), id}});
                     // The same guard as in DeleteShop: an unknown storage, an unknown user and
                     // another company's storage all get the same 0, so the caller learns nothing
                     // about which it was.
                     if (company == 0 || !owner.isValid() || owner.toLongLong() != company)
                         return ctx.refuse(0);
                     // Both spellings are needed: a column ending in _shopstorage_id has no
                     // underscore right before "storage", so the second pattern alone would miss
                     // it. Columns that match both lists are not a concern, since one reference is
                     // enough to refuse.
                     if (!referencesTo(ctx, id, {QStringLiteral("%\\_shopstorage\\_id"), QStringLiteral("%\\_storage\\_id")},
                                       {QStringLiteral("shopsstorages")})
                              .isEmpty())
                         return ctx.refuse(0);
                     // No counter or detail rows have to go first: a storage that any matching
                     // column names has already been refused.
                     ctx.exec(QStringLiteral("DELETE FROM ShopsStorages WHERE storage_ID = :id"), {{QStringLiteral("id"), id}});
                     return 1;
                 });

} // namespace kovira
