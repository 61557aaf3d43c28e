#pragma once

// A document's EDI rows (" EDI παραστατικού"): shown read-only without the technical
// columns, then, when the user agrees, written to an xls or xlsx file proposed in the
// workstation's EXPORT folder.
#include "core/ui/frame/ModuleForm.h"
#include "documents/model/browser/EdiExport.h"

#include <functional>

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
class Session;

class TEDIVoucher_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TEDIVoucher_form(QWidget *parent = nullptr);

    // Runs VoucherGet4EDI for the document and type, shows the rows and offers the export.
    // False when the procedure refused or failed (said to the user).
    bool openFor(qint64 voucherId, qint64 ediTypeId);
    // The export itself to that file, in the session's format; false with the reason said.
    bool exportTo(const QString &fileName);

    DataGrid *grid() const { return m_grid; }
    const docs::browser::EdiSheet &sheet() const { return m_sheet; }
    QString proposal() const;

    // Tests answer the question and the save dialog: the proposal in, the chosen file out
    // (empty: cancelled).
    std::function<bool()> askExport;
    std::function<QString(const QString &proposal)> chooseFile;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString format() const;

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
    docs::browser::EdiSheet m_sheet;
    QString m_baseCaption;
};

} // namespace kovira
