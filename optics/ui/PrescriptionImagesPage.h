#pragma once

// The prescription form's "Εικόνες" tab: the image rows of the open prescription (the remark
// typed in the grid, the location never), the scanner list, a scan on a worker thread with
// its progress, an import through a file dialog that starts at home, open and delete. Scans
// and imports store the prescription first; a refused Store stops them. Put on the form by
// one call.

#include "optics/model/PrescriptionImages.h"

#include <QWidget>

#include <memory>

class QComboBox;
class QProgressDialog;
class QPushButton;

namespace kovira {

class DataGrid;
class Database;
class GridTableModel;
class Session;
class Tprescription_edit_form;

namespace optics {

class ImageScanner;

class PrescriptionImagesPage : public QWidget {
    Q_OBJECT
public:
    PrescriptionImagesPage(Tprescription_edit_form *form, Database &db, Session &session);
    ~PrescriptionImagesPage() override;

    // The rows of the prescription the form holds now.
    void reload();
    // "1. Φόρτωση Scanners", "2. Νέα Σάρωση", "Από αρχείο", "Άνοιγμα", "Διαγραφή".
    void fillList();
    void scan();
    void importFile();
    void openSelected();
    void deleteSelected();
    // A device list or a scan is running on the worker.
    bool isBusy() const { return m_busy; }
    DataGrid *grid() const { return m_grid; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Runs `work` off the window's thread behind a progress window; `done` back on it.
    void runOnWorker(const QString &label, std::function<void()> work, std::function<void()> done);
    void setBusy(bool busy);
    bool storeFirst();
    images::ImageTarget target() const;
    int selectedRow() const;
    void say(const QString &text) const;

    Tprescription_edit_form *m_form;
    std::unique_ptr<images::PrescriptionImageStore> m_store;
    std::shared_ptr<ImageScanner> m_scanner;
    GridTableModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    QComboBox *m_sources = nullptr;
    QList<QPushButton *> m_buttons;
    QProgressDialog *m_progress = nullptr;
    bool m_busy = false, m_filling = false;
};

// The "Εικόνες" tab, added to the form's tabs.
void installPrescriptionImages(Tprescription_edit_form *form, Database *db, Session *session);

} // namespace optics
} // namespace kovira
