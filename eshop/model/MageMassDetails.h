#pragma once

// The mass insert and update dialogs without their widgets: the chosen site's defaults, the
// typed values checked (a category list, dates), and the two procedures called with the
// whole id list, a failure said in Greek with the list kept for another attempt.
#include "eshop/model/EshopShop.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace kovira {
class Database;
} // namespace kovira

namespace kovira::eshop {

namespace mass {
inline const QString NoSite = QStringLiteral("Παρακαλώ επιλέξτε το Site στο οποίο θα θέλατε να καταχωρηθούν τα προϊόντα.");
inline const QString InsertDone = QStringLiteral("Η Εισαγωγή ολοκληρώθηκε με επιτυχία!");
inline const QString UpdateDone = QStringLiteral("Η Ενημέρωση ολοκληρώθηκε με επιτυχία!");
inline const QString NothingToChange = QStringLiteral("Δεν συμπληρώσατε καμία τιμή προς ενημέρωση.");
} // namespace mass

// The boxes of a dialog as typed: empty texts and unset choices are null.
struct MassInput {
    qint64 site = 0;
    QVariant attributeSet, taxClass, status, stockScenario, availability; // ints or null
    QString categories;                                                   // as typed
    QString priceField, specialPriceField, storePriceField, msrpPriceField;
    QString newsFrom, newsTo, specialFrom, specialTo;                     // dd/MM/yyyy or empty
    std::optional<bool> visible, sync;                                    // update only; empty is grey
    bool clearNewsFrom = false, clearNewsTo = false, clearSpecialFrom = false, clearSpecialTo = false;
};

// The chosen site's defaults for the insert dialog (read again when the site changes): the
// site's default set and tax class, its default category, its out-of-stock availability and
// its parameters' status, stock scenario and price columns; a missing one is 0 or empty.
MassInput massDefaults(Database &db, qint64 site);

// A typed date: invalid with ok false for a text that is no date ("31/02"); empty is null.
QVariant massDate(const QString &typed, bool *ok);

class MassDetails {
public:
    MassDetails(Database &db, Who who);

    // The products of the list within the company, by title: id and title.
    QList<std::pair<qint64, QString>> products(const QList<qint64> &ids) const;

    // Each checks the input (a message and false on bad input, nothing written), asks through
    // okCancel where the insert warns of set 4, then calls the procedure with the whole list.
    // False with *message on any failure; the list is the caller's and stays as it is.
    bool insert(const QList<qint64> &ids, const MassInput &in, const std::function<bool(const QString &)> &okCancel, QString *message);
    bool update(const QList<qint64> &ids, const MassInput &in, QString *message);

private:
    Database &m_db;
    Who m_who;
};

} // namespace kovira::eshop
