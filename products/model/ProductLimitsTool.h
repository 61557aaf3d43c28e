#pragma once

// The stock limits mass entry: the products of the criteria with their product-level
// limits and one pair of limit columns per storage of the company in the user's shops,
// and the run that writes one limit to every product of the result.
#include "core/types/Money.h"
#include "database/Database.h"
#include "database/Procedure.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kovira::products {

struct LimitsCriteria {
    QString code, description;
    qint64 category = 0, supplier = 0, manufacturer = 0, manufacturerType = 0, model = 0;
    QDate entryFrom, entryTo;   // both, or nothing
    bool onlyWithLimit = false; // "Εμφάνιση μόνο όσων έχουν καταχωρημένο Όριο"
    bool narrowed = false;      // "Περιορισμός στα επιλεγμένα": only the products of `ids`
    QList<qint64> ids;
};

// One storage of the result: its two columns' fields and captions.
struct LimitsStorage {
    qint64 id = 0;
    QString title;
    QString securityField, orderField;     // generated names, safe in SQL
    QString securityCaption, orderCaption; // the title, a blank and the limit's name
};

struct LimitsRun {
    int changed = 0;      // products whose limit was written
    bool stopped = false; // the user stopped it before the end
};

class ProductLimitsTool {
public:
    // `visibleShops`: the comma list of the user's shops, whose storages get columns;
    // `reportShops`: the shops whose storages the run may write to.
    ProductLimitsTool(Database &db, qint64 company, qint64 user, QString visibleShops, QString reportShops);

    static QString caption() { return QStringLiteral(" Μαζική Καταχώρηση Ορίων"); }
    static QString noRowsText() { return QStringLiteral("Δεν βρέθηκαν εγγραφές με αυτά τα κριτήρια"); }
    static QString noSelectionText() { return QStringLiteral("Δεν έχετε επιλέξει προϊόντα."); }
    static QString countText(int rows) { return QStringLiteral(" Αποτελέσματα :  %1").arg(rows); }
    static QString runText(const LimitsRun &run);
    // A limit as typed ("1.234,50", "12.5"; empty is 0); nullopt for anything else.
    static std::optional<Money> parseLimit(const QString &text);
    // Two decimals with thousands separators, as the entry boxes show it.
    static QString formatLimit(Money value);

    // Re-reads the storages of the columns and returns them.
    const QList<LimitsStorage> &readStorages();
    const QList<LimitsStorage> &storages() const { return m_storages; }
    // The models of a manufacturer type (every model for 0): (id, title).
    QList<QPair<qint64, QString>> models(qint64 manufacturerType) const;
    // The storages a run may write to: (id, title).
    QList<QPair<qint64, QString>> targetStorages() const;
    // The titles of the company's values of a basic characteristic (1 colour, 2 size), by id.
    QHash<qint64, QString> charTitles(int basicKind) const;

    struct Query {
        QString sql;
        QVariantMap binds;
    };
    // The result query over the storages last read.
    Query query(const LimitsCriteria &criteria) const;
    // Reads the storages and runs the query.
    ResultSet search(const LimitsCriteria &criteria);

    // `SetProductLimits` for each product in order (`todo` 0 the safety limit, 1 the
    // reorder limit; `storage` 0 at product level). `progress(done, total)` returning false
    // stops the run after that product. A -1 `todo` writes nothing.
    LimitsRun write(const QList<qint64> &products, int todo, Money security, Money order, qint64 storage,
                    const std::function<bool(int, int)> &progress = {});

private:
    Database &m_db;
    qint64 m_company, m_user;
    QString m_visibleShops, m_reportShops;
    QList<LimitsStorage> m_storages;
};

} // namespace kovira::products
