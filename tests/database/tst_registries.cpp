// A procedure name is registered once: a second procedure of the same name is refused
// with both places named, and only a stand-in replaces one on purpose.
#include "database/Procedure.h"
#include "database/ProcedureDecl.h"

#include <QTest>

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

    void everyBuiltProcedureDeclaresItsScope()
    {
        // The program's own registrations got here without a clash; each has a declaration.
        for (const QString &name : ProcedureRegistry::global().names())
            QVERIFY2(procedureScope(name), qPrintable(name));
    }
};

QTEST_GUILESS_MAIN(TestRegistries)
#include "tst_registries.moc"
