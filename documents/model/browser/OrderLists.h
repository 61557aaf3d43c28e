#pragma once

// The order lists of chosen documents: one tab per supplier (or manufacturer) of the
// products on their lines, its text and the message that sends it.
#include "database/Database.h"
#include "database/Procedure.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

namespace kovira::docs::orderlists {

enum class By { Supplier, Manufacturer };

struct Group {
    qint64 id = 0;  // 0: the products without one
    QString title;  // the tab's caption
    QVariant email; // null: none
    QStringList lines;
};

// "12,15": the ids of the chosen rows; the browser's bracketed list loses its brackets.
QString voucherIds(const QString &selectedIdsAsList);

// The text of a tab from the lines the details procedure returned, in their order.
QStringList tabLines(const ResultSet &details, By by);

// Every group of the documents `voucherIds` with its text, in the procedure's order.
QList<Group> load(Database &db, qint64 userId, const QString &voucherIds, By by);

// The new message to `address` with the subject "Παραγγελία" and the lines as its body,
// each ending in a line break; everything past "mailto:" percent-encoded. An empty URL
// when there is no address.
QUrl mailLink(const QString &address, const QStringList &lines);

} // namespace kovira::docs::orderlists
