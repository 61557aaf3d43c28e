#pragma once

// The product index's search: the filters of its panel as one set of criteria, rendered by
// the condition builder (core/model/criteria) to one bound condition over `Products` that the data-set grid (the whole result read at
// once) and the server-mode grid (pages read by ServerModeModel) both apply, so the two
// modes list the same rows. Only the frame and sunglasses texts differ by mode: a prefix
// in the data-set grid, the whole text in the server-mode grid.

#include "core/model/criteria/Conditions.h"
#include "core/model/grid/ServerModeModel.h"
#include "core/model/lists/CompanyLists.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kovira {
class Database;
class Dialect;
} // namespace kovira

namespace kovira::products {

enum class IndexGridMode { DataSet = 0, Server = 1 };

// The editions a filter belongs to (Program_ID 1 general, 2 optical, 3 optical resales).
enum IndexEditions : int { EdGeneral = 1, EdOptical = 2, EdOpticalResale = 4, EdOpticals = 6, EdAll = 7 };

enum class IndexFilterKind {
    Prefix,        // the folded column begins with the text; "%" and "_" typed stay wildcards
    OpticalText,   // a prefix in the data-set grid, the whole text in the server-mode grid
    Lookup,        // the column equals the chosen id
    Range,         // a number between two bounds, both included; only with both bounds
    DateRange,     // the day of the column between two days, both included
    Flag,          // three-state: grey nothing, ticked / cleared a condition
    Activity,      // "Όλα", "Μη Ενεργά", "Ενεργά"
    ParentOrCode,  // the e-shop guide or the code begins with the text
    EcomLookup,    // the e-shop column, a missing value counting as the table's default
    EcomType,      // linked to the e-shop type (and, with tpIDisActive, currently)
    Gifts,         // has (ticked) or has not (cleared) gifts
    MageFlag,      // a Magento 1 detail row of the chosen site (three-state)
    MageChoice,    // a value of the site's detail row
    MageDates,     // a day range of the site's detail row
    MageCategories, // the site's categories share one with the typed comma list
    Magento2,      // has a Magento 2 row (ticked); cleared adds nothing
};

struct IndexFilter {
    const char *control;  // the object name of the control (the lower bound of a range)
    const char *control2; // the upper bound of a range, else empty
    const char *caption;  // the label shown before it
    IndexFilterKind kind;
    const char *column;   // the column compared (for ranges and lookups); empty for the special ones
    int editions;
    const char *page;     // the filter page's tab
    const char *list;     // the lookup list the form fills it from, else empty
    int decimals;         // ranges: decimals shown
};

// Every filter of the panel, in the order of the panel.
const QList<IndexFilter> &indexFilters();
const IndexFilter *findIndexFilter(const QString &control);

// Three-state check boxes.
using Tri = criteria::Tri;

// The columns the availability filter compares ("Υπόλοιπα", "Διαθέσιμα", "Δεσμευμένα",
// "Αναμενόμενα") and its operators (">", "<", "=", "<>"); both lists start at item 1.
QStringList availabilityItems();
QStringList availabilityOperators();
// The items of the Magento state and stock-scenario lists (value = item number).
QStringList mageStatusItems();
QStringList mageStockScenarioItems();
// The items of "Ενεργά :".
QStringList activityItems();

class IndexCriteria {
public:
    explicit IndexCriteria(int programId = 1) : m_edition(programId) {}

    int edition() const { return m_edition; }
    void setEdition(int programId) { m_edition = programId; }

    // Texts, lookups (a null or invalid id clears it), flags.
    void setText(const QString &control, const QString &text);
    void setLookup(const QString &control, const QVariant &id);
    void setFlag(const QString &control, Tri state);
    // A range from its two typed texts (Greek comma or point). Empty when taken; else the
    // message naming the field, and the range keeps its previous bounds.
    QString setRange(const QString &control, const QString &from, const QString &to);
    // A day range; an invalid day is an empty bound.
    void setDates(const QString &control, const QDate &from, const QDate &to);
    void setActivity(int item); // 0 "Όλα", 1 "Μη Ενεργά", 2 "Ενεργά"
    void setDocument(qint64 voucherId) { m_voucher = voucherId; }
    qint64 document() const { return m_voucher; }
    void setEcomCategory(qint64 ctId) { m_ctId = ctId; }
    qint64 ecomCategory() const { return m_ctId; }
    void setMageSite(qint64 siteId) { m_site = siteId; }
    // 0 for none, else items 1 to 4 of availabilityItems() and availabilityOperators().
    void setAvailability(int item, int op, qint64 value);
    // A comma list of Magento category ids; empty when taken, else the message.
    QString setMageCategories(const QString &commaList);
    void clear();

