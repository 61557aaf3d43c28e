/*
 * Supplies the decisions and database reads behind an order board and keeps no state between
 * calls. Parameter values arrive as QVariants or text, and wholeNumber and colourFromText turn
 * them into typed values or nullopt, so a bad setting switches a feature off. readBoard sorts the
 * rows of two procedure calls into stage tables, while the text, colour and selection functions
 * work on values the caller hands in. boardStorages and orderCheck are separate queries limited to
 * one company.
 */
#include "documents/model/orders/OrderBoard.h"

#include "documents/procedures/browser/BrowserRules.h"
#include "documents/model/browser/VoucherRowsModel.h"
#include "documents/procedures/orders/BoardProcedures.h"

#include "database/IdListMatch.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QHash>
#include <QSet>

namespace kovira::docs::board {

namespace {

std::optional<int> wholeNumber(const QVariant &v)
{
    // Conversion goes through text, so 12 and " 12 " both give 12, while "12.5", blanks and
    // numbers beyond int give nullopt.
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    bool ok = false;
    const int n = v.toString().trimmed().toInt(&ok);
    return ok ? std::optional<int>(n) : std::nullopt;
}

} // namespace

std::optional<QColor> colourFromText(const QString &text)
{
    // Keys are lower case because the lookup lowers the text. Values are 0xRRGGBB, the opposite
    // byte order to the numeric form parsed below.
    static const QHash<QString, QRgb> names{
        {QStringLiteral("clblack"), 0x000000},   {QStringLiteral("clmaroon"), 0x800000},  {QStringLiteral("clgreen"), 0x008000},
        {QStringLiteral("clolive"), 0x808000},   {QStringLiteral("clnavy"), 0x000080},    {QStringLiteral("clpurple"), 0x800080},
        {QStringLiteral("clteal"), 0x008080},    {QStringLiteral("clgray"), 0x808080},    {QStringLiteral("clsilver"), 0xC0C0C0},
        {QStringLiteral("clred"), 0xFF0000},     {QStringLiteral("cllime"), 0x00FF00},    {QStringLiteral("clyellow"), 0xFFFF00},
        {QStringLiteral("clblue"), 0x0000FF},    {QStringLiteral("clfuchsia"), 0xFF00FF}, {QStringLiteral("claqua"), 0x00FFFF},
        {QStringLiteral("clwhite"), 0xFFFFFF},   {QStringLiteral("clmoneygreen"), 0xC0DCC0}, {QStringLiteral("clskyblue"), 0xA6CAF0},
        {QStringLiteral("clcream"), 0xFFFBF0},   {QStringLiteral("clmedgray"), 0xA0A0A4}, {QStringLiteral("clltgray"), 0xC0C0C0},
        {QStringLiteral("cldkgray"), 0x808080}};
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    // fromRgb ignores the alpha byte, so these entries come out opaque although their top byte is
    // zero.
    if (const auto it = names.constFind(t.toLower()); it != names.constEnd())
        return QColor::fromRgb(*it);
    bool ok = false;
    // "$FF" and "255" both give 255; the "$" has to be cut off before the base 16 parse.
    const qint64 n = t.startsWith(u'$') ? t.mid(1).toLongLong(&ok, 16) : t.toLongLong(&ok);
    // Negative numbers name system colours, which have no fixed value here.
    if (!ok || n < 0 || n > 0xFFFFFF)
        return std::nullopt;
    return browser::delphiColor(n);
}

AgeBands AgeBands::read(const std::function<QVariant(const QString &, int)> &value)
{
    AgeBands out;
    for (int i = 0; i < 4; ++i) {
        const QString code = QStringLiteral("OrderExpirationDate%1").arg(i + 1);
        AgeBand &b = out.bands[i];
        const auto from = wholeNumber(value(code, 1));
        // The fourth band has no end, so its colour moves up from column 3 to column 2.
        const auto to = i < 3 ? wholeNumber(value(code, 2)) : std::nullopt;
        const auto colour = colourFromText(value(code, i < 3 ? 3 : 2).toString());
        // A partly filled parameter leaves the band off with its default values, and colourFor
        // then passes over it.
        b.on = from && colour && (i == 3 || to);
        if (b.on) {
            b.from = *from;
            b.to = to;
            b.colour = *colour;
        }
    }
    return out;
}

std::optional<QColor> AgeBands::colourFor(const QVariant &daysOld) const
{
    const auto d = wholeNumber(daysOld);
    if (!d)
        return std::nullopt;
    // The end is exclusive: with bands 0 to 5 and 5 to 10, an age of 5 takes the second colour.
    // Where bands overlap, the lower index wins.
    for (const AgeBand &b : bands)
        if (b.on && *d >= b.from && (!b.to || *d < *b.to))
            return b.colour;
    return std::nullopt;
}

QString daysLateText(const QVariant &daysLate)
{
    // Unreadable text also shows nothing, so "0" is kept for a real number.
    const auto d = wholeNumber(daysLate);
    if (!d)
        return {};
    return QString::number(qMax(0, *d));
}

QString refreshPeriodMessage()
{
    return QStringLiteral("Η #Τιμή 2 της παραμέτρου Orders4Main δεν έχει οριστεί σωστά.\r\nΠρέπει να περιέχει μόνο ακέραιους αριθμούς και να είναι από %1 και πάνω.")
        .arg(MinRefreshMinutes);
}

RefreshPeriod refreshPeriod(const QVariant &value)
{
    RefreshPeriod p;
    // The text is not trimmed here, so a value of spaces fails toInt below and brings the message
    // instead of staying silent.
    if (value.isNull() || !value.isValid() || value.toString().isEmpty())
        return p;
    bool ok = false;
    const int n = value.toString().trimmed().toInt(&ok);
    // The countdown holds minutes within one hour.
    if (!ok || n < MinRefreshMinutes || n >= 60) {
        p.message = refreshPeriodMessage();
        return p;
    }
    p.start = true;
    p.minutes = n;
    return p;
}

bool editEnabled(bool previous, const QString &editSales, const QString &alwaysCodes, const QString &code)
{
    return browser::editAllowed(previous, editSales, alwaysCodes, code);
}

SmsSelection smsSelection(const QList<SmsRow> &selected)
{
    SmsSelection out;
    QSet<QString> seen;
    QStringList statics, vouchers;
    for (const SmsRow &r : selected) {
        // Flagged rows leave before their id is recorded, so they do not block a later unflagged
        // row with the same static id.
        if (!r.smsFlag.isNull() && r.smsFlag.toBool()) {
            out.dropped << r.row;
            continue;
        }
        // The row is kept before the duplicate test: static ids 12, 12, 15 keep three rows
        // selected but give "12,15".
        out.kept << r.row;
        const QString id = r.staticId.toString();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        statics << id;
        // Added together with the static id, so both lists have the same length and order; the
        // document id is that of the first kept row.
        vouchers << r.voucherId.toString();
    }
    out.staticIds = statics.join(u',');
    out.voucherIds = vouchers.join(u',');
    return out;
}

BoardRows readBoard(Database &db, const Filters &f)
{
    BoardRows out;
    // Type 0 fills the orders and type 1 the lines, with the same filters, so both tables describe
    // the same selection.
    for (int type = 0; type < 2; ++type) {
        const ProcResult r = proc::Vouchers_CustomerOrdersView4Main(
            db, {.User_id = f.user, .Company_id = f.company, .Date1 = QDateTime(QDate(2010, 1, 1), QTime(0, 0)), .Date2 = QDateTime(QDate(2222, 1, 1), QTime(0, 0)),
                 .Shop_ID = f.shop, .Customer_ID = f.customer, .Product_ID = f.product, .Product_Category_ID = f.category, .voucher_order4main = QString(),
                 .Type = type});
        const ResultSet &all = r.resultSet(0);
        auto &target = type == 0 ? out.orders : out.lines;
        const int stage = all.column(QStringLiteral("voucher_order4main"));
        // Each stage gets the columns even when no row falls in it, so column lookups work on an
        // empty stage.
        for (ResultSet &s : target)
            s.columns = all.columns;
        for (const QVariantList &row : all.rows) {
            // A missing stage column or a null stage counts as stage 0; a number outside 0 to 2
            // drops the row.
            const int n = stage >= 0 ? row.at(stage).toInt() : 0;
            if (n >= 0 && n < Stages)
                target[n].rows << row;
        }
    }
    return out;
}

QList<QPair<QVariant, QString>> boardStorages(Database &db, qint64 company, const QString &shops)
{
    QString list = shops;
    // "(3, 5)" becomes "3,5" before validation.
    list.remove(u' ');
    list.remove(u'(');
    list.remove(u')');
    QList<QPair<QVariant, QString>> out;
    // An empty or rejected list gives no storages and runs no query.
    if (!IdList::isValid(list) || list.isEmpty())
        return out;
    QSqlQuery &q = db.exec(QStringLiteral("SELECT storage_shop_id, storage_title FROM ShopsStorages WHERE storage_Company_ID = :c AND %1"
                                          " ORDER BY storage_title, storage_ID")
                               .arg(inIdList(db.dialect(), QStringLiteral("storage_shop_id"), QStringLiteral(":shops"))),
                           {{QStringLiteral("c"), company}, {QStringLiteral("shops"), list}});
    while (q.next())
        out << qMakePair(QVariant(q.value(0).toLongLong()), q.value(1).toString());
    // q refers to a query held elsewhere, so leaving this scope would not release its result;
    // finish does.
    q.finish();
    return out;
}

std::optional<qint64> orderCheck(Database &db, qint64 company, qint64 voucherId)
{
    QSqlQuery &q = db.exec(QStringLiteral("SELECT Voucher_id, voucher_vouchercode_id FROM Vouchers WHERE Voucher_id = :v AND Voucher_Company_ID = :c"),
                           {{QStringLiteral("v"), voucherId}, {QStringLiteral("c"), company}});
    std::optional<qint64> out;
    // An order whose code id is null gives 0, which still tells it apart from nullopt for no
    // matching row.
    if (q.next())
        out = q.value(1).toLongLong();
    q.finish();
    return out;
}

} // namespace kovira::docs::board
