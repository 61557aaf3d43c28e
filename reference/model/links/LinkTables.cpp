/*
 * Describes the link lists and the EDI layout as data and runs the link lists through one generic
 * table class. A spec names the table, key, columns, delete procedure and row check; LinkTable
 * builds its SQL from that and holds the rows in a grid model. Edited and added rows are collected
 * by row number, checked together, then written in one transaction. Column 0 has to be the key,
 * since storing and removing read the id from there. Because row numbers are the identity of
 * pending changes, loading and removing rows must keep that set in step.
 */
#include "reference/model/links/LinkTables.h"

#include "database/Database.h"
#include "database/Procedure.h"
#include "reference/procedures/links/EdiFields.h"

#include <QSqlQuery>

#include <algorithm>

namespace kovira::reference {

namespace {

// The literals hold Greek text, so they are decoded as UTF-8.
QString s(const char *text) { return QString::fromUtf8(text); }

// True only for a code of this company and this family. A null code is refused without a query.
bool codeOfFamily(Database &db, const Scope &scope, int family, const QVariant &code)
{
    return !code.isNull()
           && db.scalar(s("SELECT COUNT(*) FROM VouchersCodes WHERE vouchercode_id = :v AND vouchercode_company_id = :c AND vouchercode_Type = :f"),
                        {{s("v"), code}, {s("c"), scope.companyId}, {s("f"), family}})
                      .toInt()
                  == 1;
}

} // namespace

// Links one document code to another with a type. Both codes have to belong to the family being
// shown, so a sales code cannot be linked to a purchase code.
LinkSpec codeLinksSpec()
{
    LinkSpec spec;
    spec.table = s("VouchersCodesConnect");
    spec.key = s("VoucherCodeConnect_id");
    spec.codeColumn = s("VoucherCodeConnect_VoucherCode_id");
    spec.columns = {GridColumn(s("VoucherCodeConnect_id"), s("ID"), ColumnType::Integer),
                    GridColumn(s("VoucherCodeConnect_VoucherCode_id"), s("Κωδικός Παραστατικού"), ColumnType::Integer),
                    GridColumn(s("VoucherCodeConnect_Type"), s("Τύπος Συνδεόμενου Παραστατικού"), ColumnType::Integer),
                    GridColumn(s("VoucherCodeConnect_VoucherCode_idConnected"), s("Κωδικός Συνδεόμενου Παραστατικού"), ColumnType::Integer)};
    // The key stays in the model, where store and remove need it, but is not shown.
    spec.columns[0].visible = false;
    spec.deleteProcedure = s("Delete_VoucherCodeConnection");
    // The procedure finds the link by its two codes and its type, not by the row id.
    spec.deleteParams = {{s("@VoucherCode_id"), s("VoucherCodeConnect_VoucherCode_id")},
                         {s("@VoucherCode_type"), s("VoucherCodeConnect_Type")},
                         {s("@VoucherCode_idConnected"), s("VoucherCodeConnect_VoucherCode_idConnected")}};
    spec.check = [](Database &db, const Scope &scope, int family, const QVariantMap &row) -> QString {
        if (!codeOfFamily(db, scope, family, row.value(s("VoucherCodeConnect_VoucherCode_id"))))
            return s("Επιλέξτε κωδικό παραστατικού.");
        const int type = row.value(s("VoucherCodeConnect_Type")).toInt();
        // An empty type reads as 0 and is refused here too. The range matches the choices in
        // linkTypeItems.
        if (type < 1 || type > 3)
            return s("Επιλέξτε τύπο συνδεόμενου παραστατικού.");
        if (!codeOfFamily(db, scope, family, row.value(s("VoucherCodeConnect_VoucherCode_idConnected"))))
            return s("Επιλέξτε κωδικό συνδεόμενου παραστατικού.");
        const QVariant id = row.value(s("VoucherCodeConnect_id"));
        // The row's own id is left out of the search, so storing an unchanged link does not clash
        // with itself. A new row uses 0 and is compared with all stored links.
        if (db.scalar(s("SELECT COUNT(*) FROM VouchersCodesConnect WHERE VoucherCodeConnect_VoucherCode_id = :v AND VoucherCodeConnect_Type = :t"
                        " AND VoucherCodeConnect_VoucherCode_idConnected = :o AND VoucherCodeConnect_id <> :id"),
                      {{s("v"), row.value(s("VoucherCodeConnect_VoucherCode_id"))},
                       {s("t"), type},
                       {s("o"), row.value(s("VoucherCodeConnect_VoucherCode_idConnected"))},
                       {s("id"), id.isNull() ? 0 : id.toLongLong()}})
                .toInt()
            > 0)
            return s("Ο συνδυασμός παραστατικών υπάρχει ήδη.");
        return {};
    };
    return spec;
}

// Links a document code to a product category, with an optional VAT category and VAT article.
LinkSpec categoryLinksSpec()
{
    LinkSpec spec;
    spec.table = s("VouchersCodesConnectProductCategories");
    spec.key = s("VoucherCodesConnectProductCategories_id");
    spec.codeColumn = s("VoucherCodesConnectProductCategories_VoucherCode_id");
    spec.columns = {GridColumn(s("VoucherCodesConnectProductCategories_id"), s("ID"), ColumnType::Integer),
                    GridColumn(s("VoucherCodesConnectProductCategories_VoucherCode_id"), s("Κωδικός Παραστατικού"), ColumnType::Integer),
                    GridColumn(s("VoucherCodesConnectProductCategories_ProductCategory_id"), s("Κατηγορία Προϊόντος"), ColumnType::Integer),
                    GridColumn(s("VoucherCodesConnectProductCategories_VatstateBasicType"), s("Κατηγορία ΦΠΑ (1,2,3,10)"), ColumnType::Integer),
                    GridColumn(s("VoucherCodesConnectProductCategories_VatExclude_id"), s("Άρθρο ΦΠΑ"), ColumnType::Integer)};
    spec.columns[0].visible = false;
    spec.deleteProcedure = s("Delete_VoucherCodesConnectionProductCategories");
    // Only the code and the product category are passed, so the VAT columns play no part in
    // choosing what the procedure deletes.
    spec.deleteParams = {{s("@VoucherCode_id"), s("VoucherCodesConnectProductCategories_VoucherCode_id")},
                         {s("@VoucherCode_ProductCategory_id"), s("VoucherCodesConnectProductCategories_ProductCategory_id")}};
    spec.check = [](Database &db, const Scope &scope, int family, const QVariantMap &row) -> QString {
        if (!codeOfFamily(db, scope, family, row.value(s("VoucherCodesConnectProductCategories_VoucherCode_id"))))
            return s("Επιλέξτε κωδικό παραστατικού.");
        const QVariant cat = row.value(s("VoucherCodesConnectProductCategories_ProductCategory_id"));
        // The null test comes first, so an empty cell is refused without asking the database.
        if (cat.isNull()
            || db.scalar(s("SELECT COUNT(*) FROM ProductsCategories WHERE productcategory_id = :p AND productCategory_Company_ID = :c"),
                         {{s("p"), cat}, {s("c"), scope.companyId}})
                       .toInt()
                   != 1)
            return s("Επιλέξτε κατηγορία προϊόντος.");
        // An empty VAT category is kept: such a link finds no VAT state.
        const QVariant basic = row.value(s("VoucherCodesConnectProductCategories_VatstateBasicType"));
        if (!basic.isNull() && !QList<int>{1, 2, 3, 10}.contains(basic.toInt()))
            return s("Η κατηγορία ΦΠΑ πρέπει να είναι 1, 2, 3 ή 10.");
        const QVariant ex = row.value(s("VoucherCodesConnectProductCategories_VatExclude_id"));
        // Null and 0 both stand for no article; any other value has to exist in VatExcludes. That
        // lookup has no company condition.
        if (!ex.isNull() && ex.toLongLong() != 0
            && db.scalar(s("SELECT COUNT(*) FROM VatExcludes WHERE VatExclude_id = :e"), {{s("e"), ex}}).toInt() != 1)
            return s("Το άρθρο ΦΠΑ δεν υπάρχει.");
        return {};
    };
    return spec;
}

TableSpec ediLayoutSpec()
{
    TableSpec spec;
    spec.table = s("EDIVouchers");
    spec.key = s("EDIVoucher_id");
    spec.columns = {GridColumn(s("EDIVoucher_id"), s("ID"), ColumnType::Integer),
                    GridColumn(s("EDIVoucher_EDIVoucherType_id"), s("Τύπος"), ColumnType::Integer),
                    GridColumn(s("EDIVoucher_Order"), s("Σειρά"), ColumnType::Integer),
                    GridColumn(s("EDIVoucher_Select"), s("SQL select")),
                    GridColumn(s("EDIVoucher_SelectAs"), s("Ονομασία πεδίου σε (')"))};
    // Rows are grouped by type, then follow their order number; the id settles equal numbers.
    spec.orderBy = s("EDIVoucher_EDIVoucherType_id, EDIVoucher_Order, EDIVoucher_id");
    spec.deleteProcedure = s("Delete_EDIVoucher");
    spec.deleteKeyParam = s("@EDIVoucher_id");
    return spec;
}

// Needs no database. The select text has to be a key of the fixed EDI vocabulary, so free SQL
// typed into the cell is refused.
QString checkEdiRow(const QVariant &type, const QVariant &select, const QVariant &selectAs)
{
    if (type.isNull() || type.toLongLong() <= 0)
        return s("Επιλέξτε τύπο EDI.");
    if (!edi::ediField(select.toString()))
        return s("Επιλέξτε πεδίο από τη λίστα των πεδίων EDI.");
    if (selectAs.toString().contains(u'\''))
        return s("Η ονομασία πεδίου δεν μπορεί να περιέχει '.");
    return {};
}

LookupItems linkTypeItems()
{
    return {{1, s("Ακύρωση με")}, {2, s("Μετατροπή σε")}, {3, s("Επιστροφή με")}};
}

// These are the same four values the check in categoryLinksSpec accepts; change both together, or
// the list offers a value that storing refuses.
LookupItems vatCategoryItems() { return {{1, s("1")}, {2, s("2")}, {3, s("3")}, {10, s("10")}}; }

LookupItems ediFieldItems()
{
    LookupItems out;
    for (const edi::EdiField &f : edi::ediFields())
        out.append({f.key, f.caption});
    return out;
}

// The model takes its columns from m_spec, not from the spec parameter, which has already been
// moved from. This depends on m_spec being declared before m_model. The model is a child of this
// object and is deleted with it.
LinkTable::LinkTable(Database &db, Scope scope, LinkSpec spec, QObject *parent)
    : QObject(parent), m_db(db), m_scope(std::move(scope)), m_spec(std::move(spec)), m_model(new GridTableModel(m_spec.columns, this))
{
    // An offline session can look at the links but not edit them in the grid.
    m_model->setEditingEnabled(!m_scope.offline);
    m_model->setColumnLocked(0, true);
    // Typed cells arrive here, while setValue and insertRow mark their rows themselves.
    connect(m_model, &GridDataModel::cellEdited, this, [this](int row, const QString &, const QVariant &) { m_dirty.insert(row); });
}

// Reads the rows of the current company and family. setFamily only stores the number, so the list
// changes at the next load.
int LinkTable::load()
{
    QStringList cols;
    // The prefix ties each column to the link table, which is joined with VouchersCodes. The order
    // is that of the spec, so positions in the result match the model's columns.
    for (const GridColumn &c : m_spec.columns)
        cols << QStringLiteral("l.") + c.field;
    QSqlQuery &q = m_db.exec(s("SELECT %1 FROM %2 l JOIN VouchersCodes v ON v.vouchercode_id = l.%3"
                               " WHERE v.vouchercode_company_id = :c AND v.vouchercode_Type = :f ORDER BY l.%4")
                                 .arg(cols.join(s(", ")), m_spec.table, m_spec.codeColumn, m_spec.key),
                             {{s("c"), m_scope.companyId}, {s("f"), m_family}});
    const int n = m_model->load(q);
    // The old numbers point at rows that have been replaced, so pending changes are dropped with
    // them.
    m_dirty.clear();
    return n;
}

// An unknown field or a row out of range gives a null value instead of an error; setValue ignores
// the same cases.
QVariant LinkTable::value(int row, const QString &field) const
{
    const int c = m_model->columnIndex(field);
    return c < 0 || row < 0 || row >= m_model->rowCount() ? QVariant() : m_model->value(row, c);
}

void LinkTable::setValue(int row, const QString &field, const QVariant &value)
{
    const int c = m_model->columnIndex(field);
    if (c < 0 || row < 0 || row >= m_model->rowCount())
        return;
    m_model->setValue(row, c, value);
    m_dirty.insert(row);
}

// Builds the field-to-value map that the spec's check receives.
QVariantMap LinkTable::row(int row) const
{
    QVariantMap m;
    for (const GridColumn &c : m_spec.columns)
        m.insert(c.field, value(row, c.field));
    return m;
}

// Appends a row of nulls and marks it at once, so store checks it even if nothing is ever typed.
// Its null id is what later selects an insert.
int LinkTable::insertRow()
{
    m_model->appendRow(QVariantList(m_spec.columns.size()));
    const int r = m_model->rowCount() - 1;
    m_dirty.insert(r);
    return r;
}

QString LinkTable::store()
{
    QList<int> rows = m_dirty.values();
    // The set has no order; sorting makes the reported error that of the topmost faulty row.
    std::sort(rows.begin(), rows.end());
    // All rows are checked before the transaction opens, so a refused row leaves the table
    // untouched.
    for (int r : std::as_const(rows))
        if (const QString error = m_spec.check(m_db, m_scope, m_family, row(r)); !error.isEmpty())
            return error;
    QHash<int, qint64> newIds;
    m_db.transaction(Database::Mode::Write, [&] {
        // Emptied at the start of the block, so it holds only the ids of the run that finishes.
        newIds.clear();
        for (int r : std::as_const(rows)) {
            Binds binds;
            QStringList cols, values, sets;
            // Starts at 1 to leave out the key. For columns 1 to 3 this yields the values :v1,
            // :v2, :v3 and, for an update, pairs such as field = :v1.
            for (int c = 1; c < m_spec.columns.size(); ++c) {
                const QString name = QStringLiteral("v%1").arg(c);
                cols << m_spec.columns.at(c).field;
                values << u':' + name;
                sets << m_spec.columns.at(c).field + QStringLiteral(" = :") + name;
                binds.add(name, m_model->value(r, c));
            }
            const QVariant id = m_model->value(r, 0);
            if (id.isNull() || id.toLongLong() <= 0) {
                newIds.insert(r, m_db.scalar(s("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                                 .arg(m_spec.table, cols.join(s(", ")), values.join(s(", ")), m_spec.key),
                                             binds)
                                     .toLongLong());
                continue;
            }
            // Only a row whose stored code is of the company may change.
            binds.add(s("row_id"), id);
            binds.add(s("scope_company"), m_scope.companyId);
            // The WHERE clause sees the code as it was before this update, while the new code has
            // already passed the row check. Both therefore have to be of the company.
            QSqlQuery &q = m_db.exec(s("UPDATE %1 SET %2 WHERE %3 = :row_id AND %4 IN (SELECT vouchercode_id FROM VouchersCodes"
                                       " WHERE vouchercode_company_id = :scope_company)")
                                         .arg(m_spec.table, sets.join(s(", ")), m_spec.key, m_spec.codeColumn),
                                     binds);
            if (q.numRowsAffected() != 1)
                throw DbError(DbError::Kind::Procedure, s("Η εγγραφή δεν ανήκει στην εταιρία."));
        }
    });
    // The ids enter the model only after the transaction has returned; if it throws, the rows keep
    // their empty ids and stay marked for the next attempt.
    for (auto it = newIds.constBegin(); it != newIds.constEnd(); ++it)
        m_model->setValue(it.key(), 0, it.value());
    // Comes after the ids are written, so no mark left by those writes remains.
    m_dirty.clear();
    return {};
}

// A row that was never stored is only dropped from the model. A stored one goes to the delete
// procedure and stays in the model, so a new load is needed to see it gone.
int LinkTable::remove(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return 0;
    const QVariant id = m_model->value(row, 0);
    if (id.isNull() || id.toLongLong() <= 0) {
        m_model->removeRows(row, 1);
        // Rows below the removed one move up by one, and their marks have to follow. With marks on
        // 2 and 5, removing row 3 leaves marks on 2 and 4.
        QSet<int> shifted;
        for (int d : std::as_const(m_dirty))
            if (d != row)
                shifted.insert(d > row ? d - 1 : d);
        m_dirty = shifted;
        return 1;
    }
    Params params{{s("@User_id"), m_scope.userId}};
    // Each parameter takes its value from the row's column named in the spec, so one call serves
    // both link tables.
    for (const auto &p : m_spec.deleteParams)
        params.insert(p.first, value(row, p.second));
    return m_db.call(m_spec.deleteProcedure, params).returnValue;
}

} // namespace kovira::reference
