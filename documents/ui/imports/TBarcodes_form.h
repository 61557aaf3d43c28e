#pragma once

// A user's barcode list: every accepted scan becomes rows of the user's list; the latest
// rows, the problem list (rows no count took) with its export and staging for a document.
#include "core/ui/frame/ModuleForm.h"
#include "documents/model/imports/BarcodeLists.h"

#include <memory>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;

namespace kovira {

class DataGrid;
class GridTableModel;
class Session;

class TBarcodes_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TBarcodes_form(QWidget *parent = nullptr);
    TBarcodes_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TBarcodes_form() override;

    docs::BarcodeList *list() const { return m_list.get(); }
    void scanEntered();
    void refresh();
    // The focused row of `grid` (one of the two lists), after "ΝΑΙ".
    void deleteFocused(DataGrid *grid);
    void clearList();
    void stageProblems();

    QLineEdit *InsertBarcode = nullptr;
    QLabel *BarcodeCheck_label = nullptr, *BarcodesCount = nullptr;
    QButtonGroup *QuantityChoose = nullptr, *SearchTypeChoose = nullptr;
    QSpinBox *Records = nullptr;
    QTabWidget *PageControl = nullptr;
    DataGrid *latestGrid = nullptr, *problemGrid = nullptr;

private:
    void build();
    void recount();
    void menuFor(DataGrid *grid, const QPoint &at);

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    std::unique_ptr<docs::BarcodeList> m_list;
    GridTableModel *m_latest = nullptr, *m_problems = nullptr;
};

} // namespace kovira
