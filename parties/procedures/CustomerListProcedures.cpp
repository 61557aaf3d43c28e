// The customer card's lists. The tables have no company column: every call checks that
// the customer, and the row's customer, are of the user's company.
#include "parties/procedures/CustomerListProcedures.h"
#include "parties/procedures/PartyListDescs.h"
#include "parties/procedures/PartyRows.h"
#include "reference/procedures/ReferenceScope.h"

#include <QDateTime>
#include <QRandomGenerator>

namespace kovira::parties {
namespace {

QString s(const char *text) { return QString::fromUtf8(text); }

// The list a generic procedure was asked for; any other name ends the call.
const PartyListDesc &genericList(ProcContext &ctx, const QString &name)
{
    const PartyListDesc *d = partyLists::named(name);
    if (!d || !d->generic())
        ctx.fail(QStringLiteral("Άγνωστη λίστα πελάτη: ") + name);
    return *d;
}

QVariant valueOf(const QVariantMap &values, const QString &field)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

void setValue(QVariantMap &values, const QString &field, const QVariant &value)
{
    for (auto it = values.begin(); it != values.end(); ++it)
        if (it.key().compare(field, Qt::CaseInsensitive) == 0) {
            it.value() = value;
            return;
        }
    values.insert(field, value);
}

bool isEmpty(const QVariant &v) { return v.isNull() || !v.isValid() || v.toString().trimmed().isEmpty(); }

// The next contract number of a kind: the highest whole number given to the kind, plus one.
// Numbers typed as other text do not count.
QString nextContractNumber(ProcContext &ctx, const QVariant &kind)
{
    qint64 highest = 0;
    QSqlQuery &q = ctx.exec(QStringLiteral("SELECT CustomerContract_Number FROM CustomersContracts WHERE CustomerContract_Type_id = :k"),
                            {{QStringLiteral("k"), kind}});
    while (q.next()) {
        bool ok = false;
        const qint64 n = q.value(0).toString().trimmed().toLongLong(&ok);
        if (ok && n > highest)
            highest = n;
    }
    q.finish();
    return QString::number(highest + 1);
}

bool serialTaken(ProcContext &ctx, const QString &serial, qint64 row)
{
    return ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersProducts WHERE CustomerProduct_serialNo = :s AND CustomerProduct_id <> :id"),
                      {{QStringLiteral("s"), serial}, {QStringLiteral("id"), row}})
               .toLongLong()
           > 0;
}

// Four groups of four digits, each from 1000 to 9998, drawn again while the serial is given.
void drawSerial(ProcContext &ctx, QVariantMap &values, qint64 row)
{
    QRandomGenerator *random = QRandomGenerator::global();
    for (;;) {
        QStringList groups;
        for (int i = 0; i < 4; ++i)
            groups << QString::number(random->bounded(1000, 9999));
        const QString serial = groups.join(u'-');
        if (serialTaken(ctx, serial, row))
            continue;
        for (int i = 0; i < 4; ++i)
            setValue(values, QStringLiteral("CustomerProduct_serial%1").arg(i + 1), groups.at(i));
        setValue(values, QStringLiteral("CustomerProduct_serialNo"), serial);
        return;
    }
}

// The relative's row that names this customer by the reciprocal kind, unless it is there
// already. Returns whether a row was added.
bool addReciprocal(ProcContext &ctx, qint64 party, const QVariantMap &values)
{
    const QVariant kind = valueOf(values, QStringLiteral("CustomerRelative_Relationship_id"));
    const QVariant relative = valueOf(values, QStringLiteral("CustomerRelative_RelativeCustomer_id"));
    if (isEmpty(kind) || isEmpty(relative) || relative.toLongLong() == party)
        return false;
    const QVariant reciprocal = ctx.scalar(QStringLiteral("SELECT Relationship_RelativeRelationship_id FROM relationships WHERE Relationship_id = :k"),
                                           {{QStringLiteral("k"), kind}});
    if (isEmpty(reciprocal))
        return false;
    const Binds b{{QStringLiteral("r"), relative}, {QStringLiteral("p"), party}, {QStringLiteral("k"), reciprocal}};
    if (ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersRelatives WHERE CustomerRelative_Customer_id = :r"
                                  " AND CustomerRelative_RelativeCustomer_id = :p AND CustomerRelative_Relationship_id = :k"),
                   b)
            .toLongLong()
        > 0)
        return false;
    const ResultSet me = ctx.select(QStringLiteral("SELECT Customer_Code, Customer_Firstname, Customer_Lastname FROM Customers WHERE Customer_id = :p"),
                                    {{QStringLiteral("p"), party}});
    if (me.rowCount() == 0)
        return false;
    const QVariant first = me.value(0, QStringLiteral("Customer_Firstname"));
    const QString last = me.value(0, QStringLiteral("Customer_Lastname")).toString();
    Binds ins = b;
    ins.add(QStringLiteral("code"), me.value(0, QStringLiteral("Customer_Code")));
    ins.add(QStringLiteral("name"), first.isNull() ? last : first.toString() + u' ' + last);
    ins.add(QStringLiteral("info"), s("ΔΗΜΙΟΥΡΓΗΘΗΚΕ ΑΥΤΟΜΑΤΑ"));
    ctx.exec(QStringLiteral("INSERT INTO CustomersRelatives (CustomerRelative_Customer_id, CustomerRelative_RelativeCustomer_Code,"
                            " CustomerRelative_RelativeCustomer_Name, CustomerRelative_RelativeCustomer_id, CustomerRelative_Relationship_id,"
                            " CustomerRelative_info) VALUES (:r, :code, :name, :p, :k, :info)"),
             ins);
    return true;
}

