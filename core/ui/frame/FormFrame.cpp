/*
 * Gives forms their common behaviour through an event filter that attach installs. Showing a form
 * applies rights, size, input limits, date format and styles in that order; closing it stores its
 * size, and the hide that follows an accepted close takes the MDI sub-window along. The filter
 * goes through the free functions, which do nothing for rights and sizes until setCurrent has
 * supplied a frame. The frame's database, session and rights may each be null, and the steps that
 * need a missing one are skipped.
 */
#include "core/ui/frame/FormFrame.h"

#include <algorithm>

#include "core/model/rights/Rights.h"
#include "core/model/session/Session.h"
#include "core/model/limits/EditorLimits.h"
#include "core/ui/frame/FormWindows.h"
#include "core/ui/frame/InputLimits.h"
#include "core/model/lists/ListChanges.h"
#include "core/ui/grid/GridStyles.h"
#include "core/ui/frame/FrameHooks.h"
#include "core/pick/ui/LookupControls.h"
#include "database/Database.h"

#include <QPointer>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QSignalBlocker>
#include <QHash>
#include <QDateEdit>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace kovira {

namespace {

// Not owned here: it must be reset before the frame is destroyed, since the free functions follow
// this pointer.
FormFrame *g_frame = nullptr;
QString g_helpFile;
const QString exemptGridView = QStringLiteral("VouchersSNsTempDBTableView5");

bool isPlain(const QObject *o) { return o->property(FrameProperty::PlainControl).toBool(); }

QString boundField(const QObject *o) { return o->property(FrameProperty::DataField).toString(); }

// The editors that a hidden field hides: text and button edits, the standard data-bound
// lookup combo box and editors that ask for it (currency edits). Memos, check boxes,
// date, spin and mask edits and labels stay.
bool hidesWithField(QObject *o)
{
    // The order of the tests decides: the plain mark wins over an explicit HidesWithDataField, and
    // a lookup combo box is settled by its flavour alone.
    if (isPlain(o))
        return false;
    if (o->property(FrameProperty::HidesWithDataField).toBool())
        return true;
    if (auto *lookup = qobject_cast<LookupComboBox *>(o))
        return lookup->flavour() == ControlFlavour::Standard;
    return qobject_cast<QLineEdit *>(o) != nullptr;
}

// The parts must be given in lower case, because only the name has been lowered by the callers.
bool containsAny(const QString &lowerName, std::initializer_list<const char *> parts)
{
    for (const char *p : parts)
        if (lowerName.contains(QLatin1String(p)))
            return true;
    return false;
}

// The serial-number view stays editable even when it sits inside another widget.
bool inExemptView(const QObject *o, const QObject *form)
{
    // The walk starts at the object itself and stops short of the form, so the view counts as
    // inside itself.
    for (; o && o != form; o = o->parent())
        if (o->objectName() == exemptGridView)
            return true;
    return false;
}

// Dates are read and typed day/month/year: editors left at the toolkit's short format get
// the four-digit year.
void dayMonthYear(QWidget *form)
{
    const QString shortDate = QLocale().dateFormat(QLocale::ShortFormat);
    const QString shortDateTime = QLocale().dateTimeFormat(QLocale::ShortFormat);
    // QDateEdit derives from QDateTimeEdit, so both kinds are found here. An editor given some
    // other format keeps it, and one already changed by an earlier show no longer needs a match.
    for (QDateTimeEdit *edit : form->findChildren<QDateTimeEdit *>()) {
        if (edit->displayFormat() == shortDate)
            edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        else if (edit->displayFormat() == shortDateTime)
            edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy HH:mm"));
    }
}

// One filter per form and owned by it, so it goes when the form is freed. Apart from a handled Esc
// it returns false, which lets the form process the event itself.
class FrameFilter : public QObject {
public:
    explicit FrameFilter(QWidget *form) : QObject(form) {}

private:
    // True from a close event until the hide it causes, or until the event loop gets to the reset
    // timer.
    bool m_closing = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *form = qobject_cast<QWidget *>(watched);
        if (!form || watched != parent())
            return false;
        // Spontaneous shows come from the window system, such as restoring a minimised window, and
        // must not reset the size or the rights. A show made by the program runs these steps again
        // each time.
        if (event->type() == QEvent::Show && !event->spontaneous()) {
            ApplyUserRights(form);
            RestoreFormSize(form);
            if (const EditorLimits *limits = EditorLimits::current())
                InputLimits::apply(form, *limits);
            dayMonthYear(form);
            styles::applyFormStyles(form);
            if (QMdiSubWindow *sub = FormWindows::subWindowOf(form))
                FormWindows::fitInArea(sub);
        } else if (event->type() == QEvent::Close) {
            // The filter sees the event before the form has accepted or refused it, so a refused
            // close stores the size too.
            SaveFormSize(form, form->width(), form->height());
            // A hide that follows in the same call means the form accepted the close.
            m_closing = true;
            // A refused close brings no hide. Without this reset, a later plain hide of the form
            // would be taken for the end of a close and would close the sub-window.
            QTimer::singleShot(0, this, [this] { m_closing = false; });
        } else if (event->type() == QEvent::Hide && m_closing) {
            m_closing = false;
            // The sub-window goes with its form, never left behind as an empty frame.
            // Closing it from its own title bar comes here too: a second close of a
            // closing window does nothing.
            if (QMdiSubWindow *sub = FormWindows::subWindowOf(form)) {
                // Without this attribute a closed sub-window may only be hidden and stay in the
                // MDI area's list.
                sub->setAttribute(Qt::WA_DeleteOnClose);
                sub->close();
            }
        } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // Reaches the form when no control of it used the key.
            if (auto *close = form->findChild<QAbstractButton *>(QStringLiteral("close_btn"))) {
                // Clicking the button, rather than closing the form, runs the handlers connected
                // to it. A disabled button ignores the click, yet Esc still counts as used.
                close->click();
                return true;
            }
        }
        return false;
    }
};

} // namespace

