#pragma once

// The maturity register's search without widgets: the filters as the panel holds them,
// their checks, the one bound condition (company and the user's shops always), and the
// server-mode source of the result grid.
#include "core/model/grid/ServerModeModel.h"
#include "finance/model/ChequeCard.h"

#include <QDate>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kovira {
class Dialect;
}

namespace kovira::finance {

struct RegisterFilters {
    QString code, number;
    QVariant billtype, billstate, shopGroup, whereIs, bank, account; // null: none
    PartyItem issuerItem = PartyItem::None;
    QString issuerCode;
    qint64 issuerId = 0;
    PartyItem takerItem = PartyItem::None;
    QString takerCode;
    qint64 takerId = 0;
    QDate issue1, issue2, expiry1, expiry2, payment1, payment2;
    QString sum1, sum2; // as typed
};

namespace registerTexts {
QString pickParty();    // "Πρέπει να επιλεγεί πελάτης/προμηθευτής."
QString noFilters();    // the confirmation of a run without filters
QString noRows();
QString markQuestion(); // "Επιθυμείτε να συνεχίσετε  ;"
QString markDetail();
} // namespace registerTexts

struct RegisterQuery {
    QString error;       // a refusal: nothing runs
    QString condition;   // bound condition over the source's columns
    QVariantMap binds;
    bool filtered = false; // a filter beyond the company and shop scope
};

// The checks, then every filled filter joined with AND, then the company and the shops
// of `visibleShops` (a comma list; empty keeps nothing).
RegisterQuery registerQuery(const Dialect &dialect, const RegisterFilters &f, qint64 company, const QString &visibleShops);

// The result grid's rows: every column of Bills with the titles, sorted by number.
ServerModeSource registerSource(const Dialect &dialect, const QString &condition, const QVariantMap &binds);
// The columns the grid shows, in order, and the ones the chooser offers hidden.
QStringList registerShownColumns();
QStringList registerChooserColumns();

} // namespace kovira::finance