// Returns the customer's rows of one list, in the list's order, as the next result set; a
// period (both ends given) or a year (above 0) limits a list that has a date.
void returnListRows(ProcContext &ctx, const PartyListDesc &d, qint64 company, qint64 customer, const QVariant &from, const QVariant &to,
                    qint64 year)
{
    Binds b{{QStringLiteral("id"), customer}, {QStringLiteral("c"), company}};
    QString extra, where;
    if (d.generated == Generated::ContractNumber) {
        // Active from its start to the end of its last day.
        extra = QStringLiteral(", CASE WHEN r.CustomerContract_StartDate <= :today AND r.CustomerContract_EndDate >= :today"
                               " THEN 1 ELSE 0 END AS isActive");
        b.add(QStringLiteral("today"), QDate::currentDate());
    }
    if (!d.dateField.isEmpty()) {
        const QDate first = from.toDate(), last = to.toDate();
        if (!from.isNull() && !to.isNull() && first.isValid() && last.isValid()) {
            where += QStringLiteral(" AND r.%1 >= :from AND r.%1 <= :to").arg(d.dateField);
            b.add(QStringLiteral("from"), first);
            b.add(QStringLiteral("to"), last);
        }
        if (year > 0) {
            where += QStringLiteral(" AND r.%1 >= :y0 AND r.%1 < :y1").arg(d.dateField);
            b.add(QStringLiteral("y0"), QDate(int(year), 1, 1));
            b.add(QStringLiteral("y1"), QDate(int(year) + 1, 1, 1));
        }
    }
    QStringList order;
    for (const QString &o : d.order.split(u','))
        order << QStringLiteral("r.") + o.trimmed();
    ctx.returnRows(QStringLiteral("SELECT r.*%1 FROM %2 r JOIN Customers c ON c.Customer_id = r.%3"
                                  " WHERE r.%3 = :id AND c.Customer_Company_ID = :c%4 ORDER BY %5")
                       .arg(extra, d.table, d.pointer, where, order.join(QStringLiteral(", "))),
                   b);
}

