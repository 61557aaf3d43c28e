#pragma once

#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"
#include "reference/model/printing/PrintTemplateEditor.h"
#include "reference/ui/ReferenceListForm.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class Session;

namespace reference {
class LookupDelegate;
}

// "Σχεδίαση Παραστατικών": the list of print templates and the designer of the current one.
class Tprint_templates_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Tprint_templates_form(QWidget *parent = nullptr);
    Tprint_templates_form(Database &db, Session &session, QWidget *parent = nullptr);

    reference::PrintTemplateEditor *editor() const { return m_editor; }
    DataGrid *grid() const { return m_grid; }
    QTabWidget *pages() const { return m_pages; }

public Q_SLOTS:
    void NewTemplate_btnClick();
    void Save_btnClick();
    void Cancel_btnClick();
    void Delete_btnClick();
    void Prior_btnClick();
    void Next_btnClick();
    // Opens the fields editor of the current template; returns it (nullptr: no template).
    QWidget *Fields_btnClick();

private:
    void showBuffer();
    void updateButtons();
    void showError(const QString &text) const;
    void moveBy(int delta);

    Database &m_db;
    Session &m_session;
    reference::PrintTemplateEditor *m_editor;
    FormRights m_rights;
    QTabWidget *m_pages;
    DataGrid *m_grid;
    QLineEdit *m_title;
    QPlainTextEdit *m_description, *m_header, *m_details, *m_footer;
    QSpinBox *m_headerRows, *m_detailsRows, *m_footerRows;
    QPushButton *m_newBtn, *m_saveBtn, *m_cancelBtn, *m_deleteBtn, *m_priorBtn, *m_nextBtn, *m_fieldsBtn, *m_closeBtn;
    bool m_showing = false;
};

// "Διαχείριση Πεδίων Παραστατικών": the fields of one template.
class Tprint_template_details_form : public reference::ReferenceListForm {
    Q_OBJECT
public:
    explicit Tprint_template_details_form(QWidget *parent = nullptr);
    Tprint_template_details_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The template whose fields are listed; new fields belong to it.
    void setTemplate(qint64 templateId);
    qint64 templateId() const { return m_templateId; }

public Q_SLOTS:
    void cancelRow();
    // Without confirmation.
    void deleteField();
    bool checkAndStore();

private:
    qint64 m_templateId = 0;
};

} // namespace kovira
