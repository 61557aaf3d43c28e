#pragma once

// Brings one company's manufacturers, types and lens price lists in step with the central
// catalogue. Reads the central connection only; every step writes the local one in one
// transaction, so a step that stops or fails leaves nothing and the next run redoes it.
#include "database/Database.h"
#include "optics/procedures/LensPriceLists.h"

#include <QList>
#include <QString>

#include <functional>

namespace kovira::optics {

struct CatalogueStep {
    QString title;   // the check-list item: "ΚΑΤΑΣΚΕΥΑΣΤΕΣ" …
    bool done = false;
    QString reason;  // why it stopped (Greek), empty when done
    qint64 total = 0, processed = 0, inserted = 0, updated = 0;
    qint64 skipped = 0; // price rows held by another company's manufacturer or type
};

class CatalogueSync {
public:
    CatalogueSync(Database &local, Database &central, qint64 company);

    // Central manufacturers the manufacturers and types steps go through (the window's
    // filter); empty: all of the company's.
    QList<qint64> filter;
    // A step starts (its title and the rows it reads) and a row is done.
    std::function<void(const QString &title, qint64 total)> onStep;
    std::function<void(qint64 processed)> onProgress;

    // The manufacturers and types steps and, with prices, the five price-list steps; each
    // runs whether the one before finished or not.
    QList<CatalogueStep> run(bool prices);
    CatalogueStep manufacturers();
    CatalogueStep types();
    CatalogueStep priceList(GlsTable table);
    // Types the latest types step inserted.
    qint64 insertedTypes() const { return m_insertedTypes; }

private:
    QString manufacturerScope() const;
    void advance(CatalogueStep &step);
    static void settle(CatalogueStep &step);
    Database &m_local;
    Database &m_central;
    qint64 m_company;
    qint64 m_insertedTypes = 0;
};

// The five price-list steps in run order.
QList<GlsTable> catalogueTables();
QString catalogueStepTitle(GlsTable table);

// Rows of the five price lists that clearing would delete: the company's copies of the
// central catalogue (rows added locally stay).
qint64 countCatalogueRows(Database &local, qint64 company);
// Deletes them and the company's sync state in one transaction; restarts the tables'
// identities only when all five end empty. Returns the rows deleted.
qint64 clearCatalogueRows(Database &local, qint64 company);

// Links local rows of the company to central rows of the same folded name (types: title,
// shortcut and a manufacturer already linked to the type's central manufacturer). A
// central row matching several local rows links none and is listed.
struct AutoMatch {
    qint64 manufacturers = 0, types = 0; // links written
    QStringList ambiguous;               // "Hoya", "Hoya / Μονοεστιακός"
};
AutoMatch autoMatchCatalogue(Database &local, Database &central, qint64 company, const QList<qint64> &filter = {});

// Whether a central key exists ("Α.Α SRV" typed into a list): manufacturers of the
// company's key, or types.
bool centralKeyExists(Database &central, qint64 company, bool type, qint64 key);

} // namespace kovira::optics
