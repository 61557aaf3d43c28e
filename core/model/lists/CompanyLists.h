#pragma once

// The id/title lists that combo boxes and lookup columns pick from, in one place, so that
// no form holds SQL for them. Each lists the rows of one company (shared code tables list
// all their rows); the id comes back as a whole number. A list whose table is not in this
// database yet comes back empty.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kovira {
class Database;
}

namespace kovira::lists {

using Items = QList<QPair<QVariant, QString>>;

// The order of a list that is shown in more than one.
enum class By { Id, Title, Code };

// The company's setup.
Items shops(Database &db, qint64 company, By order);                  // Id or Title (the name)
Items storages(Database &db, qint64 company);                         // by id
Items shopGroups(Database &db);                                       // by title
// The company's storages whose shop is in `shops` (a comma list of shop ids; an invalid
// or empty list gives none), by id: the storages a report of the user may read.
Items storagesOfShops(Database &db, qint64 company, const QString &shops);
// The titles of the company's storages in the shops of a shop group.
QStringList storageTitlesOfGroup(Database &db, qint64 company, const QVariant &groupId);
// The company's journals of a sort (the journal header table, its key, title and company
// columns, as the journal kinds name them), by id.
Items journals(Database &db, qint64 company, const QString &table, const QString &stem);
Items bankAccounts(Database &db, qint64 company);                     // by description
Items banks(Database &db, qint64 company);                            // by title
Items bankCreditCards(Database &db, qint64 company, qint64 bank);      // the bank's card types, by title
Items users(Database &db, qint64 company, By order);                  // Id or Title (the user name)
// The movement kinds of one sort (1 customers, 2 suppliers, 3 storage, 4 accounts): "code - description".
Items transactions(Database &db, qint64 company, int type);
// The document codes of a family (1 sales, 2 purchases …): "shortcut - description".
Items voucherCodes(Database &db, qint64 company, int family);
Items paymentWays(Database &db, qint64 company, By order);            // Id or Title
Items shipmentWays(Database &db, qint64 company);                     // by title
Items whyMoves(Database &db);
Items lineDescriptionRules(Database &db);                              // by number: a code's line descriptions
Items serialStates(Database &db);                                      // by id
Items ledgerJournals(Database &db);                                    // the general ledger's journals, by id
Items printTemplates(Database &db);                                    // character-printer templates, by title                                         // by title
Items companyVatStates(Database &db, qint64 company);                 // the company's own VAT rows, by id
Items expenses(Database &db, qint64 company);                         // by id
// The chart of accounts (shared by the companies), keyed by the code: "code - title", by code.
Items ledgerAccounts(Database &db);
Items salesmen(Database &db, qint64 company);                         // by name
Items ediVoucherTypes(Database &db);                                  // by id

// Parties.
Items customerGroups(Database &db, qint64 company);                   // by title
Items suppliers(Database &db, qint64 company);                        // by last name
Items doctors(Database &db, qint64 company);                          // by name
Items taxOffices(Database &db);                                       // by title
Items jobs(Database &db);                                             // by title
Items geocodes(Database &db);                                         // by title
Items countries(Database &db);                                        // by the country's sort, then title
Items insuranceFunds(Database &db);                                   // by title
Items contractTypes(Database &db);                                    // by title
Items workTypes(Database &db);                                        // by title
Items commentVersions(Database &db);                                  // by title
Items relationships(Database &db);                                    // by title
Items employees(Database &db, qint64 company);                        // by last name
Items vatExcludes(Database &db, By order);                            // Id or Code
// The referrer texts the company's parties already use, each once, in order.
QStringList referrers(Database &db, qint64 company);

// The catalogue.
Items productCategories(Database &db, qint64 company, By order);      // Id or Title
Items measures(Database &db, qint64 company);                         // by id
Items manufacturers(Database &db, qint64 company);                    // by name
Items activeManufacturers(Database &db, qint64 company);              // the active ones, by name
// The types of one manufacturer (none for a null id), by title.
Items manufacturerTypesOf(Database &db, const QVariant &manufacturerId);
// Every type of the company as "manufacturer - type", by manufacturer then type.
Items manufacturerTypes(Database &db, qint64 company);
Items priceLists(Database &db, qint64 company);                       // by id
Items pricingCategories(Database &db);                                // by id
Items characteristicValues(Database &db);                             // by id
// One of the optical code tables, by the product column that refers to it; empty for a
// column that names none.
Items optical(Database &db, const QString &productColumn);
QStringList opticalColumns();
// The contact-lens types of one material (none for an empty id).
Items contactLensTypes(Database &db, const QVariant &materialId);

// The fixed VAT categories of the region ("2" English, any other Greek).
Items vatStates(const QString &region);

// Whether the table (or view) is in this database, without regard to case.
bool tableExists(Database &db, const QString &table);

} // namespace kovira::lists
