#pragma once

// The system-wide pick dialog: one grid over the rows of one lookup procedure, chosen by
// a numbered kind (core/model/pick/PickKinds.h); the key of the chosen row goes back to
// the caller. Driven only by the pick protocol (core/Pick.h).

#include "core/ui/frame/FrameHooks.h"
#include "core/ui/grid/DataGrid.h"
#include "database/Database.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;

namespace kovira {

class PickModel;
struct PickKind;

// The grid of a pick dialog: columns bound to the user's hidden data fields are hidden
// and never offered again.
class PickGrid : public DataGrid {
    Q_OBJECT
public:
    explicit PickGrid(QWidget *parent = nullptr) : DataGrid(parent) {}
};

class TSelect_Form : public QDialog {
    Q_OBJECT
public:
    explicit TSelect_Form(QWidget *parent = nullptr);
    ~TSelect_Form() override;

    // Selects the kind (1 to 36): its dataset and its grid view. Any other value changes nothing.
    void Set_SP(int kind);
    void Set_Fieldname(const QString &field) { Temp_Fieldname = field; }
    void Set_winTitle(const QString &title);
    void Set_winWidth(int width);
    void Set_winHeight(int height);

    // The kind's dataset over the given call values; restores the view's stored layout for
    // the user. Throws DbError (the call) and PickError (no kind selected).
    void OpenDataset(Database &db, const Params &params, const QString &userName);
    // Stores the layout of a kind that keeps one and closes the dataset.
    void CloseDataset();

    // Shows the dialog modally: 1 (OK) or 2 (Cancel).
    int ShowMyModal();
    // The returned field of the current row as an integer: 0 for a null value or when no row
    // is current. Throws PickError when the rows have no such field.
    int Get_ReturnValue() const;

    const PickKind *kind() const { return m_kind; }
    PickModel *dataset() const { return m_model; }
    PickGrid *grid() const { return cxGrid1; }
    QLabel *recordsLabel() const { return RecordsLabel; }
    int requestedWidth() const { return m_width; }

    QString Temp_Fieldname;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateSorting();

    PickGrid *cxGrid1 = nullptr;
    QLabel *RecordsLabel = nullptr;
    QPushButton *btn_select = nullptr;
    QPushButton *cxButton1 = nullptr;
    QTimer *m_blink = nullptr;
    const PickKind *m_kind = nullptr;
    PickModel *m_model = nullptr;
    QString m_layoutFile;
    int m_width = 800;
    int m_height = 665;
};

} // namespace kovira
