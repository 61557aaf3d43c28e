/*
 * Checks supervisor codes and the raw materials needed by a document's lines. The code check uses
 * the log as its memory: each answer is written there with a fixed opening text, and later calls
 * count those texts to decide whether to compare at all. The material check only reads, and
 * returns the shortages as rows.
 */
#include "documents/procedures/save/ProblemProcedures.h"
#include "core/procedures/LogProcedures.h"
#include "core/procedures/RightsProcedures.h"
#include "database/Dialect.h"
#include "database/Procedure.h"
#include "reference/procedures/ReferenceScope.h"
#include "reference/procedures/tables/TableRules.h"

#include <QDateTime>

namespace kovira {

namespace {

QString s(const char *t) { return QString::fromUtf8(t); }

// These texts are both written to the log and searched for in it. Changing one makes earlier
// entries invisible to the count of wrong codes.
const char *const kWrongPrefix = "Κωδικός εποπτείας: λάθος";
const char *const kRightPrefix = "Κωδικός εποπτείας: αποδεκτός";

// The default branch also words a kind outside 1 to 3, since such a call is logged too.
QString kindText(int kind, qint64 insurer, qint64 group)
{
    switch (kind) {
    case 1:
        return s("αρνητικά υπόλοιπα αποθήκης");
    case 2:
        return s("κανονισμοί ασφαλιστικής %1").arg(insurer);
    default:
        return s("περιορισμοί γκρουπ πελατών %1").arg(group);
    }
}

// Wrong codes of the user after the last accepted one, within the window.
int recentWrongCodes(ProcContext &ctx, qint64 user)
{
    // On SQLite the time is handled as text, so the cutoff is written back in the same format;
    // year-first text of fixed width compares in time order.
    const bool sqlite = ctx.engine() == Engine::SQLite;
    const QVariant now = ctx.scalar(QStringLiteral("SELECT ") + ctx.dialect().now());
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    const QDateTime at = sqlite ? QDateTime::fromString(now.toString(), format) : now.toDateTime();
    // With a window of 15 minutes this goes back 900 seconds: at 12:15 the cutoff is 12:00.
    const QDateTime from = at.addSecs(-60 * docs::SupervisorCodeWindowMinutes);
    const QVariant cutoff = sqlite ? QVariant(from.toString(format)) : QVariant(from);
    // The prefixes hold no LIKE wildcard.
    return ctx.scalar(s("SELECT COUNT(*) FROM Logs w WHERE w.Log_User_id = :u AND w.Log_RealDate >= :from AND w.Log_Description LIKE :wrong"
                        " AND w.Log_id > COALESCE((SELECT MAX(r.Log_id) FROM Logs r WHERE r.Log_User_id = :u2 AND r.Log_Description LIKE :right), 0)"),
                      {{s("u"), user},
                       {s("from"), cutoff},
                       {s("wrong"), s(kWrongPrefix) + u'%'},
                       {s("u2"), user},
                       {s("right"), s(kRightPrefix) + u'%'}})
        .toInt();
}

} // namespace

KOVIRA_DEFINE_PROCEDURE(CheckSupervisorCode, true, [](ProcContext &ctx) -> int {
    const qint64 user = ctx.integer(s("@User_id"));
    const qint64 company = reference::userCompany(ctx, user);
    const int kind = int(ctx.integer(s("@Kind")));
    const qint64 insurer = ctx.integer(s("@Insurance_id"));
    const qint64 group = ctx.integer(s("@CustomerGroup_id"));
    const QString typed = ctx.text(s("@SupervisorCode"));
    // Logs first, then sets the output and the return value to the same status. Every exit goes
    // through here; one that skipped it would leave a wrong code uncounted.
    auto answer = [&](int status, const char *what) {
        proc::InsertLog(ctx, {.User_id = int(user), .Log_Description = s(what) + s(" (") + kindText(kind, insurer, group) + u')'});
        ctx.setOutput(s("@Status"), status);
        return status;
    };
    // An unknown kind is logged with the wrong-code text, so it also uses up an attempt.
    if (kind < 1 || kind > 3)
        return answer(2, kWrongPrefix);
    // The count covers all kinds together. The locked text has neither prefix, so tries made while
    // locked do not prolong it: after wrong codes at 10:00, 10:01, 10:02, 10:03 and 10:04,
    // comparing resumes once the one from 10:00 is over 15 minutes old.
    if (recentWrongCodes(ctx, user) >= docs::SupervisorCodeAttempts)
        return answer(3, "Κωδικός εποπτείας: κλειδωμένος μετά από επανειλημμένα λάθη");
    bool right = false;
    // Empty or overlong input is answered as wrong without reading any stored code.
    if (typed.isEmpty() || typed.size() > 200) {
        right = false;
    } else if (kind == 1) {
        right = proc::CheckCompanyAdminPass(ctx, {.User_id = int(user), .Company_id = int(company), .AdminPass = typed}).returnValue == 1;
    } else {
        const QString stored = kind == 2
            ? ctx.scalar(s("SELECT Insurance_SupervisorCode FROM Insurances WHERE Insurance_id = :i"), {{s("i"), insurer}}).toString()
            : ctx.scalar(s("SELECT CustomerGroup_SupervisorCode FROM CustomersGroups WHERE CustomerGroup_id = :g AND CustomerGroup_company_id = :c"),
                         {{s("g"), group}, {s("c"), company}})
                  .toString();
        right = tables::supervisorAccepts(stored, typed);
    }
    return right ? answer(1, kRightPrefix) : answer(2, kWrongPrefix);
});

// Needs per raw material: the quantity of every line of a product with elements times the
// element's quantity, summed per raw material, against its free stock in the storage (0 when
// it has no row there).
KOVIRA_DEFINE_PROCEDURE(VouchersDetailsTempCheckProduction, false, [](ProcContext &ctx) -> int {
    const Binds b{{s("user"), ctx.integer(s("@User_id"))},
                  {s("key"), ctx.text(s("@Scratch_Key"))},
                  {s("storage"), ctx.integer(s("@ShopStorage_id"))}};
    // Lines of 3 and 4 pieces whose products take 2 and 1 of the same material need 6 + 4 = 10;
    // with 7 free, 3 are missing. Needs are summed before the stock is joined, so lines that each
    // fit alone can still be short together. When several products share a material, the one with
    // the lowest id is shown as the outcome.
    const ResultSet rows = ctx.select(
        s("SELECT o.product_code AS ProductionOutcome, m.product_code AS ProductionPart, n.needed AS QuantityNeeded,"
          " COALESCE(ps.prodStorage_FreeQuantity, 0) AS ProdStorage_freequantity,"
          " n.needed - COALESCE(ps.prodStorage_FreeQuantity, 0) AS QuantityMissing, n.part AS ProductElement_RealProduct_id"
          " FROM (SELECT e.ProductElement_RealProduct_id AS part, MIN(d.voucherdetail_product_id) AS outcome,"
          "        SUM(d.voucherdetail_quantity * e.ProductElement_Quantity) AS needed"
          "       FROM VouchersDetailsTemp d JOIN ProductsElements e ON e.ProductElement_Product_id = d.voucherdetail_product_id"
          "       WHERE d.voucherdetail_user_id = :user AND d.voucherdetail_session = :key AND d.voucherdetail_product_id > 0"
          "       GROUP BY e.ProductElement_RealProduct_id) n"
          " JOIN Products m ON m.product_id = n.part JOIN Products o ON o.product_id = n.outcome"
          " LEFT JOIN ProductsStorages ps ON ps.prodStorage_product_id = n.part AND ps.prodStorage_storage_id = :storage"
          " WHERE n.needed > COALESCE(ps.prodStorage_FreeQuantity, 0) ORDER BY m.product_code, n.part"),
        b);
    // Only shortages pass the query's filter, so a single row is enough for -1; the rows are
    // handed back in both cases.
    const bool short_ = rows.rowCount() > 0;
    ctx.returnRows(rows);
    return short_ ? -1 : 1;
});

} // namespace kovira
