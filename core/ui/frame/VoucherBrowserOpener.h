#pragma once

// Opens the document browser the way its openers do, by class name, so that the cards
// of the areas below the documents reach it: the side, its two labels, the side's types,
// a party or a product, both dates empty, and a search at once.
#include <QString>

class QWidget;

namespace kovira {

// The browser, or null when this build has none.
QWidget *openVoucherBrowser(QWidget *opener, int side, const QString &partyCode, const QString &partyName, qint64 productId = 0,
                            const QString &productText = {});

// A party's documents with more chosen first: one document type (its id, 0 for all), a
// state (-1 for any), and the dates kept as the browser has them when `keepDates`.
struct VoucherBrowserChoice {
    qint64 voucherCode = 0;
    int status = -1;
    bool keepDates = false;
};
QWidget *openVoucherBrowser(QWidget *opener, int side, const QString &partyCode, const QString &partyName,
                            const VoucherBrowserChoice &choice);

} // namespace kovira
