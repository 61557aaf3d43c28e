#pragma once

// The eye-history form: one questionnaire entry of one customer over HistoryRecord
// (optics/model), its tabs made from the columns' description. Callers set the dynamic
// properties User_ID, Customer_ID, Type and History_ID, then call OpenAfterHistory (a
// stored entry) or click "add_new" (a new one from the default text). The form applies the
// pregnancy rule from the customer itself; a refused delete keeps it open; closing with
// unstored changes asks first.

#include "core/ui/frame/ModuleForm.h"
#include "optics/model/HistoryRecord.h"

#include <QHash>

#include <functional>
#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QTabWidget;

namespace kovira::report {
class ReportDocument;
}

namespace kovira {

class Database;
class Session;

class Thistory_edit_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Thistory_edit_form(QWidget *parent = nullptr);
    Thistory_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~Thistory_edit_form() override;

    Q_INVOKABLE void OpenAfterHistory();
    optics::HistoryRecord &record() { return *m_record; }
    // The editor of a column.
    QWidget *editorOf(const QString &column) const { return m_editors.value(column.toLower()); }
    // The printout of the open entry as a PDF file (the preview's page); false and *error
    // on failure.
    bool printToPdf(const QString &file, QString *error = nullptr);

public slots:
    void add_newClick();
    void store_btnClick();
    void delete_btnClick();
    void print_btnClick();
    void store_btn1Click();
    void close_btnClick();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *generalPage();
    QWidget *symptomsPage();
    QWidget *lowVisionPage();
    QWidget *remarksPage();
    QCheckBox *tick(QWidget *parent, const QString &column, const QString &caption);
    QWidget *textEdit(QWidget *parent, const QString &column);
    void fill();
    void editAitia();
    bool withPrintout(const std::function<bool(report::ReportDocument &)> &use);
    void say(const QString &text);

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    std::unique_ptr<optics::HistoryRecord> m_record;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_header = nullptr;
    QDateEdit *m_date = nullptr;
    QHash<QString, QWidget *> m_editors; // lower-case column → editor
    QList<QWidget *> m_operationDetails; // the year and kind with their captions
    bool m_filling = false, m_deleted = false;
};

} // namespace kovira
