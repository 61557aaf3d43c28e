#pragma once

// Id lists: the selected rows of a grid as one text for a single database call. Either a
// parenthesised comma list "(12,15,20)", or an XML list a procedure takes as one text
// parameter:
//   <?xml version="1.0" encoding="Windows-1253"?><ROOT><REC ID="12" /><REC ID="15" /></ROOT>
// all on one line; an id with a value carries "###" and the value: <REC ID="12###2" />.
// The routines that read a selection show "Δεν έχετε επιλέξει εγγραφές για επεξεργασία."
// on an empty one and leave the caller's text as it was (they return false); after a
// list is built the grid's focused row has moved down by the rows read.

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kovira {

class DataGrid;

inline constexpr char IdXmlHeader[] = "<?xml version=\"1.0\" encoding=\"Windows-1253\"?><ROOT>";
inline constexpr char IdXmlFooter[] = "</ROOT>";

// <REC ID="id" /> and <REC ID="id###value" />, the attribute text XML-escaped.
QString idXmlRecord(const QString &id);
QString idXmlRecord(const QString &id, const QString &value);
// The whole list of the given ids.
QString idListXml(const QStringList &ids);
// The bytes of a list as its declaration says (Windows-1253), for files and peers.
QByteArray idListXmlBytes(const QString &xml);
// "(12,15,20)"; "()" for none.
QString parenthesisedIdList(const QStringList &ids);

// What a procedure reads back from an XML list: each REC's id and, after "###", value.
struct IdXmlEntry {
    QString id;
    QString value;
    bool hasValue = false;
};
// False (*ok) for text that is not such a list.
QList<IdXmlEntry> parseIdListXml(const QString &xml, bool *ok = nullptr);
// The ids of an XML list as a comma list for Dialect::idListSource; empty, with *ok
// false, when an id is not a key (digits only).
QString commaListFromIdXml(const QString &xml, bool *ok = nullptr);

// A number as the shortest decimal text in the locale's format, no grouping: 2.5 in
// Greek is "2,5"; Money keeps its exact decimals ("12,3" for 12.3000).
QString shortestNumberText(const QVariant &value, const QLocale &locale = QLocale());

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
// The list of one id; no selection, no message.
QString IdAsXml(const QString &id);

} // namespace kovira
