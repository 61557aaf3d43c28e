#pragma once

// The rules of the in-store order board without its widgets: the age bands and their
// colours, the days-late text, the refresh period, the edit rule of the stage menus, the
// SMS selection, and one refresh read of the three stages.

#include "database/Database.h"
#include "database/Procedure.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>

#include <array>
#include <functional>
#include <optional>

namespace kovira::docs::board {

inline constexpr int Stages = 3;

// The fewest minutes of the refresh period (the message tells the user the same bound).
inline constexpr int MinRefreshMinutes = 20;

// A colour written as text: a name such as "clRed" or a colour number (decimal or "$"hex,
// blue in the high byte); nullopt for anything else.
std::optional<QColor> colourFromText(const QString &text);

// One age band: from <= days < to (no upper end for the last band). A band whose days or
// colour cannot be read is off.
struct AgeBand {
    int from = 0;
    std::optional<int> to;
    QColor colour;
    bool on = false;
};
struct AgeBands {
    std::array<AgeBand, 4> bands;
    // From the user's parameters OrderExpirationDate1..3 (Value1 from, Value2 to, Value3
    // colour) and OrderExpirationDate4 (Value1 from, Value2 colour); `value(code, column)`
    // gives a parameter's value (null when missing).
    static AgeBands read(const std::function<QVariant(const QString &code, int column)> &value);
    // The colour of an order `daysOld` days old: the first band it falls in; none for a
    // null age or no band.
    std::optional<QColor> colourFor(const QVariant &daysOld) const;
};

// "Ημέρες Καθυστέρησης": a delivery date still ahead shows "0", none shows nothing.
QString daysLateText(const QVariant &daysLate);

// The refresh period (the user's Orders4Main Value2): empty or null starts no countdown and
// says nothing; a whole number of minutes from the bound to 59 starts it; anything else
// gives the message and no countdown.
struct RefreshPeriod {
    bool start = false;
    int minutes = 0;
    QString message;
};
RefreshPeriod refreshPeriod(const QVariant &value);
QString refreshPeriodMessage();

// Whether the stage menu's "Επεξεργασία" is enabled for an order of `code`: the browser's
// rule (browser::editAllowed) over the user's sales switch and always-editable list.
bool editEnabled(bool previous, const QString &editSales, const QString &alwaysCodes, const QString &code);

// The SMS walk over the selected rows in selection order: a flagged row is dropped, a
// repeated static id is skipped; the rest are kept once.
struct SmsRow {
    int row = -1;
    QVariant voucherId, staticId, smsFlag;
};
struct SmsSelection {
    QList<int> dropped;      // rows to deselect (already flagged)
    QList<int> kept;         // rows that stay selected
    QString staticIds;       // "12,15"
    QString voucherIds;      // the same orders by document id
};
SmsSelection smsSelection(const QList<SmsRow> &selected);

// What the board passes to each read.
struct Filters {
    qint64 user = 0, company = 0;
    qint64 shop = 0, customer = 0, product = 0, category = 0;
};
// One refresh: the orders and the lines of the three stages, read in two calls.
struct BoardRows {
    std::array<ResultSet, Stages> orders, lines;
};
BoardRows readBoard(Database &db, const Filters &f);

// The storage list of the filter strip: the company's storages in the listed shops (a comma
// list), each as (its shop id, its title), by title.
QList<QPair<QVariant, QString>> boardStorages(Database &db, qint64 company, const QString &shops);
// The order check before an action: the order's document code id, nullopt when the order
// is gone (edited or deleted meanwhile) or not the company's.
std::optional<qint64> orderCheck(Database &db, qint64 company, qint64 voucherId);

} // namespace kovira::docs::board
