// A procedure or form name is registered once: a second one of the same name is refused
// with both places named, and only a stand-in replaces one on purpose. A schema script
// number is used once (two branches adding the same number would apply one of them only).
#include "core/ui/frame/FormRegistry.h"
#include "database/CompanyScope.h"
#include "database/Procedure.h"
#include "database/ProcedureDecl.h"
#include "database/Schema.h"

#include <QTest>
#include <QWidget>

#include <stdexcept>

using namespace kovira;

namespace {

Procedure named(const QString &name, int rv, bool writes = false)
{
    return Procedure{name, writes, {}, [rv](ProcContext &) { return rv; }};
}

QString refusal(const std::function<void()> &f)
{
    try {
        f();
    } catch (const std::logic_error &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

class TestRegistries : public QObject {
    Q_OBJECT
private slots:
    void procedureNamedTwiceIsRefusedWithBothPlaces()
    {
        ProcedureRegistry registry;
        registerProcedure(registry, named(QStringLiteral("SelectThing"), 1), "first.cpp", 10);
        const QString message = refusal([&] { registerProcedure(registry, named(QStringLiteral("selectthing"), 2), "second.cpp", 20); });
        QVERIFY2(message.contains(QLatin1String("selectthing")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("first.cpp:10")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("second.cpp:20")), qPrintable(message));
        QCOMPARE(registry.names(), QStringList{QStringLiteral("SelectThing")}); // the first stays
        QVERIFY(!refusal([&] { registry.add(named(QStringLiteral("SELECTTHING"), 3)); }).isEmpty());
    }

    void standInReplacesOnPurpose()
    {
        ProcedureRegistry registry;
        registerProcedure(registry, named(QStringLiteral("SelectThing"), 1), "first.cpp", 10);
        registerProcedure(registry, named(QStringLiteral("SelectThing"), 2, true), "test.cpp", 5, true);
        QCOMPARE(registry.names(), QStringList{QStringLiteral("SelectThing")});
        QVERIFY(registry.find(QStringLiteral("selectthing"))->writes); // the stand-in
    }

    void formNamedTwiceIsRefusedWithBothPlaces()
    {
        FormRegistry registry;
        auto blank = [](QWidget *p) -> QWidget * { return new QWidget(p); };
        registry.add(QStringLiteral("TThing_form"), blank, QStringLiteral("first.cpp:10"));
        const QString message = refusal([&] { registry.add(QStringLiteral("tthing_FORM"), blank, QStringLiteral("second.cpp:20")); });
        QVERIFY2(message.contains(QLatin1String("tthing_FORM")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("first.cpp:10")), qPrintable(message));
        QVERIFY2(message.contains(QLatin1String("second.cpp:20")), qPrintable(message));
        QCOMPARE(registry.names(), QStringList{QStringLiteral("tthing_form")});
        registry.replace(QStringLiteral("TThing_form"), blank); // a stand-in says so
        QVERIFY(registry.has(QStringLiteral("TTHING_form")));
    }

    void everyBuiltProcedureDeclaresItsScope()
    {
        // The program's own registrations got here without a clash; each has a declaration.
        for (const QString &name : ProcedureRegistry::global().names()) {
            const ProcedureScope *scope = procedureScope(name);
            QVERIFY2(scope, qPrintable(name));
            // Ids are checked against the acting user's company: without one every id of a
            // company's row would be refused (a company id alone, as at log-in, is not checked).
            bool namesRows = false, hasActor = false;
            for (const IdKind kind : scope->kinds) {
                namesRows = namesRows || (kind != IdKind::None && kind != IdKind::ActingUser && kind != IdKind::Company);
                hasActor = hasActor || kind == IdKind::ActingUser;
            }
            if (scope->scope != ProcScope::Shared)
                QVERIFY2(!namesRows || hasActor, qPrintable(name + QStringLiteral(" names rows but no acting user")));
        }
    }

    void schemaScriptNumbersAreUsedOnce()
    {
        const auto scripts = Schema::scripts();
        QVERIFY(scripts.size() > 10);
        for (qsizetype i = 1; i < scripts.size(); ++i)
            QVERIFY2(scripts[i].version != scripts[i - 1].version,
                     qPrintable(QStringLiteral("%1 and %2 share the number %3")
                                    .arg(scripts[i - 1].name, scripts[i].name)
                                    .arg(scripts[i].version)));
    }
};

QTEST_GUILESS_MAIN(TestRegistries)
#include "tst_registries.moc"
