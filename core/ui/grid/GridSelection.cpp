/*
 * Turns the selected rows of a DataGrid into a parenthesised id list for SQL or into XML records,
 * optionally with a value beside each id. Each builder first fetches the selection, which also
 * reports an empty one, then collects the ids as display text, moves the grid's focus down and
 * only at the end assigns the caller's string. Any false return therefore leaves that string and
 * the focus unchanged. The ServerMode variants forward to their plain counterparts and behave the
 * same.
 */
#include "core/ui/grid/GridSelection.h"

#include "core/ui/grid/DataGrid.h"
#include "core/ui/grid/GridMessages.h"
#include "core/types/Money.h"
#include "database/Dialect.h"

namespace kovira {

namespace {

const QString kNothingSelected = QStringLiteral("Δεν έχετε επιλέξει εγγραφές για επεξεργασία.");

// The selection in the grid's order; nothing selected says so.
bool selection(DataGrid *view, QList<int> &rows)
{
    // A null view fails silently; only an empty selection shows the message.
    if (!view)
        return false;
    rows = view->selectedRows();
    if (rows.isEmpty()) {
        gridmsg::plain(kNothingSelected);
        return false;
    }
    return true;
}

QString wrap(const QString &records) { return idXmlWrap(records); }

} // namespace

bool SelectedIdsAsList(DataGrid *view, const QString &column, QString &list)
{
    QList<int> rows;
    if (!selection(view, rows))
        return false;
    QStringList ids;
    ids.reserve(rows.size());
    for (int r : std::as_const(rows))
        ids << view->displayText(r, column);
    // The list goes into SQL after "in": only keys may stand in it.
    if (!IdList::isValid(ids.join(u','))) {
        gridmsg::plain(QStringLiteral("Η επιλογή περιέχει τιμές που δεν είναι κωδικοί εγγραφών."));
        return false;
    }
    view->moveFocusDown(int(rows.size()));
    list = parenthesisedIdList(ids);
    return true;
}

bool SelectedIdsAsListServerMode(DataGrid *view, const QString &column, QString &list) { return SelectedIdsAsList(view, column, list); }

// One record per selected row in grid order, so an id shown on two selected rows appears twice.
// SelectedDistinctIdsAsXml is the variant that drops repeats.
bool SelectedIdsAsXml(DataGrid *view, const QString &idColumn, QString &xml)
{
    QList<int> rows;
    if (!selection(view, rows))
        return false;
    QString records;
    for (int r : std::as_const(rows))
        records += idXmlRecord(view->displayText(r, idColumn));
    view->moveFocusDown(int(rows.size()));
    xml = wrap(records);
    return true;
}

bool SelectedIdsAsXmlServerMode(DataGrid *view, const QString &idColumn, QString &xml) { return SelectedIdsAsXml(view, idColumn, xml); }

bool SelectedDistinctIdsAsXml(DataGrid *view, const QString &idColumn, QString &xml)
{
    QList<int> rows;
    if (!selection(view, rows))
        return false;
    QString records;
    QSet<QString> seen;
    seen.reserve(rows.size());
    for (int r : std::as_const(rows)) {
        const QString id = view->displayText(r, idColumn);
        // Ids are compared by their exact display text and the first occurrence keeps its place:
        // 5, 7, 5 gives records for 5 and 7.
        if (seen.contains(id))
            continue;
        seen.insert(id);
        records += idXmlRecord(id);
    }
    // Moves by the rows read, not by the records written, so the example of 5, 7, 5 still moves
    // the focus by three.
    view->moveFocusDown(int(rows.size()));
    xml = wrap(records);
    return true;
}

bool SelectedIdValuesAsXml(DataGrid *view, const QString &idColumn, const QString &valueColumn, bool absoluteValue, QString &xml)
{
    QList<int> rows;
    if (!selection(view, rows))
        return false;
    QString records;
    for (int r : std::as_const(rows)) {
        QVariant v = view->value(r, valueColumn);
        // The sign is dropped within the value's own type, so Money never passes through a double
        // and whole numbers stay whole: -3 becomes 3. An Int is widened before the sign changes.
        // Other types go through double, where text that is not a number becomes 0, while a null
        // stays null.
        if (absoluteValue) {
            if (v.metaType() == QMetaType::fromType<Money>())
                v = QVariant::fromValue(v.value<Money>().abs());
            else if (v.metaType().id() == QMetaType::LongLong || v.metaType().id() == QMetaType::Int)
                v = qAbs(v.toLongLong());
            else if (!v.isNull())
                v = qAbs(v.toDouble());
        }
        records += idXmlRecord(view->displayText(r, idColumn), shortestNumberText(v));
    }
    view->moveFocusDown(int(rows.size()));
    xml = wrap(records);
    return true;
}

bool SelectedIdValuesAsXmlServerMode(DataGrid *view, const QString &idColumn, const QString &valueColumn, bool absoluteValue, QString &xml)
{
    return SelectedIdValuesAsXml(view, idColumn, valueColumn, absoluteValue, xml);
}

bool SelectedIdsWithValueAsXml(DataGrid *view, const QString &idColumn, const QString &value, QString &xml)
{
    QList<int> rows;
    if (!selection(view, rows))
        return false;
    QString records;
    for (int r : std::as_const(rows))
        records += idXmlRecord(view->displayText(r, idColumn), value);
    // The same value goes into every record, so nothing but the id is read from the grid.
    view->moveFocusDown(int(rows.size()));
    xml = wrap(records);
    return true;
}

bool SelectedIdsWithValueAsXmlServerMode(DataGrid *view, const QString &idColumn, const QString &value, QString &xml)
{
    return SelectedIdsWithValueAsXml(view, idColumn, value, xml);
}

} // namespace kovira