FormFrame *FormFrame::current() { return g_frame; }
void FormFrame::setCurrent(FormFrame *frame) { g_frame = frame; }

QString FormFrame::formClassName(const QObject *form)
{
    if (!form)
        return {};
    const QString own = form->property(FrameProperty::FormClass).toString();
    if (!own.isEmpty())
        return own;
    // className() reports the nearest class declared with Q_OBJECT, so a form without that macro
    // needs the FormClass property to be told apart from its base.
    QString name = QString::fromLatin1(form->metaObject()->className());
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    // "kovira::OrderForm" gives "OrderForm"; a name without a namespace is returned whole.
    return colons >= 0 ? name.mid(colons + 2) : name;
}

const QStringList &FormFrame::offlineExemptClasses()
{
    // Matched against formClassName with case, so an entry has to equal the form's property or
    // bare class name letter for letter.
    static const QStringList classes = {
        QStringLiteral("TVouchers_Create_form"),   QStringLiteral("TVoucherCreateTransactions_form"),
        QStringLiteral("TVoucherCreateCharges_form"), QStringLiteral("TSms2Customers_form"),
        QStringLiteral("TSmsFromServer_form"),     QStringLiteral("TSmsStored_form"),
        QStringLiteral("TSmsTextFields_form"),     QStringLiteral("TSmsTextFieldsReplace_form"),
        QStringLiteral("TEmailSendTo_form"),       QStringLiteral("TEmailStored_form"),
        QStringLiteral("TEmailStored_Select_form"), QStringLiteral("TEmailTextFields_form"),
        QStringLiteral("TVoucher2Pay_form"),
    };
    return classes;
}

