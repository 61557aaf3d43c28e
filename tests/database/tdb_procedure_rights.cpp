// The rights the call layer checks: every writing procedure declares the right it needs (or
// that any user may run it, and why); a user without that right is refused with the rights
// message before the body runs, a user holding exactly it is let through; a procedure one
// body calls is not checked again; grants changed by the administrator count at once.
#include "admin/procedures/UserProcedures.h"
#include "core/model/startup/StartupDemo.h"
#include "core/procedures/RightsProcedures.h"
#include "core/procedures/SessionProcedures.h"
#include "database/CompanyScope.h"
#include "database/ProcedureDecl.h"
#include "database/ProcedureRight.h"
#include "tests/reference/ReferenceFixture.h"
#include "tests/support/AdminRight.h"
#include "tests/support/TestMain.h"

#include <QDate>
#include <QTest>

using namespace kovira;
using namespace kovira::test;

// An administrator's writer, and a writer any user may run that calls it in its body.
KOVIRA_DECLARE_PROCEDURE(TestRightsInner, Company, (User_id, required, Int, ActingUser))
KOVIRA_DEFINE_PROCEDURE(TestRightsInner, true, [](ProcContext &ctx) {
    ctx.exec(QStringLiteral("UPDATE Companies SET company_name = 'inner' WHERE company_id ="
                            " (SELECT Security_User_Company_ID FROM Security_Users WHERE Security_User_id = :u)"),
             {{QStringLiteral("u"), ctx.integer(QStringLiteral("@User_id"))}});
    return 1;
});
KOVIRA_DECLARE_PROCEDURE(TestRightsOuter, Company, (User_id, required, Int, ActingUser))
KOVIRA_DEFINE_PROCEDURE(TestRightsOuter, true,
                        [](ProcContext &ctx) { return proc::TestRightsInner(ctx, {.User_id = ctx.integer(QStringLiteral("@User_id"))}).returnValue; });
KOVIRA_PROCEDURE_ADMINISTRATOR(TestRightsInner);
KOVIRA_PROCEDURE_ANY_USER(TestRightsOuter, "a test: its inner call runs under the outer call's right");

