/*
 * Derives start-up choices from stored parameters: a sales voucher code id picked from a company's
 * configured codes, and the boards to open with the order refresh frequency. The first queries the
 * database itself, while the second works on parameter rows it is given and asks a callback
 * whether a board's item is shown.
 */
#include "app/model/startup/AfterLogin.h"

#include "core/model/session/Session.h"
#include "database/Database.h"

#include <QSqlQuery>

namespace kovira::startup {

int orderVoucherCodeId(Database &db, int companyId)
{
    const QString value = db.scalar(QStringLiteral("SELECT parameter_Value1 FROM Parameters WHERE parameter_company_id = :c"
                                                   " AND parameter_code = 'DefaultSalesOrderVoucherCode_code' ORDER BY parameter_id"),
                                    {{QStringLiteral("c"), companyId}})
                              .toString()
                              .left(10);
    Binds binds{{QStringLiteral("c"), companyId}};
    QStringList names;
    // Each non-blank code gets its own bound placeholder: "12, 15" becomes :k0, :k1 with the
    // values 12 and 15. Numbering by names.size() leaves no gap when a blank part is skipped.
    for (const QString &code : value.split(u',', Qt::SkipEmptyParts)) {
        if (code.trimmed().isEmpty())
            continue;
        const QString name = QStringLiteral("k%1").arg(names.size());
        names << u':' + name;
        binds.add(name, code.trimmed());
    }
    // An empty IN () list is not standard SQL, so stop before building one.
    if (names.isEmpty())
        return 0;
    return db.scalar(QStringLiteral("SELECT vouchercode_id FROM VouchersCodes WHERE vouchercode_company_id = :c AND vouchercode_Type = 1"
                                    " AND vouchercode_code IN (%1) ORDER BY vouchercode_id")
                         .arg(names.join(QStringLiteral(", "))),
                     binds)
        .toInt();
}

// The order board must stay first, because boardsAtStart takes the refresh frequency from the
// first entry.
const QList<StartBoard> &startBoards()
{
    static const QList<StartBoard> boards{
        {QStringLiteral("Orders4Main"), QStringLiteral("Orders4Main_btn")},             // the order board
        {QStringLiteral("Scheduler4Main"), QStringLiteral("Schedule_btn")},             // the appointment calendar
        {QStringLiteral("Endodiakiniseis4Main"), QStringLiteral("VouchersTransfers_btn")}, // transfers expected between stores
    };
    return boards;
}

BoardsAtStart boardsAtStart(const ParameterRows &p, const std::function<bool(const QString &item)> &shown)
{
    BoardsAtStart out;
    // The frequency is taken even when the order board itself does not open.
    const QString orders = startBoards().first().parameter;
    if (p.contains(orders) && !p.isNull(orders, 2))
        out.refreshOrdersFrequency = p.text(orders, 2);
    // Items keep the order of startBoards; without a callback none is listed.
    for (const StartBoard &b : startBoards())
        if (p.contains(b.parameter) && p.text(b.parameter, 1).trimmed() == QLatin1String("1") && shown && shown(b.item))
            out.items << b.item;
    return out;
}

} // namespace kovira::startup
