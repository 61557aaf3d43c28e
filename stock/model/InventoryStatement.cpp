/*
 * Holds the option rules of the inventory statement as plain functions over InventoryOptions,
 * without database access. While options are edited, checkPriceBasis, modeChanged and
 * checkCostOptions untick what may not stand together, changing the struct they are given.
 * checkRun and checkCertified leave it unchanged and answer with texts, where an empty refusal
 * means go on. Both read years through yearFromText. The text lists are indexed by the same
 * numbers that the options and stagedQuantity use, so their order is part of the rules.
 */
#include "stock/model/InventoryStatement.h"

#include <QDate>
#include <QRegularExpression>

namespace kovira::stock {

namespace {
QString u8(const char *t) { return QString::fromUtf8(t); }
} // namespace

// A text's position is its InventoryMode value. checkRun quotes the entry at BalancesMode, so a
// reordered list would name the wrong mode.
const QStringList &inventoryModeTexts()
{
    static const QStringList t{u8("Αναλυτική Απογραφή"), u8("Ομαδοποίηση ποσοτήτων με το 10%  [ΠΟΛ.1321/21.12.1995]"),
                               u8("Με αφαίρεση ποσοτήτων πωλήσεων βάσει ημερομηνιών"),
                               u8("Αναλυτική Απογραφή με δυνατότητα επιλογής πιστωτικών έκπτωσης"), u8("Βελτιωμένη - Αναλυτική Απογραφή")};
    return t;
}

const QStringList &balanceChoiceTexts()
{
    static const QStringList t{u8("μόνο θετικά υπόλοιπα για θεωρημένη απογραφή"), u8("μόνο αρνητικά υπόλοιπα"), u8("όλα τα υπόλοιπα χωρίς μηδενικά"),
                               u8("όλα τα υπόλοιπα")};
    return t;
}

const QStringList &valuationMonthTexts()
{
    static const QStringList t{u8("Άνοιγμα έτους"), u8("Ιανουάριος"), u8("Φεβρουάριος"), u8("Μάρτιος"),   u8("Απρίλιος"),
                               u8("Μάιος"),          u8("Ιούνιος"),    u8("Ιούλιος"),     u8("Αύγουστος"), u8("Σεπτέμβριος"),
                               u8("Οκτώβριος"),      u8("Νοέμβριος"),  u8("Δεκέμβριος"),  u8("Κλείσιμο έτους")};
    return t;
}

const QStringList &valuationKindTexts()
{
    static const QStringList t{u8("Τελευταία Τιμή"), u8("Μέση Τιμή"), QStringLiteral("LIFO"), QStringLiteral("FIFO")};
    return t;
}

// Built anew at each call, so the list gains the new year even when the program runs past the end
// of December.
QStringList yearTexts()
{
    QStringList years;
    for (int y = 2000; y <= QDate::currentDate().year(); ++y)
        years << QString::number(y);
    return years;
}

// Takes one to four digits after trimming: " 2024 " gives 2024, while "-5", "20245" and "0" are
// refused. Text that is not digits leaves *year as it was, but "0" has already set it to 0, so go
// by the return value.
bool yearFromText(const QString &text, int *year)
{
    static const QRegularExpression digits(QStringLiteral("^\\d{1,4}$"));
    const QString t = text.trimmed();
    if (!digits.match(t).hasMatch())
        return false;
    *year = t.toInt();
    return *year > 0;
}

QString checkPriceBasis(InventoryOptions &o)
{
    if (!(o.lastPrice && o.averagePrice))
        return QString();
    o.lastPrice = o.averagePrice = false;
    return u8("Επιλέξτε Τελευταία τιμή αγοράς ή Μέση τιμή αγορών");
}

bool showsSalesPeriod(int mode) { return mode == SalesSubtractedMode; }
bool showsMonthRange(int mode) { return mode == BalancesMode; }

void modeChanged(InventoryOptions &o)
{
    if (o.mode != BalancesMode)
        o.costRules = false;
}

// Valuations ticked in mode 2 come back unticked with true; a second call then returns false,
// since nothing is left to untick.
bool checkCostOptions(InventoryOptions &o)
{
    if (o.mode == CostRulesMode || o.mode == BalancesMode || !(o.costRules || o.valuations))
        return false;
    o.costRules = o.valuations = false;
    return true;
}

// The reminder is set before the later checks, so a result can carry both texts: cost rules in
// mode 4 with start year "abc" give a reminder and a refusal. Look at the refusal first.
RunCheck checkRun(const InventoryOptions &o)
{
    RunCheck c;
    if (o.valuations && o.costRules) {
        c.refusal = u8("Παρακαλώ έπιλέξτε κανόνες πιστωτικών ή αξίες αποτίμησης.");
        return c;
    }
    if (o.costRules)
        c.reminder = u8("Εκτελέστε υπολογισμό τιμών κόστους με κανόνες πιστωτικών.\nΒοηθητικά -> Δεδομένα -> Επαναϋπολογισμοί -> \n"
                        "-> Τιμές κόστους - πιστωτικά έκπτωσης");
    int year = 0;
    if (o.valuations
        && (!yearFromText(o.valuationYear, &year) || o.valuationMonth < 0 || o.valuationKind < 0 || o.mode != BalancesMode)) {
        c.refusal = u8("Παρακαλώ επιλέξτε    Έτος - Μήνα - Τιμή αποτίμησης \nκαι \"") + inventoryModeTexts().at(BalancesMode) + u'"';
        return c;
    }
    // Only this mode uses the month range, so in other modes the two year boxes may hold anything.
    // The parsed number is dropped; the loop just needs to know that each text is a year.
    if (o.mode == BalancesMode)
        for (const QString &y : {o.startYear, o.endYear})
            if (!yearFromText(y, &year)) {
                c.refusal = u8("Το έτος «%1» δεν είναι αριθμός έτους.").arg(y.trimmed());
                return c;
            }
    return c;
}

// Returns at the first failing check, so the user sees one message at a time. An empty year is
// tested apart from an invalid one because yearFromText answers false for both.
QString checkCertified(const InventoryOptions &o)
{
    int year = 0;
    if (o.printYear.trimmed().isEmpty())
        return u8("Δεν έχετε επιλέξει έτος απογραφής.");
    if (!yearFromText(o.printYear, &year))
        return u8("Το έτος «%1» δεν είναι αριθμός έτους.").arg(o.printYear.trimmed());
    if (o.balanceChoice != 0)
        return u8("Επιλέξτε Υπόλοιπα Εύρους : \"") + balanceChoiceTexts().at(0) + QStringLiteral("\" ");
    if (o.mode != DetailMode)
        return u8("Επιλέξτε Τρόπο Υπολογισμού : Αναλυτική Απογραφή ");
    // The print reads the rows of a detail run, so the rows shown must be one's.
    if (!o.resultsShown || o.shownMode != DetailMode)
        return u8("Επιλέξτε Προβολή και έπειτα Θεωρημένη απογραφή.");
    // One storage passes without grouping; two or more pass only when quantities are grouped per
    // product.
    if (o.checkedStorages >= 2 && !o.grouped)
        return u8("Για να εκτελεστεί η διαδικασία θεωρημένης απογραφής πρέπει\n"
                  "Να έχετε επιλέξει ένα αποθηκευτικό χώρο[ποσότητες] ή να έχετε επιλέξει ομαδοποίηση ποσοτ. ανά προϊόν.");
    if (!o.lastPrice && !o.averagePrice)
        return u8("Πρέπει να επιλέξετε τιμές για την εκτύπωση, Τελευταία τιμή αγοράς ή Μέση τιμή αγορών");
    return QString();
}

QString certifiedTitle(const QString &year) { return u8("ΑΠΟΓΡΑΦΗ ΤΗΣ 31 Δεκεμβρίου ") + year.trimmed(); }

const QStringList &stagingChoices()
{
    static const QStringList t{u8("ΠΟΣΟΤΗΤΑ = 1"),
                               u8("ΑΝΑΜΕΝΟΜΕΝΑ"),
                               u8("ΔΕΣΜΕΥΜΕΝΑ"),
                               u8("ΥΠΟΛΟΙΠΑ"),
                               u8("ΔΙΑΘΕΣΙΜΑ"),
                               u8("ΑΠΟΛΥΤΗ ΠΟΣΟΤΗΤΑ ΑΝΑΜΕΝΟΜΕΝΩΝ"),
                               u8("ΑΠΟΛΥΤΗ ΠΟΣΟΤΗΤΑ ΔΕΣΜΕΥΜΕΝΩΝ"),
                               u8("ΑΠΟΛΥΤΗ ΠΟΣΟΤΗΤΑ ΥΠΟΛΟΙΠΩΝ"),
                               u8("ΑΠΟΛΥΤΗ ΠΟΣΟΤΗΤΑ ΔΙΑΘΕΣΙΜΩΝ")};
    return t;
}

// Choices 1 to 4 give the value as it is and 5 to 8 the same four without sign. Choice 7 picks
// index (7 - 1) % 4 = 2, the total, so -12 becomes 12, while choice 3 keeps -12. Choice 0 and
// numbers outside the list give 1. The array must keep the order of stagingChoices.
Money stagedQuantity(int choice, Money expected, Money blocked, Money total, Money free)
{
    const Money values[] = {expected, blocked, total, free};
    if (choice <= 0 || choice > 8)
        return Money(1);
    const Money v = values[(choice - 1) % 4];
    return choice >= 5 && v.isNegative() ? -v : v;
}

} // namespace kovira::stock