namespace {

qint64 newUser(Database &db, const CompanyFixture &co, const QString &name)
{
    return insertId(db,
                    QStringLiteral("INSERT INTO Security_Users (Security_User_Company_ID, Security_User_username, Security_User_password,"
                                   " Security_User_shop_id, Security_User_Shops2See_Ids) VALUES (:c, :u, 'x', :s, :see) RETURNING Security_User_id"),
                    {{QStringLiteral("c"), co.company},
                     {QStringLiteral("u"), name},
                     {QStringLiteral("s"), co.shop1},
                     {QStringLiteral("see"), QStringLiteral("%1,%2").arg(co.shop1).arg(co.shop2)}});
}

// The catalogue item of a grant as a declaration names it ("Form/Action"), or of the
// administrator's item; 0 when the catalogue lacks it.
qint64 itemOf(Database &db, const QString &grant)
{
    if (grant.isEmpty())
        return db.scalar(QStringLiteral("SELECT MIN(Security_Right_id) FROM Security_Rights WHERE Security_Right_Type = 1"
                                        " AND Security_Right_component = 'UsersShow_btn'"))
            .toLongLong();
    return db.scalar(QStringLiteral("SELECT MIN(r.Security_Right_id) FROM Security_Rights r"
                                    " JOIN Security_Rights p ON p.Security_Right_id = r.Security_Right_Parent_id"
                                    " WHERE r.Security_Right_Type = 2 AND LOWER(p.Security_Right_component) = LOWER(:f)"
                                    " AND LOWER(r.Security_Right_component) = LOWER(:a)"),
                  {{QStringLiteral("f"), grant.section(u'/', 0, 0)}, {QStringLiteral("a"), grant.section(u'/', 1)}})
        .toLongLong();
}

// Exactly one grant: the user's rows are replaced by that item alone.
void grantOnly(Database &db, qint64 user, qint64 item)
{
    db.exec(QStringLiteral("DELETE FROM Security_usersRights WHERE Security_UserRight_User_id = :u"), {{QStringLiteral("u"), user}});
    db.exec(QStringLiteral("INSERT INTO Security_usersRights (Security_UserRight_User_id, Security_UserRight_Right_id, Security_UserRight_value)"
                           " VALUES (:u, :r, 1)"),
            {{QStringLiteral("u"), user}, {QStringLiteral("r"), item}});
    rightsChanged();
}

// The acting-user parameter the check reads (the one named acting when there are two).
QString actingParam(const Procedure &proc)
{
    QString found;
    if (const ProcedureScope *scope = procedureScope(proc.name))
        for (const ParamSpec &p : proc.params)
            if (scope->kinds.value(p.name.toLower(), IdKind::None) == IdKind::ActingUser
                && (found.isEmpty() || p.name.contains(QLatin1String("acting"), Qt::CaseInsensitive)))
                found = p.name;
    return found;
}

// Plain values for every parameter, every acting-user parameter `user`.
Params callParams(const Procedure &proc, qint64 user)
{
    Params params;
    const ProcedureScope *scope = procedureScope(proc.name);
    for (const ParamSpec &p : proc.params) {
        if (p.direction == ParamSpec::Out)
            continue;
        if (scope && scope->kinds.value(p.name.toLower(), IdKind::None) == IdKind::ActingUser) {
            params.insert(p.name, user);
            continue;
        }
        if (!p.required)
            continue;
        switch (p.type) {
        case QMetaType::QString: params.insert(p.name, QString()); break;
        case QMetaType::QDate: params.insert(p.name, QDate(2026, 3, 14)); break;
        case QMetaType::QDateTime: params.insert(p.name, QDateTime(QDate(2026, 3, 14), QTime(12, 0))); break;
        case QMetaType::QVariantMap: params.insert(p.name, QVariantMap{}); break;
        case QMetaType::QVariantList: params.insert(p.name, QVariantList{}); break;
        case QMetaType::Bool: params.insert(p.name, false); break;
        case QMetaType::Double: params.insert(p.name, 0.0); break;
        default: params.insert(p.name, 0); break;
        }
    }
    return params;
}

// Whether the call was refused for want of a right (the DbError, or the declared code with
// nothing run); any other outcome (done, refused by the body, failed for its own reasons) is not.
bool refusedForRights(Database &db, const Procedure &proc, qint64 user, QString *message = nullptr)
{
    try {
        const ProcResult r = db.call(proc.name, callParams(proc, user));
        // Refused with the code its callers read for a missing right.
        if (r.refusedForRight) {
            if (message)
                *message = rightRefusedMessage();
            return r.rolledBack && r.returnValue == procedureRight(proc.name)->refusalCode;
        }
    } catch (const DbError &e) {
        if (message)
            *message = e.message();
        return e.code() == RightRefused;
    } catch (const std::exception &) {
    }
    return false;
}

} // namespace

class TestProcedureRights : public QObject {
    Q_OBJECT

    std::unique_ptr<TestDatabase> tdb;
    CompanyFixture co;
    qint64 clerk = 0, holder = 0;

    Database &db() { return tdb->db(); }

private slots:
    void init()
    {
        tdb = std::make_unique<TestDatabase>();
        co = makeCompany(db(), QStringLiteral("Εμπορική Α.Ε."), QStringLiteral("R"));
        clerk = newUser(db(), co, QStringLiteral("clerk"));
        holder = newUser(db(), co, QStringLiteral("holder"));
    }
    void cleanup() { tdb.reset(); }

    // Every writing procedure says what it needs; a right names items the catalogue holds
    // and a procedure that names its acting user; a free procedure says why.
    void everyWriterDeclaresItsRight()
    {
        QStringList undeclared, noActor, unknownItem, noReason, unknownProcedure;
        const ProcedureRegistry &registry = ProcedureRegistry::global();
        for (const QString &name : registry.names()) {
            const Procedure *proc = registry.find(name);
            const ProcedureRight *right = procedureRight(name);
            if (!right) {
                if (proc->writes)
                    undeclared << name;
                continue;
            }
            if (right->kind == ProcedureRight::Kind::AnyUser) {
                if (right->reason.trimmed().isEmpty())
                    noReason << name;
                continue;
            }
            if (actingParam(*proc).isEmpty())
                noActor << name;
            const QStringList grants = right->kind == ProcedureRight::Kind::Administrator ? QStringList{QString()} : right->actions;
            for (const QString &grant : grants)
                if (itemOf(db(), grant) <= 0)
                    unknownItem << name + u' ' + grant;
        }
        for (const QString &name : proceduresWithRights())
            if (!registry.find(name))
                unknownProcedure << name;
        QVERIFY2(undeclared.isEmpty(), qPrintable(QStringLiteral("writers without a declared right: ") + undeclared.join(u' ')));
        QVERIFY2(noActor.isEmpty(), qPrintable(QStringLiteral("rights on procedures without an acting user: ") + noActor.join(u' ')));
        QVERIFY2(unknownItem.isEmpty(), qPrintable(QStringLiteral("rights the catalogue lacks: ") + unknownItem.join(u", ")));
        QVERIFY2(noReason.isEmpty(), qPrintable(QStringLiteral("free procedures without a reason: ") + noReason.join(u' ')));
        QVERIFY2(unknownProcedure.isEmpty(), qPrintable(QStringLiteral("rights of no procedure: ") + unknownProcedure.join(u' ')));
    }

