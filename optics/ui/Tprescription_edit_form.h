#pragma once

// The prescription form: one prescription of one customer in its six section tabs and the
// general tab, over PrescriptionRecord (optics/model). Callers set the dynamic properties
// User_ID, Customer_ID, Type and Prescription_ID, then call OpenAfterPrescription (a stored
// prescription) or click "add_new" (a new one). Store writes the prescription, its
// sunglasses row and its money row at once; a refused store keeps the form open with
// every edit, and the close question covers all three rows.

#include "core/ui/frame/ModuleForm.h"
#include "optics/model/LensChoice.h"
#include "optics/model/PrescriptionRecord.h"

#include <QHash>

#include <memory>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace kovira {
class GridTableModel;
}

namespace kovira {

class Database;
class Session;

class Tprescription_edit_form : public ModuleForm {
    Q_OBJECT
public:
    // The extras list of an extras code ("makran_active", "makran_active1" …).
    GridTableModel *extrasList(const QString &code) const { return m_extras.value(code); }
    // "Διαγραφή Πρόσθετης Αξίας": the focused extra of the section and frame showing.
    void DeleteGlsAddClick();
    explicit Tprescription_edit_form(QWidget *parent = nullptr);
    Tprescription_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~Tprescription_edit_form() override;

    Q_INVOKABLE void OpenAfterPrescription();
    optics::PrescriptionRecord &record() { return *m_record; }
    QTabWidget *tabs() const { return m_tabs; }
    // The editor of a column (the value grids, the further fields, the money pages).
    QWidget *editorOf(const QString &column) const { return m_editors.value(column.toLower()); }
    // Types a text into a column's editor as the user would and leaves it; false when
    // the entry rules refused it (the editor keeps the text and the focus).
    bool typeInto(const QString &column, const QString &text);

public slots:
    void add_newClick();
    void store_btnClick();
    void delete_btnmainClick();
    void refreshbtnClick();
    void close_btnClick();
    // "Συνταγή -> Παραστατικό": stores, then (no document form open; a saved document from
    // the prescription asked about first) prepares the sales document and opens it.
    void Sales_Vouchers_create_btnClick();
    // "Παραστατικό από την συνταγή": the newest saved document made from the prescription.
    void Sales_Vouchers_View_btnClick();
    // "Υπενθύμισε μου...": a reminder for the customer, dated by the months to re-examination
    // of the examination of the prescription's day (none: no second date).
    void dxBarButton10Click();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *sectionPage(const QString &section);
    QWidget *valuesPage(const QString &section);
    QWidget *moneyPage(const QString &section);
    // The lenses page of a spectacle section: its two frames, each with the comparison of
    // either eye (the chosen type's extras then picked) and its extras list.
    QWidget *lensesPage(const QString &section);
    // `comparison`: from a lens button (the price comparison); else the chooser's first
    // button (the plain manufacturer-type picker).
    void chooseExtras(const QString &code, const QString &section, int eye, bool comparison = true);
    // The lens of the comparison's type for one eye of a frame: found or created, its key and
    // text written to the row in memory.
    void chooseLens(const QString &section, int frame, optics::LensEye eye, int type, int category);
    void showExtras();
    // The chooser's buttons: each stores first and stops when Store refuses.
    void chooserClicked(const optics::Chooser &c, int button);
    QWidget *chooserBox(QWidget *parent, QLineEdit *edit, const optics::Chooser &c);
    void contactLensLine(const optics::Chooser &c);
    // Writes the product and its caption to the row in memory (0: clears both).
    void setChosen(const optics::Chooser &c, qint64 product, const QString &caption);
    // The choosers' texts from their products, in one query.
    void loadCaptions();
    QWidget *generalPage();
    // The tab "Μετρήσεις" and the contact lenses' page "Δοκιμές": the customer's examination
    // and trial of the prescription's day, read again (after a store) each time they are
    // entered, with the questions of none and several.
    QWidget *dayPage(optics::PrescriptionRecord::DayTable table);
    void enterDay(optics::PrescriptionRecord::DayTable table);
    void showDay(optics::PrescriptionRecord::DayTable table);
    void leaveDayEditor(QWidget *editor);
    // "Δημιουργία …" with none of the day: the creation question again.
    void createDayRow(optics::PrescriptionRecord::DayTable table);
    // "Διαγραφή" (cxButton9 and cxButton5 of the examination, cxButton6 of the trial).
    void deleteDayRow(optics::PrescriptionRecord::DayTable table);
    bool dayPageShowing() const;
    // The contact lenses' page " Ιστορικό Φακών Επαφής": the prescription's history, stored
    // first and read again on entry, with the creation question when there is none.
    QWidget *clHistoryPage();
    void enterClHistory();
    void showClHistory();
    bool askClHistory();
    // The store of store_btn without entering the page again; false when refused (said).
    bool storeNow();
    QLineEdit *valueEdit(QWidget *parent, const QString &name, const QString &column, bool sun);
    QCheckBox *flagBox(QWidget *parent, const QString &name, const QString &caption, const QString &column);
    void fill();
    void showValue(const QString &column);
    void updateAxes();
    void updateAverages();
    void showMoney(const QString &section);
    bool leaveEditor(QLineEdit *edit, bool speak);
    void selectFirstSection();
    void tabChanged(int index);
    void say(const QString &text);
    bool ask(const QString &text);
    // The months to re-examination of the customer's examination of the prescription's day;
    // empty when there is none or it has no months.
    QVariant reExaminationMonths() const;

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    std::unique_ptr<optics::PrescriptionRecord> m_record;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_header = nullptr, *m_opsysLabel = nullptr, *m_addLabel = nullptr;
    QLineEdit *m_opsys = nullptr;
    QLabel *m_avgR = nullptr, *m_avgL = nullptr;
    QDateEdit *m_date = nullptr;
    QHash<QString, QWidget *> m_editors;        // lower-case column → editor
    QHash<QObject *, QString> m_columnOf;      // editor → column
    QHash<QString, QCheckBox *> m_sectionBoxes; // section → its check box
    QHash<QString, QList<QLabel *>> m_customerFigures;
    QHash<QString, GridTableModel *> m_extras; // extras code → its list
    int m_lastLensType = 0;                    // the comparison's previous choice
    QHash<QString, QLineEdit *> m_choosers;    // key column (lower case) → its chooser's box
    struct DayView {
        QLabel *message = nullptr;
        QPushButton *create = nullptr;
        QTabWidget *pages = nullptr;
        QList<QPushButton *> deletes;
        QHash<QString, QWidget *> editors; // lower-case column → its editor
    };
    DayView m_dayViews[2]; // by PrescriptionRecord::DayTable
    bool m_enteringDay = false;
    QWidget *m_clFields = nullptr;
    QLabel *m_clMessage = nullptr;
    QPushButton *m_clCreate = nullptr, *m_clDelete = nullptr;
    QHash<QString, QWidget *> m_clEditors; // lower-case column → its editor
    bool m_filling = false, m_deleted = false, m_speaking = false;
};

} // namespace kovira
