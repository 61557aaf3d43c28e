#include "core/ui/frame/RightsWidgets.h"
#include "app/ui/menu/MainMenu.h"

#include "app/model/commands/MenuTable.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/dialogs/MessageBox.h"
#include "core/model/session/Session.h"
#include "services/model/web/UrlOpener.h"
#include "core/ui/frame/FormWindows.h"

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

namespace {

// A named part of a form; "name[n]" is the n-th button inside the part (a radio group's choice).
QObject *findPart(QWidget *form, const QString &name)
{
    static const QRegularExpression indexed(QStringLiteral("^(.+)\\[(\\d+)\\]$"));
    const QRegularExpressionMatch m = indexed.match(name);
    if (!m.hasMatch())
        return form->objectName() == name ? form : form->findChild<QObject *>(name);
    auto *group = form->findChild<QWidget *>(m.captured(1));
    if (!group)
        return nullptr;
    const QList<QAbstractButton *> buttons = group->findChildren<QAbstractButton *>();
    const int i = m.captured(2).toInt();
    return i < buttons.size() ? buttons[i] : nullptr;
}

void setText(QObject *part, const QString &text)
{
    if (auto *l = qobject_cast<QLabel *>(part))
        l->setText(text);
    else if (auto *g = qobject_cast<QGroupBox *>(part))
        g->setTitle(text);
    else if (auto *b = qobject_cast<QAbstractButton *>(part))
        b->setText(text);
    else if (auto *a = qobject_cast<QAction *>(part))
        a->setText(text);
    else if (auto *e = qobject_cast<QLineEdit *>(part))
        e->setText(text);
    else if (auto *mn = qobject_cast<QMenu *>(part))
        mn->setTitle(text);
}

void setField(QObject *part, const QVariant &value)
{
    if (auto *d = qobject_cast<QDateTimeEdit *>(part)) {
        d->setDate(value.toDate());
    } else if (auto *s = qobject_cast<QSpinBox *>(part)) {
        s->setValue(value.toInt());
    } else if (auto *e = qobject_cast<QLineEdit *>(part)) {
        e->setText(value.toString());
    } else if (auto *c = qobject_cast<QComboBox *>(part)) {
        const int i = c->findData(value);
        if (i >= 0)
            c->setCurrentIndex(i);
        else if (c->isEditable())
            c->setEditText(value.toString());
    }
}

void setReadOnly(QObject *part, bool on)
{
    if (auto *e = qobject_cast<QLineEdit *>(part))
        e->setReadOnly(on);
    else if (auto *s = qobject_cast<QAbstractSpinBox *>(part))
        s->setReadOnly(on);
    else if (auto *t = qobject_cast<QTextEdit *>(part))
        t->setReadOnly(on);
    else if (auto *p = qobject_cast<QPlainTextEdit *>(part))
        p->setReadOnly(on);
    else if (auto *w = qobject_cast<QWidget *>(part))
        w->setEnabled(!on); // a pick list has no read-only state: it is locked instead
}

void setVisible(QObject *part, bool on)
{
    if (auto *w = qobject_cast<QWidget *>(part))
        w->setVisible(on);
    else if (auto *a = qobject_cast<QAction *>(part))
        a->setVisible(on);
}

void setEnabled(QObject *part, bool on)
{
    if (auto *w = qobject_cast<QWidget *>(part))
        w->setEnabled(on);
    else if (auto *a = qobject_cast<QAction *>(part))
        a->setEnabled(on);
}

void setChecked(QObject *part, bool on)
{
    if (auto *b = qobject_cast<QAbstractButton *>(part))
        b->setChecked(on);
    else if (auto *a = qobject_cast<QAction *>(part))
        a->setChecked(on);
}

void showOnlyTab(QObject *part)
{
    auto *page = qobject_cast<QWidget *>(part);
    for (QWidget *w = page ? page->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            const int shown = tabs->indexOf(page);
            if (shown < 0)
                return;
            tabs->setCurrentIndex(shown);
            for (int i = 0; i < tabs->count(); ++i)
                tabs->setTabVisible(i, i == shown);
            return;
        }
    }
}

