#pragma once

#include "core/model/criteria/Conditions.h"
#include "core/model/session/Session.h"
#include "core/ui/frame/ModuleForm.h"

#include <QHash>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class GridTableModel;
namespace report {
class ReportDocument;
}

// "Αναζήτηση Βάσει Συνταγών": the filter page renders its criteria through the condition
// builder (optics/model/PrescriptionSearch), the procedure PrescriptionSearch reads the
// rows, and the results page shows them with the actions on the selected customers.
class TcustomersPrescriptionsSearch_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TcustomersPrescriptionsSearch_form(QWidget *parent = nullptr);
    TcustomersPrescriptionsSearch_form(Database &db, const Session &session, QWidget *parent = nullptr);
    ~TcustomersPrescriptionsSearch_form() override;

    // A control of the filter page or the bars by its name.
    QWidget *control(const QString &name) const;
    DataGrid *grid() const { return m_grid; }
    QTabWidget *pages() const { return m_pages; }
    // The filled criteria; empty error when they read, else the Greek message.
    criteria::Values readCriteria(QString *error) const;
    // The frame product of the frame field (0: none), as its pick button sets it.
    void setFrameProduct(qint64 productId);
    // The results' printout written to a PDF file.
    bool printToPdf(const QString &file, QString *error);

public slots:
    // The search; the number of rows found (-1 when the criteria did not read).
    int refresh_btnClick();
    void newClick();
    void close_btnClick();
    // The actions on the results; each returns the number of rows it queued or rewrote,
    // -1 when it stopped.
    int queueSms();
    int queueLabels();
    int rebuildDiagnoses();
    void openCustomer();
    void openPrescription();
    void printResults();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *buildCriteria();
    void fillLists();
    void layouts(int mode);
    void say(const QString &text);
    void setResultsEnabled(bool on);
    void pickFrame();
    QWidget *openRegistered(const QString &formClass);
    bool withPrintout(const std::function<bool(report::ReportDocument &)> &use);

    Database &m_db;
    Session m_session;
    QHash<QString, QWidget *> m_controls;
    QTabWidget *m_pages = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_count = nullptr;
    QList<QPushButton *> m_resultButtons;
    std::unique_ptr<GridTableModel> m_model;
    qint64 m_frame = 0;
    QString m_searchString; // the condition of the last search, for nothing else
};

} // namespace kovira
