#pragma once

// The lens price lists of the manufacturers (surcharges, categories, the offers of each on a
// lens type, a type's price rows) and the extras recorded on a prescription's lenses. Every
// read and write is of the user's company: a price-list row belongs to the company of its
// manufacturer, reached through the type for offers and prices.
#include "database/ProcedureDecl.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kovira::optics {

// The rights item of the five price-list editors.
inline QString lensPriceFormName() { return QStringLiteral("GlsPrices_form"); }

// Keys of rows added here start above every key of the central catalogue, whose rows keep
// their central keys; the synchronisation writes no key from this base up.
constexpr qint64 LocalKeyBase = 1000000000;

enum class GlsTable { Adds = 1, AddsConnect = 2, Categories = 3, CategoriesConnect = 4, Prices = 5 };

struct GlsTableSpec {
    GlsTable table;
    QString name;    // "GlsAdds"
    QString key;     // "GlAdd_id"
    QString owner;   // the manufacturer or type column the editor sets
    bool ownerIsType; // owner names a ManufacturerType (else a Manufacturer)
    QString stamp;   // "GlAdd_SRV_Date"
    QStringList columns; // what a row writes besides key, owner and stamp
    QString keyParam;    // "@GlAdd_id"
};
const GlsTableSpec &glsTable(GlsTable table);
const GlsTableSpec *glsTable(int table);

// Outcomes of the price-list writes.
enum GlsOutcome { GlsDone = 1, GlsNotFound = 0, GlsNoRight = -1, GlsRefusedValue = -2 };

// A section and frame of the extras: the extras code and its four columns.
struct ExtrasColumns {
    QString code;    // "makran_active1"
    QString section; // "makran"
    int frame;       // 1 or 2
    QString id, title, price, percentage;
};
// The ten codes, in the form's order (distance first frame … sunglasses second frame).
const QList<ExtrasColumns> &extrasColumns();
// The columns of a code; nullptr for a code outside the table.
const ExtrasColumns *extrasColumnsOf(const QString &code);
// The ids of an extras list "(3,7)" (spaces allowed, no repeats kept); nullopt when the
// text is anything else. "0" and "()" are an empty list.
std::optional<QList<qint64>> parseExtrasList(const QString &text);

} // namespace kovira::optics

// The price-list rows that fit one eye of one section of a prescription, with the profit of
// each cylinder band; result set 1 the extras offered on the listed types.
KOVIRA_DECLARE_PROCEDURE(SelectGlsPrices, Company,
                         (User_id, required, Int, ActingUser),
                         (CustomerPrescription_id, required, Int, CustomerPrescription),
                         (Type, in, QString, None, QString()),
                         (R_L, in, Int, None, 1),
                         (CYLXX, in, Int, None, 0))

// The row a section of a prescription reads its eye values from: the prescription, or its
// sunglasses row for "sun_active" (none or one row).
KOVIRA_DECLARE_PROCEDURE(SelectPrescriptionLensRow, Company,
                         (User_id, required, Int, ActingUser),
                         (Prescription_id, required, Int, CustomerPrescription),
                         (Type, in, QString, None, QString()))

// The offers of a type with their titles: @Kind 2 the surcharges (GlsAddsConnect with
// GlAdd_Title), 4 the categories (GlsCategoriesConnect with GlCategory_Title).
KOVIRA_DECLARE_PROCEDURE(SelectGlsOffers, Company,
                         (User_id, required, Int, ActingUser),
                         (ManufacturerType_id, required, Int, ManufacturerType),
                         (Kind, in, Int, None, 2))

// An editor's rows (result set 0) and its drop-down list (result set 1): @Table a GlsTable,
// the owner in @Manufacturer_id or @ManufacturerType_id.
KOVIRA_DECLARE_PROCEDURE(SelectGlsList, Company,
                         (User_id, required, Int, ActingUser),
                         (Table, required, Int, None),
                         (Manufacturer_id, in, Int, Manufacturer, 0),
                         (ManufacturerType_id, in, Int, ManufacturerType, 0))

