#pragma once

// What the main window sets up right after a login: the sales order code and the boards the
// user's parameters open.
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace kovira {
class Database;
class ParameterRows;
}

namespace kovira::startup {

// The company's sales order code (`OrderVoucherCode_id`): the first sales document code, by
// id, whose code is one of the comma-separated codes of the parameter
// "DefaultSalesOrderVoucherCode_code" (its first 10 characters); 0 when there is none.
int orderVoucherCodeId(Database &db, int companyId);

// The boards: each parameter code with the menu item it clicks when its Value1 is 1 (and the
// item is shown to the user); the order board's parameter also carries its refresh period in
// Value2.
struct StartBoard {
    QString parameter; // the user's parameter code
    QString item;      // the menu item clicked
};
const QList<StartBoard> &startBoards();

struct BoardsAtStart {
    std::optional<QString> refreshOrdersFrequency; // the order board's Value2, when not null
    QStringList items;                             // the menu items to click, in order
};
// A code without a row changes nothing and opens nothing.
BoardsAtStart boardsAtStart(const ParameterRows &parameters, const std::function<bool(const QString &item)> &shown);

} // namespace kovira::startup