    // Every procedure with a right: refused for a user without it, then not refused for a
    // user holding exactly it (each alternative of a declaration on its own).
    void everyRightRefusesThenAllows()
    {
        QStringList notRefused, refusedWithRight;
        int checked = 0;
        const ProcedureRegistry &registry = ProcedureRegistry::global();
        for (const QString &name : registry.names()) {
            const Procedure *proc = registry.find(name);
            const ProcedureRight *right = procedureRight(name);
            if (!right || right->kind == ProcedureRight::Kind::AnyUser)
                continue;
            ++checked;
            QString message;
            if (!refusedForRights(db(), *proc, clerk, &message))
                notRefused << name;
            else if (!message.startsWith(rightRefusedMessage()))
                notRefused << name + QStringLiteral(" (") + message + u')';
            const QStringList grants = right->kind == ProcedureRight::Kind::Administrator ? QStringList{QString()} : right->actions;
            for (const QString &grant : grants) {
                grantOnly(db(), holder, itemOf(db(), grant));
                if (refusedForRights(db(), *proc, holder))
                    refusedWithRight << name + u' ' + (grant.isEmpty() ? QStringLiteral("UsersShow_btn") : grant);
            }
        }
        QVERIFY(checked > 150);
        QVERIFY2(notRefused.isEmpty(), qPrintable(QStringLiteral("let through without the right: ") + notRefused.join(u' ')));
        QVERIFY2(refusedWithRight.isEmpty(), qPrintable(QStringLiteral("refused with the right: ") + refusedWithRight.join(u", ")));
    }

