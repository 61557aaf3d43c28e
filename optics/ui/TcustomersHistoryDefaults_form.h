#pragma once

// The default texts of the eye history's remarks, shared by all companies: a list with the
// text (edited in a pop-up) and the default tick, which is stored the moment it is clicked
// and leaves at most one default.

#include "core/ui/frame/ModuleForm.h"
#include "optics/model/HistoryRecord.h"

#include <memory>

class QTableWidget;

namespace kovira {

class Database;
class Session;

class TcustomersHistoryDefaults_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TcustomersHistoryDefaults_form(QWidget *parent = nullptr);
    TcustomersHistoryDefaults_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TcustomersHistoryDefaults_form() override;

    QTableWidget *grid() const { return m_grid; }
    // The key of a row of the list.
    qint64 rowId(int row) const;
    // The default tick of a row clicked as the user clicks it.
    void clickDefault(int row);
    // The text of a row typed in its pop-up and confirmed.
    void typeMemo(int row, const QString &text);

public slots:
    void add_newClick();
    void delete_btnClick();
    void store_btnClick();
    void close_btnClick();
    void reload();

private:
    void build();
    void editMemo(int row);
    void say(const QString &text);

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    std::unique_ptr<optics::HistoryDefaults> m_defaults;
    QTableWidget *m_grid = nullptr;
    bool m_filling = false;
};

} // namespace kovira
