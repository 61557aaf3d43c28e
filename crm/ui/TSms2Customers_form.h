#pragma once

// " Μαζική αποστολή SMS": the user's SMS queue. The message tab composes the text (from a
// stored one) and schedules it; "Επόμενο" writes it into the pending rows and "Αποστολή"
// sends them one by one through the gateway of the user's SMStype. The three list tabs show
// the rows of each state, with their commands on the right button.

#include "core/ui/frame/ModuleForm.h"
#include "crm/model/SmsQueue.h"

#include <QString>

class QCheckBox;
class QDateTimeEdit;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace kovira {

class DataGrid;
class DataModule;
class Database;
class GridTableModel;
class Session;

namespace SmsText {
inline const QString Caption = QStringLiteral(" Μαζική αποστολή SMS");
inline const QString NoServer = QStringLiteral("Η σύνδεση με τον Vorlane SMS Server δεν ολοκληρώθηκε,\nΠαρακαλώ ελέγξτε τις παραμέτρους και προσπαθήστε ξανά.");
inline const QString NoSender = QStringLiteral("Δεν έχει καταχωρηθεί όνομα αποστολέα για τα SMS.\nΚαρτέλα διαχείρισης εταιριών πεδίο SMS όνομα");
inline const QString BadDate = QStringLiteral("Επιλέξτε σωστή ημερομηνία και ώρα αποστολής των μηνυμάτων.");
inline const QString BadType = QStringLiteral("Parameter SMStype is not set correctly. No SMS will be sent");
inline const QString Done = QStringLiteral("Η αποστολή των μηνυμάτων ολοκληρώθηκε.");
inline const QString NoRight = QStringLiteral("Δεν έχετε δικαίωμα αποστολής SMS.");
} // namespace SmsText

class TSms2Customers_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TSms2Customers_form(QWidget *parent = nullptr);
    TSms2Customers_form(Database &db, Session &session, DataModule *module, QWidget *parent = nullptr);
    ~TSms2Customers_form() override;

    // Form state read on show.
    QString API_SMStype;
    QString API_UserName;
    QString SMSSharedUsr;
    QString SmsCountryCode;

    // Whether the show found the central SMS database and the company's account.
    bool isLoaded() const { return m_loaded; }

    QTabWidget *tabs() const { return m_tabs; }
    DataGrid *list(int tab) const; // 1 pending, 2 sent, 3 failed
    QPlainTextEdit *editor() const { return SmsText2Send; }
    QCheckBox *useDate() const { return UseDate; }
    QDateTimeEdit *programmedDate() const { return ProgrammedDate1; }
    QLabel *weekday() const { return myDateToString; }
    QLabel *countLabel(int tab) const;

public slots:
    void UpdateTables();
    void refresh_btnClick();
    void checkClick();
    void deleteClick();
    void SetPending();
    void ClearSMSid();
    void limit();
    void addDays(int days);
    void addTenMinutes();

protected:
    void showEvent(QShowEvent *e) override;
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    bool load();
    void listCommand(int command);
    void openCard(DataGrid *grid);
    void showWeekday();
    void loadStored();
    void storedChosen(int row);
    QString secret(const QString &code) const;
    // Runs a send or check walk with the progress bar, showing its error.
    crm::SmsRunResult walk(const std::function<crm::SmsRunResult(const crm::SmsProgress &)> &run);

    Database &m_db;
    Session &m_session;
    DataModule *m_module = nullptr;
    bool m_shown = false;
    bool m_loaded = false;
    bool m_walking = false;
    bool m_closing = false;

    QLabel *m_title = nullptr;
    QCheckBox *debugchk = nullptr;
    QTabWidget *m_tabs = nullptr;
    QPlainTextEdit *SmsText2Send = nullptr;
    DataGrid *SmsStored = nullptr;
    GridTableModel *m_stored = nullptr;
    QGroupBox *m_schedule = nullptr;
    QCheckBox *UseDate = nullptr;
    QDateTimeEdit *ProgrammedDate1 = nullptr;
    QLabel *myDateToString = nullptr;
    QLabel *m_pendingText = nullptr;
    DataGrid *m_lists[3] = {};
    GridTableModel *m_models[3] = {};
    QLabel *m_counts[3] = {};
    QProgressBar *m_progress = nullptr;
    QPushButton *refresh_btn = nullptr;
    QPushButton *check = nullptr;
    QPushButton *delete_btn = nullptr;
    QPushButton *close_btn = nullptr;
};

} // namespace kovira