// Four passes over one snapshot of the form's descendants: the first two need the rights, the last
// two the session. They only hide, disable or fix, so a repeated call never gives back what an
// earlier one took away.
void FormFrame::ApplyUserRights(QWidget *form) const
{
    if (!form)
        return;
    // Guarded: a grid that hides a field may rebuild (and free) children of its own.
    QList<QPointer<QObject>> components;
    for (QObject *o : form->findChildren<QObject *>())
        components.append(o);

    // 1. Hidden data fields.
    if (m_rights) {
        for (const QString &item : m_rights->UserHiddenDataFields) {
            // Both sides are compared in lower case, and the hook also receives the lowered name.
            const QString field = item.toLower();
            for (QObject *o : components) {
                if (!o)
                    continue;
                // An object with this hook deals with the field itself and skips the editor test
                // below.
                if (auto *hook = dynamic_cast<HidesDataFields *>(o)) {
                    hook->hideDataField(field);
                    continue;
                }
                auto *w = qobject_cast<QWidget *>(o);
                if (w && hidesWithField(w) && boundField(w).toLower() == field)
                    w->setVisible(false);
            }
        }
    }

    // 2. Denied type-1 rights: buttons and bar buttons by name prefix, case included.
    if (m_rights) {
        for (const RightRow &row : m_rights->Get_User_Rights) {
            // Only a type-1 row with its value unset and a component name is a denial. The empty
            // check is vital: every name starts with an empty prefix, so one such row would hide
            // all buttons and actions.
            if (row.Security_Right_Type != 1 || row.Security_UserRight_value || row.Security_Right_component.isEmpty())
                continue;
            const QString &prefix = row.Security_Right_component;
            for (QObject *o : components) {
            if (!o)
                continue;
                // A prefix "edit" hides "edit_btn" and "edit_all_btn" but not "Edit_btn".
                if (!o->objectName().startsWith(prefix, Qt::CaseSensitive))
                    continue;
                if (auto *button = qobject_cast<QAbstractButton *>(o))
                    button->setVisible(false);
                else if (auto *action = qobject_cast<QAction *>(o))
                    action->setVisible(false);
            }
        }
    }

    if (!m_session)
        return;

    // 3. Fixed period dates.
    if (m_session->CannotChangeDate) {
        const QDate today = QDate::currentDate();
        for (QObject *o : components) {
            if (!o)
                continue;
            auto *edit = qobject_cast<QDateEdit *>(o);
            if (!edit || isPlain(edit))
                continue;
            const QString name = edit->objectName().toLower();
            // The whole name must match, in any case: "Date1" is fixed while "date10" stays free.
            if (name == QLatin1String("date1") || name == QLatin1String("date2")) {
                // A changed day emits dateChanged, so whatever follows the period sees today's
                // date as well.
                edit->setDate(today);
                edit->setEnabled(false);
            }
        }
    }

    // 4. Offline read-only, except on the document entry, payment and message forms.
    if (m_session->Offline && !offlineExemptClasses().contains(formClassName(form))) {
        for (QObject *o : components) {
            if (!o)
                continue;
            const QString name = o->objectName().toLower();
            // The first kind that fits settles an object. A button or action never reaches the
            // later tests, and a grid with the ReadOnlyWhenOffline hook switches itself instead of
            // getting the general view treatment.
            if (auto *button = qobject_cast<QAbstractButton *>(o)) {
                // The part may stand anywhere in the name: "customer_edit_btn" is disabled,
                // "print_btn" is not.
                if (containsAny(name, {"add_new", "delete_btn", "edit_btn", "store_btn"}))
                    button->setEnabled(false);
            } else if (auto *action = qobject_cast<QAction *>(o)) {
                if (containsAny(name, {"add_new", "delete_btn", "edit_btn", "store_btn", "sales_vouchers_create_btn"}))
                    action->setEnabled(false);
            } else if (o->property(FrameProperty::DataNavigator).toBool()) {
                if (auto *w = qobject_cast<QWidget *>(o))
                    w->setEnabled(false);
            } else if (auto *hook = dynamic_cast<ReadOnlyWhenOffline *>(o)) {
                if (!inExemptView(o, form))
                    hook->setReadOnlyOffline();
            } else if (auto *view = qobject_cast<QAbstractItemView *>(o)) {
                // Named views of the form only: the toolkit's own inner views (calendars,
                // combo lists) are named "qt_…" or not at all.
                if (!view->objectName().isEmpty() && !view->objectName().startsWith(QLatin1String("qt_"))
                    && !inExemptView(o, form)) {
                    // Only editing is switched off; the view stays enabled, so its rows can still
                    // be scrolled and selected.
                    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
                    view->setSelectionBehavior(QAbstractItemView::SelectRows);
                }
            }
        }
    }
}

// Each side is settled on its own. With both maxima 0, a 1920 x 1080 screen gives 1770 x 980; with
// maxWidth 1200 it gives 1200 x 980.
QSize FormFrame::sizeLimits(int maxWidth, int maxHeight, QSize screen)
{
    return {maxWidth != 0 ? maxWidth : screen.width() - 150, maxHeight != 0 ? maxHeight : screen.height() - 100};
}

