#pragma once

// The selected rows of a grid as an id list (see IdLists.h). The routines show
// "Δεν έχετε επιλέξει εγγραφές για επεξεργασία." on an empty selection and leave the
// caller's text as it was (they return false); after a list is built the grid's focused
// row has moved down by the rows read.

#include "core/model/grid/IdLists.h"

namespace kovira {

class DataGrid;

// ---- from a grid's selection ----------------------------------------------------
bool SelectedIdsAsList(DataGrid *view, const QString &column, QString &list);
bool SelectedIdsAsListServerMode(DataGrid *view, const QString &column, QString &list);
bool SelectedIdsAsXml(DataGrid *view, const QString &idColumn, QString &xml);
bool SelectedIdsAsXmlServerMode(DataGrid *view, const QString &idColumn, QString &xml);
bool SelectedDistinctIdsAsXml(DataGrid *view, const QString &idColumn, QString &xml);
bool SelectedIdValuesAsXml(DataGrid *view, const QString &idColumn, const QString &valueColumn, bool absoluteValue, QString &xml);
bool SelectedIdValuesAsXmlServerMode(DataGrid *view, const QString &idColumn, const QString &valueColumn, bool absoluteValue,
                                     QString &xml);
bool SelectedIdsWithValueAsXml(DataGrid *view, const QString &idColumn, const QString &value, QString &xml);
bool SelectedIdsWithValueAsXmlServerMode(DataGrid *view, const QString &idColumn, const QString &value, QString &xml);

} // namespace kovira
