#pragma once

// The engine the sheet imports share: the header check against the allowed columns, the
// lookup columns resolved through Foreigns, the hold on red cells, the row-by-row protocol
// of the result cells and the summary. It runs headless on an ImportSheet; the window gives
// it its questions and its progress bar through ImportPrompts.

#include "exchange/model/ImportSheet.h"
#include "exchange/procedures/Lookups.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>

namespace kovira {
class Database;
}

namespace kovira::exchange {

struct ImportEnv {
    Database *db = nullptr;
    qint64 userId = 0;
    qint64 companyId = 0;
    qint64 vatState = 0;       // the session's VAT state of new records
    bool oneNumbering = false; // one numbering per kind of customer movement
};

struct ImportPrompts {
    // "Επιθυμείτε να προχωρήσει η ενημέρωση;" (false: nothing happens).
    std::function<bool()> confirmRun;
    // A lookup text that matches nothing: add it?
    std::function<bool(const QString &value)> addValue;
    std::function<void(const QString &text)> message;
    // The manufacturer a new type goes under when the sheet has no manufacturer column (0: none).
    std::function<qint64()> pickManufacturer;
    std::function<void(int done, int total)> progress;
};

struct ImportCounts {
    int rows = 0; // data rows
    int updated = 0, inserted = 0, problems = 0;
};

enum class RunEnd {
    Declined,  // the user said no
    Held,      // red cells, missing columns or a sheet the import cannot take: nothing written
    Empty,     // no used row or column
    Stopped,   // a row stopped the run; the rows before it keep their results
    Completed,
};

struct RunOutcome {
    RunEnd end = RunEnd::Declined;
    QString message; // what held or stopped the run
    ImportCounts counts;
    // "Σύνολο γραμμών : …" (the summary a completed run shows).
    QString summary() const;
};

// The protocol's texts.
QString holdMessage();
QString unknownFieldMessage(const QString &header);

// A cell's text as the value of a column of `table`: numbers the Greek way ("1.234,5"),
// dates day/month/year, whole numbers for integer columns. Nullopt with *error (Greek) when
// the text is not a value of the column.
std::optional<QVariant> cellValue(const QString &table, const QString &column, const QString &text, QString *error);
// "1.234,5" → 1234.5; nullopt for anything else.
std::optional<double> greekNumber(const QString &text);

class SheetImport {
public:
    SheetImport(ImportSheet &sheet, ImportEnv env, ImportPrompts prompts);
    virtual ~SheetImport();

    // The two check lists: every column the sheet may carry, and those a new row needs.
    virtual QStringList allowedColumns() const = 0;
    virtual QStringList insertColumns() const = 0;
    // The names of both lists found in the header row at the last run (lower case).
    const QSet<QString> &ticked() const { return m_ticked; }

    // Validation, then the rows.
    RunOutcome run();
    // Validation alone (also run by run()): false when the run must not start.
    virtual bool validate(QString *message);

    // Lookups remember each text's answer (an id, or why it is red) for the rest of a
    // validation, so a text asks its question once; on unless turned off.
    void setLookupCache(bool on) { m_cacheLookups = on; }

protected:
    virtual QString masterTable() const = 0;
    // The header check (false with *message stops the run before any row).
    virtual bool checkHeader(QString *message);
    virtual RunEnd runRows(RunOutcome &out) = 0;
    // Ordered checks before the lookups (the column order of manufacturer and type).
    virtual bool beforeLookups(QString *message);
    // Whether a missing lookup text may be added to its table (after the user agrees).
    virtual bool mayAdd(const Lookup &lookup) const;

    // The header's column of a name, -1 when the sheet lacks it.
    int column(const QString &name) const;
    QString cell(int row, const QString &name) const;
    // The data columns' names, in sheet order (after checkHeader).
    const QStringList &headers() const { return m_headers; }

    // Result-cell protocol.
    void refuseRow(int row, const QString &reason, const QString &result = QStringLiteral("RESULT=ERROR"));
    void beginStatement(int row, const QString &statement);
    void rowDone(int row, const QString &word, quint32 color);
    void rowFailed(int row, const QString &message);
    void step(int row);

    // The cell's text as a value of the target table's column; refuses the row when it is none.
    bool rowValues(int row, const QString &table, const QSet<QString> &skip, QVariantMap *values, bool keepEmpty = false);

    ImportSheet &m_sheet;
    ImportEnv m_env;
    ImportPrompts m_prompts;
    int m_result = 0; // the result column of this run
    int m_rows = 0;   // used rows of this run
    ImportCounts *m_counts = nullptr;

    void tick(const QString &name) { m_ticked.insert(name.toLower()); }
    // The result column and the data columns' headers of the sheet as it stands.
    void readHeaders();

private:
    bool validateLookups(QString *message);
    void resolve(int row, int column, const Lookup &lookup, const Lookup *parentLookup, int parentColumn);

    QSet<QString> m_ticked;
    QStringList m_headers;
    bool m_cacheLookups = true;
    QHash<QString, std::pair<QString, QString>> m_cache; // field|parent|text -> id (empty for red), reason
};

} // namespace kovira::exchange