QSize FormFrame::clampSize(QSize stored, QSize limits)
{
    // Only a side strictly over its limit is cut: with limits of 1770 x 980, a stored 1900 x 980
    // becomes 1760 x 980.
    QSize s = stored;
    if (stored.width() > limits.width())
        s.setWidth(limits.width() - 10);
    if (stored.height() > limits.height())
        s.setHeight(limits.height() - 10);
    return s;
}

QSize FormFrame::storedSize(const QString &formClass) const
{
    if (!m_db || !m_session)
        return {};
    QSqlQuery &q = m_db->exec(QStringLiteral("SELECT formsize_width, formsize_height FROM FormsSizes"
                                             " WHERE formsize_user_id = :user AND formsize_form = :form"),
                              {{QStringLiteral("user"), m_session->User_ID}, {QStringLiteral("form"), formClass}});
    // A default QSize is -1 x -1 and therefore invalid, which is how callers tell a missing row
    // from a stored size.
    QSize size;
    if (q.next())
        size = QSize(q.value(0).toInt(), q.value(1).toInt());
    // exec returned a reference, so the query outlives this call; it is ended only after both
    // values have been copied out.
    q.finish();
    return size;
}

void FormFrame::SaveFormSize(QWidget *form, int width, int height) const
{
    if (!form || !m_db || !m_session)
        return;
    // The order matters: mid(0, 2) below takes the first two columns, user and form, as the key of
    // the upsert.
    const QStringList columns = {QStringLiteral("formsize_user_id"), QStringLiteral("formsize_form"),
                                 QStringLiteral("formsize_height"), QStringLiteral("formsize_width")};
    m_db->exec(m_db->dialect().upsert(QStringLiteral("FormsSizes"), columns, columns.mid(0, 2)),
               {{QStringLiteral("formsize_user_id"), m_session->User_ID},
                {QStringLiteral("formsize_form"), formClassName(form)},
                {QStringLiteral("formsize_height"), height},
                {QStringLiteral("formsize_width"), width}});
}

void FormFrame::RestoreFormSize(QWidget *form) const
{
    if (!form || !m_db || !m_session)
        return;
    QScreen *screen = form->screen() ? form->screen() : QGuiApplication::primaryScreen();
    const QSize limits = sizeLimits(m_session->MaxWidth, m_session->MaxHeight, screen ? screen->size() : QSize());
    const QSize stored = storedSize(formClassName(form));
    if (!stored.isValid()) {
        // The design size (a usable one inside the MDI area) becomes the remembered one.
        const QSize size = FormWindows::firstSize(form);
        FormWindows::applySize(form, size);
        // Stores the size the form really has after applySize, which its own minimum or maximum
        // may have changed.
        SaveFormSize(form, form->width(), form->height());
        return;
    }
    // The cut size is not written back here; the stored row stays as it is until the next
    // SaveFormSize.
    FormWindows::applySize(form, clampSize(stored, limits));
}

void FormFrame::ShowLoadingPanel(QWidget *form, const QString &text)
{
    // A panel that is already up stays, with its old text, so repeated calls do not stack panels.
    if (!form || form->findChild<QWidget *>(QStringLiteral("LoadingPanel")))
        return;
    auto *panel = new QFrame(form);
    panel->setObjectName(QStringLiteral("LoadingPanel"));
    panel->setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(12, 25, 12, 0);
    auto *label = new QLabel(text, panel);
    label->setObjectName(QStringLiteral("LoadingLabel"));
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPointSize(10);
    label->setFont(font);
    layout->addWidget(label);
    // Wide enough for its text (at least 300), never wider than the form.
    const int width = std::min(form->width(), std::max(300, QFontMetrics(font).horizontalAdvance(text) + 24));
    // Sits in the bottom right corner: on an 800 x 600 form a short text gives a panel 300 wide at
    // x 500, y 530. The place is worked out once and does not follow a later resize.
    panel->setGeometry(form->width() - width, form->height() - 70, width, 70);
    panel->show();
    panel->raise();
    // Paint now: the long operation that follows blocks the event loop.
    form->repaint();
}

