/*
 * Describes the eye-care tables column by column and derives their SQL, column names, groups and
 * grid lists from that one description. The make functions fill a Builder and return its
 * CareTable; an accessor such as trials() builds it at the first call and shares it from then on.
 * listOf() turns a table into the PartyListDesc of a grid, and lists() gathers the five of them. A
 * prescription is spread over three tables, the main one, the sun section and the amounts, whose
 * columns are composed from the same section names.
 */
#include "parties/procedures/CareColumns.h"

#include <QHash>

namespace kovira::parties::care {

namespace {

// For captions, which hold Greek text as UTF-8 literals. Column names are plain ASCII and go
// through QLatin1String, which would garble Greek.
QString s(const char *text) { return QString::fromUtf8(text); }

// Right and left eye as captions show them. These are built at program start, so a table must not
// be asked for from a static initialiser of another source file: the two strings may not exist yet
// at that moment.
const QString kRight = QStringLiteral("Δ.Ο."), kLeft = QStringLiteral("Α.Ο.");

// Collects the columns of one table. The order of the add() calls becomes the order in
// createSql(), in columnNames() and in the grid.
struct Builder {
    CareTable t;
    // Group given to the columns added from now on. It holds until it is set again, so it must be
    // set before the first column of a group; columns added before that get an empty group.
    QString group;
    void add(const QString &name, const QString &caption, Kind kind) { t.columns.append({name, caption, kind, group}); }
    // A value of both eyes: <name>_r and <name>_l.
    void eyes(const QString &name, const QString &caption, Kind kind)
    {
        // Example: the name CustomerPointTest_5_Diop1 with caption 5_Diop1 gives
        // CustomerPointTest_5_Diop1_r, shown as 5_Diop1 Δ.Ο., and CustomerPointTest_5_Diop1_l,
        // shown as 5_Diop1 Α.Ο.
        add(name + QStringLiteral("_r"), caption + u' ' + kRight, kind);
        add(name + QStringLiteral("_l"), caption + u' ' + kLeft, kind);
    }
};

// Builds the trials: 17 measures for two eyes in each of four trials are 136 columns, and with a
// memo for each trial and the date 141. A name is put together from measure, trial and eye, as in
// customertest_sphere_second_l.
CareTable makeTrials()
{
    Builder b;
    b.t.table = QStringLiteral("customersTests");
    b.t.key = QStringLiteral("customertest_id");
    b.t.pointer = QStringLiteral("Customertest_Customer_ID");
    b.t.dateField = QStringLiteral("customertest_date");
    // Added while the group is still empty, so groups() of this table starts with an empty name,
    // ahead of the four trials.
    b.add(b.t.dateField, QStringLiteral("Ημερομηνία"), Kind::Date);
    struct Measure {
        const char *name, *caption;
        Kind kind;
    };
    // trialMeasures() repeats these names in this order; a measure added, renamed or moved here
    // has to be changed there as well.
    static const Measure measures[] = {
        {"kat", "Κατ.", Kind::Text},           {"water", "Νερό(%)", Kind::Percent},   {"paxos", "Πάχος", Kind::Decimal},
        {"kabylothta", "Καμπυλ.", Kind::Decimal}, {"sphere", "Σφαιρ.", Kind::Signed}, {"cylinder", "Κυλινδρ.", Kind::Decimal},
        {"moires", "Μοίρες", Kind::Degrees},   {"diametros", "Διάμετρος", Kind::Decimal}, {"oksythta", "Οξύτητα", Kind::OutOfTen},
        {"movement", "Κίνηση", Kind::OutOfTen}, {"comfort", "Άνεση", Kind::OutOfTen}, {"orashfar", "Όραση(F)", Kind::OutOfTen},
        {"orashnear", "Όραση(N)", Kind::OutOfTen}, {"rotation", "Περιστ.", Kind::Text}, {"DK", "DK", Kind::Text},
        {"epikentrwsh", "Επικέντρωση", Kind::OutOfTen}, {"add", "ADD", Kind::Text},
    };
    const QStringList trials = trialNames();
    // Read with the index of trialNames(), so both lists need the same length and order: index 0
    // pairs first with 1η, index 3 pairs result with Τελική.
    const QStringList trialCaptions{QStringLiteral(" 1η"), QStringLiteral(" 2η"), QStringLiteral(" 3η"), QStringLiteral(" Τελική")};
    for (int t = 0; t < trials.size(); ++t) {
        b.group = trialCaptions.at(t);
        for (const Measure &m : measures)
            for (const char *eye : {"r", "l"}) {
                QString name = QStringLiteral("customertest_%1_%2_%3").arg(QLatin1String(m.name), trials.at(t), QLatin1String(eye));
                // The database's own spelling of the right eye's first cylinder.
                if (name == QLatin1String("customertest_cylinder_first_r"))
                    name = QStringLiteral("customertest_cylinder_fist_r");
                b.add(name, s(m.caption) + u' ' + (eye[0] == 'r' ? kRight : kLeft), m.kind);
            }
        // One note for the whole trial, not one for each eye: customertest_memo_first to
        // customertest_memo_result.
        b.add(QStringLiteral("customertest_memo_") + trials.at(t), QStringLiteral("Σημειώσεις"), Kind::Memo);
    }
    return b.t;
}

// Builds the point tests, one wide row for each test. The number of a point is part of its column
// names and its caption names the group, so the two are given separately.
CareTable makePointTests()
{
    Builder b;
    b.t.table = QStringLiteral("CustomersPointsTests");
    b.t.key = QStringLiteral("CustomerPointTest_id");
    b.t.pointer = QStringLiteral("CustomerPointTest_customer_id");
    b.t.dateField = QStringLiteral("CustomerPointTest_date");
    const QString p = QStringLiteral("CustomerPointTest_");
    // The part of the name after the prefix doubles as the caption: 3_Lkp becomes the column
    // CustomerPointTest_3_Lkp with the caption 3_Lkp.
    auto col = [&](const QString &rest, Kind kind) { b.add(p + rest, rest, kind); };
    auto eyes = [&](const QString &rest, Kind kind) { b.eyes(p + rest, rest, kind); };
    b.group = QStringLiteral(" Αποτελέσματα");
    b.add(b.t.dateField, QStringLiteral("Ημερομηνία"), Kind::Date);
    b.add(p + QStringLiteral("Control"), QStringLiteral("Control : "), Kind::Text);
    for (const char *c : {"Stereoskopiki", "Egxrwmi", "Anisoeikonia", "Motility"})
        col(QLatin1String(c), Kind::Text);
    b.group = QStringLiteral(" #2");
    for (const char *c : {"2_Diop1", "2_Axis1", "2_Diop2", "2_Axis2"})
        eyes(QLatin1String(c), Kind::Decimal);
    b.group = QStringLiteral(" #3");
    col(QStringLiteral("3_Diop1"), Kind::Decimal);
    col(QStringLiteral("3_Lkp"), Kind::Lookup);
    col(QStringLiteral("3_Dominant"), Kind::Text);
    b.group = QStringLiteral(" #4");
    for (const char *c : {"4_Sph", "4_Cyl", "4_Axis"})
        eyes(QLatin1String(c), Kind::Decimal);
    b.group = QStringLiteral(" #5");
    eyes(QStringLiteral("5_Diop1"), Kind::Decimal);
    col(QStringLiteral("5_Text"), Kind::Text);
    b.group = QStringLiteral(" #7");
    // 7 and 7A have the two VA texts for each eye, so they use eyes():
    // CustomerPointTest_7A_VAFar_r and CustomerPointTest_7A_VAFar_l. 7Bino and 7BinoA in the next
    // loop have one text for both eyes, CustomerPointTest_7Bino_VAFar, and use col().
    for (const char *f : {"7", "7A"}) {
        for (const char *c : {"Sph", "Cyl", "Axis"})
            eyes(QLatin1String(f) + u'_' + QLatin1String(c), Kind::Decimal);
        for (const char *c : {"VAFar", "VANear"})
            eyes(QLatin1String(f) + u'_' + QLatin1String(c), Kind::Text);
    }
    for (const char *f : {"7Bino", "7BinoA"}) {
        for (const char *c : {"Sph", "Cyl", "Axis"})
            eyes(QLatin1String(f) + u'_' + QLatin1String(c), Kind::Decimal);
        for (const char *c : {"VAFar", "VANear"})
            col(QLatin1String(f) + u'_' + QLatin1String(c), Kind::Text);
    }
    // Two names, four numbers and two eyes give 16 columns, from
    // CustomerPointTest_7MONO_Dixr_Diop1_r to CustomerPointTest_7BINO_Dixr_Diop4_l.
    for (const char *f : {"7MONO", "7BINO"})
        for (int i = 1; i <= 4; ++i)
            eyes(QStringLiteral("%1_Dixr_Diop%2").arg(QLatin1String(f)).arg(i), Kind::Decimal);
    col(QStringLiteral("7_Notes"), Kind::Text);
    col(QStringLiteral("Diss"), Kind::Text);
    // Point names in columns are Latin; some group captions use the Greek capitals.
    struct Point {
        const char *column, *caption;
    };
    // Gives each listed point a group of its own and the same set of columns. Point 8 with Diop1
    // and Lkp becomes CustomerPointTest_8_Diop1 and CustomerPointTest_8_Lkp.
    auto points = [&](std::initializer_list<Point> list, std::initializer_list<std::pair<const char *, Kind>> values) {
        for (const Point &pt : list) {
            b.group = s(pt.caption);
            for (const auto &[suffix, kind] : values)
                col(QLatin1String(pt.column) + u'_' + QLatin1String(suffix), kind);
        }
    };
    // Points are listed by the columns they share, not by number. As groups() keeps the order of
    // adding, 8, 13A, 13B, 15A and 15B come before 9.
    points({{"8", " #8"}, {"13A", " #13A"}, {"13B", " #13Β"}, {"15A", " #15Α"}, {"15B", " #15Β"}},
           {{"Diop1", Kind::Decimal}, {"Lkp", Kind::Lookup}});
    points({{"9", " #9"}, {"10", " #10"}, {"11", " #11"}, {"16A", " #16A"}, {"16B", " #16B"}, {"17A", " #17A"}, {"17B", " #17B"},
            {"20", " #20"}, {"21", " #21"}},
           {{"Diop1", Kind::Decimal}, {"Diop2", Kind::Decimal}});
    points({{"12A", " #12A"}, {"18A", " #18A"}}, {{"Diop1", Kind::Decimal}, {"Lkp", Kind::Lookup}, {"Lkp_LR", Kind::LookupEye}});
    points({{"12B", " #12Β"}, {"18B", " #18Β"}}, {{"Text", Kind::Text}});
    // Written apart from points() because these values exist for each eye, while points() adds
    // single columns only.
    for (const Point &pt : {Point{"14A", " #14Α"}, Point{"14B", " #14Β"}}) {
        b.group = s(pt.caption);
        for (const char *c : {"Sph", "Cyl", "Axis"})
            eyes(QLatin1String(pt.column) + u'_' + QLatin1String(c), Kind::Decimal);
        // string_view compares the characters; == on two char pointers would compare addresses.
        // 14A has a VA for each eye, 14B a single one.
        if (pt.column == std::string_view("14A"))
            eyes(QStringLiteral("14A_VA"), Kind::Text);
        else
            col(QStringLiteral("14B_VA"), Kind::Text);
    }
    b.group = QStringLiteral(" #19");
    col(QStringLiteral("19_Diop1"), Kind::Decimal);
    b.group = QStringLiteral(" #21 MONO");
    eyes(QStringLiteral("21MONO_Diop1"), Kind::Decimal);
    return b.t;
}

// Builds the measurements. One row holds three examinations side by side, the customeroptici_
// columns, the keratometry and the lyxnia_ findings, each with a date of its own. dateField can
// name only the first of these dates, which is why measurementsList() sets its own order.
CareTable makeMeasurements()
{
    Builder b;
    b.t.table = QStringLiteral("CustomersMeasurements");
    b.t.key = QStringLiteral("CustomerMeasurement_ID");
    b.t.pointer = QStringLiteral("CustomerMeasurement_Customer_ID");
    b.t.dateField = QStringLiteral("customeroptici_date");
    // Integer columns of the table without caption or group. createSql() and columnNames() include
    // them and listOf() carries them hidden, but column() and groups() do not see them.
    b.t.extra = QStringList{QStringLiteral("customeroptici_customer_id"), QStringLiteral("customerrc_customer_id"), QStringLiteral("lyxnia_id"),
                            QStringLiteral("lyxnia_customer_id")};
    const QString o = QStringLiteral("customeroptici_");
    b.group = QStringLiteral(" Οπτική Οξύτητα");
    b.add(o + QStringLiteral("date"), QStringLiteral("Ημερομηνία Μετρήσεων :"), Kind::DateTime);
    b.add(QStringLiteral("CustomerMeasurement_Doctor_ID"), QStringLiteral("Ιατρός - Οπτομέτρης :"), Kind::Integer);
    b.add(o + QStringLiteral("salesman_id"), QStringLiteral("Πωλητής :"), Kind::Integer);
    struct Acuity {
        const char *name, *caption;
    };
    // Each entry gives three columns: right, left and, as rl, both eyes with the caption Δ.Α. IOP
    // becomes customeroptici_IOP_r, customeroptici_IOP_l and customeroptici_IOP_rl.
    for (const Acuity &a : {Acuity{"noglasses", "χωρίς συνταγή"}, Acuity{"oldglasses", "παλιά συνταγή"}, Acuity{"glasses", "νέα συνταγή"},
                            Acuity{"IOP", "IOP"}, Acuity{"oldfakoi", "παλιοί φακοί"}, Acuity{"fakoi", "νέοι φακοί"}})
        for (const char *eye : {"r", "l", "rl"})
            b.add(o + QLatin1String(a.name) + u'_' + QLatin1String(eye), s(a.caption) + u' '
                      + (eye == std::string_view("r") ? kRight : eye == std::string_view("l") ? kLeft : QStringLiteral("Δ.Α.")),
                  Kind::Decimal);
    b.add(o + QStringLiteral("twoColor_glasses"), QStringLiteral("Διχρωματικό νέα συνταγή"), Kind::Text);
    b.add(o + QStringLiteral("twoColor_fakoi"), QStringLiteral("Διχρωματικό νέοι φακοί"), Kind::Text);
    b.add(o + QStringLiteral("eksetashMe"), QStringLiteral("Εξέταση με"), Kind::Text);
    // Name parts of one set of values. The two PD parts are held apart from the prefix because the
    // REF set is spelled in two ways: customeroptici_REFPDFar_r, but customeroptici_refPDNear_r
    // and customeroptici_refSPH.
    struct Set {
        const char *prefix, *pdFar, *pdNear, *caption;
    };
    for (const Set &set : {Set{"old", "old", "old", "παλιοί βαθμοί"}, Set{"doc", "doc", "doc", "ιατρού βαθμοί"}, Set{"ref", "REF", "ref", "REF"},
                           Set{"foritoRef", "foritoRef", "foritoRef", "Φορητό REF"}, Set{"new", "new", "new", "νέοι φακοί"}}) {
        const QString c = s(set.caption) + u' ';
        for (const char *v : {"SPH", "CYL", "AXIS", "ADD"}) {
            // AXIS is an INTEGER column, the other three are NUMERIC(18,2). In these names the
            // right eye has no suffix, customeroptici_oldSPH beside customeroptici_oldSPH_l, so
            // eyes() would give a wrong name for it.
            const Kind kind = v == std::string_view("AXIS") ? Kind::Degrees : Kind::Signed;
            b.add(o + QLatin1String(set.prefix) + QLatin1String(v), c + QLatin1String(v) + u' ' + kRight, kind);
            b.add(o + QLatin1String(set.prefix) + QLatin1String(v) + QStringLiteral("_l"), c + QLatin1String(v) + u' ' + kLeft, kind);
        }
        // The PD columns carry a suffix for both eyes, customeroptici_oldPDFar_r and
        // customeroptici_oldPDFar_l, so eyes() fits here.
        b.eyes(o + QLatin1String(set.pdFar) + QStringLiteral("PDFar"), c + QStringLiteral("PD Μακρ."), Kind::Decimal);
        b.eyes(o + QLatin1String(set.pdNear) + QStringLiteral("PDNear"), c + QStringLiteral("PD Κοντ."), Kind::Decimal);
        b.add(o + QLatin1String(set.prefix) + QStringLiteral("Kuriarxo"), c + QStringLiteral("Κυρίαρχο ") + kRight, Kind::Flag);
        b.add(o + QLatin1String(set.prefix) + QStringLiteral("Kuriarxo_l"), c + QStringLiteral("Κυρίαρχο ") + kLeft, Kind::Flag);
        if (set.prefix == std::string_view("doc"))
            b.add(o + QStringLiteral("docText"), c + QStringLiteral("κείμενο"), Kind::Text);
    }
    // This set stays out of the loop above because its columns differ: it has
    // customeroptici_newFakoiKamp_r and _l where the other sets have their PD columns.
    const QString lens = QStringLiteral("νέοι φακοί επαφής ");
    for (const char *v : {"SPH", "CYL", "AXIS", "ADD"}) {
        const Kind kind = v == std::string_view("AXIS") ? Kind::Degrees : Kind::Signed;
        b.add(o + QStringLiteral("newFakoi") + QLatin1String(v), lens + QLatin1String(v) + u' ' + kRight, kind);
        b.add(o + QStringLiteral("newFakoi") + QLatin1String(v) + QStringLiteral("_l"), lens + QLatin1String(v) + u' ' + kLeft, kind);
    }
    b.eyes(o + QStringLiteral("newFakoiKamp"), lens + QStringLiteral("ΚΑΜΠ."), Kind::Decimal);
    b.add(o + QStringLiteral("newFakoiKuriarxo"), lens + QStringLiteral("Κυρίαρχο ") + kRight, Kind::Flag);
    b.add(o + QStringLiteral("newFakoiKuriarxo_l"), lens + QStringLiteral("Κυρίαρχο ") + kLeft, Kind::Flag);
    b.add(o + QStringLiteral("MonthsForReExamination"), QStringLiteral("Μήνες για επανεξέταση"), Kind::Integer);
    b.add(o + QStringLiteral("FirstTimeGlasses"), QStringLiteral("Πρώτη φορά γυαλιά"), Kind::Flag);
    b.add(o + QStringLiteral("DifficultyNotice"), QStringLiteral("Ενημέρωση για δυσκολία στην αρχή"), Kind::Flag);
    b.group = QStringLiteral(" Παρατηρήσεις");
    b.add(o + QStringLiteral("info"), QStringLiteral(" Παρατηρήσεις"), Kind::Memo);

    // Keratometry: the database's own prefixes and the left eye's spelling.
    b.group = QStringLiteral(" Μέτρηση Κερατοειδούς (RC)");
    b.add(QStringLiteral("customerrc_date"), QStringLiteral("Ημερομηνία"), Kind::DateTime);
    for (const char *eye : {"r", "l"})
        for (const char *meridian : {"horizontal", "vertical"}) {
            const QString caption = QString(eye[0] == 'r' ? QStringLiteral("Δεξιός Οφθ. ") : QStringLiteral("Αριστερός Οφθ. "))
                                    + (meridian == std::string_view("horizontal") ? QStringLiteral("Οριζόντια ") : QStringLiteral("Κάθετα "));
            const QString mid = QLatin1String(eye) + u'_' + QLatin1String(meridian) + u'_';
            // The names change with the eye and the value. The right eye gives
            // customerrc_r_horizontal_kabylothta, the left customerrc_l_horizontal_kabylothata,
            // and the three columns after it start with customrrc_, as in
            // customrrc_l_vertical_moires. Making the spelling uniform here would name columns
            // that the database does not have.
            b.add(QStringLiteral("customerrc_") + mid + (eye[0] == 'r' ? QStringLiteral("kabylothta") : QStringLiteral("kabylothata")),
                  caption + QStringLiteral("Καμπυλ."), Kind::Decimal);
            b.add(QStringLiteral("customrrc_") + mid + QStringLiteral("moires"), caption + QStringLiteral("Μοίρες"), Kind::Decimal);
            b.add(QStringLiteral("customrrc_") + mid + QStringLiteral("diametros"), caption + QStringLiteral("Διάμετρος"), Kind::Decimal);
            b.add(QStringLiteral("customrrc_") + mid + QStringLiteral("paxos"), caption + QStringLiteral("Πάχος"), Kind::Decimal);
        }

    b.group = QStringLiteral(" Αποτελέσματα");
    b.add(QStringLiteral("lyxnia_date"), QStringLiteral("Ημερομηνία"), Kind::DateTime);
    struct Finding {
        const char *name, *caption;
    };
    for (const Finding &f : {Finding{"blefara", "Βλέφαρα"}, Finding{"epipefykws", "Επιπεφυκώς"}, Finding{"keratoeidhs", "Κερατοειδής"},
                             Finding{"fakos", "Φακός"}, Finding{"iris", "Χρώμα"}, Finding{"thalamos", "Πρόσθιος Θάλαμος"},
                             Finding{"tonos", "Τόνος"}, Finding{"sit", "Sit (mm)"}, Finding{"but", "But (sec)"},
                             Finding{"fotopiki", "Φωτοπική Κόρη"}, Finding{"skotopiki", "Σκοτοπική Κόρη"}}) {
        // These columns end in _right and _left instead of _r and _l, as in lyxnia_fakos_right, so
        // they are added one by one and not through eyes().
        b.add(QStringLiteral("lyxnia_") + QLatin1String(f.name) + QStringLiteral("_right"), s(f.caption) + u' ' + kRight, Kind::Text);
        b.add(QStringLiteral("lyxnia_") + QLatin1String(f.name) + QStringLiteral("_left"), s(f.caption) + u' ' + kLeft, Kind::Text);
    }
    return b.t;
}

// Builds the pressures: a date, four values and three texts. No group is set, so groups() returns
// a single empty name.
CareTable makePressures()
{
    Builder b;
    b.t.table = QStringLiteral("CustomersPressures");
    b.t.key = QStringLiteral("CustomerPressure_ID");
    b.t.pointer = QStringLiteral("CustomerPressure_Customer_ID");
    b.t.dateField = QStringLiteral("CustomerPressure_date");
    b.add(b.t.dateField, QStringLiteral("Ημερομηνία"), Kind::DateTime);
    b.add(QStringLiteral("CustomerPressure_NoMedication_r"), QStringLiteral("Χωρίς Φαρμ. ΔΟ"), Kind::Decimal);
    b.add(QStringLiteral("CustomerPressure_NoMedication_l"), QStringLiteral("Χωρίς Φαρμ. ΑΟ"), Kind::Decimal);
    b.add(QStringLiteral("CustomerPressure_YesMedication_r"), QStringLiteral("Με Φαρμ. ΔΟ"), Kind::Decimal);
    b.add(QStringLiteral("CustomerPressure_YesMedication_l"), QStringLiteral("Με Φαρμ. ΑΟ"), Kind::Decimal);
    b.add(QStringLiteral("CustomerPressure_Treatment"), QStringLiteral("Θεραπεία"), Kind::Text);
    b.add(QStringLiteral("CustomerPressure_Angle"), QStringLiteral("Γωνία"), Kind::Text);
    b.add(QStringLiteral("CustomerPressure_Thili"), QStringLiteral("Θήλη"), Kind::Text);
    return b.t;
}

// Column type a grid uses for a kind. Text and Memo take the default branch. The default of
// sqlType() is INTEGER instead, so a new kind that is left out of both switches would be stored as
// a number and shown as text.
ColumnType gridType(Kind kind)
{
    switch (kind) {
    case Kind::Decimal:
    case Kind::Signed:
    case Kind::Percent:
    case Kind::Axis:
    case Kind::Money:
    case Kind::Ratio:
        return ColumnType::Decimal;
    case Kind::Integer:
    case Kind::Degrees:
    case Kind::OutOfTen:
    case Kind::Lookup:
    case Kind::LookupEye:
        return ColumnType::Integer;
    case Kind::Date:
        return ColumnType::Date;
    case Kind::DateTime:
        return ColumnType::DateTime;
    case Kind::Flag:
        return ColumnType::Bool;
    default:
        return ColumnType::Text;
    }
}

// A list of the generic procedures over one table; only `shown` columns are visible.
PartyListDesc listOf(const char *name, const CareTable &t, const QStringList &shown, const QString &deleteProc, const QString &deleteParam,
                     const QString &confirm)
{
    PartyListDesc d;
    d.name = QLatin1String(name);
    d.table = t.table;
    d.key = t.key;
    d.pointer = t.pointer;
    d.dateField = t.dateField;
    // The extra columns come first in the list, hidden and marked as not stored.
    for (const QString &extra : t.extra) {
        PartyListColumn c;
        c.grid = GridColumn(extra, QString(), ColumnType::Integer);
        c.grid.visible = false;
        c.stored = false;
        d.columns << c;
    }
    for (const CareColumn &col : t.columns) {
        PartyListColumn c;
        c.grid = GridColumn(col.name, col.caption, gridType(col.kind));
        // A column outside the shown ones stays in the list and is only hidden. Case is ignored
        // because the column names of these tables mix upper and lower case.
        c.grid.visible = shown.contains(col.name, Qt::CaseInsensitive);
        d.columns << c;
    }
    // Newest date first, and the key settles the order of rows with the same date. For the history
    // this reads history_date DESC, history_id DESC.
    d.order = t.dateField + QStringLiteral(" DESC, ") + t.key + QStringLiteral(" DESC");
    // Reading and storing go through the same two procedures for each list made here; the delete
    // procedure and the name of its key parameter differ from table to table and are passed in.
    d.selectProc = QStringLiteral("SelectCustomerList");
    d.storeProc = QStringLiteral("StoreCustomerListRow");
    d.storeIdParam = QStringLiteral("@Row_id");
    d.storeOutParam = QStringLiteral("@New_Row_id");
    d.deleteProc = deleteProc;
    d.deleteIdParam = deleteParam;
    d.confirmText = confirm;
    return d;
}

// Names of the described columns only. The key, the pointer, the row version and the extra columns
// are not among them; columnNames() puts those in front.
QStringList namesOf(const CareTable &t)
{
    QStringList n;
    for (const CareColumn &c : t.columns)
        n << c.name;
    return n;
}

} // namespace

// Column type for createSql(). Words in double braces, such as {{MONEY}}, are placeholders that
// have to be replaced before the SQL is run. Date and DateTime are stored alike and differ only in
// gridType(). Integer, Degrees, OutOfTen and both lookup kinds end in the default branch.
QString CareTable::sqlType(Kind kind)
{
    switch (kind) {
    case Kind::Text:
        return QStringLiteral("VARCHAR(200)");
    case Kind::Memo:
        return QStringLiteral("TEXT");
    case Kind::Decimal:
    case Kind::Signed:
    case Kind::Percent:
    case Kind::Axis:
        return QStringLiteral("NUMERIC(18,2)");
    case Kind::Money:
        return QStringLiteral("{{MONEY}}");
    case Kind::Ratio:
        // Four decimal places against the two of the other numeric kinds; the discount percentages
        // of the amounts use it.
        return QStringLiteral("NUMERIC(19,4)");
    case Kind::Date:
    case Kind::DateTime:
        return QStringLiteral("{{DATETIME}}");
    case Kind::Flag:
        return QStringLiteral("{{BOOL}}");
    default:
        return QStringLiteral("INTEGER");
    }
}

// SQL for the table and its index, two statements in one string. Both say IF NOT EXISTS, so
// running it again does no harm, but it does not add a new column to a table that is already
// there. asTable is the name the table is created under.
QString CareTable::createSql(const QString &asTable) const
{
    // The blank after Customers matters: without it, a parent such as CustomersPrescriptions
    // (CustomerPrescription_id) would also pass for the customers table.
    const bool ofCustomer = parent.startsWith(QLatin1String("Customers "));
    // Rows hanging on another parent go with it through ON DELETE CASCADE; rows of a customer do
    // not, so their foreign key has no delete action. The sun table therefore cascades from its
    // prescription, while the prescription itself does not cascade from the customer.
    QStringList lines{QStringLiteral("    %1 {{ID}}").arg(key),
                      QStringLiteral("    %1 INTEGER NOT NULL REFERENCES %2%3").arg(pointer, parent, ofCustomer ? QString() : QStringLiteral(" ON DELETE CASCADE"))};
    // Starts at 1 for rows inserted without a version. Tables that leave rowVersion empty get no
    // such column.
    if (!rowVersion.isEmpty())
        lines << QStringLiteral("    %1 INTEGER NOT NULL DEFAULT 1").arg(rowVersion);
    for (const QString &e : extra)
        lines << QStringLiteral("    %1 INTEGER").arg(e);
    for (const CareColumn &c : columns)
        lines << QStringLiteral("    %1 %2").arg(c.name, sqlType(c.kind));
    // The index name uses table, not asTable, and ends in Customer or Parent. For the sun table it
    // is IX_CustomersPrescriptionsSun_Parent, and UNIQUE because of onePerParent, so the database
    // refuses a second sun row for the same prescription. Without indexColumns the index covers
    // the pointer alone.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\n%2\n);\nCREATE %3INDEX IF NOT EXISTS IX_%4_%5 ON %1 (%6);\n")
        .arg(asTable, lines.join(QStringLiteral(",\n")), onePerParent ? QStringLiteral("UNIQUE ") : QString(), table,
             ofCustomer ? QStringLiteral("Customer") : QStringLiteral("Parent"), indexColumns.isEmpty() ? pointer : indexColumns);
}

// Names of the table's columns in the order createSql() writes them: key, pointer, row version if
// there is one, extra columns, described columns. The two have to stay in step for code that
// relies on the position of a column.
QStringList CareTable::columnNames() const
{
    QStringList n{key, pointer};
    if (!rowVersion.isEmpty())
        n << rowVersion;
    n << extra << namesOf(*this);
    return n;
}

// Group names without repeats, in the order they first appear. They are compared exactly, so the
// blank at the start of many of them counts.
QStringList CareTable::groups() const
{
    QStringList g;
    for (const CareColumn &c : columns)
        if (!g.contains(c.group))
            g << c.group;
    return g;
}

// Finds a described column whatever the case of the name, and returns null for an unknown one as
// well as for the key, the pointer, the row version and the extra columns. The pointer leads into
// this table's own list and is good only as long as that list is not changed.
const CareColumn *CareTable::column(const QString &name) const
{
    for (const CareColumn &c : columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Measure names as they stand inside the trial columns, in the order of the table in makeTrials().
// A name built from them needs the same exception for the right eye's first cylinder, which is
// spelled customertest_cylinder_fist_r.
QStringList trialMeasures()
{
    return {QStringLiteral("kat"),      QStringLiteral("water"),    QStringLiteral("paxos"),     QStringLiteral("kabylothta"), QStringLiteral("sphere"),
            QStringLiteral("cylinder"), QStringLiteral("moires"),   QStringLiteral("diametros"), QStringLiteral("oksythta"),   QStringLiteral("movement"),
            QStringLiteral("comfort"),  QStringLiteral("orashfar"), QStringLiteral("orashnear"), QStringLiteral("rotation"),   QStringLiteral("DK"),
            QStringLiteral("epikentrwsh"), QStringLiteral("add")};
}

// Third part of the trial column names. makeTrials() pairs each entry with a caption by position,
// so a fifth name needs a fifth caption.
QStringList trialNames() { return {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third"), QStringLiteral("result")}; }

// Built at the first call and kept until the program ends, as are the tables of the other
// accessors. References to it and pointers from column() can therefore be held on to.
const CareTable &trials()
{
    static const CareTable t = makeTrials();
    return t;
}
const CareTable &pointTests()
{
    static const CareTable t = makePointTests();
    return t;
}
const CareTable &measurements()
{
    static const CareTable t = makeMeasurements();
    return t;
}
const CareTable &pressures()
{
    static const CareTable t = makePressures();
    return t;
}

namespace {

// Tab caption of a prescription section. An unknown section gives an empty string, and as the
// result serves as the group, a new section without an entry here would put its columns under a
// group with no name.
QString tabOf(const QString &section)
{
    static const QHash<QString, QString> tabs{{QStringLiteral("makran"), QStringLiteral("Μακράν")},
                                             {QStringLiteral("mesaia"), QStringLiteral("Μεσαία")},
                                             {QStringLiteral("plhsion"), QStringLiteral("Πλησίον")},
                                             {QStringLiteral("polyestiaka"), QStringLiteral("Πολυεστιακά")},
                                             {QStringLiteral("fakoi"), QStringLiteral("Φακοί Επαφής")},
                                             {QStringLiteral("sun"), QStringLiteral("Ηλίου")}};
    return tabs.value(section);
}

// One value measured for each eye in a prescription.
struct KindDesc {
    // kind is the word used in most column names, multifocal its spelling in the columns of
    // polyestiaka, such as Cylinder for cylinder, and heading the caption in UTF-8.
    const char *kind, *multifocal, *heading;
    Kind type;
};
// The order here is the order of the columns within a section and of prescriptionKinds().
const KindDesc kKinds[] = {
    {"sphere", "sphere", "SPH", Kind::Signed},    {"cylinder", "Cylinder", "CYL", Kind::Signed}, {"axis", "Axis", "AXIS", Kind::Axis},
    {"sh", "SH", "ΥΨΟΣ", Kind::Decimal},          {"dec", "Dec", "ΔΙΑΜ.", Kind::Decimal},       {"prism", "Prism", "PRISM", Kind::Decimal},
    {"base", "Base", "BASE", Kind::Text},         {"pd", "Pd", "PD", Kind::Decimal},            {"Oksythta", "Oksythta", "Οξύτητα", Kind::Text},
    {"ep", "Ep", "Κυρίαρχο", Kind::Flag},
};

// Entry for a kind, found whatever the case, so oksythta finds Oksythta; null when there is none.
// The result points into the constant array and is not to be freed.
const KindDesc *kindDesc(const QString &kind)
{
    for (const KindDesc &k : kKinds)
        if (kind.compare(QLatin1String(k.kind), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

// The chosen products of a section and their texts: right lens, left lens, frame, for
// the frames given ("" the first, "1" the second).
void products(Builder &b, const QString &prefix, const QString &frameId, const QString &frameText, const QStringList &frames)
{
    for (const QString &f : frames) {
        // The suffix goes at the very end of the name. For makran the first frame gives
        // customerprescription_makran_productRight_id and the second
        // customerprescription_makran_productRight_id1.
        const QString frame = f.isEmpty() ? QStringLiteral(" 1ος") : QStringLiteral(" 2ος");
        b.add(prefix + QStringLiteral("productRight_id") + f, QStringLiteral("Φακός Δ.Ο.") + frame, Kind::Integer);
        b.add(prefix + QStringLiteral("productLeft_id") + f, QStringLiteral("Φακός Α.Ο.") + frame, Kind::Integer);
        b.add(frameId + f, QStringLiteral("Σκελετός") + frame, Kind::Integer);
        b.add(prefix + QStringLiteral("productRight_Typos") + f, QStringLiteral("Φακός Δ.Ο.") + frame, Kind::Text);
        b.add(prefix + QStringLiteral("productLeft_Typos") + f, QStringLiteral("Φακός Α.Ο.") + frame, Kind::Text);
        b.add(frameText + f, QStringLiteral("Σκελετός") + frame, Kind::Text);
    }
}

// Adds the right and left column of each kind for one section. The names come from eyeColumn(), so
// code that asks eyeColumn() for a name gets the spelling used in the table.
void eyeValues(Builder &b, const QString &section)
{
    for (const KindDesc &k : kKinds) {
        const QString kind = QLatin1String(k.kind);
        // The sun table has no columns for ep. eyeColumn() would still compose a name for it, but
        // column() finds nothing under that name.
        if (section == QLatin1String("sun") && kind == QLatin1String("ep"))
            continue;
        for (QChar eye : {u'r', u'l'})
            b.add(eyeColumn(section, kind, eye), QString::fromUtf8(k.heading) + u' ' + (eye == u'r' ? kRight : kLeft), k.type);
    }
}

// Builds the main prescription table: general data, a flag for each section, then the values of
// the sections other than sun. Names begin with customerprescription_, customerPrescription_ or
// customerperscription_, depending on the column, and are written out where they differ from the
// common prefix.
CareTable makePrescriptions()
{
    Builder b;
    b.t.table = QStringLiteral("CustomersPrescriptions");
    b.t.key = QStringLiteral("CustomerPrescription_id");
    b.t.pointer = QStringLiteral("CustomerPrescription_customer_id");
    b.t.dateField = QStringLiteral("customerprescription_date");
    // The index covers the date after the customer, so the rows of one customer can be read in
    // date order from it.
    b.t.indexColumns = b.t.pointer + QStringLiteral(", ") + b.t.dateField;
    b.t.rowVersion = QStringLiteral("customerprescription_RowVersion");
    const QString pre = QStringLiteral("customerprescription_");
    b.group = QStringLiteral("Γενικά Στοιχεία");
    b.add(b.t.dateField, QStringLiteral("Ημερομηνία :"), Kind::DateTime);
    b.add(QStringLiteral("customerPrescription_shop_id"), QStringLiteral("Κατάστημα :"), Kind::Lookup);
    b.add(pre + QStringLiteral("user_id"), QStringLiteral("Χρήστης :"), Kind::Lookup);
    b.add(pre + QStringLiteral("doctor_id"), QStringLiteral("Οπτομέτρης - Γιατρός :"), Kind::Lookup);
    b.add(pre + QStringLiteral("Salesman_id"), QStringLiteral("Πωλητής :"), Kind::Lookup);
    b.add(pre + QStringLiteral("Salesman2Register_id"), QStringLiteral("Καταχωρητής :"), Kind::Lookup);
    b.add(pre + QStringLiteral("customerprescriptionfrom_id"), QStringLiteral("Προέλευση :"), Kind::Lookup);
    b.add(pre + QStringLiteral("tameio_id"), QStringLiteral("Ταμείο"), Kind::Integer);
    b.add(QStringLiteral("customerperscription_info"), QStringLiteral(" Παρατηρήσεις"), Kind::Memo);
    b.add(pre + QStringLiteral("IsTransformed"), QStringLiteral("Έχει μετατραπεί σε Παραγγελία"), Kind::Flag);
    b.add(pre + QStringLiteral("opsysCode"), QStringLiteral("Κωδικός Opsys:"), Kind::Text);
    b.add(pre + QStringLiteral("Diagnwsh"), QStringLiteral("Διάγνωση"), Kind::Text);
    b.add(pre + QStringLiteral("DiagnwshMemo"), QStringLiteral("Παρατηρήσεις"), Kind::Memo);
    // The flags of all six sections stand in this table, including
    // customerprescription_sun_active, although the values of sun are in a table of their own.
    for (const QString &section : prescriptionSections())
        b.add(sectionFlag(section), tabOf(section), Kind::Flag);
    for (const QString &section : prescriptionSections()) {
        // makePrescriptionsSun() describes these values.
        if (section == QLatin1String("sun"))
            continue;
        b.group = tabOf(section);
        eyeValues(b, section);
        // Prefix for the columns named after the section, such as customerprescription_makran_.
        // Columns that put the section elsewhere in the name use pre or the full name.
        const QString sp = pre + section + u'_';
        if (section == QLatin1String("makran") || section == QLatin1String("polyestiaka")) {
            b.add(sp + QStringLiteral("pantoscopic"), QStringLiteral("Παντοσκοπική :"), Kind::Integer);
            b.add(sp + QStringLiteral("metopi"), QStringLiteral("Κλίση μετώπης :"), Kind::Integer);
            b.add(sp + QStringLiteral("vertex"), QStringLiteral("VERTEX :"), Kind::Decimal);
        }
        if (section == QLatin1String("polyestiaka")) {
            b.add(pre + QStringLiteral("Pd_polyestiaka_r1"), QStringLiteral("PD 2 Δ.Ο."), Kind::Decimal);
            b.add(pre + QStringLiteral("Pd_polyestiaka_l1"), QStringLiteral("PD 2 Α.Ο."), Kind::Decimal);
            b.add(pre + QStringLiteral("polyestiaka_AD"), QStringLiteral("ADD Δ.Ο."), Kind::Decimal);
            b.add(pre + QStringLiteral("polyestiaka_AD_l"), QStringLiteral("ADD Α.Ο."), Kind::Decimal);
            b.add(pre + QStringLiteral("ipseo_polyestiaka_r"), QStringLiteral("IPSEO : Δ.Ο."), Kind::Decimal);
            b.add(pre + QStringLiteral("ipseo_polyestiaka_l"), QStringLiteral("IPSEO : Α.Ο."), Kind::Decimal);
            b.add(sp + QStringLiteral("BehaviorFactor"), QStringLiteral("Συντ. Συμπερ. :"), Kind::Decimal);
            b.add(sp + QStringLiteral("StabilityFactor"), QStringLiteral("Συντ. Σταθερ. :"), Kind::Decimal);
            b.add(sp + QStringLiteral("ReadingDistance"), QStringLiteral("Απόσταση Ανάγν. :"), Kind::Decimal);
            b.add(sp + QStringLiteral("SatisfactionDegree"), QStringLiteral("Βαθμός Ικανοποίησης :"), Kind::OutOfTen);
        }
        if (section == QLatin1String("fakoi")) {
            b.add(QStringLiteral("customerperscription_pd_fakoi_r1"), QStringLiteral("Κ.Κ. 2 Δ.Ο."), Kind::Decimal);
            b.add(QStringLiteral("customerperscription_pd_fakoi_l1"), QStringLiteral("Κ.Κ. 2 Α.Ο."), Kind::Decimal);
            b.add(QStringLiteral("customerperscription_fakoi_kabylothta_r"), QStringLiteral("ΚΑΜΠ. Δ.Ο."), Kind::Decimal);
            b.add(QStringLiteral("customerperscription_fakoi_kabylothta_l"), QStringLiteral("ΚΑΜΠ. Α.Ο."), Kind::Decimal);
            // Curve and ADD exist twice, as a number and as text, with the same caption. The
            // column name tells them apart, not the caption.
            b.add(pre + QStringLiteral("fakoi_KabylothtaText_r"), QStringLiteral("ΚΑΜΠ. Δ.Ο."), Kind::Text);
            b.add(pre + QStringLiteral("fakoi_KabylothtaText_l"), QStringLiteral("ΚΑΜΠ. Α.Ο."), Kind::Text);
            b.add(pre + QStringLiteral("Add_fakoi_r"), QStringLiteral("ADD Δ.Ο."), Kind::Decimal);
            b.add(pre + QStringLiteral("Add_fakoi_l"), QStringLiteral("ADD Α.Ο."), Kind::Decimal);
            b.add(pre + QStringLiteral("Add_fakoiText_r"), QStringLiteral("ADD Δ.Ο."), Kind::Text);
            b.add(pre + QStringLiteral("Add_fakoiText_l"), QStringLiteral("ADD Α.Ο."), Kind::Text);
            b.add(QStringLiteral("customerPrescription_fakoi_newUser"), QStringLiteral("Νέος χρήστης"), Kind::Flag);
        }
        b.add(sp + QStringLiteral("memo"), QStringLiteral("Κείμενο"), Kind::Memo);
        if (section == QLatin1String("fakoi")) {
            // Contact lenses have no frame and no second pair in the form, so products() is not
            // used: there is one right and one left lens, and the solution takes the place of the
            // frame.
            b.add(sp + QStringLiteral("productRight_id"), QStringLiteral("Φακός Δ.Ο."), Kind::Integer);
            b.add(sp + QStringLiteral("productLeft_id"), QStringLiteral("Φακός Α.Ο."), Kind::Integer);
            b.add(QStringLiteral("customerPrescription_fakoi_solution_id"), QStringLiteral("Υγρό"), Kind::Integer);
            b.add(sp + QStringLiteral("productRight_Typos"), QStringLiteral("Φακός Δ.Ο."), Kind::Text);
            b.add(sp + QStringLiteral("productLeft_Typos"), QStringLiteral("Φακός Α.Ο."), Kind::Text);
            b.add(sp + QStringLiteral("Solution_Typos"), QStringLiteral("Υγρό"), Kind::Text);
            // Read by the prescription search; this form neither shows nor writes them.
            b.add(sp + QStringLiteral("product_id"), QString(), Kind::Integer);
            b.add(sp + QStringLiteral("productRight_id1"), QString(), Kind::Integer);
            b.add(sp + QStringLiteral("productLeft_id1"), QString(), Kind::Integer);
        } else {
            products(b, sp, sp + QStringLiteral("skeletos_id"), sp + QStringLiteral("skeletos_code"), {QString(), QStringLiteral("1")});
        }
    }
    return b.t;
}

// Builds the sun section, a table hanging on the prescription instead of the customer. It has no
// date and no row version of its own.
CareTable makePrescriptionsSun()
{
    Builder b;
    b.t.table = QStringLiteral("CustomersPrescriptionsSun");
    b.t.key = QStringLiteral("CustomerPrescriptionSun_id");
    b.t.pointer = QStringLiteral("CustomerPrescriptionSun_CustomerPrescription_id");
    b.t.parent = QStringLiteral("CustomersPrescriptions (CustomerPrescription_id)");
    // Makes the index on the pointer unique, so a prescription has at most one sun row.
    b.t.onePerParent = true;
    b.group = tabOf(QStringLiteral("sun"));
    eyeValues(b, QStringLiteral("sun"));
    const QString p = QStringLiteral("CustomerPrescriptionSun_");
    b.add(p + QStringLiteral("Add_r"), QStringLiteral("ADD Δ.Ο."), Kind::Decimal);
    b.add(p + QStringLiteral("Add_l"), QStringLiteral("ADD Α.Ο."), Kind::Decimal);
    b.add(p + QStringLiteral("memo_Sun"), QStringLiteral("Κείμενο"), Kind::Memo);
    b.add(p + QStringLiteral("pantoscopic"), QStringLiteral("Παντοσκοπική :"), Kind::Integer);
    b.add(p + QStringLiteral("metopi"), QStringLiteral("Κλίση μετώπης :"), Kind::Integer);
    b.add(p + QStringLiteral("vertex"), QStringLiteral("VERTEX :"), Kind::Decimal);
    products(b, p, p + QStringLiteral("skeletos_id"), p + QStringLiteral("skeletos_code"), {QString(), QStringLiteral("1")});
    return b.t;
}

// Builds the amounts of a prescription, at most one row for each. Six sections with nine amounts
// and a text give 60 columns.
CareTable makePrescriptionMoney()
{
    Builder b;
    b.t.table = QStringLiteral("CustomersPrescriptionsEconomics");
    b.t.key = QStringLiteral("CustomerPrescriptionEconomic_id");
    b.t.pointer = QStringLiteral("CustomerPrescription_id");
    b.t.parent = QStringLiteral("CustomersPrescriptions (CustomerPrescription_id)");
    b.t.onePerParent = true;
    // Captions by position in moneyAmounts(); both must have nine entries in the same order. The
    // last, for the sum, is empty.
    static const char *captions[] = {"Οφθαλμικός Φακός Δ.Ο. :", "Οφθαλμικος Φακός Α.Ο. :", "Σκελετός :", "Συνολική Αξία :", "%",
                                     "Έκπτωση :", "Προκαταβολή :", "Υπόλοιπο :", ""};
    for (const QString &section : moneySections()) {
        b.group = tabOf(section);
        const QStringList amounts = moneyAmounts(section);
        for (int i = 0; i < amounts.size(); ++i) {
            QString caption = QString::fromUtf8(captions[i]);
            // Contact lenses have their own words for the first three amounts; the third is the
            // cleaning liquid instead of the frame. From index 3 on the captions are the same for
            // each section.
            if (section == QLatin1String("fakoi") && i < 3)
                caption = i == 0 ? QStringLiteral("Φακός Επαφής Δ.Ο. :") : i == 1 ? QStringLiteral("Φακός Επαφής Α.Ο. :") : QStringLiteral("Υγρό καθαρισμού:");
            // Index 4 is the discount percentage, the one entry that is not money. If
            // moneyAmounts() is reordered, this number has to move with it.
            b.add(amounts.at(i), caption, i == 4 ? Kind::Ratio : Kind::Money);
        }
        b.add(section + QStringLiteral("_info"), QStringLiteral("Κείμενο"), Kind::Memo);
    }
    return b.t;
}

} // namespace

// Section names as they stand inside column names. Their order sets the order of the flags and
// groups in makePrescriptions(); tabOf() holds the captions.
QStringList prescriptionSections()
{
    return {QStringLiteral("makran"), QStringLiteral("mesaia"), QStringLiteral("plhsion"), QStringLiteral("polyestiaka"), QStringLiteral("fakoi"),
            QStringLiteral("sun")};
}

QStringList prescriptionKinds()
{
    QStringList k;
    for (const KindDesc &d : kKinds)
        k << QLatin1String(d.kind);
    return k;
}

// Column of one value for one eye, in the spelling of the section's table; an unknown kind gives
// an empty string. An ordinary case: section makran, kind sphere and eye r give
// customerperscription_sphere_makran_r.
QString eyeColumn(const QString &section, const QString &kind, QChar eye)
{
    const KindDesc *k = kindDesc(kind);
    if (!k)
        return {};
    const QString e(eye);
    // Tested first because the sun table has one pattern for its kinds, Oksythta included:
    // CustomerPrescriptionSun_Oksythta_sun_r.
    if (section == QLatin1String("sun"))
        return QStringLiteral("CustomerPrescriptionSun_%1_sun_%2").arg(QLatin1String(k->kind), e);
    // Oksythta has one pattern in the remaining sections, so it is handled before polyestiaka.
    // Only fakoi changes its name in it: customerprescription_Oksythta_fakoiEpafhs_r.
    if (kind.compare(QLatin1String("Oksythta"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("customerprescription_Oksythta_%1_%2").arg(section == QLatin1String("fakoi") ? QStringLiteral("fakoiEpafhs") : section, e);
    // The prefix is spelled differently here and the kind uses its other form: cylinder for the
    // left eye becomes customerprescription_Cylinder_polyestiaka_l.
    if (section == QLatin1String("polyestiaka"))
        return QStringLiteral("customerprescription_%1_polyestiaka_%2").arg(QLatin1String(k->multifocal), e);
    return QStringLiteral("customerperscription_%1_%2_%3").arg(QLatin1String(k->kind), section, e);
}

QString sectionFlag(const QString &section) { return QStringLiteral("customerprescription_%1_active").arg(section); }

// The same six sections as prescriptionSections(), but with plhsion ahead of mesaia. A position in
// one list must not be used in the other.
QStringList moneySections()
{
    return {QStringLiteral("makran"), QStringLiteral("plhsion"), QStringLiteral("mesaia"), QStringLiteral("polyestiaka"), QStringLiteral("fakoi"),
            QStringLiteral("sun")};
}

// The nine amount columns of a section. makePrescriptionMoney() takes caption and kind from the
// position, so entries may not be moved or inserted on their own.
QStringList moneyAmounts(const QString &s)
{
    // Third amount: makran gives makran_skeletos, while fakoi gives fakoi_ygro.
    const QString third = s == QLatin1String("fakoi") ? QStringLiteral("fakoi_ygro") : s + QStringLiteral("_skeletos");
    return {s + QStringLiteral("_fakoi_r"), s + QStringLiteral("_fakoi_l"), third, s + QStringLiteral("_value"), s + QStringLiteral("_discount_percentage"),
            s + QStringLiteral("_discount_value"), s + QStringLiteral("_advance"), s + QStringLiteral("_balance"), s + QStringLiteral("_sum")};
}

const CareTable &prescriptions()
{
    static const CareTable t = makePrescriptions();
    return t;
}
const CareTable &prescriptionsSun()
{
    static const CareTable t = makePrescriptionsSun();
    return t;
}
const CareTable &prescriptionMoney()
{
    static const CareTable t = makePrescriptionMoney();
    return t;
}

// List of the customer's history. Its small table description is built here and not offered by an
// accessor, so createSql() is not reachable for it from outside; both columns are shown.
const PartyListDesc &historyList()
{
    static const PartyListDesc d = [] {
        CareTable t;
        t.table = QStringLiteral("customershistory");
        t.key = QStringLiteral("history_id");
        t.pointer = QStringLiteral("history_customer_id");
        t.dateField = QStringLiteral("history_date");
        t.columns = {{QStringLiteral("history_date"), QStringLiteral("Ημερομηνία"), Kind::DateTime, {}},
                     {QStringLiteral("history_aitiaEpiskepshs"), QStringLiteral("Αιτία Επίσκεψης"), Kind::Text, {}}};
        PartyListDesc l = listOf("CareHistory", t, namesOf(t), QStringLiteral("DeleteHistory"), QStringLiteral("@History_id"),
                                 QStringLiteral("Είστε σίγουρος για τη διαγραφή του ιστορικού ;"));
        // The entry form writes these rows; the card only reads and deletes them.
        for (PartyListColumn &c : l.columns)
            c.grid.readOnly = true;
        return l;
    }();
    return d;
}

// Shows only the date. The other 140 columns of a trial are in the list but hidden.
const PartyListDesc &trialsList()
{
    static const PartyListDesc d = listOf("CareTrials", trials(), {trials().dateField}, QStringLiteral("DeleteCustomerTest"),
                                          QStringLiteral("@Test_id"), QStringLiteral("Είστε σίγουρος για τη διαγραφή της εξέτασης;"));
    return d;
}

const PartyListDesc &pointTestsList()
{
    static const PartyListDesc d = listOf("CarePointTests", pointTests(), {pointTests().dateField}, QStringLiteral("DeletePointTest"),
                                          QStringLiteral("@PointTest_id"), QStringLiteral("Είστε σίγουρος για τη διαγραφή της εξέτασης;"));
    return d;
}

// List of the measurements with the three dates visible, since one row covers three examinations.
const PartyListDesc &measurementsList()
{
    static const PartyListDesc d = [] {
        PartyListDesc l = listOf("CareMeasurements", measurements(),
                                 {QStringLiteral("customeroptici_date"), QStringLiteral("customerrc_date"), QStringLiteral("lyxnia_date")},
                                 QStringLiteral("DeleteMeasurement"), QStringLiteral("@Measurement_id"),
                                 QStringLiteral("Είστε σίγουρος για τη διαγραφή τών μετρήσεων ;"));
        // Three dates, any of them empty: newest row first, as the measurement list reads them.
        l.order = QStringLiteral("CustomerMeasurement_ID DESC");
        // The table's own captions do not serve as headings here: customerrc_date and lyxnia_date
        // are both Ημερομηνία, which would give two equal headings. The names are compared with
        // case below, so they must be spelled as in makeMeasurements().
        const std::pair<const char *, const char *> captions[] = {{"customeroptici_date", "Ημ. Μέτρ. Οπτικής Οξύτητας"},
                                                                  {"customerrc_date", "Ημ. Μετρ. RC"},
                                                                  {"lyxnia_date", "Ημ. Μετρ. Λυχνίας"}};
        for (PartyListColumn &c : l.columns)
            for (const auto &[field, caption] : captions)
                if (c.grid.field == QLatin1String(field)) {
                    c.grid.caption = s(caption);
                    c.grid.width = 180;
                }
        return l;
    }();
    return d;
}

// The only long list with all its described columns visible, as a pressure row has just eight of
// them.
const PartyListDesc &pressuresList()
{
    static const PartyListDesc d = listOf("CarePressures", pressures(), namesOf(pressures()), QStringLiteral("DeletePressure"),
                                          QStringLiteral("@Pressure_id"), QStringLiteral("Είστε σίγουρος για τη διαγραφή της Πίεσης;"));
    return d;
}

// The five lists of this kind. The first call builds them together with their tables; the pointers
// lead to function statics, stay good until the program ends and are not to be deleted. A new list
// has to be added here to be found through this function. The prescriptions are not among them.
const QList<const PartyListDesc *> &lists()
{
    static const QList<const PartyListDesc *> every{&historyList(), &trialsList(), &pointTestsList(), &measurementsList(), &pressuresList()};
    return every;
}

} // namespace kovira::parties::care
