/*
 * Describes the contact-lens history table for the shared care-record code, checks the values its
 * track bars can hold, and deletes a prescription's history. clHistory gives the table's keys and
 * columns, and clTrackBars gives the range of three of those columns. clTrackBarError uses both,
 * the bars for the limits and the table for the caption in its message. Both lists are built on
 * first use and shared unchanged afterwards.
 */
#include "optics/procedures/PrescriptionClHistory.h"

#include "database/Procedure.h"

#include "parties/procedures/CareProcedures.h"
#include "parties/model/CareRecords.h"
#include "parties/procedures/PartyRows.h"

namespace kovira::optics {

namespace care = parties::care;

const care::CareTable &clHistory()
{
    static const care::CareTable t = [] {
        care::CareTable t;
        t.table = QStringLiteral("CustomersPrescriptionsCLHistories");
        t.key = QStringLiteral("CustomerPrescriptionCLHistory_id");
        t.pointer = QStringLiteral("CustomerPrescriptionCLHistory_CustomerPrescription_id");
        t.parent = QStringLiteral("CustomersPrescriptions (CustomerPrescription_id)");
        // A prescription has at most one history row, which is why the delete below can go by the
        // pointer column without knowing the row's own id.
        t.onePerParent = true;
        const QString p = QStringLiteral("CustomerPrescriptionCLHistory_");
        const std::pair<const char *, const char *> texts[] = {
            {"yearsOfUse", "Έτη χρήσης Φακών Επαφής :"},
            {"age", "Ηλικία :"},
            {"DaysPerWeek", "Ημέρες χρήσης ανα εβδομάδα :"},
            {"hoursDailyUse", "Ώρες καθημερινής χρήσης :"},
            {"GlassesHoursDaily", "Ώρες χρήσης γυαλιών καθημερινά :"},
            {"StickyLenses", "Όταν βγάζω τους φακούς τους νοιώθω κολλημένους :"},
            {"HoursTillIrritation", "Μετά από πόσες ώρες με ενοχλούν :"},
            {"Allergies", "Αλλεργίες :"},
            {"Medication", "Φαρμακευτική Αγωγή :"},
            {"Job", "Επάγγελμα :"},
            {"Hoby", "Hobby :"},
            {"tearQuantity", "Ποσότητα δακρύου :"},
            {"typesOfLenses", "Τύπος φακών επαφής που φοράω τώρα :"},
            {"Vision", "Όραση :"},
            {"Comfort", "Άνεση :"},
            {"Problems", "Παρατηρήσεις προβλήματα :"},
            {"Liquid", "Υγρό συντήρησης :"},
            {"RecommendedLens", "Συνιστώμενος Φακός Επαφής :"},
        };
        for (const auto &[name, caption] : texts) {
            const QString n = QLatin1String(name);
            // The three Integer columns are the ones with a track bar in clTrackBars, so a new bar
            // needs its column here as well. All the others but the flag are free text, even "age"
            // and "DaysPerWeek".
            const care::Kind kind = n == QLatin1String("StickyLenses") ? care::Kind::Flag
                                    : (n == QLatin1String("hoursDailyUse") || n == QLatin1String("Vision") || n == QLatin1String("Comfort")) ? care::Kind::Integer
                                                                                                                                              : care::Kind::Text;
            // The column name is the prefix plus the short name, as in
            // CustomerPrescriptionCLHistory_Vision, and clTrackBars has to spell it out the same
            // way.
            t.columns.append({p + n, QString::fromUtf8(caption), kind, QStringLiteral(" Ιστορικό Φακών Επαφής")});
        }
        return t;
    }();
    return t;
}

// The value of such a column is the bar's position, not the mark shown there: position 2 of the
// hours bar reads "5 - 8" and position 3 of Vision reads "6". Positions start at 0, so each bar
// has one mark more than its highest position.
const QList<ClTrackBar> &clTrackBars()
{
    static const QList<ClTrackBar> bars = [] {
        const QStringList tenths{QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("6"), QStringLiteral("8"), QStringLiteral("10")};
        return QList<ClTrackBar>{
            {QStringLiteral("CustomerPrescriptionCLHistory_hoursDailyUse"), 4,
             {QStringLiteral("0 - 2"), QStringLiteral("2 - 5"), QStringLiteral("5 - 8"), QStringLiteral("8 - 10"), QStringLiteral("10 ++")}},
            {QStringLiteral("CustomerPrescriptionCLHistory_Vision"), 5, tenths},
            {QStringLiteral("CustomerPrescriptionCLHistory_Comfort"), 5, tenths},
        };
    }();
    return bars;
}

QString clTrackBarError(const QString &column, const QVariant &value)
{
    if (!care::isFilled(value))
        return QString();
    for (const ClTrackBar &bar : clTrackBars())
        if (bar.column.compare(column, Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const double v = value.toDouble(&ok);
            // Only whole positions pass. For Vision, 5 is accepted, 6 is refused although a mark
            // reads "6", and 2.5 is refused because it rounds to 3. Text that is not a number
            // leaves ok false and is refused too.
            if (ok && v == double(qRound(v)) && v >= 0 && v <= bar.highest)
                return QString();
            const care::CareColumn *c = clHistory().column(bar.column);
            // The captions end in " :", and chopped(2) takes that off for the message. A bar whose
            // column is not in the table is named by its column.
            return QStringLiteral("Η τιμή «%1» του πεδίου «%2» είναι εκτός ορίων (0 έως %3). Δεν καταχωρήθηκε τίποτα.")
                .arg(value.toString(), c ? c->caption.chopped(2) : bar.column)
                .arg(bar.highest);
        }
    // A column without a track bar has no limits here, so any value passes.
    return QString();
}

} // namespace kovira::optics

using namespace kovira;
using namespace kovira::optics;
using namespace kovira::parties;

KOVIRA_DEFINE_PROCEDURE(DeletePrescriptionClHistory, true, [](ProcContext &ctx) {
    const care::CareTable &p = care::prescriptions();
    const qint64 id = ctx.integer(QStringLiteral("@Prescription_ID"));
    // The prescription is traced to its customer and the customer to the user's company before
    // anything is deleted.
    if (!rows::partyOfUser(ctx, ctx.integer(QStringLiteral("@User_ID")), rows::ownerOf(ctx, p.table, p.key, p.pointer, id)))
        return ctx.refuse(0);
    // Only the history goes and the prescription stays. A prescription that has no history also
    // gives 1.
    ctx.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = :id").arg(clHistory().table, clHistory().pointer), {{QStringLiteral("id"), id}});
    return 1;
});
