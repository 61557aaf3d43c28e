/*
 * Turns the panel's criteria into SQL text with bound values, and derives the select list, the
 * grid columns and the editable columns from one column table. The setters only store; condition()
 * renders them and fills the binds. contractsSql() wraps that text in the full query and names the
 * same day bind again, so the query has to run with the binds condition() filled.
 * contractEditTarget() is separate and carries its own binds and scope.
 */
#include "parties/model/ContractIndex.h"

#include "database/Dialect.h"

namespace kovira::parties {

using criteria::Tri;

void ContractCriteria::setType(const QVariant &typeId)
{
    // A null id is stored as an empty QVariant, the "any" state; anything else is normalised to a
    // 64-bit id.
    m_values.setId(QStringLiteral("category"), typeId.isValid() && !typeId.isNull() ? QVariant(typeId.toLongLong()) : QVariant());
}

QString ContractCriteria::setValues(const QString &from, const QString &to)
{
    return m_values.setNumbers(QStringLiteral("creditLimit1"), QStringLiteral("Αξία από"), from, to);
}

// The control names used in these setters are the keys condition() reads the bounds back by, so a
// rename has to be made in both places.
void ContractCriteria::setCreationDays(const QDate &from, const QDate &to) { m_values.setDays(QStringLiteral("CreationDate1"), from, to); }
void ContractCriteria::setStartDays(const QDate &from, const QDate &to) { m_values.setDays(QStringLiteral("StartDate1"), from, to); }
void ContractCriteria::setEndDays(const QDate &from, const QDate &to) { m_values.setDays(QStringLiteral("EndDate1"), from, to); }

QString contractInForce()
{
    // Both places take the same bind name. The outer parentheses are needed because condition()
    // puts NOT in front: without them NOT would reach only the start-day comparison.
    return QStringLiteral("(CustomersContracts.CustomerContract_StartDate <= :%1 AND CustomersContracts.CustomerContract_EndDate >= :%1)")
        .arg(QLatin1String(kContractDay));
}

QString ContractCriteria::condition(const Dialect &d, qint64 company, const QString &visibleShops, const QDate &today, QVariantMap &binds) const
{
    // The day is bound even when the active criterion is grey, because contractsSql() uses it for
    // isActive in every query.
    binds.insert(QLatin1String(kContractDay), today);
    binds.insert(QStringLiteral("ct_company"), company);
    criteria::ConditionBuilder b(d, binds, QStringLiteral("ct"));
    b.add(QStringLiteral("Customers.Customer_Company_ID = :ct_company"));
    // Grey adds nothing, so contracts in force and not in force are both listed.
    if (m_active == Tri::Ticked)
        b.add(contractInForce());
    else if (m_active == Tri::Cleared)
        b.add(QStringLiteral("NOT ") + contractInForce());
    b.flag(QStringLiteral("CustomersContracts.CustomerContract_Copy"), m_copy);
    // The product's "any" is 0 and has to be tested here, while the type's "any" is an empty id
    // handed on as it is.
    if (m_product > 0)
        b.equals(QStringLiteral("CustomersContracts.CustomerContract_Product_id"), m_product);
    b.equals(QStringLiteral("CustomersContracts.CustomerContract_Type_id"), m_values.id(QStringLiteral("category")));
    const auto v = m_values.bounds(QStringLiteral("creditLimit1"));
    b.between(QStringLiteral("CustomersContracts.CustomerContract_Value"), v.first, v.second);
    // Each pair ties a panel control to its contract column; a further day criterion needs a
    // setter and a pair here.
    for (const auto &[control, column] : {std::pair{"CreationDate1", "CustomerContract_CreationDate"}, std::pair{"StartDate1", "CustomerContract_StartDate"},
                                          std::pair{"EndDate1", "CustomerContract_EndDate"}}) {
        const auto r = m_values.bounds(QLatin1String(control));
        b.days(QStringLiteral("CustomersContracts.") + QLatin1String(column), r.first.toDate(), r.second.toDate());
    }
    // The shop is the customer's, as is the company above, so this text works only in a query that
    // joins Customers.
    b.visibleShops(QStringLiteral("Customers.Customer_Shop_id"), visibleShops);
    return b.sql();
}

namespace {

// One column of the index. `field` is at once the grid's field name and either the contract's own
// column or the alias of `expr`, and `editable` also decides whether quick editing may write it.
struct Col {
    const char *field;
    const char *expr; // the select expression, empty for the contract's own column
    const char *caption;
    ColumnType type;
    bool editable;
};

using T = ColumnType;

const QList<Col> &columns()
{
    // The order matters: it is the order of the select list and of the grid, and
    // contractShownColumns() cuts the list at a named column.
    static const QList<Col> cols{
        {"CustomerContract_id", "", "", T::Integer, false},
        {"isActive", "", "Ενεργή", T::Bool, false},
        {"CustomerContract_Copy", "", "Αντίγραφο", T::Bool, true},
        {"CustomerContractType_Title", "ty.CustomerContractType_Title", "Τύπος", T::Text, false},
        {"CustomerContract_Number", "", "Αριθμός", T::Text, true},
        {"CustomerContract_Product_Code", "", "Κωδ. Προϊόντος", T::Text, true},
        {"CustomerContract_Product_Description", "", "Περιγραφή", T::Text, true},
        {"CustomerContract_StartDate", "", "Αρχή", T::Date, true},
        {"CustomerContract_EndDate", "", "Τέλος", T::Date, true},
        {"CustomerContract_Value", "", "Αξία", T::Money, true},
        {"Customer_Code", "Customers.Customer_Code", "Κωδ. Πελάτη", T::Text, false},
        {"Customer_Lastname", "Customers.Customer_Lastname", "Επώνυμο", T::Text, false},
        {"Customer_Firstname", "Customers.Customer_Firstname", "Όνομα", T::Text, false},
        {"CustomerContract_CompanyRepresentative", "", "Εκπρόσωπος Εταιρίας", T::Text, true},
        {"CustomerContract_CustomerRepresentative", "", "Εκπρόσωπος Πελάτη", T::Text, true},
        {"CustomerContract_Hours", "", "Ώρες", T::Decimal, true},
        {"CustomerContract_HoursCompleted", "", "Ώρες Completed", T::Decimal, true},
        {"CustomerContract_PriceForExtraHour", "", "Τιμή extra ώρας", T::Money, true},
        {"CustomerContract_CreationDate", "", "Ημ/νία Καταχώρησης", T::DateTime, true},
        {"Customer_AFM", "Customers.Customer_AFM", "ΑΦΜ", T::Text, false},
        {"Customer_Address", "Customers.Customer_Address", "Διεύθυνση", T::Text, false},
        {"Customer_AddressNumber", "Customers.Customer_AddressNumber", "Αρ. Διευθ.", T::Text, false},
        {"Customer_District", "Customers.Customer_District", "Περιοχή", T::Text, false},
        {"Customer_City", "Customers.Customer_City", "Πόλη", T::Text, false},
        {"Customer_Zipcode", "Customers.Customer_Zipcode", "ΤΚ", T::Text, false},
        {"Customer_Phone1", "Customers.Customer_Phone1", "Τηλέφωνο 1", T::Text, false},
        {"Customer_Phone2", "Customers.Customer_Phone2", "Τηλέφωνο 2", T::Text, false},
        {"Customer_CellPhone", "Customers.Customer_CellPhone", "Κινητό", T::Text, false},
        {"Customer_email", "Customers.Customer_email", "e-mail", T::Text, false},
        {"Customer_Fax", "Customers.Customer_Fax", "FAX", T::Text, false},
        {"CustomerContract_Customer_id", "", "", T::Integer, false},
        {"CustomerContract_Type_id", "", "", T::Integer, false},
        {"CustomerContract_Product_id", "", "", T::Integer, false},
    };
    return cols;
}

} // namespace

QList<GridColumn> contractIndexColumns()
{
    QList<GridColumn> out;
    for (const Col &c : columns()) {
        // Captions are Greek and need UTF-8, while the field names are plain ASCII.
        GridColumn g(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.type);
        g.readOnly = !c.editable;
        if (c.type == T::Money)
            g.decimals = 2;
        // Hours are Decimal, not Money, so they need their two decimals set separately.
        if (g.field == u"CustomerContract_Hours" || g.field == u"CustomerContract_HoursCompleted")
            g.decimals = 2;
        if (g.field == u"CustomerContract_id")
            g.nullable = false;
        out << g;
    }
    return out;
}

QStringList contractShownColumns()
{
    QStringList shown;
    for (const Col &c : columns()) {
        // The shown columns are the captioned ones before this field, twelve from isActive to
        // Customer_Firstname. A captioned column inserted above it in the table becomes shown as
        // well.
        if (QLatin1String(c.field) == u"CustomerContract_CompanyRepresentative")
            break;
        if (*c.caption)
            shown << QLatin1String(c.field);
    }
    return shown;
}

QStringList contractWithdrawnColumns()
{
    // These are the four columns without a caption. The list is kept by hand, so another
    // uncaptioned key in the table has to be added here too.
    return {QStringLiteral("CustomerContract_id"), QStringLiteral("CustomerContract_Customer_id"), QStringLiteral("CustomerContract_Type_id"),
            QStringLiteral("CustomerContract_Product_id")};
}

QString contractsSql(const QString &condition)
{
    QStringList select;
    for (const Col &c : columns()) {
        // isActive is no stored column: it is computed from the same text the criterion uses, so
        // the two cannot drift apart. A missing start or end date cannot make the test true, and
        // the row gets 0.
        if (QLatin1String(c.field) == u"isActive")
            select << QStringLiteral("CASE WHEN ") + contractInForce() + QStringLiteral(" THEN 1 ELSE 0 END AS isActive");
        else if (*c.expr)
            select << QStringLiteral("%1 AS %2").arg(QLatin1String(c.expr), QLatin1String(c.field));
        else
            select << QStringLiteral("CustomersContracts.") + QLatin1String(c.field);
    }
    // The inner join brings in the Customers columns that the condition and the select name. The
    // type is a left join, so a contract without a type still appears, with an empty title. The id
    // at the end gives contracts with the same start day a fixed order.
    return QStringLiteral("SELECT ") + select.join(QStringLiteral(", "))
        + QStringLiteral(" FROM CustomersContracts JOIN Customers ON Customers.Customer_id = CustomersContracts.CustomerContract_Customer_id"
                         " LEFT JOIN CustomersContractsTypes ty ON ty.CustomerContractType_id = CustomersContracts.CustomerContract_Type_id"
                         " WHERE ")
        + condition + QStringLiteral(" ORDER BY CustomersContracts.CustomerContract_StartDate DESC, CustomersContracts.CustomerContract_id");
}

GridEditTarget contractEditTarget(const Dialect &d, qint64 company, const QString &visibleShops)
{
    GridEditTarget t;
    t.table = QStringLiteral("CustomersContracts");
    t.keyField = QStringLiteral("CustomerContract_id");
    // The "ge_" names keep these binds apart from the "ct_" ones of the listing.
    t.binds.insert(QStringLiteral("ge_company"), company);
    criteria::ConditionBuilder shops(d, t.binds, QStringLiteral("ge_shops"));
    shops.visibleShops(QStringLiteral("Customer_Shop_id"), visibleShops);
    // A contract has no company or shop of its own, so the scope goes through its customer: a row
    // whose customer lies outside the company or the visible shops is not matched, even with a
    // valid key.
    t.scope = QStringLiteral("CustomerContract_Customer_id IN (SELECT Customer_id FROM Customers WHERE Customer_Company_ID = :ge_company AND ")
        + shops.sql() + u')';
    // Joined columns and the computed isActive are not editable in the table, so only columns of
    // CustomersContracts reach the write list.
    for (const Col &c : columns())
        if (c.editable)
            t.columns << QLatin1String(c.field);
    return t;
}

} // namespace kovira::parties
