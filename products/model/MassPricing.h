#pragma once

// Mass price entry without its widgets: the search (the product index's criteria plus the
// form's barcode lines, preset ids and purchase document, locked products left out), the
// three kinds of run with their choice lists, and the run itself, one `SetProductPricesAdvanced`
// call per product.

#include "core/model/grid/GridColumn.h"
#include "core/types/Money.h"
#include "products/model/ProductIndex.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

namespace kovira {
class Database;
class Dialect;
} // namespace kovira

namespace kovira::products {

class MassPriceCriteria {
public:
    explicit MassPriceCriteria(int programId = 1) : index(programId) {}

    IndexCriteria index; // the filters the product index shares

    // One barcode a line; blanks and line breaks at the end of the text are dropped.
    void setBarcodes(const QString &memo);
    QStringList barcodes() const { return m_barcodes; }
    // The preset list "(id1,id2,…)" (or a bare comma list). Empty when taken, else the
    // message and the list stays as it was.
    QString setIdList(const QString &text);
    QList<qint64> ids() const { return m_ids; }
    bool hasIdList() const { return m_idsSet; }

    // The search's condition: the index's (the company's first, locked products left out)
    // and the form's own, every value bound.
    QString condition(const Dialect &dialect, qint64 company, QVariantMap &binds) const;

private:
    QStringList m_barcodes;
    QList<qint64> m_ids;
    bool m_idsSet = false;
};

// The grid's columns (the result's select list); hidden ones the user may add.
QList<GridColumn> massPriceColumns(const QStringList &priceCaptions = {});
// The result's statement for a condition.
QString massPriceSql(const QString &condition);
// "Περιορισμός στα επιλεγμένα": only the given products, still of the company.
QString massPriceLimitCondition(const Dialect &dialect, qint64 company, const QList<qint64> &ids, QVariantMap &binds);

// The choice lists, by position (the names of the twenty levels replaced by the company's
// captions when given).
QStringList entryChoices(const QStringList &priceCaptions = {});
QStringList calculationChoices(const QStringList &priceCaptions = {});
QStringList levelChoices(const QStringList &priceCaptions = {});
QStringList roundingChoices(); // "Μονάδες" 0, "Πρώτο δεκαδικό" 1, "Χωρίς στρογγυλοποίηση"

// Which value fields an entry or calculation choice uses, and the retail field's label.
struct FieldUse {
    bool lianiki = false, xodriki = false, markupLianiki = false, markupXodriki = false;
    bool plusLianikh = false, plusXodrikh = false;
    QString label; // the label of lianiki (entry) or plusLianikh (calculation)
};
FieldUse entryFieldUse(int choice, const QStringList &choices);
FieldUse calculationFieldUse(int choice, const QStringList &choices);

// The value fields of the work tab (null: empty).
struct PriceValues {
    QVariant lianiki, xodriki, markupLianiki, markupXodriki, plusLianikh, plusXodrikh;
};

// One call's arguments, the same for every product of a run.
struct PriceRunRequest {
    int type = 0;
    int toDo = 0;
    int roundTo = -1;
    PriceValues values;
    int startPrice = 0, endPrice = 0;
    Money percentage;
};

PriceRunRequest entryRun(int choice, const PriceValues &values);
// roundChoice: the position in roundingChoices() (2 is no rounding).
PriceRunRequest calculationRun(int choice, int roundChoice, const PriceValues &values);
// Levels by position (-1: none chosen); roundPosition -1 when the box was emptied. Nullopt
// when a level is missing or the percentage is not above zero.
std::optional<PriceRunRequest> percentageRun(int startPrice, int endPrice, Money percentage, int roundPosition);
QString percentageMissingMessage();

struct PriceRunResult {
    int total = 0;
    int changed = 0;          // products whose call went through
    qint64 failedProduct = 0; // the product the run stopped at (0: none)
    QString error;            // its error
    bool ok() const { return failedProduct == 0; }
    // What the user is told after a failed run (empty when it went through).
    QString message(const QString &failedCode) const;
};

// Calls the procedure for each product in order; after each call `progress(done)` (the
// form moves its bar and repaints there). Stops at the first error: the products before
// it keep their changes.
PriceRunResult runPrices(Database &db, qint64 userId, const QList<qint64> &products, const PriceRunRequest &request,
                         const std::function<void(int done)> &progress = {});

} // namespace kovira::products
