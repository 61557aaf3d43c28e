#pragma once

// The inventory statement's rules without widgets: the calculation modes, the option rules
// while the filters are edited, the refusals of a run and of the certified print, the
// staging quantities and the year lists.
#include "core/types/Money.h"

#include <QString>
#include <QStringList>

namespace kovira::stock {

enum InventoryMode { DetailMode = 0, BandsMode = 1, SalesSubtractedMode = 2, CostRulesMode = 3, BalancesMode = 4 };

const QStringList &inventoryModeTexts();
// The four balance choices (@Type 0 … 3).
const QStringList &balanceChoiceTexts();
// "Άνοιγμα έτους", January … December, "Κλείσιμο έτους" (positions 0 … 13).
const QStringList &valuationMonthTexts();
const QStringList &valuationKindTexts();
// 2000 … the current year, as texts.
QStringList yearTexts();
// A year box's text as a year; false for an empty box or text that is not a whole number.
bool yearFromText(const QString &text, int *year);

struct InventoryOptions {
    int mode = BalancesMode;
    int balanceChoice = 0;
    bool lastPrice = true, averagePrice = false;
    bool costRules = false, valuations = false;
    bool grouped = false;
    int checkedStorages = 0;
    // The valuation year's text, month (0 … 13) and kind (0 … 3); -1: none chosen.
    QString valuationYear;
    int valuationMonth = -1, valuationKind = -1;
    // Mode 4's month range years.
    QString startYear, endYear;
    // The toolbar's year, the results page shown and the mode of the run shown (-1: none).
    QString printYear;
    bool resultsShown = false;
    int shownMode = -1;
};

// Rule 1: both price bases ticked → the message, and both are unticked.
QString checkPriceBasis(InventoryOptions &o);
// Rule 2: the mode changed; any mode but 4 unticks the cost rules. The period groups'
// visibility follows showsSalesPeriod / showsMonthRange.
void modeChanged(InventoryOptions &o);
bool showsSalesPeriod(int mode);
bool showsMonthRange(int mode);
// Rule 3: the cost rules or the valuations ticked outside modes 3 and 4 untick both.
// Returns true when it unticked them.
bool checkCostOptions(InventoryOptions &o);

struct RunCheck {
    QString refusal;  // not empty: nothing runs
    QString reminder; // shown before the run goes on
};
RunCheck checkRun(const InventoryOptions &o);

// The certified print's checks in order; empty: it may print.
QString checkCertified(const InventoryOptions &o);
QString certifiedTitle(const QString &year);

// The nine staging choices and the quantity each gives a row.
const QStringList &stagingChoices();
Money stagedQuantity(int choice, Money expected, Money blocked, Money total, Money free);

} // namespace kovira::stock
