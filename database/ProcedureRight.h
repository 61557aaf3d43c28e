#pragma once

// The right a procedure needs, declared beside the procedure's area (one file of
// declarations per area) and checked by the call layer for the acting user before the body
// runs:
//
//   KOVIRA_PROCEDURE_RIGHT(SaveCompany, "Companies_edit_form/Store");    // an action of a form item
//   KOVIRA_PROCEDURE_RIGHT(StoreCustomer, "Customers_Edit_Form/Store", "Suppliers_Edit_Form/Store"); // either
//   KOVIRA_PROCEDURE_ADMINISTRATOR(DeleteUser);                          // the users-list item
//   KOVIRA_PROCEDURE_ANY_USER(InsertLog, "writes only the acting user's own log line");
//
// A right is held only by a true grant row of the acting user for that item of the rights
// catalogue; no row, a false row or an item missing from the catalogue refuse. Only the
// outermost call is checked: a procedure one body calls runs under the right of that call.
#include "database/Procedure.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace kovira {

class Database;

struct ProcedureRight {
    enum class Kind { Action, Administrator, AnyUser };
    Kind kind = Kind::AnyUser;
    // Action: the grants that each suffice, "form item's component/child item's component"
    // ("Customers_Edit_Form/Store"); a body that serves several sides narrows it further.
    QStringList actions;
    QString reason; // AnyUser: why any logged-in user may run it
    // A procedure whose callers read a return code for a missing right gets that code back
    // (and in a declared @ReturnValue output), nothing run, instead of the DbError.
    bool returnsCode = false;
    int refusalCode = 0;
};

// The component of the catalogue item that makes a user an administrator.
inline constexpr char AdministratorRightComponent[] = "UsersShow_btn";
// The code of the DbError (Kind::Procedure) that refuses a call for want of a right.
constexpr int RightRefused = -903;
// "Δεν έχετε πρόσβαση σε αυτή την λειτουργία." (the rights message of the program)
QString rightRefusedMessage();

void declareProcedureRight(const QString &procedure, ProcedureRight right);
// The declaration of a procedure (null when it has none).
const ProcedureRight *procedureRight(const QString &procedure);
// Every procedure with a declaration (lower-cased names).
QStringList proceduresWithRights();

// The check of a call: throws DbError (RightRefused) when the acting user lacks
// the declared right (a procedure without a declaration is the registration test's to
// catch, so a test's own stand-ins run unchecked). The acting user's grants
// are read once per connection and kept until rights change (rightsChanged).
void checkProcedureRight(Database &db, const Procedure &proc, const QVariantMap &values);
// Whether `user` holds `right` (read as the check reads it, from the same kept grants): for
// a body whose right depends on what it is asked for.
bool holdsRight(Database &db, qint64 user, const ProcedureRight &right);
// The grants that each hold `right`, spelled "1|<item>" for a type-1 item and
// "2|<form item>|<child item>" for an action, lower case (the server's checks spell them so).
QStringList grantKeys(const ProcedureRight &right);

// After a call that may have changed grants or the catalogue: every connection reads the
// grants again at its next checked call.
void rightsChanged();
// Whether an outermost call of `proc` may have changed grants (an administrator's call).
bool changesRights(const Procedure &proc);
// Drops what a closing connection kept.
void forgetRights(const Database *db);

// Around every call: checks the call made while no procedure body runs on the connection
// (a client's call, even inside the client's own transaction), lets the calls a body makes
// through, and after an administrator's call has everyone read the grants again.
class RightsCheck {
public:
    RightsCheck(Database &db, const Procedure &proc, const QVariantMap &values);
    ~RightsCheck();
    RightsCheck(const RightsCheck &) = delete;
    RightsCheck &operator=(const RightsCheck &) = delete;

    // The result of a call refused with the declared code (nullopt: not refused so).
    const std::optional<ProcResult> &refusal() const { return m_refusal; }

private:
    const Database &m_db;
    bool m_changes = false;
    bool m_counted = false;
    std::optional<ProcResult> m_refusal;
};

struct ProcedureRightRegistrar {
    ProcedureRightRegistrar(const char *procedure, ProcedureRight right)
    {
        declareProcedureRight(QString::fromLatin1(procedure), std::move(right));
    }
};

} // namespace kovira

#define KOVIRA_RIGHT_CONCAT_(a, b) a##b
#define KOVIRA_RIGHT_CONCAT(a, b) KOVIRA_RIGHT_CONCAT_(a, b)
#define KOVIRA_PROCEDURE_RIGHT(NAME, ...)                                                                                \
    static const ::kovira::ProcedureRightRegistrar KOVIRA_RIGHT_CONCAT(kovira_right_, NAME){                           \
        #NAME, ::kovira::ProcedureRight{::kovira::ProcedureRight::Kind::Action, QStringList{__VA_ARGS__}, {}}}
// The same, giving the callers `CODE` back as the body would for a missing right.
#define KOVIRA_PROCEDURE_RIGHT_REFUSING(NAME, CODE, ...)                                                                 \
    static const ::kovira::ProcedureRightRegistrar KOVIRA_RIGHT_CONCAT(kovira_right_, NAME){                           \
        #NAME, ::kovira::ProcedureRight{::kovira::ProcedureRight::Kind::Action, QStringList{__VA_ARGS__}, {}, true, CODE}}
#define KOVIRA_PROCEDURE_ADMINISTRATOR_REFUSING(NAME, CODE)                                                              \
    static const ::kovira::ProcedureRightRegistrar KOVIRA_RIGHT_CONCAT(kovira_right_, NAME){                           \
        #NAME, ::kovira::ProcedureRight{::kovira::ProcedureRight::Kind::Administrator, {}, {}, true, CODE}}
#define KOVIRA_PROCEDURE_ADMINISTRATOR(NAME)                                                                             \
    static const ::kovira::ProcedureRightRegistrar KOVIRA_RIGHT_CONCAT(kovira_right_, NAME){                           \
        #NAME, ::kovira::ProcedureRight{::kovira::ProcedureRight::Kind::Administrator, {}, {}}}
#define KOVIRA_PROCEDURE_ANY_USER(NAME, REASON)                                                                          \
    static const ::kovira::ProcedureRightRegistrar KOVIRA_RIGHT_CONCAT(kovira_right_, NAME){                           \
        #NAME, ::kovira::ProcedureRight{::kovira::ProcedureRight::Kind::AnyUser, {}, QStringLiteral(REASON)}}