    // The writes a clerk without rights once made as the administrator did: refused, and the
    // company's rows stay as they were.
    void clerkWithoutRightsIsRefused_data()
    {
        QTest::addColumn<QString>("procedure");
        for (const char *name : {"AccountHeader_Store", "AccountHeader_Delete", "Delete_Account", "SetProductPricesAdvanced",
                                 "SetProductPriceCalc", "Recalc_ProductsBalances", "Recalc_Products", "Recalc_AllProductsCosts",
                                 "ClearOrphanMovements", "Delete_GiftCertPublisher", "Delete_GiftCertStatus", "SaveCompany",
                                 "DeleteStorageTransaction", "VoucherStorageUpdate", "StorageTransactionReplace",
                                 "Voucher_DeleteFromBrowser", "Voucher_Cancel", "VoucherCreateTransactionStore", "LogariasmosUpdate",
                                 "TempRealApografhCorrect", "SetProductNotActive", "CopyRightsFromUser", "StoreUserRight"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void clerkWithoutRightsIsRefused()
    {
        QFETCH(QString, procedure);
        const Procedure *proc = ProcedureRegistry::global().find(procedure);
        QVERIFY(proc);
        const QString before = db().scalar(QStringLiteral("SELECT company_name FROM Companies WHERE company_id = :c"), {{QStringLiteral("c"), co.company}}).toString();
        QString message;
        QVERIFY(refusedForRights(db(), *proc, clerk, &message));
        QVERIFY(message.startsWith(QStringLiteral("Δεν έχετε πρόσβαση σε αυτή την λειτουργία.")));
        QCOMPARE(db().scalar(QStringLiteral("SELECT company_name FROM Companies WHERE company_id = :c"), {{QStringLiteral("c"), co.company}}).toString(), before);
    }

    // A clerk copying the administrator's grants onto himself gets none of them.
    void copyingTheAdministratorsRightsIsRefused()
    {
        const ProcResult r = proc::CopyRightsFromUser(db(), {.User_id = clerk, .Selected_User_id = clerk, .CopyFrom_User_id = co.user});
        QVERIFY(r.refusedForRight);
        QCOMPARE(r.returnValue, 3);
        QCOMPARE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM Security_usersRights WHERE Security_UserRight_User_id = :u"),
                             {{QStringLiteral("u"), clerk}})
                     .toInt(),
                 0);
    }

    // A grant the administrator gives counts at the clerk's next call, on another connection
    // too; taking it back refuses again.
    void grantsChangedByTheAdministratorCountAtOnce()
    {
        auto other = tdb->connect();
        const qint64 cancel = itemOf(db(), QStringLiteral("Sales_Vouchers_View_btn/Cancel"));
        QVERIFY(cancel > 0);
        const Procedure *proc = ProcedureRegistry::global().find(QStringLiteral("Voucher_Cancel"));
        QVERIFY(refusedForRights(*other, *proc, clerk));
        proc::UpdateUserRights(db(), {.User_id = co.user, .Security_User_id = clerk});
        QCOMPARE(proc::StoreUserRight(db(), {.User_id = co.user, .Security_User_id = clerk, .Security_Right_id = cancel, .Value = 1}).returnValue, 1);
        QVERIFY(!refusedForRights(*other, *proc, clerk));
        QCOMPARE(proc::StoreUserRight(db(), {.User_id = co.user, .Security_User_id = clerk, .Security_Right_id = cancel, .Value = 0}).returnValue, 1);
        QVERIFY(refusedForRights(*other, *proc, clerk));
    }

    // Only the call a client makes is checked: the administrator's writer runs inside a call
    // any user may make, and is refused when the client calls it, even inside its own transaction.
    void innerCallsRunUnderTheOuterRight()
    {
        QCOMPARE(proc::TestRightsOuter(db(), {.User_id = clerk}).returnValue, 1);
        QCOMPARE(db().scalar(QStringLiteral("SELECT company_name FROM Companies WHERE company_id = :c"), {{QStringLiteral("c"), co.company}}).toString(),
                 QStringLiteral("inner"));
        const Procedure *inner = ProcedureRegistry::global().find(QStringLiteral("TestRightsInner"));
        QVERIFY(refusedForRights(db(), *inner, clerk));
        bool refused = false;
        try {
            db().transaction(Database::Mode::Write, [&] { proc::TestRightsInner(db(), {.User_id = clerk}); });
        } catch (const DbError &e) {
            refused = e.code() == RightRefused;
        }
        QVERIFY(refused);
    }

    // A secret in clear: to the administrator, to a user holding the right of the command
    // that sends it, to nobody else.
    void secretsNeedTheirCommandsRight_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("grant"); // empty: none
        QTest::addColumn<bool>("handed");
        QTest::newRow("registry, no right") << "GSISPassword" << QString() << false;
        QTest::newRow("registry, another right") << "GSISPassword" << "Products_Edit_Form/Store" << false;
        QTest::newRow("registry, the card's store") << "GSISPassword" << "Suppliers_Edit_Form/Store" << true;
        QTest::newRow("card charge, document issue") << "Tranzila_TranzilaPW" << "Sales_Vouchers_View_btn/New" << true;
        QTest::newRow("card charge, no right") << "Tranzila_TranzilaPW" << QString() << false;
        QTest::newRow("mail, a card's store") << "Mail_Password" << "Customers_Edit_Form/Store" << false;
        QTest::newRow("mail, the administrator") << "Mail_Password" << "admin" << true;
    }
    void secretsNeedTheirCommandsRight()
    {
        QFETCH(QString, code);
        QFETCH(QString, grant);
        QFETCH(bool, handed);
        db().exec(QStringLiteral("INSERT INTO Parameters (parameter_company_id, parameter_code, parameter_type, parameter_title, parameter_Value1)"
                                 " VALUES (:c, :code, 'system', :code2, 's3cret')"),
                  {{QStringLiteral("c"), co.company}, {QStringLiteral("code"), code}, {QStringLiteral("code2"), code}});
        if (!grant.isEmpty())
            grantOnly(db(), holder, itemOf(db(), grant == QLatin1String("admin") ? QString() : grant));
        QString value;
        bool refused = false;
        try {
            value = proc::SelectParameterSecret(db(), {.User_id = holder, .Parameter_Code = code}).output(QStringLiteral("@Value1")).toString();
        } catch (const DbError &e) {
            refused = e.code() == RightRefused;
        }
        QCOMPARE(refused, !handed);
        QCOMPARE(value, handed ? QStringLiteral("s3cret") : QString());
    }
};

KOVIRA_DB_TEST_MAIN(TestProcedureRights)
#include "tdb_procedure_rights.moc"
