#pragma once

// The two dialogs of a document's files on the cloud drive, opened by the document browser:
// the upload of one file (TScanDialogShow_Form) and the list of what was attached, whose
// records can be removed (TShowGdriveDialog_Form). The opener sets the five properties and
// calls ShowMyModal.

#include "services/model/cloud/ScanUpload.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QProgressBar;

namespace kovira {
class Database;
class DataGrid;
class GridTableModel;
class Session;
} // namespace kovira

namespace kovira::cloud {

// The properties both dialogs take from the browser.
class ScanDialogBase : public QDialog {
    Q_OBJECT
    Q_PROPERTY(int FTypeOf MEMBER m_typeOf)
    Q_PROPERTY(qint64 FStatic_ID MEMBER m_staticId)
    Q_PROPERTY(qint64 FStorage_ID MEMBER m_storageId)
    Q_PROPERTY(QDate FTransactionDate MEMBER m_date)
    Q_PROPERTY(QString FScanFilename MEMBER m_scanFilename)
public:
    explicit ScanDialogBase(QWidget *parent);
    ScanTarget target() const { return {m_typeOf, m_staticId, m_storageId, m_date, m_scanFilename}; }

protected:
    Database *m_db = nullptr;
    Session *m_session = nullptr;
    int m_typeOf = 1;
    qint64 m_staticId = 0, m_storageId = 0;
    QDate m_date;
    QString m_scanFilename;
};

class TScanDialogShow_Form : public ScanDialogBase {
    Q_OBJECT
public:
    explicit TScanDialogShow_Form(QWidget *parent = nullptr);
    ~TScanDialogShow_Form() override;

    // Connects the drive (the consent page when no token is valid), then shows the dialog.
    Q_INVOKABLE int ShowMyModal();
    // SelectFromFile with the file already chosen; true when it was uploaded and recorded.
    bool uploadFile(const QString &path);
    QString sharedLink() const;

    // Tests set where the drive is and which file the user picks.
    static std::function<net::DriveSettings()> &settingsSource();
    std::function<QString()> pickFile;

private:
    net::GoogleDriveClient &drive();
    void selectFromFile();
    void clearTokens();

    std::unique_ptr<net::GoogleDriveClient> m_drive;
    std::unique_ptr<VoucherScanUpload> m_upload;
    QProgressBar *m_progress = nullptr;
    QLineEdit *m_link = nullptr;
};

class TShowGdriveDialog_Form : public ScanDialogBase {
    Q_OBJECT
public:
    explicit TShowGdriveDialog_Form(QWidget *parent = nullptr);

    Q_INVOKABLE int ShowMyModal();
    // The document's rows again.
    void reopen();
    // delete_btn on the focused row: asks, then removes the record (never the drive's file).
    void deleteFocused();
    DataGrid *grid() const { return m_grid; }

private:
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
    QList<qint64> m_ids;
};

} // namespace kovira::cloud
