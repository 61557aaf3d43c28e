#pragma once

// Dates as the user types them into a date box: day/month/year with or without
// separators, parts left out taken from a reference date. Model code, so the rules are
// tested without a widget.

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kovira {

struct TypedDate {
    enum class State {
        Empty,    // nothing typed
        Partial,  // could still become a date as more is typed ("3101", "31/0")
        Complete, // a date
        Refused,  // can never be one ("31/02/2028", "13/13", letters)
    };
    State state = State::Empty;
    QDateTime value; // set when Complete
    QString error;   // Greek, set when Refused or Partial (what is wrong with it as it stands)

    bool ok() const { return state == State::Complete; }
};

// Reads "31/01/2028", "31-1-28", "31.01.2028", "31012028", "310128", "3101" (the reference's
// year), "5" (the reference's month and year). A year of one or two digits is the nearest
// one of this century or the last, twenty years ahead at most ("28" → 2028, "85" → 1985).
// A day that the month does not have, month 0 or 13 and letters are refused, never moved to
// another date. With withTime, an optional time follows after a blank ("HH:mm", "HH:mm:ss",
// "HHmm"); without one the reference's time is kept. An invalid reference counts as today.
TypedDate parseTypedDate(const QString &text, const QDateTime &reference, bool withTime = false);

} // namespace kovira
