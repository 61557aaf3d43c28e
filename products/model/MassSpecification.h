#pragma once

// "Μαζικά Χαρακτηριστικά Ecom": one web-shop specification, with a value per language,
// set on many products at once. The check runs on the main database (the products must be
// synchronised and share one category); the values go to the web shop's database. The
// questions and pickers are the caller's.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace kovira {
class Database;
}

namespace kovira::products {

struct EshopLanguage {
    qint64 id = 0;
    QString code;
    QString title;
};

struct MassSpecSteps {
    std::function<bool()> confirm;           // the question before anything runs
    std::function<Database *()> connectEshop; // the web shop's database; null when it cannot be reached
    std::function<void(const QString &)> say;
    // The specification of the category: 1 with *spec set, anything else for none.
    std::function<int(qint64 category, qint64 *spec)> pickSpec;
    // The value for one language: 1 with *value set, 2 stops, anything else skips it.
    std::function<int(const EshopLanguage &language, qint64 spec, QString *value)> pickValue;
};

enum class MassSpecOutcome { Cancelled, NoConnection, Refused, NoSpec, Stopped, Done };

struct MassSpecResult {
    MassSpecOutcome outcome = MassSpecOutcome::Cancelled;
    int check = 0;     // what the check returned (the category, or -1, -2, -3)
    int languages = 0; // languages whose value was written
};

QString eshopConnectionFailed();
QString noSpecChosen();
// The message of a refusing check (-1, -2, -3); empty for a category.
QString specCheckMessage(int code);

MassSpecResult runMassSpecification(Database &main, qint64 user, qint64 company, const QString &idXml, const MassSpecSteps &steps);

// The web shop's languages in their order, and the values a specification already has in
// one language (for the value picker).
QList<EshopLanguage> eshopLanguages(Database &eshop);
QStringList specValues(Database &eshop, qint64 language, qint64 spec);

} // namespace kovira::products
