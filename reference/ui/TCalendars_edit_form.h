#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "reference/model/JournalDesign.h"

#include <functional>
#include <memory>

class QMenu;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class Session;

// The journal design window: one sort per window (CalendarType 1…6, set by the opener),
// the company's journals on the left and the kinds of the one under the cursor on the
// right. Journal menu and line menu open with the right button only.
class TCalendars_edit_form : public ModuleForm {
    Q_OBJECT
    Q_PROPERTY(int CalendarType READ calendarType WRITE setCalendarType)
public:
    explicit TCalendars_edit_form(QWidget *parent = nullptr);
    TCalendars_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TCalendars_edit_form() override;

    int calendarType() const { return m_type; }
    // Chooses the sort, shows its page only and reads its journals.
    void setCalendarType(int type);
    reference::JournalDesign *design() const { return m_design.get(); }
    DataGrid *journalsGrid() const { return m_journals; }
    DataGrid *linesGrid() const { return m_lines; }

    // The code picker of the sort (the shared pick dialog unless a test replaces it):
    // the chosen kind's id, 0 or less when cancelled.
    std::function<int(int transactionType, const QString &text)> pickKind;
    // Yes/No questions (the platform's message box unless a test replaces it).
    std::function<bool(const QString &question)> ask;

public Q_SLOTS:
    void applyPresets();
    void refresh();
    bool store();
    void newJournal();
    void deleteJournal();
    void cancelJournal();
    void addLine();
    void deleteLine();
    void cancelLine();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showError(const QString &text);
    void followCursor();
    // The journal under the cursor (the one whose lines are shown when the grid has none).
    int currentJournalRow() const;

    Database &m_db;
    Session &m_session;
    int m_type = 0;
    std::unique_ptr<reference::JournalDesign> m_design;
    QTabWidget *m_tabs = nullptr;
    DataGrid *m_journals = nullptr;
    DataGrid *m_lines = nullptr;
    QMenu *m_journalMenu = nullptr;
    QMenu *m_lineMenu = nullptr;
    QPushButton *m_close = nullptr;
    int m_shownRow = -1;
};

} // namespace kovira
