#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "products/model/MassPricing.h"

#include <QHash>

#include <functional>
#include <memory>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace kovira {

class DataGrid;
class Database;
class GridTableModel;

struct MassPriceSession {
    qint64 companyId = 0;
    qint64 userId = 0;
    QString userName;
    int programId = 1;
    QStringList priceCaptions;
};

// " Μαζική Καταχώρηση Τιμών": the filters, the read-only result, and the three runs over
// every row of the result. The search and the runs are products::MassPricing's.
class TSetProductsPrices_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TSetProductsPrices_form(QWidget *parent = nullptr);
    TSetProductsPrices_form(Database &db, MassPriceSession session, QWidget *parent = nullptr);
    ~TSetProductsPrices_form() override;

    // From the product index: the menu item's access check, then the form with the given
    // products ("(id1,id2,…)") searched. Null when refused (the message shown).
    static TSetProductsPrices_form *openForProducts(const QString &idList, QWidget *opener = nullptr);
    // Whether the user's rights show the menu item `SetProductsPrices_btn`.
    static bool accessAllowed();

    int voucher_id = 0;
    int Selected_SiteID = 0;

    QWidget *control(const QString &name) const;
    DataGrid *grid() const { return m_grid; }
    int resultRows() const;
    products::PriceRunResult lastRun() const { return m_lastRun; }

    // The message box (caption, big, small, yes, no, continue, icon); ShowMessageBox unless replaced.
    std::function<int(const QString &, const QString &, const QString &, bool, bool, bool, const QString &)> messageBox;
    // The purchase document picker (party type, two days); 0 for none.
    std::function<int(int partyType, const QString &date1, const QString &date2)> pickDocument;
    // Called after each product of a run (tests watch the bar there).
    std::function<void(int done)> afterProduct;

public slots:
    void refresh_btnClick();
    void newClick();
    void close_btnClick();
    void store_btn1Click();
    void store_btn2Click();
    void store_btn3Click();
    void limitClick();
    void cxButton1Click();
    void printLabels_btnClick();
    // The web-shop category picker (one category) and the Magento one (a comma list of the
    // chosen site's categories); both wait for their windows.
    void SelectCategory_ecomClick();
    void categories_editEllipsisClick();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    QWidget *buildFilters();
    QWidget *buildWork();
    void fillLists();
    void showRows(const QString &condition, const QVariantMap &binds);
    void run(const products::PriceRunRequest &request, QPushButton *button);
    bool readValues(products::PriceValues &values);
    void entryChoiceChanged(int choice);
    void calculationChoiceChanged(int choice);
    void layouts(int mode);
    int say(const QString &text, const QString &icon = QStringLiteral("Next"));
    QList<qint64> resultIds() const;

    Database &m_db;
    MassPriceSession m_s;
    QHash<QString, QWidget *> m_controls;
    QTabWidget *m_pages = nullptr;
    DataGrid *m_grid = nullptr;
    std::unique_ptr<GridTableModel> m_model;
    QLabel *m_count = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_customise = nullptr;
    QGroupBox *m_mage = nullptr, *m_mage2 = nullptr;
    products::PriceRunResult m_lastRun;
    bool m_layoutRestored = false;
    int m_ecomCategory = 0; // the e-shop category filter (0: none)
    std::unique_ptr<QWidget> m_magePicker;
};

} // namespace kovira