// Writes one row of @Table: the row's key in its own parameter (0 for a new row), @Values
// its columns with the owner. The stamp is the engine's clock. A new row takes a local key.
KOVIRA_DECLARE_PROCEDURE(StoreGlsRow, Company,
                         (User_id, required, Int, ActingUser),
                         (Table, required, Int, None),
                         (GlAdd_id, in, Int, GlAdd, 0),
                         (GlAddConnect_id, in, Int, GlAddConnect, 0),
                         (GlCategory_id, in, Int, GlCategory, 0),
                         (GlCategoryConnect_id, in, Int, GlCategoryConnect, 0),
                         (GlPrice_id, in, Int, GlPrice, 0),
                         (Values, in, QVariantMap, Record, QVariantMap()),
                         (New_id, out, Int, None),
                         (Message, out, QString, None))

KOVIRA_DECLARE_PROCEDURE(DeleteGlsRow, Company,
                         (User_id, required, Int, ActingUser),
                         (Table, required, Int, None),
                         (GlAdd_id, in, Int, GlAdd, 0),
                         (GlAddConnect_id, in, Int, GlAddConnect, 0),
                         (GlCategory_id, in, Int, GlCategory, 0),
                         (GlCategoryConnect_id, in, Int, GlCategoryConnect, 0),
                         (GlPrice_id, in, Int, GlPrice, 0))

// Pastes the offers read by a copy onto @ManufacturerType_id in one transaction. @Offers:
// one line per offer, "GlAdd_id;price;percentage" (@Table 2) or "GlCategory_id" (@Table 4).
// Offers the type has already and offers of another manufacturer are skipped.
KOVIRA_DECLARE_PROCEDURE(PasteGlsOffers, Company,
                         (User_id, required, Int, ActingUser),
                         (Table, required, Int, None),
                         (ManufacturerType_id, required, Int, ManufacturerType),
                         (Offers, in, QString, None, QString()),
                         (Written, out, Int, None),
                         (Skipped, out, Int, None))

// Records the chosen extras "(3,7)" of a lens type on a prescription, in the columns of the
// extras code @tmp, as the type's offers hold them. Refuses a malformed list or an unknown
// code with a message, writing nothing. Returns how many were recorded.
KOVIRA_DECLARE_PROCEDURE(CustomersPrescriptionsStoreGlsAdds, Company,
                         (User_id, required, Int, ActingUser),
                         (Prescription_id, required, Int, CustomerPrescription),
                         (GlsAdds, in, QString, None, QString()),
                         (ManufacturerType_id, required, Int, ManufacturerType),
                         (tmp, in, QString, None, QString()))

// Every extra recorded on a prescription.
KOVIRA_DECLARE_PROCEDURE(SelectPrescriptionAdds, Company,
                         (User_id, required, Int, ActingUser),
                         (Prescription_id, required, Int, CustomerPrescription))

namespace kovira {
class ProcContext;
namespace optics {
// The body of CustomersPrescriptionsStoreGlsAdds, also run by the prescription's store.
int recordExtras(ProcContext &ctx, qint64 prescription, const QString &list, qint64 manufacturerType, const QString &code);
// Whether the type is of a manufacturer of the user's company.
bool typeOfUser(ProcContext &ctx, qint64 user, qint64 manufacturerType);

// Sets the key parameter of a row of the table in StoreGlsRow's or DeleteGlsRow's arguments.
template <class Args> void setGlsRowKey(Args &a, GlsTable table, qint64 id)
{
    switch (table) {
    case GlsTable::Adds: a.GlAdd_id = id; break;
    case GlsTable::AddsConnect: a.GlAddConnect_id = id; break;
    case GlsTable::Categories: a.GlCategory_id = id; break;
    case GlsTable::CategoriesConnect: a.GlCategoryConnect_id = id; break;
    case GlsTable::Prices: a.GlPrice_id = id; break;
    }
}
} // namespace optics
} // namespace kovira
