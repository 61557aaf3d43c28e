#pragma once

// The web shop's page for one per-language text of a row of this system, as the "web :"
// items of the own-shop editors open it: the shop's table and caption table, the link and
// record columns, and the fields each item edits.
#include <QList>
#include <QString>
#include <QUrl>

namespace kovira::eshop {

// The per-language text field one "web :" item edits.
struct CaptionField {
    QString action;  // the menu item's object name
    QString caption; // "web : Τίτλος" …
    QString field;   // ctcpTitle …
};

struct CaptionPages {
    QString table, captionsTable, linkIdName, fieldIdName, languageIdName;
    QList<CaptionField> fields;

    // The page of one field of the row `id`; empty for no id, a field not of this list,
    // or without the edit page address.
    QUrl page(const QString &editPage, qint64 id, const QString &field) const;
};

const CaptionPages &categoryCaptionPages();
const CaptionPages &availabilityCaptionPages();
const CaptionPages &specCaptionPages();

} // namespace kovira::eshop
