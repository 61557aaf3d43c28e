/*
 * Turns the menu table into a window's menu bar and a docked navigation panel, and runs the
 * command behind a chosen item. Building registers an action per item under its component name,
 * and that name is the key for rights, enabling, lookup and clicks alike. A triggered action and a
 * click by name both end in one dispatcher, which finds the item's binding and opens a form, calls
 * a launcher, follows an address or closes the window. Visibility carries edition and rights,
 * while the enabled state carries whether the command can run; the two are kept apart. Launchers,
 * kept forms and web addresses outlive a rebuild; actions, menus and pages do not.
 */
#include "core/ui/frame/RightsWidgets.h"
#include "app/ui/menu/MainMenu.h"

#include "app/model/commands/MenuTable.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "services/model/web/UrlOpener.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/frame/PresetForms.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace kovira {

using namespace menu;

// The window is also the QObject parent, so this object is destroyed with it.
MainMenu::MainMenu(QMainWindow *window, QMdiArea *mdi, const Session *session)
    : QObject(window), m_window(window), m_mdi(mdi), m_session(session)
{
    setObjectName(QStringLiteral("MainMenuCommands"));
}

MainMenu::~MainMenu() = default;

void MainMenu::clear()
{
    QMenuBar *bar = m_window->menuBar();
    QList<QMenu *> top;
    // Submenus have their parent menu as parent and die with it. Listing them here too would
    // delete them twice.
    for (QMenu *m : std::as_const(m_menus))
        if (m->parent() == bar)
            top << m;
    bar->clear();   // deletes the bar's own commands
    qDeleteAll(top); // each menu takes its submenus and actions along
    // Takes the tool box, the pages and the navigation actions along, as they are its children.
    // The hashes below then hold dangling pointers until they are emptied.
    delete m_nav;
    m_actions.clear();
    m_menus.clear();
    m_groups.clear();
}