void fillCheckList(QObject *part, const QStringList &entries)
{
    auto *list = qobject_cast<QListWidget *>(part);
    if (!list)
        return;
    list->clear();
    for (const QString &text : entries) {
        auto *entry = new QListWidgetItem(text, list);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
}

bool invokeIntMethod(QObject *form, const QString &name, int arg)
{
    const QByteArray signature = QMetaObject::normalizedSignature((name + QStringLiteral("(int)")).toLatin1());
    const int index = form->metaObject()->indexOfMethod(signature);
    if (index < 0)
        return false;
    return form->metaObject()->method(index).invoke(form, Qt::DirectConnection, Q_ARG(int, arg));
}

void invokeIfPresent(QObject *form, const char *signature)
{
    const int index = form->metaObject()->indexOfMethod(signature);
    if (index >= 0)
        form->metaObject()->method(index).invoke(form, Qt::DirectConnection);
}

} // namespace

void applyFormPresets(QWidget *form, const FormPresets &presets)
{
    if (!form)
        return;
    form->setProperty(FormPresets::PropertyName, QVariant::fromValue(presets));
    const QList<PresetOp> busy = presets.ofKind(PresetKind::BusyWhileFilling);
    for (const PresetOp &op : busy)
        if (QObject *part = findPart(form, op.target))
            setEnabled(part, false);
    for (const PresetOp &op : presets.ofKind(PresetKind::Value))
        form->setProperty(op.target.toLatin1().constData(), op.value);
    const QString caption = presets.caption();
    if (!caption.isEmpty())
        form->setWindowTitle(caption);
    for (const PresetOp &op : presets.ops) {
        QObject *part = nullptr;
        switch (op.kind) {
        case PresetKind::Text:
        case PresetKind::Field:
        case PresetKind::Visible:
        case PresetKind::Enabled:
        case PresetKind::ReadOnly:
        case PresetKind::Checked:
        case PresetKind::OnlyTab:
        case PresetKind::Items: part = findPart(form, op.target); break;
        default: continue;
        }
        if (!part)
            continue; // a part the form builds itself: it reads the setting from the presets
        switch (op.kind) {
        case PresetKind::Text: setText(part, op.value.toString()); break;
        case PresetKind::Field: setField(part, op.value); break;
        case PresetKind::Visible: setVisible(part, op.value.toBool()); break;
        case PresetKind::Enabled: setEnabled(part, op.value.toBool()); break;
        case PresetKind::ReadOnly: setReadOnly(part, op.value.toBool()); break;
        case PresetKind::Checked: setChecked(part, op.value.toBool()); break;
        case PresetKind::OnlyTab: showOnlyTab(part); break;
        case PresetKind::Items: fillCheckList(part, op.value.toStringList()); break;
        default: break;
        }
    }
    for (const PresetOp &op : presets.ofKind(PresetKind::Call))
        invokeIntMethod(form, op.target, op.value.toInt());
    invokeIfPresent(form, "applyPresets()");
    for (const PresetOp &op : presets.ofKind(PresetKind::Click)) {
        QObject *part = findPart(form, op.target);
        if (auto *b = qobject_cast<QAbstractButton *>(part))
            b->click();
        else if (auto *a = qobject_cast<QAction *>(part))
            a->trigger();
    }
    for (const PresetOp &op : busy)
        if (QObject *part = findPart(form, op.target))
            setEnabled(part, true);
    for (const PresetOp &op : presets.ofKind(PresetKind::Focus))
        if (auto *w = qobject_cast<QWidget *>(findPart(form, op.target)))
            w->setFocus();
}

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
    for (QMenu *m : std::as_const(m_menus))
        if (m->parent() == bar)
            top << m;
    bar->clear();   // deletes the bar's own commands
    qDeleteAll(top); // each menu takes its submenus and actions along
    delete m_nav;
    m_actions.clear();
    m_menus.clear();
    m_groups.clear();
}

