#pragma once

#include "app/model/commands/CommandTable.h"
#include "core/ui/frame/PresetForms.h"
#include "app/model/commands/WebAddresses.h"
#include "core/model/rights/Rights.h"

#include <QDockWidget>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QToolBox>

#include <functional>
#include <optional>

class QAction;
class QMainWindow;
class QMdiArea;
class QMenu;

namespace kovira {

class Session;

// The main window's menu bar and navigation bar (`nbMain`), built from the menu table,
// and the one dispatcher that runs each item's command from the command table. Item
// objectNames are the component names, the keys of the menu rights.
class MainMenu : public QObject {
    Q_OBJECT
public:
    using Launcher = std::function<void()>;
    // text, and whether it reports an error
    using MessageSink = std::function<void(const QString &text, bool error)>;

    MainMenu(QMainWindow *window, QMdiArea *mdi, const Session *session);
    ~MainMenu() override;

    // Fills the window's menu bar and navigation bar for the edition; items of other
    // editions are hidden. Building again replaces what an earlier build made.
    void build(int programId);
    // An item is enabled when what it runs exists: its form is registered, its launcher
    // set, its address bound (web pages, the installed help); the new-document items also
    // need the lock open.
    void refreshEnabled();
    // The menu rights: each refused type-1 component hides its bar item when shown. A
    // component that names no bar item stops the walk; returns the rights message then,
    // else an empty text.
    QString applyRights(const QList<RightRow> &rows);
    // The same for a set of refused components, walked in name order.
    QString applyRights(const QSet<QString> &deniedComponents);

    // The one-document-form rule: the three new-document items switch together.
    void setNewDocumentCommandsEnabled(bool enabled);
    bool newDocumentCommandsEnabled() const { return m_newDocumentsEnabled; }

    // The item's action (a submenu's menu action), or null.
    QAction *action(const QString &componentName) const;
    QMenu *menu(const QString &componentName) const;
    QDockWidget *navigationBar() const { return m_nav; }
    bool navigationGroupShown(const QString &group) const;
    // The access test other roads use: whether the item is shown (edition and rights).
    bool isShown(const QString &componentName) const;
    bool isEnabled(const QString &componentName) const;
    // Runs the item's command as a click does, also when the item is hidden (the caller
    // tests isShown first where it must); a disabled item does nothing. False when
    // nothing ran. A new-document item refused by the lock shows the lock's message.
    bool click(const QString &componentName);

    // Hooks of the main window: launchers and shared openers by the names the command
    // table gives (launcherNames()), the sources of preset values, the message box.
    void setLauncher(const QString &name, Launcher launcher);
    void setPresetSources(const menu::PresetSources &sources);
    void setMessageSink(MessageSink sink);
    // Where the Url commands go; unset, build() reads the workstation's web settings.
    void setWebAddresses(menu::WebAddresses addresses);
    const menu::WebAddresses *webAddresses() const { return m_web ? &*m_web : nullptr; }
    // Hides or shows the menu bar and the navigation bar together (pending offline upload).
    void setBarsVisible(bool visible);

signals:
    // A command opened a form (in the MDI area, or the kept modal one).
    void formOpened(const QString &item, QWidget *form);

private:
    void clear();
    void run(const QString &item);
    QWidget *openForm(const menu::CommandBinding &binding, const QString &formClass);
    QWidget *showKept(const menu::CommandBinding &binding);
    void message(const QString &text, bool error);
    bool available(const QString &item) const;

    QMainWindow *m_window;
    QPointer<QMdiArea> m_mdi;
    const Session *m_session;
    int m_programId = 0;
    bool m_newDocumentsEnabled = true;
    QHash<QString, QAction *> m_actions; // bar and navigation items
    QHash<QString, QMenu *> m_menus;
    QPointer<QDockWidget> m_nav;
    QPointer<QToolBox> m_toolBox;
    QHash<QString, QWidget *> m_groups;
    QHash<QString, Launcher> m_launchers;
    QHash<QString, QPointer<QWidget>> m_kept;
    menu::PresetSources m_sources;
    MessageSink m_sink;
    std::optional<menu::WebAddresses> m_web;
};

} // namespace kovira
