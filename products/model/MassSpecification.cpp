/*
 * Sets one web-shop specification on many products, with a value per language, leaving every
 * question to the caller's callbacks. The run keeps a fixed order: confirmation, connection to the
 * shop, a check on the main database, the choice of specification, then one procedure call for
 * each language that got a value. A run that ends before the language loop has not called the
 * shop's procedure. The result carries the outcome, the check's return value and the count of
 * languages written.
 */
#include "products/model/MassSpecification.h"

#include "database/Database.h"
#include "products/procedures/EshopAssignments.h"

#include <QSqlQuery>

namespace kovira::products {

QString eshopConnectionFailed()
{
    return QStringLiteral("Η σύνδεση με τον Vorlane Server δεν ολοκληρώθηκε,\nΠαρακαλώ ελέγξτε τις παραμέτρους και προσπαθήστε ξανά.");
}

QString noSpecChosen() { return QStringLiteral("Δεν έχει επιλεγεί χαρακτηριστικό."); }

QString specCheckMessage(int code)
{
    switch (code) {
    case -1:
        return QStringLiteral("ΣΦΑΛΜΑ #-1: Μη συχρονισμένα προϊόντα με Ecom [Συγχρονισμός].");
    case -2:
        return QStringLiteral("ΣΦΑΛΜΑ #-2: Διαφορετικά ctID Kovira με Ecom [Συγχρονισμός].");
    case -3:
        return QStringLiteral("ΣΦΑΛΜΑ #-3: Επιλέξατε προϊόντα με διαφορετικές Κατηγορίες Ecom [ctID].");
    default:
        return QString();
    }
}

QList<EshopLanguage> eshopLanguages(Database &eshop)
{
    QList<EshopLanguage> out;
    QSqlQuery &q = eshop.exec(QStringLiteral("SELECT lngID, lngCode, lngTitle FROM Ecom_Languages ORDER BY lngID"));
    while (q.next())
        out << EshopLanguage{q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()};
    q.finish();
    return out;
}

QStringList specValues(Database &eshop, qint64 language, qint64 spec)
{
    QStringList out;
    // Several products can hold the same text for a specification, so DISTINCT leaves one of each.
    // ORDER BY 1 sorts by the first selected column, the value itself.
    QSqlQuery &q = eshop.exec(QStringLiteral("SELECT DISTINCT c.prspcpValue FROM ECOM_ProductsSpecsCaptions c JOIN ECOM_ProductsSpecs p"
                                             " ON p.prspID = c.prspcp_prspID WHERE c.prspcp_lngID = :l AND p.prsp_spID = :sp"
                                             " AND c.prspcpValue IS NOT NULL ORDER BY 1"),
                              {{QStringLiteral("l"), language}, {QStringLiteral("sp"), spec}});
    while (q.next())
        out << q.value(0).toString();
    q.finish();
    return out;
}

MassSpecResult runMassSpecification(Database &main, qint64 user, qint64 company, const QString &idXml, const MassSpecSteps &steps)
{
    MassSpecResult r;
    // The result starts as Cancelled, so a declined question returns it untouched. A missing
    // confirm lets the run go on, but say is called without a test and must be set.
    if (steps.confirm && !steps.confirm())
        return r;
    Database *eshop = steps.connectEshop ? steps.connectEshop() : nullptr;
    if (!eshop) {
        r.outcome = MassSpecOutcome::NoConnection;
        steps.say(eshopConnectionFailed());
        return r;
    }
    r.check = proc::ProductsUpdateSameSpecCheck(main, {.User_id = user, .Company_id = company, .Product_IDs = idXml}).returnValue;
    if (r.check < 0) {
        r.outcome = MassSpecOutcome::Refused;
        steps.say(specCheckMessage(r.check));
        return r;
    }
    qint64 spec = 0;
    if (!steps.pickSpec || steps.pickSpec(r.check, &spec) != 1 || spec <= 0) {
        r.outcome = MassSpecOutcome::NoSpec;
        steps.say(noSpecChosen());
        return r;
    }
    r.outcome = MassSpecOutcome::Done;
    for (const EshopLanguage &language : eshopLanguages(*eshop)) {
        QString value;
        const int picked = steps.pickValue ? steps.pickValue(language, spec, &value) : 0;
        // Stopping keeps what earlier languages got: a 2 at the third language, after two values,
        // gives languages 2 and outcome Stopped.
        if (picked == 2) {
            r.outcome = MassSpecOutcome::Stopped;
            steps.say(noSpecChosen());
            break;
        }
        if (picked != 1)
            continue;
        proc::sp_KOVIRA_PrepareSpecWithValue(*eshop, {.pr_linkIDs = idXml, .lngID = language.id, .spID = spec, .prspcpValue = value.trimmed()});
        ++r.languages;
    }
    return r;
}

} // namespace kovira::products
