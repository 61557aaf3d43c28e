#pragma once

// "Διαχείριση Παραγγελιών": the open lines of customer orders or of orders placed with
// suppliers, with their availability, line states, conversion and prints.
#include "core/ui/frame/ReportForm.h"
#include "documents/model/orders/OrdersManager.h"

class QDoubleSpinBox;
class QGroupBox;
class QLineEdit;
class QMenu;

namespace kovira {

class TOrder_Edit_Form : public ReportForm {
    Q_OBJECT
public:
    explicit TOrder_Edit_Form(QWidget *parent = nullptr);
    TOrder_Edit_Form(Database &db, Session &session, QWidget *parent = nullptr);

    // 1 after "Έλεγχος": availability colours for the rest of the window's life.
    int Quantity_Check = 0;
    const docs::orders::Colours &colours() const { return m_colours; }
    docs::orders::Filters currentFilters() const;
    // The line menu of the focused row (built afresh each time).
    QMenu *lineMenu();
    // The report over the current rows; false with *error on failure.
    bool reportToPdf(docs::orders::Report which, const QString &path, QString *error = nullptr);
    ResultSet currentRows() const;
    // The colours the row of the results model is painted in (none: the grid's own).
    std::optional<docs::orders::RowColour> rowColourAt(int row) const;

public Q_SLOTS:
    // The opener's presets are in: the mode and the colours.
    void applyPresets();
    void quantitycheckClick();

protected:
    QString procedureName() const override { return QStringLiteral("Orders"); }
    Params parameters() const override;
    void beforeRows(ResultSet &rows) override;
    void afterRows() override;
    void resetOwn() override;
    void sideChanged() override;
    void closeEvent(QCloseEvent *event) override;

private:
    void printReport(docs::orders::Report which);
    void printDocument(int kind);
    void lineStates();
    void lineHistory();
    void convert();
    QVariant focused(const char *field) const;

    docs::orders::Colours m_colours;
    QGroupBox *m_technical = nullptr, *m_colourBox = nullptr, *m_choiceBox = nullptr;
    QDoubleSpinBox *m_lens[6] = {};
    QComboBox *m_doctor = nullptr, *m_productsThat = nullptr;
    QLineEdit *m_colourEdits[4] = {};
    QPushButton *m_check = nullptr;
    QMenu *m_printMenu = nullptr;
    QAction *m_prints = nullptr, *m_detailed = nullptr, *m_lensList = nullptr, *m_contactList = nullptr;
    bool m_closing = false;
};

} // namespace kovira