void FormFrame::HideLoadingPanel(QWidget *form)
{
    if (!form)
        return;
    // The label goes first, since deleting the panel would free it as a child. Both are deleted at
    // once, not later, so a following ShowLoadingPanel finds no old panel; deleting null does
    // nothing, so a call without a panel is harmless.
    delete form->findChild<QLabel *>(QStringLiteral("LoadingLabel"));
    delete form->findChild<QWidget *>(QStringLiteral("LoadingPanel"));
}

bool FormFrame::RefreshCallingList(QWidget *senderForm)
{
    if (!senderForm)
        return false;
    auto *button = senderForm->findChild<QPushButton *>(QStringLiteral("Hidden_Refresh_btn"));
    if (!button)
        return false;
    // A hidden button can still be clicked from code. The result says that the button was found,
    // not that the list was reread.
    button->click();
    return true;
}

void FormFrame::rereadLookups(QWidget *form, std::function<void()> reload)
{
    if (!form || !reload)
        return;
    // The form is the context of the connection, so the lambda is dropped when the form is
    // destroyed. Each call adds another connection and with it another reload per change.
    QObject::connect(&ListChanges::instance(), &ListChanges::changed, form, [form, reload] {
        QHash<QComboBox *, QVariant> chosen;
        // An editable box is left out, as it may hold typed text that no item stands for.
        for (QComboBox *box : form->findChildren<QComboBox *>())
            if (!box->isEditable())
                chosen.insert(box, box->currentData());
        // reload has to refill the combo boxes, not replace them, because chosen still holds their
        // raw pointers.
        reload();
        for (auto it = chosen.cbegin(); it != chosen.cend(); ++it) {
            // An invalid value means that nothing was selected or the item had no data; such a box
            // keeps whatever reload leaves in it.
            const int at = it.value().isValid() ? it.key()->findData(it.value()) : -1;
            if (at >= 0 && at != it.key()->currentIndex()) {
                // The user's choice is only put back, so handlers must not run as if a new one had
                // been made.
                const QSignalBlocker quiet(it.key());
                it.key()->setCurrentIndex(at);
            }
        }
    });
}

void FormFrame::attach(QWidget *form)
{
    // The property marks an attached form; a second filter would run each show and close step
    // twice.
    if (!form || form->property("kovira_formFrame").toBool())
        return;
    form->setProperty("kovira_formFrame", true);
    // From here on the form must be created with new, and raw pointers to it are no longer valid
    // once a close has been accepted.
    form->setAttribute(Qt::WA_DeleteOnClose);
    form->installEventFilter(new FrameFilter(form));
}

void ApplyUserRights(QWidget *form)
{
    if (FormFrame *f = FormFrame::current())
        f->ApplyUserRights(form);
}

void SaveFormSize(QWidget *form, int width, int height)
{
    if (FormFrame *f = FormFrame::current())
        f->SaveFormSize(form, width, height);
}

void RestoreFormSize(QWidget *form)
{
    if (FormFrame *f = FormFrame::current())
        f->RestoreFormSize(form);
}

void ShowLoadingPanel(QWidget *form, const QString &text) { FormFrame::ShowLoadingPanel(form, text); }
void HideLoadingPanel(QWidget *form) { FormFrame::HideLoadingPanel(form); }

QString SetupHelpFile(QObject *mainWindow, const QString &exeDir)
{
    const QString dir = exeDir.isEmpty() ? QCoreApplication::applicationDirPath() : exeDir;
    const QString path = QDir(dir).filePath(QStringLiteral("help/help.hlp"));
    // A folder of that name does not count. Success leaves the help items alone, so ones disabled
    // by an earlier call stay disabled.
    if (QFileInfo(path).isFile()) {
        g_helpFile = path;
        return path;
    }
    // Keeps HelpFile() from returning a path found by an earlier call.
    g_helpFile.clear();
    if (mainWindow) {
        for (const char *name : {"KoviraHelpContents_btn", "KoviraHelpFind_btn", "KoviraHelpSearch_btn"}) {
            // Several objects may share one name, for example a menu action and a button, so all
            // matches are handled.
            for (QObject *o : mainWindow->findChildren<QObject *>(QLatin1String(name))) {
                if (auto *a = qobject_cast<QAction *>(o))
                    a->setEnabled(false);
                else if (auto *w = qobject_cast<QWidget *>(o))
                    w->setEnabled(false);
            }
        }
    }
    return {};
}

QString HelpFile() { return g_helpFile; }

} // namespace kovira
