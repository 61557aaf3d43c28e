// Walks the whole menu: every item runs a command or a special handler, and every binding
// names a registered form or is shown disabled as not yet available.
#include "app/model/commands/CommandTable.h"
#include "app/model/commands/MenuTable.h"
#include "app/ui/menu/MainMenu.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/model/session/Session.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QTest>

using namespace kovira;
using namespace kovira::menu;

class TestCommandsWalk : public QObject {
    Q_OBJECT
private slots:
    void everyItemIsBoundAndEveryBindingIsAvailableOrDisabled_data()
    {
        QTest::addColumn<int>("programId");
        QTest::newRow("retail") << 1;
        QTest::newRow("optical") << 2;
        QTest::newRow("optical resales") << 3;
    }
    void everyItemIsBoundAndEveryBindingIsAvailableOrDisabled()
    {
        QFETCH(int, programId);
        QMainWindow window;
        auto *mdi = new QMdiArea(&window);
        window.setCentralWidget(mdi);
        Session session;
        session.Program_ID = programId;
        MainMenu menu(&window, mdi, &session);
        menu.setMessageSink([](const QString &, bool) {});
        menu.build(programId);
        const QStringList hooks = launcherNames();
        int available = 0, waiting = 0;
        for (const MenuItem &item : menuItems()) {
            if (item.kind != ItemKind::Command && item.kind != ItemKind::NavItem)
                continue;
            const CommandBinding *b = findCommand(item.name);
            QVERIFY2(b, qPrintable(item.name + QStringLiteral(": no command")));
            if (!menu.action(item.name))
                continue; // not built in this edition
            switch (b->opening) {
            case Opening::Form:
            case Opening::KeptForm:
            case Opening::NewDocument:
            case Opening::OnlineOnly:
            case Opening::ByEdition: {
                const QString cls = formFor(*b, programId);
                if (b->opening != Opening::ByEdition)
                    QVERIFY2(!cls.isEmpty(), qPrintable(item.name));
                const bool registered = !cls.isEmpty() && FormRegistry::global().has(cls);
                // A help item also needs its help file; everything else follows its form.
                if (!registered)
                    QVERIFY2(!menu.isEnabled(item.name), qPrintable(item.name + QStringLiteral(" enabled without its form ") + cls));
                registered ? ++available : ++waiting;
                break;
            }
            case Opening::Launcher:
                QVERIFY2(hooks.contains(b->target), qPrintable(item.name));
                // No hook set here: the item waits for the main window's handler.
                QVERIFY2(!menu.isEnabled(item.name), qPrintable(item.name));
                ++waiting;
                break;
            case Opening::ClickIfShown:
                QVERIFY2(findItem(b->target) && b->target != item.name, qPrintable(item.name));
                QCOMPARE(menu.isEnabled(item.name), menu.isEnabled(b->target));
                break;
            case Opening::CloseWindow: QVERIFY(menu.isEnabled(item.name)); break;
            case Opening::Url:
                // Bound to an address: enabled exactly when the address is set (or the help installed).
                QVERIFY2(menu.webAddresses(), qPrintable(item.name));
                QCOMPARE(menu.isEnabled(item.name), menu.webAddresses()->isBound(b->target));
                menu.webAddresses()->isBound(b->target) ? ++available : ++waiting;
                break;
            }
            // Every built item stays visible in its edition, enabled or not.
            QVERIFY2(menu.action(item.name)->isVisible() || !shownInEdition(item, programId), qPrintable(item.name));
        }
        QVERIFY(available + waiting > 0);
    }

    void launcherHooksEnableTheirItems()
    {
        QMainWindow window;
        Session session;
        MainMenu menu(&window, nullptr, &session);
        menu.build(1);
        for (const QString &hook : launcherNames())
            menu.setLauncher(hook, [] {});
        menu.refreshEnabled();
        for (const CommandBinding &b : commandTable())
            if (b.opening == Opening::Launcher && menu.action(b.item) && !b.item.startsWith(QLatin1String("KoviraHelp")))
                QVERIFY2(menu.isEnabled(b.item), qPrintable(b.item));
    }
};

QTEST_MAIN(TestCommandsWalk)
#include "tst_commands_walk.moc"