void MainMenu::build(int programId)
{
    clear();
    // Addresses given through setWebAddresses, or loaded by an earlier build, are kept, so a
    // rebuild does not read the settings again.
    if (!m_web)
        m_web = WebAddresses::load(m_session);
    m_programId = programId;
    QMenuBar *bar = m_window->menuBar();
    // Keeps the bar inside the window on platforms with a global menu bar, where the style sheet
    // below would have no effect.
    bar->setNativeMenuBar(false);
    bar->setToolTip(QStringLiteral("Βασικές Επιλογές"));
    bar->setStyleSheet(QStringLiteral("QMenuBar { background: #87CEEB; font-family: Tahoma; font-size: 12px; }"));

    // Shared setup of bar and navigation actions. Submenu actions pass through it as well, for
    // their name, visibility and place in m_actions, but get no connection to run because
    // triggering them just opens the menu.
    auto prepare = [this, programId](QAction *a, const MenuItem &item) {
        a->setObjectName(item.name);
        a->setToolTip(item.caption);
        a->setStatusTip(item.caption);
        a->setVisible(shownInEdition(item, programId));
        m_actions.insert(item.name, a);
        if (item.kind == ItemKind::Command || item.kind == ItemKind::NavItem)
            connect(a, &QAction::triggered, this, [this, name = item.name] { run(name); });
        if (!item.shortcut.isEmpty()) {
            a->setShortcut(QKeySequence::fromString(item.shortcut, QKeySequence::PortableText));
            a->setShortcutContext(Qt::WindowShortcut);
            m_window->addAction(a); // works while the menus are closed
        }
    };

    // A std::function rather than auto, because the lambda calls itself by name for nested
    // submenus. Capturing by reference is fine, since it is called only while build is running.
    std::function<void(QMenu *, const QString &)> fill = [&](QMenu *menu, const QString &parent) {
        for (const MenuItem *item : childrenOf(parent, false)) {
            // Added before the item so that the line lands above it.
            QAction *separator = item->separatorBefore ? menu->addSeparator() : nullptr;
            QAction *a = nullptr;
            if (item->kind == ItemKind::Submenu) {
                QMenu *sub = menu->addMenu(item->caption);
                sub->setObjectName(item->name);
                m_menus.insert(item->name, sub);
                // A submenu is shown, hidden and enabled through its menu action, so that action
                // is what gets registered under the item's name.
                a = sub->menuAction();
                fill(sub, item->name);
            } else {
                a = menu->addAction(item->caption);
            }
            prepare(a, *item);
            if (separator) {
                // The line belongs to the item: it goes with it.
                separator->setVisible(a->isVisible());
                // Rights are applied after the build and may hide the item then. The separator is
                // the connection's context, so the connection ends when the separator is deleted.
                connect(a, &QAction::visibleChanged, separator, [a, separator] { separator->setVisible(a->isVisible()); });
            }
        }
    };

    for (const MenuItem *item : childrenOf(QString(), false)) {
        if (item->kind == ItemKind::Submenu) {
            QMenu *menu = bar->addMenu(item->caption);
            menu->setObjectName(item->name);
            m_menus.insert(item->name, menu);
            prepare(menu->menuAction(), *item);
            fill(menu, item->name);
        } else {
            prepare(bar->addAction(item->caption), *item);
        }
    }

    m_nav = new QDockWidget(m_window);
    m_nav->setObjectName(QStringLiteral("nbMain"));
    m_nav->setFeatures(QDockWidget::NoDockWidgetFeatures);
    // An empty widget in place of the title bar leaves no caption above the groups.
    m_nav->setTitleBarWidget(new QWidget(m_nav));
    m_nav->setMinimumWidth(10);
    m_toolBox = new QToolBox(m_nav);
    m_toolBox->setObjectName(QStringLiteral("nbMainGroups"));
    m_toolBox->setStyleSheet(QStringLiteral(
        "QToolBox { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #FFF8DC, stop:1 #87CEEB); }"
        "QToolBox::tab { font-weight: bold; }"));
    m_nav->setWidget(m_toolBox);
    for (const MenuItem *group : childrenOf(QString(), true)) {
        auto *page = new QWidget(m_nav);
        page->setObjectName(group->name);
        page->setToolTip(group->caption);
        auto *layout = new QVBoxLayout(page);
        for (const MenuItem *link : childrenOf(group->name, true)) {
            // Owned by the dock, not by the button, so clear removes it together with m_nav.
            auto *a = new QAction(link->caption, m_nav);
            prepare(a, *link);
            auto *button = new QToolButton(page);
            button->setDefaultAction(a);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setAutoRaise(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            // A tool button shows even when its action is hidden: it follows the action here.
            button->setVisible(a->isVisible());
            // QAction::changed also fires for text or enabled changes; reading the visibility
            // again is harmless then.
            connect(a, &QAction::changed, button, [button, a] { button->setVisible(a->isVisible()); });
            layout->addWidget(button);
        }
        layout->addStretch();
        // Recorded even when the edition hides the group. Such a page stays a hidden child of the
        // dock and never enters the tool box, which is how navigationGroupShown tells the two
        // apart.
        m_groups.insert(group->name, page);
        if (shownInEdition(*group, programId))
            m_toolBox->addItem(page, group->caption);
        else
            page->hide();
    }
    m_window->addDockWidget(Qt::LeftDockWidgetArea, m_nav);
    m_window->resizeDocks({m_nav}, {142}, Qt::Horizontal);
    // Comes last because it walks m_actions and depends on the edition and the web addresses set
    // above.
    refreshEnabled();
}

// Tells whether the command has something to run, leaving aside the new-document lock and
// visibility. A ClickIfShown item is as available as its target, found by recursion; an item
// naming itself counts as unavailable, which stops that recursion.
bool MainMenu::available(const QString &item) const
{
    const CommandBinding *b = findCommand(item);
    if (!b)
        return false;
    switch (b->opening) {
    case Opening::Form:
    case Opening::KeptForm:
    case Opening::NewDocument:
    case Opening::OnlineOnly:
    case Opening::ByEdition: {
        // The class can depend on the edition, so the same item may be available in one and not in
        // another. An empty class means there is no form for this edition.
        const QString cls = formFor(*b, m_programId);
        return !cls.isEmpty() && FormRegistry::global().has(cls);
    }
    case Opening::Launcher: return bool(m_launchers.value(b->target));
    case Opening::ClickIfShown: return b->target != item && available(b->target);
    case Opening::CloseWindow: return true;
    case Opening::Url: return m_web && m_web->isBound(b->target);
    }
    return false;
}

bool MainMenu::isEnabled(const QString &componentName) const
{
    const QAction *a = m_actions.value(componentName);
    if (!a)
        return false;
    const MenuItem *item = findItem(componentName);
    // Submenus have no command to check and stay enabled so that their children can be reached.
    if (item && item->kind == ItemKind::Submenu)
        return true;
    if (newDocumentItems().contains(componentName) && !m_newDocumentsEnabled)
        return false;
    return available(componentName);
}

void MainMenu::refreshEnabled()
{
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it)
        it.value()->setEnabled(isEnabled(it.key()));
}