int deleteListRow(ProcContext &ctx, const PartyListDesc &d)
{
    const qint64 id = ctx.integer(d.deleteIdParam);
    if (!rows::partyOfUser(ctx, ctx.integer(QStringLiteral("@User_id")), rows::ownerOf(ctx, d.table, d.key, d.pointer, id)))
        return ctx.refuse(ListNotOwn);
    ctx.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(d.table, d.key), {{QStringLiteral("id"), id}});
    return ListStored;
}

} // namespace
} // namespace kovira::parties

using namespace kovira;
using namespace kovira::parties;

// The customer's rows of one list, in the list's order; a date period or a year limits the
// lists that have a date.
KOVIRA_DEFINE_PROCEDURE(SelectCustomerList, false,
                 [](ProcContext &ctx) {
                     const PartyListDesc &d = genericList(ctx, ctx.text(QStringLiteral("@List")));
                     const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     returnListRows(ctx, d, company, ctx.integer(QStringLiteral("@Customer_id")), ctx.param(QStringLiteral("@Date_From")),
                                    ctx.param(QStringLiteral("@Date_To")), ctx.integer(QStringLiteral("@Year")));
                     return 1;
                 });

// The card's lists together: one company check and one transaction for all of them.
KOVIRA_DEFINE_PROCEDURE(SelectCustomerLists, false,
                 [](ProcContext &ctx) {
                     const qint64 company = reference::userCompany(ctx, ctx.integer(QStringLiteral("@User_id")));
                     const qint64 customer = ctx.integer(QStringLiteral("@Customer_id"));
                     const QVariantList lists = ctx.param(QStringLiteral("@Lists")).toList();
                     // Every name is known before any list is read.
                     QList<const PartyListDesc *> descs;
                     for (const QVariant &entry : lists)
                         descs << &genericList(ctx, valueOf(entry.toMap(), QStringLiteral("List")).toString());
                     for (qsizetype i = 0; i < lists.size(); ++i) {
                         const QVariantMap entry = lists.at(i).toMap();
                         returnListRows(ctx, *descs.at(i), company, customer, valueOf(entry, QStringLiteral("Date_From")),
                                        valueOf(entry, QStringLiteral("Date_To")), valueOf(entry, QStringLiteral("Year")).toLongLong());
                     }
                     return 1;
                 });

