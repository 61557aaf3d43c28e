/*
 * Offers the synchronisation actions as buttons built from syncButtons() and sends each click by
 * name through clicked() to EshopSync, or opens the archive window. The first show connects to the
 * shop; if that fails, clicks are ignored and the window closes. syncOnClose() drives the same
 * path from code, and there show() must come before clicked(), because the connection is tried
 * during the show.
 */
#include "eshop/ui/Rovud_Update_form.h"

#include "core/model/rights/Rights.h"
#include "core/model/session/DataModule.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/frame/FormWindows.h"
#include "database/DbError.h"
#include "eshop/ui/EshopWindows.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace kovira {

using namespace eshop;

namespace {
const QString kCaption = QStringLiteral(" Διαδικασίες συγχρονισμού e-shop / B2B");
}

Rovud_Update_form::Rovud_Update_form(QWidget *parent)
    : Rovud_Update_form(DataModule::instance()->Varnholt(), *Session::current(),
                        sessionAccess(DataModule::instance()->Varnholt(), *Session::current(), DataModule::instance(), kCaption), parent)
{
}

Rovud_Update_form::Rovud_Update_form(Database &db, Session &session, ShopAccess access, QWidget *parent)
    : ModuleForm(parent), m_db(db), m_session(session), m_sync(std::move(access))
{
    setObjectName(QStringLiteral("Rovud_Update_form"));
    setProperty("formClass", QStringLiteral("Rovud_Update_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(kCaption);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(headPanel(this, QStringLiteral("Διαδικασίες συγχρονισμού e-shop / B2B"),
                                QStringLiteral("Διαδικασίες συγχρονισμού του e-shop / B2B.\nΑλλαγές μπορεί να επηρεάσουν υπαρχουσες εγγραφές.")));
    FormRights rights;
    // The object name is the key for the rights, so it must be set before this line.
    rights.apply(LoadFormRights(m_db, m_session.User_ID, objectName()));
    // Finds the box already made for a caption. A group enters the layout when its caption first
    // occurs, so the boxes follow the order of the data and not that of the hash.
    QHash<QString, QVBoxLayout *> boxes;
    QHBoxLayout *unlockRow = nullptr;
    for (const SyncButton &b : syncButtons()) {
        QVBoxLayout *box = boxes.value(b.box);
        if (!box) {
            auto *group = new QGroupBox(b.box, this);
            box = new QVBoxLayout(group);
            boxes.insert(b.box, box);
            layout->addWidget(group);
        }
        QPushButton *button = namedButton(this, b.name, b.caption);
        m_buttons.insert(b.name, button);
        // An unlock button joins the row of the products button only if that one came earlier in
        // the data; otherwise unlockRow is still null and the button goes into its box like the
        // rest.
        if (b.kind == SyncButton::Kind::Unlock && unlockRow) {
            button->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
            button->setToolTip(QStringLiteral("Ξεκλείδωμα συγχρονισμού"));
            unlockRow->addWidget(button);
        } else if (b.procedure == QLatin1String("Kovira_Ecom_Products")) {
            unlockRow = new QHBoxLayout;
            unlockRow->addWidget(button, 1);
            box->addLayout(unlockRow);
        } else {
            box->addWidget(button);
        }
        // Opening the archive needs no Store right. The disabled state counts beyond the mouse, as
        // clicked() tests it also when called by name.
        if (b.kind != SyncButton::Kind::Archive && !rights.Security_Store)
            button->setEnabled(false);
        connect(button, &QPushButton::clicked, this, [this, name = b.name] { clicked(name); });
    }
    auto *bar = new ButtonBar(this);
    layout->addStretch();
    layout->addLayout(bar);
}

void Rovud_Update_form::showEvent(QShowEvent *e)
{
    ModuleForm::showEvent(e);
    if (m_shown)
        return;
    m_shown = true;
    // Every action writes the shop: without it the window says so and closes.
    if (!m_sync.access().connect()) {
        // Set before the delayed close, because syncOnClose() calls clicked() right after show(),
        // when the timer has not fired yet.
        m_unreachable = true;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

void Rovud_Update_form::clicked(const QString &name)
{
    if (m_unreachable)
        return;
    const SyncButton *b = syncButton(name);
    QPushButton *button = m_buttons.value(name);
    if (!b || !button || !button->isEnabled())
        return;
    if (b->kind == SyncButton::Kind::Archive) {
        // The archive is handled ahead of the busy state and the error handling, and a form the
        // registry cannot create is passed over silently.
        if (QWidget *archive = FormRegistry::global().create(QStringLiteral("TQuillmart_Archive_form")))
            FormWindows::showInArea(archive, this);
        return;
    }
    try {
        // Ends with the try block, so on an exception it is already destroyed when the handler
        // shows the message.
        BusyAction busy(button);
        switch (b->kind) {
        case SyncButton::Kind::Procedure: {
            const EshopSync::Run r = m_sync.run(b->procedure);
            // A failed run can come back as a result as well as by exception, so both are told.
            if (r.outcome == EshopSync::Outcome::Failed)
                tell(kCaption, r.error, QStringLiteral("Error"));
            break;
        }
        case SyncButton::Kind::Unlock:
            m_sync.unlock();
            break;
        case SyncButton::Kind::Optimise:
            m_sync.optimise();
            break;
        case SyncButton::Kind::Archive:
            break;
        }
    } catch (const DbError &e) {
        tell(kCaption, e.message(), QStringLiteral("Error"));
    }
}

bool Rovud_Update_form::syncOnClose(QWidget *editor, const QString &button, const std::function<void()> &store)
{
    return eshop::syncOnClose(store, [editor, button] {
        // Made on the heap because the form deletes itself on close. The editor is its parent, and
        // the window flag keeps it a separate window instead of a child drawn inside the editor;
        // the flag goes before show(), since changing it hides a visible widget.
        auto *form = new Rovud_Update_form(editor);
        form->setWindowFlag(Qt::Window);
        form->show();
        form->clicked(button);
        form->close();
    });
}

KOVIRA_REGISTER_FORM(Rovud_Update_form);

} // namespace kovira
