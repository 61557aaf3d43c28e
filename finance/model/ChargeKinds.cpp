/*
 * Checks the fields of a charge kind's card and builds the source of its index grid. The index
 * takes two steps: chargeIndexCondition turns the typed criteria into SQL and puts their values
 * into a bind map, then chargeIndexSource takes that SQL with the same map. Both rest on the names
 * in the criteria list, which are columns of Charges. The text of the calculation way is shared
 * too, by the card's list and the index's SELECT.
 */
#include "finance/model/ChargeKinds.h"

namespace kovira::finance {

using criteria::Criterion;
using criteria::Shape;

// The value 0 is repeated in the CASE of chargeIndexSource, which shows the first entry's text for
// it; change both together. The text is placed inside an SQL literal there, so it must hold no
// single quote.
QList<QPair<int, QString>> chargeCalculationWays() { return {{0, QStringLiteral("Δίνεται κατά την τιμολόγηση")}}; }

QString chargeMissingField(const QString &title, const QVariant &calculationWay, const QVariant &vatState)
{
    if (title.trimmed().isEmpty())
        return QStringLiteral("Παρακαλώ συμπληρώστε το πεδίο Περιγραφή.");
    // Only a null stops here, since 0 is a real way of calculation. The VAT state below is
    // stricter: 0 or a negative id counts as not chosen.
    if (!calculationWay.isValid() || calculationWay.isNull())
        return QStringLiteral("Παρακαλώ συμπληρώστε το πεδίο Τρόπος Υπολογισμού.");
    if (!vatState.isValid() || vatState.isNull() || vatState.toLongLong() <= 0)
        return QStringLiteral("Παρακαλώ συμπληρώστε το πεδίο Φ.Π.Α.");
    return {};
}

QString chargeDeleteQuestion() { return QStringLiteral("Είστε σίγουρος για τη διαγραφή της Επιβάρυνσης;"); }
QString chargeDeletedText() { return QStringLiteral("Η διαγραφή της επιβάρυνσης ολοκληρώθηκε με επιτυχία."); }
QString chargeInUseText() { return QStringLiteral("Η συγκεκριμένη Επιβάρυνση χρησιμοποιείται σε παραστατικά και δεν είναι δυνατή η διαγραφή της."); }
QString chargeNoneOpenText() { return QStringLiteral("Δεν έχετε επιλέξει Επιβάρυνση."); }

const QList<Criterion> &chargeIndexCriteria()
{
    static const QList<Criterion> c{
        {"Charge_id", "", Shape::Equals, "Charge_id"},
        {"Charge_Title", "", Shape::Text, "Charge_Title"},
        {"Charge_CalculationWay_id", "", Shape::Equals, "Charge_CalculationWay_id"},
        {"Charge_VatState_id", "", Shape::Equals, "Charge_VatState_id"},
        {"Charge_Tziros", "", Shape::Flag, "Charge_Tziros"},
        {"Charge_BuyGL", "", Shape::Text, "Charge_BuyGL"},
        {"Charge_SellGL", "", Shape::Text, "Charge_SellGL"},
        {"Charge_BuyGL_Vat", "", Shape::Text, "Charge_BuyGL_Vat"},
        {"Charge_SellGL_Vat", "", Shape::Text, "Charge_SellGL_Vat"},
    };
    return c;
}

QString chargeIndexCondition(const Dialect &dialect, const criteria::Values &values, QVariantMap &binds)
{
    criteria::ConditionBuilder b(dialect, binds, QStringLiteral("ch"));
    // Stands even when no criterion is filled, so the condition is never empty and kinds with id 0
    // or below stay out of the index.
    b.add(QStringLiteral("Charge_id > 0"));
    for (const Criterion &c : chargeIndexCriteria())
        b.add(c, values);
    return b.sql();
}

ServerModeSource chargeIndexSource(const QString &condition, const QVariantMap &binds)
{
    struct Col {
        const char *field, *caption;
        ColumnType type;
    };
    static const QList<Col> cols{
        {"Charge_id", "AA", ColumnType::Integer},
        {"Charge_Title", "Περιγραφή", ColumnType::Text},
        {"CalculationWay_title", "Τρόπος Υπολογισμού", ColumnType::Text},
        {"vatstate_title", "Φ.Π.Α.", ColumnType::Text},
        {"Charge_Tziros", "Τζίρος", ColumnType::Bool},
        {"Charge_BuyGL", "Αγορών", ColumnType::Text},
        {"Charge_SellGL", "Πωλήσεων", ColumnType::Text},
        {"Charge_BuyGL_Vat", "Φ.Π.Α Αγορών", ColumnType::Text},
        {"Charge_SellGL_Vat", "Φ.Π.Α. Πωλήσεων", ColumnType::Text},
        {"Charge_BuyGL_Vat_id", "ΦΠΑ Λογιστικής Αγορών", ColumnType::Integer},
        {"Charge_SellGL_Vat_id", "ΦΠΑ Λογιστικής Πωλήσεων", ColumnType::Integer},
    };
    ServerModeSource src;
    src.table = QStringLiteral("Charges");
    src.keyField = QStringLiteral("Charge_id");
    for (const Col &c : cols) {
        // The captions are Greek and must be read as UTF-8; Latin-1 is enough for the field names,
        // which are plain ASCII.
        GridColumn g(QString::fromLatin1(c.field), QString::fromUtf8(c.caption), c.type);
        g.readOnly = true;
        if (g.field == src.keyField)
            g.nullable = false;
        src.columns << g;
    }
    // Named as the table, so the condition reads the joined row by its own column names.
    src.fromSql = QStringLiteral("(SELECT g.*, v.vatstate_title,"
                                 " CASE WHEN g.Charge_CalculationWay_id = 0 THEN '%1' END AS CalculationWay_title"
                                 " FROM Charges g LEFT JOIN Vatstates v ON v.vatstate_id = g.Charge_VatState_id) Charges")
                      .arg(chargeCalculationWays().value(0).second);
    // The condition holds placeholders whose values are in `binds`, so the two must come from the
    // same chargeIndexCondition call.
    src.condition = condition;
    src.binds = binds;
    return src;
}

} // namespace kovira::finance
