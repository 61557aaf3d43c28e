#pragma once

// Id lists: the selected rows of a grid as one text for a single database call. Either a
// parenthesised comma list "(12,15,20)", or an XML list a procedure takes as one text
// parameter:
//   <?xml version="1.0" encoding="Windows-1253"?><ROOT><REC ID="12" /><REC ID="15" /></ROOT>
// all on one line; an id with a value carries "###" and the value: <REC ID="12###2" />.

#include "database/Dialect.h"

#include <QByteArray>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kovira {

inline constexpr const char *IdXmlHeader = IdList::XmlHeader;
inline constexpr const char *IdXmlFooter = IdList::XmlFooter;

// <REC ID="id" /> and <REC ID="id###value" />, the attribute text XML-escaped.
QString idXmlRecord(const QString &id);
QString idXmlRecord(const QString &id, const QString &value);
// The whole list of the given ids.
QString idListXml(const QStringList &ids);
// The bytes of a list as its declaration says (Windows-1253), for files and peers.
QByteArray idListXmlBytes(const QString &xml);
// "(12,15,20)"; "()" for none.
QString parenthesisedIdList(const QStringList &ids);
// "(12,15)" or "12,15" back as a checked comma list, each id once in first-occurrence
// order; empty when it is not whole numbers only.
QString commaListFromParenthesised(const QString &list);

// What a procedure reads back from an XML list (the database layer's reader): each REC's
// id and, after "###", value. False (*ok) for text that is not such a list.
using IdXmlEntry = IdList::XmlItem;
QList<IdXmlEntry> parseIdListXml(const QString &xml, bool *ok = nullptr);
// The ids of an XML list, each once, as a comma list for Dialect::idListSource; empty,
// with *ok false, when an id is not a key (digits only).
QString commaListFromIdXml(const QString &xml, bool *ok = nullptr);

// A number as the shortest decimal text in the locale's format, no grouping: 2.5 in
// Greek is "2,5"; Money keeps its exact decimals ("12,3" for 12.3000).
QString shortestNumberText(const QVariant &value, const QLocale &locale = QLocale());

// The records of a list between its declaration and its end.
QString idXmlWrap(const QString &records);
// The list of one id; no selection, no message.
QString IdAsXml(const QString &id);

} // namespace kovira
