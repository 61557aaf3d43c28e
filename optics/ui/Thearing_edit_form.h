#pragma once

// The hearing test form: one audiogram of one customer over HearingRecord (optics/model).
// Callers set the dynamic properties User_ID, Customer_ID, Type and Hearing_ID, then call
// OpenAfterHearing (a stored test) or click "add_new" (a new one, written at once with its
// 24 points). Each point is written when its field is left; Store writes the test's own
// columns, and closing with unstored changes asks first.

#include "core/ui/frame/ModuleForm.h"
#include "optics/model/HearingRecord.h"

#include <QHash>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;

namespace kovira {

class Database;
class Session;

class Thearing_edit_form : public ModuleForm {
    Q_OBJECT
    Q_PROPERTY(qint64 CurrentID READ currentId)
public:
    explicit Thearing_edit_form(QWidget *parent = nullptr);
    Thearing_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~Thearing_edit_form() override;

    Q_INVOKABLE void OpenAfterHearing();
    qint64 currentId() const { return m_record ? m_record->id() : 0; }
    optics::HearingRecord &record() { return *m_record; }
    QLineEdit *pointEdit(const QString &field) const { return m_points.value(field); }
    // Types a text into a point field as the user would and leaves it; false when refused
    // (the field shows the stored level again).
    bool typePoint(const QString &field, const QString &text);
    // The hearing-aid chooser; a test sets its own in place of the main window's dialog.
    void setProductChooser(std::function<qint64(const QString &)> chooser) { m_chooser = std::move(chooser); }

public slots:
    void add_newClick();
    void store_btnClick();
    void delete_btnClick();
    void close_btnClick();
    void chooseProduct();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    QWidget *audiogramPage();
    QWidget *generalPage();
    void fill();
    void showPoints();
    bool leavePoint(QLineEdit *edit);
    void say(const QString &text);

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    std::unique_ptr<optics::HearingRecord> m_record;
    std::function<qint64(const QString &)> m_chooser;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_header = nullptr;
    QHash<QString, QLineEdit *> m_points; // field name → editor
    QLineEdit *m_product = nullptr, *m_productInfo = nullptr;
    QDateEdit *m_date = nullptr;
    QComboBox *m_doctor = nullptr, *m_salesman = nullptr;
    QPlainTextEdit *m_info = nullptr;
    bool m_filling = false, m_deleted = false, m_speaking = false;
};

} // namespace kovira