    QString text(const QString &control) const { return m_values.text(control); }
    QVariant lookup(const QString &control) const { return m_values.id(control); }
    Tri flag(const QString &control) const { return m_values.tri(control); }

    // Whether any filter adds a condition (else the search lists the whole catalogue).
    bool hasFilters(const Dialect &dialect) const;
    // The condition over the columns of `Products` (the row named Products in sub-selects),
    // the company's first, every value bound in binds.
    QString condition(const Dialect &dialect, qint64 company, IndexGridMode mode, QVariantMap &binds) const;

private:
    QStringList parts(const Dialect &dialect, IndexGridMode mode, QVariantMap &binds) const;
    bool applies(const IndexFilter &f) const;

    int m_edition = 1;
    criteria::Values m_values; // texts, lookups, flags, Money or QDate bounds by control
    int m_activity = 0;
    qint64 m_voucher = 0;
    qint64 m_ctId = 0;
    qint64 m_site = 0;
    int m_availItem = 0;
    int m_availOp = 0;
    qint64 m_availValue = 0;
    QList<qint64> m_mageCategories;
};

// A storage whose stock the index shows in four columns.
struct IndexStorage {
    qint64 id = 0;
    QString title;
};
// The session company's storages in the user's visible shops (a validated comma list;
// empty: none), by id.
QList<IndexStorage> indexStorages(Database &db, qint64 company, const QString &visibleShops);

// The grid's columns: the product's own, then the computed ones.
QList<GridColumn> indexColumns();
// The names of the computed columns (never edited).
QStringList indexComputedColumns();
// The four stock columns of each storage: "<title> Ελεύθερα", "Υπόλοιπα", "Δεσμευμένα",
// "Αναμενόμενα". Their field names are made of the storage id; the title is only shown.
QList<GridColumn> storageColumns(const QList<IndexStorage> &storages);
// The columns an in-grid edit may write: the card's own columns.
QStringList indexEditableColumns();

// The data-set grid's statement: every product passing the condition, with the storages'
// columns from one conditional-aggregation join over ProductsStorages.
QString dataSetSql(const Dialect &dialect, const QString &condition, const QList<IndexStorage> &storages, QVariantMap &binds);
// The same stock columns as correlated sub-selects, four per storage (for comparison).
QString dataSetSqlCorrelated(const Dialect &dialect, const QString &condition, const QList<IndexStorage> &storages, QVariantMap &binds);

// The server-mode grid's FROM item: Products with the computed columns, then the select
// items and the join a caller writes, named Products so the condition's sub-selects read it.
QString serverFromSql(const QString &items = {}, const QString &join = {});
// The server-mode grid's source: the products passing the condition, the storages' columns
// attached to each page; in-grid edits write one product of the company, stamped.
ServerModeSource serverSource(const Dialect &dialect, qint64 company, const QString &condition, const QVariantMap &binds,
                              const QList<IndexStorage> &storages);
// Where in-grid edits of either mode go: one UPDATE of Products by id and company, the
// change time, the synchronisation mark and the row version set with it.
GridEditTarget indexEditTarget(const Dialect &dialect, qint64 company);

// ---- the form's rules ------------------------------------------------------------------

// How a column appears in an edition: shown; offered (hidden, the column chooser may show
// it); withdrawn (hidden and not offered).
enum class ColumnState { Shown, Offered, Withdrawn };

struct EditionLayout {
    QStringList tabs;        // the filter tabs shown besides "Γενικά" and "Επιπλέον"
    bool modelFilter = false; // the "Μοντέλο :" filter
    QHash<QString, ColumnState> columns; // by field name (lower case); others as defaultColumnState
};
EditionLayout editionLayout(int programId);
// The state of a column that the edition table does not name.
ColumnState defaultColumnState(const QString &field);

// "Διαγραφή": the command asked for, the user's "Delete" right of the product card, and
// not working offline.
bool indexDeleteEnabled(bool requested, bool securityDelete, bool offline);

// The e-shop lists of the panel ("ecomTypes", "ecomAvailabilities", "ecomManufacturers"):
// id and title, in the table's order.
lists::Items ecomItems(Database &db, const QString &list);
// The models of one manufacturer type (none for an empty id), by title.
lists::Items manufacturerTypeModels(Database &db, const QVariant &typeId);
// The document's code shortcut, a hyphen and its number ("ΤΠ-12"); empty for another
// company's or a missing document.
QString documentCaption(Database &db, qint64 company, qint64 voucherId);

} // namespace kovira::products
