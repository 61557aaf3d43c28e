#pragma once

#include <functional>

#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace kovira {

class Database;
class Session;
class UserRights;

// The frame every module form passes through: rights and hidden fields applied on show,
// the offline read-only rule, the size memory, the loading panel and the help file.
class FormFrame {
public:
    FormFrame(Database *db, const Session *session, const UserRights *rights)
        : m_db(db), m_session(session), m_rights(rights)
    {
    }

    // The frame of the running program (owned by the main window); null before login.
    static FormFrame *current();
    static void setCurrent(FormFrame *frame);

    // Hidden data fields, denied type-1 buttons, fixed dates, offline read-only; a plain
    // in-memory pass over the form's components.
    void ApplyUserRights(QWidget *form) const;
    // Remembers the size for this user and form class (one row per user and class).
    void SaveFormSize(QWidget *form, int width, int height) const;
    // Applies the remembered size cut to the main window's limits; without a row the
    // current size becomes the remembered one.
    void RestoreFormSize(QWidget *form) const;

    static void ShowLoadingPanel(QWidget *form, const QString &text);
    static void HideLoadingPanel(QWidget *form);

    // The form's class name as the rights and the size memory know it: the "formClass"
    // property, else the C++ class name without its namespace.
    static QString formClassName(const QObject *form);
    // The classes the offline read-only rule leaves alone.
    static const QStringList &offlineExemptClasses();

    // Width and height limits: the main window's (MaxWidth, MaxHeight), or the screen's
    // less 150 and 100 while those are 0.
    static QSize sizeLimits(int maxWidth, int maxHeight, QSize screen);
    // A stored size over a limit is cut to the limit less 10.
    static QSize clampSize(QSize stored, QSize limits);
    // The remembered size, or an invalid size when none is stored.
    QSize storedSize(const QString &formClass) const;

    // Clicks the list form's hidden "Hidden_Refresh_btn" (a plain button), when it has one.
    static bool RefreshCallingList(QWidget *senderForm);

    // A card's lookups read again when a table is written in another window (ListChanges),
    // so an entry just added there is offered at once; every combo box of the form keeps
    // its choice when the reread list still holds it. reload fills the lists.
    static void rereadLookups(QWidget *form, std::function<void()> reload);

    // Attaches the frame to a form: on show ApplyUserRights and RestoreFormSize, on close
    // SaveFormSize and the form is freed; Esc clicks its "close_btn". Uses current().
    static void attach(QWidget *form);

private:
    Database *m_db;
    const Session *m_session;
    const UserRights *m_rights;
};

// The routines by their own names, on the running program's frame (nothing happens
// before the frame exists).
void ApplyUserRights(QWidget *form);
void SaveFormSize(QWidget *form, int width, int height);
void RestoreFormSize(QWidget *form);
void ShowLoadingPanel(QWidget *form, const QString &text);
void HideLoadingPanel(QWidget *form);

// help/help.hlp in the executable's folder becomes the help file; otherwise the help
// items "KoviraHelpContents_btn", "KoviraHelpFind_btn" and "KoviraHelpSearch_btn" of the
// main window are disabled. Returns the help file's path, or empty.
QString SetupHelpFile(QObject *mainWindow, const QString &exeDir = {});
// The help file SetupHelpFile found, or empty.
QString HelpFile();

} // namespace kovira