void MainMenu::build(int programId)
{
    clear();
    if (!m_web)
        m_web = WebAddresses::load(m_session);
    m_programId = programId;
    QMenuBar *bar = m_window->menuBar();
    bar->setNativeMenuBar(false);
    bar->setToolTip(QStringLiteral("Βασικές Επιλογές"));
    bar->setStyleSheet(QStringLiteral("QMenuBar { background: #87CEEB; font-family: Tahoma; font-size: 12px; }"));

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

    std::function<void(QMenu *, const QString &)> fill = [&](QMenu *menu, const QString &parent) {
        for (const MenuItem *item : childrenOf(parent, false)) {
            QAction *separator = item->separatorBefore ? menu->addSeparator() : nullptr;
            QAction *a = nullptr;
            if (item->kind == ItemKind::Submenu) {
                QMenu *sub = menu->addMenu(item->caption);
                sub->setObjectName(item->name);
                m_menus.insert(item->name, sub);
                a = sub->menuAction();
                fill(sub, item->name);
            } else {
                a = menu->addAction(item->caption);
            }
            prepare(a, *item);
            if (separator) {
                // The line belongs to the item: it goes with it.
                separator->setVisible(a->isVisible());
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
            auto *a = new QAction(link->caption, m_nav);
            prepare(a, *link);
            auto *button = new QToolButton(page);
            button->setDefaultAction(a);
            button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
            button->setAutoRaise(true);
            button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
            layout->addWidget(button);
        }
        layout->addStretch();
        m_groups.insert(group->name, page);
        if (shownInEdition(*group, programId))
            m_toolBox->addItem(page, group->caption);
        else
            page->hide();
    }
    m_window->addDockWidget(Qt::LeftDockWidgetArea, m_nav);
    m_window->resizeDocks({m_nav}, {142}, Qt::Horizontal);
    refreshEnabled();
}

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
        if (item && item->isBarItem())
            barItems << it.value();
    }
    return HideDeniedMenuItems(rows, barItems);
}

QString MainMenu::applyRights(const QSet<QString> &deniedComponents)
{
    QStringList names(deniedComponents.cbegin(), deniedComponents.cend());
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
    if (newDocumentItems().contains(componentName) && !m_newDocumentsEnabled) {
        message(Messages::activeDocumentForm(), false); // the lock refuses a click by name
        return false;
    }
    if (!isEnabled(componentName))
        return false;
    run(componentName);
    return true;
}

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
        try {
            openForm(*b, b->form);
        } catch (...) {
            message(Messages::documentPrepareError(), true);
        }
        break;
    case Opening::OnlineOnly:
        if (m_session && m_session->Offline) {
            message(Messages::syncNeedsOnline(), false);
            return;
        }
        openForm(*b, b->form);
        break;
    case Opening::Launcher:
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
        if (!url.isEmpty() && !web::UrlOpener::open(url))
            message(Messages::pageNotOpened(url.toDisplayString()), true);
        break;
    }
    }
}

QWidget *MainMenu::openForm(const CommandBinding &binding, const QString &formClass)
{
    QWidget *form = FormRegistry::global().create(formClass, nullptr);
    if (!form)
        return nullptr;
    FormWindows::showInArea(form, m_mdi ? static_cast<QWidget *>(m_mdi) : m_window);
    PresetSources sources = m_sources;
    sources.mainWindow = m_window;
    FormPresets presets = resolvePresets(binding, m_session, sources);
    presets.formClass = formClass;
    applyFormPresets(form, presets);
    emit formOpened(binding.item, form);
    return form;
}

QWidget *MainMenu::showKept(const CommandBinding &binding)
{
    QPointer<QWidget> &kept = m_kept[binding.item];
    if (!kept) {
        kept = FormRegistry::global().create(binding.form, nullptr);
        if (!kept)
            return nullptr;
        kept->setParent(m_window, Qt::Dialog);
        kept->setAttribute(Qt::WA_DeleteOnClose, false); // kept until the program ends
        PresetSources sources = m_sources;
        sources.mainWindow = m_window;
        applyFormPresets(kept, resolvePresets(binding, m_session, sources));
    }
    emit formOpened(binding.item, kept);
    if (auto *dialog = qobject_cast<QDialog *>(kept.data())) {
        dialog->exec();
    } else {
        kept->setWindowModality(Qt::ApplicationModal);
        kept->show();
        kept->raise();
        kept->activateWindow();
    }
    return kept;
}

} // namespace kovira