// Opening the lock does not enable these items outright: isEnabled still asks for a registered
// form. Names without an action, as before the first build, are skipped.
void MainMenu::setNewDocumentCommandsEnabled(bool enabled)
{
    m_newDocumentsEnabled = enabled;
    for (const QString &name : newDocumentItems())
        if (QAction *a = m_actions.value(name))
            a->setEnabled(isEnabled(name));
}

QString MainMenu::applyRights(const QList<RightRow> &rows)
{
    QList<QObject *> barItems;
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const MenuItem *item = findItem(it.key());
        // Navigation items share m_actions but are left out here, so rights rows are matched
        // against bar items alone.
        if (item && item->isBarItem())
            barItems << it.value();
    }
    return HideDeniedMenuItems(rows, barItems);
}

QString MainMenu::applyRights(const QSet<QString> &deniedComponents)
{
    QStringList names(deniedComponents.cbegin(), deniedComponents.cend());
    // A QSet has no fixed order. Sorting makes the walk, and the component it may stop at, the
    // same on each run.
    names.sort();
    QList<RightRow> rows;
    for (const QString &name : names)
        rows << RightRow{1, false, name};
    return applyRights(rows);
}

QAction *MainMenu::action(const QString &componentName) const { return m_actions.value(componentName); }

QMenu *MainMenu::menu(const QString &componentName) const { return m_menus.value(componentName); }

bool MainMenu::navigationGroupShown(const QString &group) const
{
    QWidget *page = m_groups.value(group);
    // indexOf gives -1 for a page that was never added to the tool box.
    return page && m_toolBox && m_toolBox->indexOf(page) >= 0;
}

bool MainMenu::isShown(const QString &componentName) const
{
    const QAction *a = m_actions.value(componentName);
    return a && a->isVisible();
}

bool MainMenu::click(const QString &componentName)
{
    const MenuItem *item = findItem(componentName);
    if (!item || !m_actions.contains(componentName) || item->kind == ItemKind::Submenu || item->kind == ItemKind::NavGroup)
        return false;
    // Tested before isEnabled, which would also refuse a locked item but without telling the user
    // why.
    if (newDocumentItems().contains(componentName) && !m_newDocumentsEnabled) {
        message(Messages::activeDocumentForm(), false); // the lock refuses a click by name
        return false;
    }
    if (!isEnabled(componentName))
        return false;
    run(componentName);
    // True means the command was dispatched; a form that could not be created still gives true.
    return true;
}

// An empty launcher removes the entry. Actions are not refreshed here, so call refreshEnabled
// after changing launchers on a built menu.
void MainMenu::setLauncher(const QString &name, Launcher launcher)
{
    if (launcher)
        m_launchers.insert(name, std::move(launcher));
    else
        m_launchers.remove(name);
}

void MainMenu::setPresetSources(const PresetSources &sources) { m_sources = sources; }

void MainMenu::setMessageSink(MessageSink sink) { m_sink = std::move(sink); }

void MainMenu::setWebAddresses(WebAddresses addresses)
{
    m_web = std::move(addresses);
    refreshEnabled();
}

void MainMenu::setBarsVisible(bool visible)
{
    m_window->menuBar()->setVisible(visible);
    if (m_nav)
        m_nav->setVisible(visible);
}