// Writes one row of a list: 1 and its key, or a refusal (ListStoreResult) with nothing
// written. @Generate draws the list's generated value: the next contract number of the
// row's kind, a free serial number, or the reciprocal row on the relative's card when
// that card has none; @Generated returns it.
KOVIRA_DEFINE_PROCEDURE(StoreCustomerListRow, true,
                 [](ProcContext &ctx) {
                     const PartyListDesc &d = genericList(ctx, ctx.text(QStringLiteral("@List")));
                     const qint64 user = ctx.integer(QStringLiteral("@User_id"));
                     const qint64 party = ctx.integer(QStringLiteral("@Customer_id"));
                     const qint64 id = ctx.integer(QStringLiteral("@Row_id"));
                     const bool generate = ctx.integer(QStringLiteral("@Generate")) == 1;
                     if (!rows::partyOfUser(ctx, user, party) || (id > 0 && rows::ownerOf(ctx, d.table, d.key, d.pointer, id) != party))
                         return ctx.refuse(ListNotOwn);
                     QVariantMap values;
                     const QVariantMap given = ctx.param(QStringLiteral("@Values")).toMap();
                     for (const QString &f : d.storedFields()) {
                         const QVariant v = valueOf(given, f);
                         if (v.isValid())
                             values.insert(f, v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty() ? QVariant() : v);
                     }
                     for (const QString &f : d.required)
                         if (isEmpty(valueOf(values, f)))
                             return ctx.refuse(ListRequired);
                     if (!d.startField.isEmpty()) {
                         const QDateTime start = valueOf(values, d.startField).toDateTime(), end = valueOf(values, d.endField).toDateTime();
                         // A bare date (midnight) is the day a new row starts with, not an end typed.
                         if (start.isValid() && end.isValid() && end.time() != QTime(0, 0) && end < start)
                             return ctx.refuse(ListEndBeforeStart);
                     }
                     if (!d.branchField.isEmpty()) {
                         const QVariant branch = valueOf(values, d.branchField);
                         if (!isEmpty(branch) && rows::ownerOf(ctx, QStringLiteral("Branches"), QStringLiteral("Branch_id"),
                                                               QStringLiteral("Branch_Customer_id"), branch.toLongLong()) != party)
                             return ctx.refuse(ListNotOwn);
                     }
                     QString generated;
                     switch (d.generated) {
                     case Generated::ContractNumber: {
                         const QVariant kind = valueOf(values, QStringLiteral("CustomerContract_Type_id"));
                         if (generate) {
                             if (isEmpty(kind))
                                 return ctx.refuse(ListNoKind);
                             generated = nextContractNumber(ctx, kind);
                             setValue(values, QStringLiteral("CustomerContract_Number"), generated);
                         }
                         const QVariant number = valueOf(values, QStringLiteral("CustomerContract_Number"));
                         if (!isEmpty(number)
                             && ctx.scalar(QStringLiteral("SELECT COUNT(*) FROM CustomersContracts WHERE CustomerContract_Type_id = :k"
                                                          " AND CustomerContract_Number = :n AND CustomerContract_id <> :id"),
                                           {{QStringLiteral("k"), kind}, {QStringLiteral("n"), number.toString()}, {QStringLiteral("id"), id}})
                                        .toLongLong()
                                    > 0)
                             return ctx.refuse(ListDuplicate);
                         break;
                     }
                     case Generated::Serial: {
                         if (generate) {
                             drawSerial(ctx, values, id);
                             generated = valueOf(values, QStringLiteral("CustomerProduct_serialNo")).toString();
                         } else if (const QVariant serial = valueOf(values, QStringLiteral("CustomerProduct_serialNo"));
                                    !isEmpty(serial) && serialTaken(ctx, serial.toString(), id)) {
                             return ctx.refuse(ListDuplicate);
                         }
                         break;
                     }
                     default:
                         break;
                     }
                     for (const QString &f : d.stampNow)
                         values.insert(f, QDateTime::currentDateTime());
                     for (const QString &f : d.stampUser)
                         values.insert(f, user);
                     if (id <= 0)
                         for (const QString &f : d.stampUserOnInsert)
                             values.insert(f, user);
                     QStringList columns = values.keys();
                     const qint64 key = rows::storeRow(ctx, d.table, d.key, d.pointer, party, id, columns, values);
                     if (d.generated == Generated::Reciprocal && generate)
                         generated = addReciprocal(ctx, party, values) ? QStringLiteral("1") : QStringLiteral("0");
                     ctx.setOutput(QStringLiteral("@New_Row_id"), key);
                     ctx.setOutput(QStringLiteral("@Generated"), generated);
                     return int(ListStored);
                 });

// Each deletes one row whose customer is of the user's company and returns 1; 0 otherwise.
#define KOVIRA_DEFINE_LIST_DELETE(NAME, LIST)                                                                          \
    KOVIRA_DEFINE_PROCEDURE(Delete_##NAME, true, [](ProcContext &ctx) { return deleteListRow(ctx, partyLists::LIST()); });
KOVIRA_DEFINE_LIST_DELETE(CustomerContract, contracts)
KOVIRA_DEFINE_LIST_DELETE(CustomerProduct, products)
KOVIRA_DEFINE_LIST_DELETE(CustomerWork, works)
KOVIRA_DEFINE_LIST_DELETE(CustomerComment, comments)
KOVIRA_DEFINE_LIST_DELETE(CustomerCall, calls)
KOVIRA_DEFINE_LIST_DELETE(CustomerFile, files)
KOVIRA_DEFINE_LIST_DELETE(CustomerAgreement, agreements)
KOVIRA_DEFINE_LIST_DELETE(CustomerRelative, relatives)
#undef KOVIRA_DEFINE_LIST_DELETE
