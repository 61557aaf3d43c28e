#pragma once

// The rules attached to document codes: code links (which code cancels, converts or
// returns which), code-to-category VAT links, and the EDI layouts. The two link lists
// show the codes of one family (1 sales, 2 purchases) of the logged-in company only.

#include "core/model/grid/GridModel.h"
#include "reference/model/ReferenceScope.h"
#include "reference/model/ScopedTable.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

namespace kovira {
class Database;
}

namespace kovira::reference {

// One choice of a lookup column: the stored value and the text shown.
using LookupItems = QList<QPair<QVariant, QString>>;

struct LinkSpec {
    QString table, key;
    QString codeColumn; // the document code whose family and company scope the rows
    QList<GridColumn> columns; // the key first
    QString deleteProcedure;
    // The delete procedure's parameters besides @User_id: parameter -> column.
    QList<QPair<QString, QString>> deleteParams;
    // A row's error in Greek, empty when it may be written.
    std::function<QString(Database &, const Scope &, int family, const QVariantMap &row)> check;
};

LinkSpec codeLinksSpec();         // VouchersCodesConnect
LinkSpec categoryLinksSpec();     // VouchersCodesConnectProductCategories
TableSpec ediLayoutSpec();        // EDIVouchers

// The link types of VouchersCodesConnect: 1 "Ακύρωση με", 2 "Μετατροπή σε", 3 "Επιστροφή με".
LookupItems linkTypeItems();
// The VAT categories a category link may take (10 exempt).
LookupItems vatCategoryItems();
// The document codes of a family of the company: "shortcut - description".
// The EDI vocabulary: key -> caption.
LookupItems ediFieldItems();

// An EDI layout row's error in Greek (unknown field, missing type or name), empty when valid.
QString checkEdiRow(const QVariant &type, const QVariant &select, const QVariant &selectAs);

class LinkTable : public QObject {
    Q_OBJECT
public:
    LinkTable(Database &db, Scope scope, LinkSpec spec, QObject *parent = nullptr);

    GridTableModel *model() const { return m_model; }
    const LinkSpec &spec() const { return m_spec; }
    int family() const { return m_family; }
    void setFamily(int family) { m_family = family; }

    int load(); // throws DbError
    int rowCount() const { return m_model->rowCount(); }
    QVariant value(int row, const QString &field) const;
    void setValue(int row, const QString &field, const QVariant &value);
    QVariantMap row(int row) const;
    int insertRow();
    bool hasChanges() const { return !m_dirty.isEmpty(); }
    // Checks then writes every changed row in one transaction. Returns the first row's
    // error (nothing written) or an empty text. Throws DbError.
    QString store();
    // Through the delete procedure; returns its value (a new row is dropped: 1).
    int remove(int row);

private:
    Database &m_db;
    Scope m_scope;
    LinkSpec m_spec;
    GridTableModel *m_model;
    QSet<int> m_dirty;
    int m_family = 1;
};

} // namespace kovira::reference