void MainMenu::message(const QString &text, bool error)
{
    if (m_sink)
        m_sink(text, error);
    else
        ShowMessageBox(m_window->windowTitle(), text, QString(), false, false, true,
                       error ? QStringLiteral("Error") : QStringLiteral("Attention"));
}

// Does not test the enabled state; click does that, and Qt does not trigger a disabled action. The
// lock and the offline state are tested here again, so they hold whichever way the command
// arrives.
void MainMenu::run(const QString &item)
{
    const CommandBinding *b = findCommand(item);
    if (!b)
        return;
    switch (b->opening) {
    case Opening::Form: openForm(*b, b->form); break;
    case Opening::ByEdition: {
        const QString cls = formFor(*b, m_programId);
        if (!cls.isEmpty())
            openForm(*b, cls);
        break;
    }
    case Opening::KeptForm: showKept(*b); break;
    case Opening::NewDocument:
        if (!m_newDocumentsEnabled) {
            message(Messages::activeDocumentForm(), false);
            return;
        }
        // Whatever the form throws while opening becomes a message instead of passing up into Qt's
        // event loop.
        try {
            openForm(*b, b->form);
        } catch (...) {
            message(Messages::documentPrepareError(), true);
        }
        break;
    case Opening::OnlineOnly:
        // Without a session the command goes ahead as if online.
        if (m_session && m_session->Offline) {
            message(Messages::syncNeedsOnline(), false);
            return;
        }
        openForm(*b, b->form);
        break;
    case Opening::Launcher:
        // Runs a copy, so a launcher may replace or remove its own entry while it is running.
        if (const Launcher launcher = m_launchers.value(b->target))
            launcher();
        break;
    case Opening::ClickIfShown:
        if (isShown(b->target))
            click(b->target);
        break;
    case Opening::CloseWindow: m_window->close(); break;
    case Opening::Url: {
        const QUrl url = m_web ? m_web->address(b->target) : QUrl();
        // An unbound address gives an empty URL and is passed over silently; a message appears
        // only when opening a real one fails.
        if (!url.isEmpty() && !web::UrlOpener::open(url))
            message(Messages::pageNotOpened(url.toDisplayString()), true);
        break;
    }
    }
}

QWidget *MainMenu::openForm(const CommandBinding &binding, const QString &formClass)
{
    PresetSources sources = m_sources;
    sources.mainWindow = m_window;
    FormPresets presets = resolvePresets(binding, m_session, sources);
    // Set after the presets are resolved, because for ByEdition the class comes from the edition
    // and not from the binding's form.
    presets.formClass = formClass;
    QWidget *form = openPresetForm(m_mdi ? static_cast<QWidget *>(m_mdi) : m_window, presets);
    if (!form)
        return nullptr;
    emit formOpened(binding.item, form);
    return form;
}

// Creates the form on first use and shows the same instance afterwards. Presets are applied at
// creation only, so later showings keep the state the form was left in. A failed creation leaves
// the entry null, and the next call tries again.
QWidget *MainMenu::showKept(const CommandBinding &binding)
{
    QPointer<QWidget> &kept = m_kept[binding.item];
    if (!kept) {
        kept = FormRegistry::global().create(binding.form, nullptr);
        if (!kept)
            return nullptr;
        // The window becomes the owner, while the Dialog flag keeps the form a separate top-level
        // window.
        kept->setParent(m_window, Qt::Dialog);
        kept->setAttribute(Qt::WA_DeleteOnClose, false); // kept until the program ends
        PresetSources sources = m_sources;
        sources.mainWindow = m_window;
        applyFormPresets(kept, resolvePresets(binding, m_session, sources));
    }
    // Emitted before showing, because exec below returns only when the dialog has closed and
    // listeners would otherwise hear of it too late.
    emit formOpened(binding.item, kept);
    if (auto *dialog = qobject_cast<QDialog *>(kept.data())) {
        dialog->exec();
    } else {
        // A plain widget has no exec, so it is made application-modal and the call returns at once
        // while the form stays open.
        kept->setWindowModality(Qt::ApplicationModal);
        kept->show();
        kept->raise();
        kept->activateWindow();
    }
    return kept;
}

} // namespace kovira
