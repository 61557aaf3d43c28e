#pragma once

// The e-mail composer: a template of the session company written as rich text (pictures,
// tables, formats), or, opened for a party, a document or a wish-list entry, personalised
// through its placeholders and sent. Once a placeholder was replaced the template is never
// saved, so personal data stays out of the templates; a log row is written only after the
// server accepted the mail.

#include "crm/model/MailPlaceholders.h"

#include <QDialog>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTextEdit;
class QFrame;

namespace kovira {

class Database;
class Session;

namespace crm {
class MailSender;
}

class TRichDBEditor_Form : public QDialog {
    Q_OBJECT
public:
    explicit TRichDBEditor_Form(QWidget *parent = nullptr);
    TRichDBEditor_Form(Database &db, const Session &session, QWidget *parent = nullptr);
    ~TRichDBEditor_Form() override;

    QLineEdit *subject() const { return m_subject; }
    QTextEdit *editor() const { return m_editor; }
    QPlainTextEdit *recipients() const { return m_to; }
    QPlainTextEdit *attachments() const { return m_attachments; }
    bool fieldsReplaced() const { return m_replaced; }

    // Tests give their own sender; otherwise the user's settings make the SMTP one.
    std::function<std::unique_ptr<crm::MailSender>()> makeSender;
    // The e-shop's wish-list entry by its id (nullopt: no connection).
    std::function<std::optional<QVariantMap>(qint64 wishListId)> wishList;

public slots:
    void Set_EmailID(int id);
    void Set_Customer_ID(int id);
    void Set_Voucher_ID(int id);
    void Set_Voucher_StaticID(int id);
    void Set_WishList_ID(int id);
    void Set_AutoReplace(int value);
    int Get_EmailID() const { return m_emailId; }
    int Get_Customer_id() const { return int(m_records.customerId); }
    int Get_Voucher_id() const { return int(m_records.voucherId); }
    int Get_Voucher_StaticID() const { return m_staticId; }
    int Get_WishList_ID() const { return int(m_records.wishListId); }
    int Get_AutoReplace() const { return m_autoReplace; }

    void Replace_btnClick();
    // Saves the template while nothing was replaced; true when it was saved.
    bool storeClick();
    void sendClick();
    void insertPicture();
    void insertTable();

private:
    void build();
    crm::MailPlaceholders &placeholders();
    void setCaptionFromSubject();
    void say(const QString &text, const QString &kind) const;

    Database &m_db;
    const Session &m_session;
    int m_emailId = 0;
    int m_staticId = 0;
    int m_autoReplace = 0;
    bool m_replaced = false;
    bool m_sending = false;
    crm::MailRecords m_records;
    std::unique_ptr<crm::MailPlaceholders> m_placeholders;

    QLineEdit *m_subject = nullptr;
    QTextEdit *m_editor = nullptr;
    QPlainTextEdit *m_to = nullptr;
    QPlainTextEdit *m_attachments = nullptr;
    QFrame *m_panel = nullptr;
    QLabel *m_panelText = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_send = nullptr;
    QPushButton *m_store = nullptr;
};

} // namespace kovira
