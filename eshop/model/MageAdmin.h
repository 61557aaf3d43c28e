#pragma once

// The Magento mirror's windows without their widgets: the whole-shop runs behind the queue
// guard, the single-choice flags, and one product's details (loading, state line, the
// product's prices, synchronisation).
#include "eshop/model/EshopShop.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <functional>

namespace kovira {
class Database;
struct ResultSet;
} // namespace kovira

namespace kovira::eshop {

namespace mage {
inline const QString SingleChoice = QStringLiteral("Μόνο μία επιλογή μπορεί να είναι ενεργή!");
inline const QString SyncQuestion = QStringLiteral("Είστε σίγουρος πως θέλετε να πραγματοποιήσετε συγχρονισμό;");
inline const QString NotOnSite = QStringLiteral("Το προϊόν δεν υπάρχει στο site.");
inline const QString HasProblem = QStringLiteral("Το προϊόν στο τρέχον Site έχει πρόβλημα!");
inline const QString IsOk = QStringLiteral("Το προϊόν στο τρέχον Site είναι ok.");
inline const QString DefaultSetWarning = QStringLiteral("Το Σετ Χαρακτηριστικών έχει την προεπιλεγμένη τιμή Default.\n"
                                                        "Είστε σίγουρος ότι θέλετε να συγχρονίσετε το προϊόν; Η επιλογή του Σετ είναι μη ανατρέψιμη!");
QString syncStarted(int result);
} // namespace mage

struct MageSite {
    qint64 id = 0;
    QString title;
    QString parameters;
};
QList<MageSite> mageSites(Database &db); // empty without the table

// The price-column choices: value and the description shown before the user's captions.
QList<std::pair<QString, QString>> magePriceChoices();

// Whether a single-choice flag may take its new value: the other rows of the site's grid
// that hold it, plus one for a new true, may not pass one.
bool singleChoiceAccepted(const QList<bool> &others, bool newValue);

// A whole-shop run of the tasks tab.
struct WholeSync {
    QString name, caption, explanation;
    QString procedure;
    int direction = 0;
    bool refreshAfter = false; // also after No
};
const QList<WholeSync> &wholeSyncs();

// Asks, then runs the action behind the queue guard; the queue's count is said when it
// holds rows. Returns whether the form is to refresh. Database errors propagate.
bool runWholeSync(Database &db, const Who &who, const Prompts &prompts, const WholeSync &run);

// The state line of a details row.
struct DetailState {
    enum Colour { Black, Red, Green };
    QString text;
    Colour colour = Black;
};
DetailState detailState(const QVariant &entityId, bool productError, bool groupError, bool tierError);

// One product's details, for one form instance.
class MageDetails {
public:
    struct Hooks {
        Prompts prompts;
        std::function<bool(const QString &text)> okCancel; // true on OK
    };
    MageDetails(Database &db, Who who, Hooks hooks);

    // Initialises the product's rows; false, with the message said, when the product is not
    // one of the company's.
    bool open(qint64 product, const QString &code);
    qint64 product() const { return m_product; }
    QString code() const { return m_code; }

    // The product's rows with their sites' titles and the titles of set, tax class and
    // availability in each row's own site, by site.
    ResultSet rows() const;
    // The product's 22 prices, by column name.
    QMap<QString, QVariant> prices() const;
    // Typed texts of the prices: refused with a message naming the first one that is not a
    // number, nothing stored; otherwise stored through the product's own store.
    bool storePrices(const QMap<QString, QString> &typed);

    // Synchronises the product: the set-4 question first while the set list is open (the
    // product is not in Magento), then `store`, then the call. Returns false on Cancel or a
    // failed store; the result is said.
    bool synchronise(bool setListOpen, const QVariant &chosenSet, const std::function<bool()> &store);

private:
    Database &m_db;
    Who m_who;
    Hooks m_hooks;
    qint64 m_product = 0;
    QString m_code;
};

} // namespace kovira::eshop
