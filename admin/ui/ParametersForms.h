/*
 * Declares the parameter grid, the parameter wizard and the about box. Their handlers are public
 * slots, so other code can trigger the same steps as the buttons, and the plain getters expose the
 * state to look at afterwards.
 */
#pragma once

// `TParameters_form`, `TParameterWizard_Form` and `Tabout_form`: thin widgets over
// ParameterAdmin, ParameterWizard and AboutInfo.

#include "admin/model/ParameterAdmin.h"
#include "core/ui/frame/ModuleForm.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;

namespace kovira {

class DataGrid;

class TParameters_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TParameters_form(QWidget *parent = nullptr);
    ~TParameters_form() override;
    DataGrid *grid() const { return m_grid; }
    // Valid until the next reload(), which deletes this model and puts a new one in its place, so
    // do not keep the pointer.
    MaskedParameterModel *model() const { return m_model; }
    // Reloads the rows; the maker's view lists the two rows the normal view leaves out.
    void reload(bool makersView = false);

public slots:
    void Image1Click();
    void DeleteUsersParametersClick();
    void restoreParameterClick();
    void cxButton1Click();
    void cxButton2Click();

private:
    DataGrid *m_grid = nullptr;
    MaskedParameterModel *m_model = nullptr;
    QPlainTextEdit *m_description = nullptr;
    QPushButton *m_rebuild = nullptr;
};

class TParameterWizard_Form : public ModuleForm {
    Q_OBJECT
public:
    explicit TParameterWizard_Form(QWidget *parent = nullptr);
    int pageCount() const { return int(m_pages.size()); }
    // Also 0 when the wizard has no pages, so check pageCount() first.
    int currentPage() const { return m_current; }

public slots:
    void Next();
    void Finish();
    void Cancel();

private:
    WizardPage read(int page) const;
    void moveTo(int page);
    // Runs parallel to the widgets in m_stack: the same index means the same page in both.
    QList<WizardPage> m_pages;
    QStackedWidget *m_stack = nullptr;
    QLabel *m_title = nullptr;
    QLabel *m_description = nullptr;
    int m_current = 0;
};

class Tabout_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Tabout_form(QWidget *parent = nullptr);

private:
    QLabel *m_version = nullptr;
    QLabel *m_date = nullptr;
    QProgressBar *m_ram = nullptr;
};

} // namespace kovira
