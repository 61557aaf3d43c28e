/*
 * Keeps the questionnaire's column names and Greek captions in constant arrays and turns them into
 * the structures callers read. makeHistory walks the arrays to build the table description, while
 * historyMeasures and historyLowVision turn two of the same arrays into pairs, so a row added
 * there reaches both views. Several smaller functions repeat column names as literals, so a
 * renamed column must be changed there too. The table and the pair lists are built on first use
 * and then shared read-only.
 */
#include "optics/procedures/HistoryColumns.h"

namespace kovira::optics {

namespace care = parties::care;
using care::Kind;

namespace {

// Captions are Greek and need UTF-8 decoding; QLatin1String, used below for the plain ASCII column
// names, would turn each Greek letter into two wrong characters.
QString s(const char *text) { return QString::fromUtf8(text); }

// The first group name begins with a space, which is part of the value: code that compares a
// column's group with it must include the space.
const QString kGeneral = QStringLiteral(" Γενικά Στοιχεία"), kSymptoms = QStringLiteral("Συμπτώματα"), kLowVision = QStringLiteral("Χαμηλή Όραση"),
              kRemarks = QStringLiteral("Παρατηρήσεις");

// Right eye, left eye, caption.
const char *const lowVision[][3] = {
    {"history_EwkIgras_R", "history_EwkIgras_L", "Εκφυλισμός Ωχρας Κηλίδας - Υγράς Μορφής :"},
    {"history_EwkKsiras_R", "history_EwkKsiras_L", "Εκφυλισμός Ωχρας Κηλίδας - Ξηράς Μορφής :"},
    {"history_DiavitikiAmf_R", "history_DiavitikiAmf_L", "Διαβητική Αμφ/πάθεια :"},
    {"history_MelaxrwstAmf_R", "history_MelaxrwstAmf_L", "Μελαχρωστική Αμφ/πάθεια :"},
    {"history_NososStargardt_R", "history_NososStargardt_L", "Νόσος Stargardt :"},
    {"history_Nustagmos", "", "Νυσταγμός :"},
    {"history_Katarraktis_R", "history_Katarraktis_L", "Καταρράκτης :"},
    {"history_Glafkoma_R", "history_Glafkoma_L", "Γλαύκωμα :"},
    {"history_Apokollisi_R", "history_Apokollisi_L", "Αποκόλληση :"},
};

// Tick, value, caption.
const char *const measures[][3] = {
    {"history_SakxaroCheck", "history_Sakxaro", "Σάκχαρο (ΦΤ 0.80 - 110);"},
    {"history_XolisteriniCheck", "history_Xolisterini", "Χοληστερίνη (ΦΤ 200 - 250);"},
    {"history_ThiroeidhsCheck", "history_Thiroeidhs", "Θυροειδής;"},
    {"history_ArtiriakiPieshCheck", "history_ArtiriakiPiesh", "Αρτηριακή Πίεση (ΦΤ 85 - 1350);"},
    {"history_PieshMatiouCheck", "history_PieshMatiou", "Πίεση Ματιού (B - U);"},
};

// Position decides the column: entry 0 belongs to history_statistics1 and entry 20 to
// history_statistics21. Reordering the entries would put existing answers under the wrong
// question.
const char *const questions[] = {
    "Είχατε προβλήματα στα μάτια στο παρελθόν;",
    "Έχετε τώρα προβλήματα στα μάτια;",
    "Τρίβετε τα μάτια σας;",
    "Τα μάτια σας καίνε πονάνε ή κουράζονται;",
    "Δακρύζουν τα μάτια σας;",
    "Αισθάνεσθε τα μάτια σας στεγνά;",
    "Τα μάτια σας κοκκινίζουν;",
    "Σας παρουσιάζονται υποτροπιάζοντα κριθαράκια;",
    "Τα βλέφαρα σας κάνουν σπασμό τρέμουν ή σφίγγουν;",
    "Φοράει (φορούσε) ο πατέρας σας γυαλιά ή φακούς επαφής;",
    "Φοράνε (φορούσαν) τα αδέρφια σας γυαλιά ή φακούς επαφής;",
    "Εάν είστε γονέας, φοράει κανένα από τα παιδιά σας γυαλιά ή φακούς;",
    "Χρησιμοποιείτε σταγόνες για τα μάτια ή άλλο φάρμακο;",
    "Έχετε εγχειρισθεί ποτέ στα μάτια;",
    "Η όραση σας θαμπώνει όταν κοιτάτε μακρυά;",
    "Βλέπετε διπλά;",
    "Σας ενοχλεί το φώς του ήλιου χωρίς αιτία;",
    "Σας ενοχλεί το σκοτάδι χωρίς αιτία;",
    "Φοράτε γυαλιά ηλίου;",
    "Βλέπετε στίγματα;",
    "Εκτίθεστε σε καπνούς ή σκόνες;",
};

care::CareTable makeHistory()
{
    care::CareTable t;
    t.table = QStringLiteral("customershistory");
    t.key = QStringLiteral("history_id");
    t.pointer = QStringLiteral("history_customer_id");
    // The date field is named here and also added as a column below, unlike the key, the customer
    // pointer and the user id, which stay out of the column list.
    t.dateField = QStringLiteral("history_date");
    t.extra = {QStringLiteral("history_user_id")};
    // Appends to t.columns, so the order of the calls below is the order of the columns.
    auto add = [&](const QString &name, const QString &caption, Kind kind, const QString &group) { t.columns.append({name, caption, kind, group}); };
    add(QStringLiteral("history_date"), s("Ημερομηνία "), Kind::DateTime, kGeneral);
    add(QStringLiteral("history_fysicalcondition"), s("Φυσική Κατάσταση :"), Kind::Text, kGeneral);
    add(QStringLiteral("history_aitiaEpiskepshs"), s("Αιτία Επίσκεψης :"), Kind::Text, kGeneral);
    add(QStringLiteral("history_xrhshfarmakwn"), s("Χρήση φαρμάκων :"), Kind::Text, kGeneral);
    add(QStringLiteral("history_WearingLast"), s("Τί φόραγε τελευταία :"), Kind::Text, kGeneral);
    add(QStringLiteral("history_sports"), s("Πιθανά Sports - Hobby :"), Kind::Text, kGeneral);
    add(QStringLiteral("history_skoposEksetashs"), s("Σκοπός Εξέτασης  :"), Kind::Text, kGeneral);
    add(QStringLiteral("history_Epaggelma"), s("Επάγγελμα :"), Kind::Text, kGeneral);
    // Kept as Text despite its name; history_date is the one DateTime column.
    add(QStringLiteral("history_lastExaminationDate"), s("Τελευταία Ημ/νια Εξέτασης :"), Kind::Text, kGeneral);
    add(QStringLiteral("history_XrhshPC"), s("Χρήση Η/Υ :"), Kind::Flag, kGeneral);
    // The bound must equal the length of questions and the count in historyQuestions. It cannot
    // simply be raised for a new question, because numbers 22 and 23 are taken by the two text
    // columns that follow.
    for (int i = 0; i < 21; ++i)
        add(QStringLiteral("history_statistics%1").arg(i + 1), s(questions[i]), Kind::Flag, kSymptoms);
    add(QStringLiteral("history_statistics22"), s("Έτος"), Kind::Text, kSymptoms);
    add(QStringLiteral("history_statistics23"), s("Τί είδους εγχείρηση;"), Kind::Text, kSymptoms);
    add(QStringLiteral("history_epipefykitides_r"), s("Επιπεφυκίτιδα"), Kind::Flag, kSymptoms);
    add(QStringLiteral("history_epipefykitides_l"), s("Επιπεφυκίτιδα"), Kind::Flag, kSymptoms);
    add(QStringLiteral("history_pregnancy"), s("Είστε έγκυος;"), Kind::Flag, kSymptoms);
    add(QStringLiteral("history_insomnia"), s("Έχετε αϋπνίες;"), Kind::Flag, kSymptoms);
    add(QStringLiteral("history_Drives"), s("Οδηγείτε ;"), Kind::Flag, kSymptoms);
    // Each measurement gives a Flag and then a Text column under the same caption, so the five
    // rows add ten columns.
    for (const auto &m : measures) {
        add(QLatin1String(m[0]), s(m[2]), Kind::Flag, kSymptoms);
        add(QLatin1String(m[1]), s(m[2]), Kind::Text, kSymptoms);
    }
    for (const auto &l : lowVision) {
        add(QLatin1String(l[0]), s(l[2]), Kind::Flag, kLowVision);
        // A condition without a left-eye name gets a single column; without this test a column
        // with an empty name would be added. The nine rows therefore give 17 columns.
        if (*l[1])
            add(QLatin1String(l[1]), s(l[2]), Kind::Flag, kLowVision);
    }
    add(QStringLiteral("history_info"), QString(), Kind::Memo, kRemarks);
    return t;
}

} // namespace

const care::CareTable &historyTable()
{
    // Initialised once, on the first call, and alive until the program ends, so callers may keep
    // the reference.
    static const care::CareTable t = makeHistory();
    return t;
}

const QList<HistoryPair> &historyMeasures()
{
    static const QList<HistoryPair> pairs = [] {
        QList<HistoryPair> p;
        for (const auto &m : measures)
            p.append({QLatin1String(m[0]), QLatin1String(m[1]), s(m[2])});
        return p;
    }();
    return pairs;
}

// The second name is empty for history_Nustagmos, so callers must check it before using it as a
// column.
const QList<HistoryPair> &historyLowVision()
{
    static const QList<HistoryPair> pairs = [] {
        QList<HistoryPair> p;
        for (const auto &l : lowVision)
            p.append({QLatin1String(l[0]), QLatin1String(l[1]), s(l[2])});
        return p;
    }();
    return pairs;
}

// Returns column names, not the question texts; the captions are found in historyTable under the
// same names.
QStringList historyQuestions()
{
    QStringList q;
    for (int i = 1; i <= 21; ++i)
        q << QStringLiteral("history_statistics%1").arg(i);
    return q;
}

QStringList historyWearingChoices() { return {s("Γυαλιά"), s("Φακούς Επαφής"), s("Τίποτα")}; }

// Number 14 is entry 13 of questions, the one asking about an eye operation; moving that entry
// means changing this name.
QString historyOperation() { return QStringLiteral("history_statistics14"); }

QStringList historyOperationDetails() { return {QStringLiteral("history_statistics22"), QStringLiteral("history_statistics23")}; }

QString historyPregnancy() { return QStringLiteral("history_pregnancy"); }

// All four names belong to the general group and must match the spelling used in makeHistory.
QStringList historyNotPrinted()
{
    return {QStringLiteral("history_XrhshPC"), QStringLiteral("history_skoposEksetashs"), QStringLiteral("history_Epaggelma"),
            QStringLiteral("history_lastExaminationDate")};
}

} // namespace kovira::optics
