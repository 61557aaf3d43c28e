#pragma once

// The lines a save's problem lists show, read once for the check and the dialog alike, and
// the supervisor override behind them.
#include "core/types/Money.h"

#include <QList>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::docs {

// The problem lists a check may open; a supervisor override there lets the save go on.
enum class ProblemKind { Stock = 1, Insurance = 2, CustomerGroup = 3 };

// What a problem list shows and whose code may override it.
struct ProblemList {
    ProblemKind kind = ProblemKind::Stock;
    QList<QVariantMap> lines; // lower-case column names
    qint64 storage = 0;       // the stock list's storage
    qint64 insurer = 0;       // the insurer list's insurance company
    qint64 group = 0;         // the customer group whose rules were broken
};

// The restriction rule of a customer group over the product aliased `p`, the group bound as
// :rgroup1 and :rgroup2: an active deny rule matching the product or an active deny-all
// rule, and no active allow rule matching it. A rule matches when each of its four keys is
// empty or the product's own; a product without category, manufacturer or type matches none.
QString restrictionBrokenSql();

// The user's lines short in the storage (a product without a stock row there has 0):
// code, description, quantity and stock ("prodstorage_totalquantity", empty when no row).
QList<QVariantMap> stockProblemLines(Database &db, qint64 user, const QString &scratchKey, qint64 storage);
// The user's lines that break the group's rules, with their category and manufacturer type titles.
QList<QVariantMap> restrictionProblemLines(Database &db, qint64 user, const QString &scratchKey, qint64 group);

// The dialog's caption, grid columns (title, column of the line) and where it opens.
QString problemCaption(ProblemKind kind);
QList<QPair<QString, QString>> problemColumns(ProblemKind kind);

enum class SupervisorAnswer { Right, Wrong, Locked };
// The typed code checked on the server against the administrator's, the insurer's or the
// group's stored code.
SupervisorAnswer checkSupervisorCode(Database &db, const Session &session, const ProblemList &list, const QString &typed);
QString supervisorAnswerText(SupervisorAnswer answer);

// The production shortage list of the user's lines in the storage (empty: none short).
QList<QVariantMap> productionShortageLines(Database &db, const Session &session, const QString &scratchKey, qint64 storage);
QList<QPair<QString, QString>> productionShortageColumns();

// What putting a product on a purchase line tells: the reminder of a product held for a
// customer, and the message boxes of a price above the last or the running purchase price.
struct PurchaseWarning {
    QString bigText;
    QString smallText;
};
struct PurchaseValueCheck {
    QString blockedMessage; // empty: not held
    QString reminderLine;   // appended to the entry form's reminder text
    QList<PurchaseWarning> warnings;
};
// `product` holds product_title, product_code, product_blockedquantity, product_priceLastBuy
// and product_ProodeftikhImport; prices are shown in the workstation's format.
PurchaseValueCheck purchaseValueCheck(const QVariantMap &product, Money linePrice, const QString &user2Remind, bool buysValuesCheck,
                                      const QLocale &locale = QLocale());
QString purchaseValueCaption();

} // namespace kovira::docs
