#pragma once

#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"
#include "finance/model/MasterCard.h"

#include <QVariantMap>

#include <memory>

#include <functional>

class QAction;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

namespace kovira {

class Database;
class Session;
struct ProcResult;

namespace finance {
struct MasterTable;
}
namespace report {
class ReportDocument;
struct PrintTexts;
}

// The frame both account cards share: toolbar, header, editors bound to the columns of one
// row, the four commands enabled by state, right and offline, the code proposal and the
// store and delete through the account's procedures.
class AccountCardForm : public ModuleForm {
    Q_OBJECT
public:
    struct Services {
        std::function<void(const QString &)> tell;
        std::function<bool(const QString &)> ask;
        std::function<int(const QString &text)> pick; // the account's pick dialog
    };
    Services services;

    finance::CardState state() const { return m_state; }
    qint64 accountId() const;
    finance::CardCommands commands() const { return m_commands; }

    // The card on one account (false, and the card empty, when it is not the company's).
    Q_INVOKABLE bool openAccount(int id);

    // "Εκτύπωση": the account shown, as its layout prints it (null, with the reason, when
    // no account is shown or the layout does not load).
    virtual std::unique_ptr<report::ReportDocument> printDocument(QString *error) const = 0;
    bool printToPdf(const QString &path, QString *error = nullptr) const;

public Q_SLOTS:
    void add_newClick();
    void store_btnClick();
    void delete_btnClick();
    void refresh_btnClick();
    void searchEntered();
    void codeButtonClick();

protected:
    AccountCardForm(Database &db, Session &session, const finance::MasterTable &table, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

    // Built by the constructor of each card, then finish() wires them.
    QLineEdit *addText(const QString &column, const QString &label, const char *name);
    QComboBox *addLookup(const QString &column, const QString &label, const char *name);
    void finish();

    virtual ProcResult select(int id) = 0;
    virtual ProcResult store(qint64 id, const QVariantMap &values, const QString &proposed, qint64 codeId) = 0;
    virtual int remove(qint64 id) = 0;
    virtual QString newCodeParameter() const = 0;
    virtual int prefixLength() const = 0;
    virtual QString missingText() const = 0; // a required editor empty: its message
    virtual QString headerCode() const = 0;
    virtual QString headerTitle() const = 0;
    virtual bool bank() const = 0;
    // After an account is shown or the card emptied: the card's own lists.
    virtual void shown() {}
    void tell(const QString &text) const;
    QString text(const QString &column) const;
    // The company and today, for the head of a print.
    report::PrintTexts printTexts() const;

    Database &m_db;
    Session &m_session;
    const finance::MasterTable &m_table;
    QVariantMap m_row;
    QVBoxLayout *m_body = nullptr;
    QLabel *m_codeLabel = nullptr; // Label34

private:
    void SetEnabledProperty(bool n, bool d, bool r, bool s);
    void setState(finance::CardState state);
    void showRow();
    void edited();
    QVariantMap rowFromEditors() const;
    bool ask(const QString &text) const;

    FormRights m_rights;
    finance::CardState m_state = finance::CardState::Empty;
    finance::CardCommands m_commands;
    QString m_proposed;
    // The code button proposed m_proposed: the store takes it from the prefix counter,
    // on a stored account too.
    bool m_codeClicked = false;
    QString m_oldCode;
    bool m_filling = false;
    QFormLayout *m_form = nullptr;
    QHash<QString, QWidget *> m_editors; // by column
    QLabel *m_headCode = nullptr, *m_headTitle = nullptr;
    QLineEdit *m_search = nullptr, *m_code = nullptr;
    QPushButton *m_addNew = nullptr, *m_delete = nullptr, *m_refresh = nullptr, *m_store = nullptr, *m_close = nullptr;
    QAction *m_addNewBar = nullptr, *m_deleteBar = nullptr, *m_refreshBar = nullptr, *m_storeBar = nullptr, *m_print = nullptr;
};

// " Διαχείριση Λογαριασμών": a money account with its debit and credit month by month for
// the chosen year and storage.
class TLogariasmoi_edit_form : public AccountCardForm {
    Q_OBJECT
public:
    explicit TLogariasmoi_edit_form(QWidget *parent = nullptr);
    TLogariasmoi_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
    // The year and storage filters; a year of 1898 or less changes nothing.
    void setYear(int year);
    QTableWidget *months() const { return m_months; }

protected:
    ProcResult select(int id) override;
    ProcResult store(qint64 id, const QVariantMap &values, const QString &proposed, qint64 codeId) override;
    int remove(qint64 id) override;
    QString newCodeParameter() const override { return QStringLiteral("CodeForNewLogariasmo"); }
    int prefixLength() const override { return 2; }
    QString missingText() const override;
    QString headerCode() const override;
    QString headerTitle() const override;
    bool bank() const override { return false; }
    void shown() override;

public:
    std::unique_ptr<report::ReportDocument> printDocument(QString *error) const override;

private:
    QComboBox *m_year = nullptr, *m_storage = nullptr;
    QTableWidget *m_months = nullptr;
};

// The bank account card: the account, its ten last movements in the user's shops and the
// balance of all its movements.
class TLogariasmoiBanks_edit_form : public AccountCardForm {
    Q_OBJECT
public:
    explicit TLogariasmoiBanks_edit_form(QWidget *parent = nullptr);
    TLogariasmoiBanks_edit_form(Database &db, Session &session, QWidget *parent = nullptr);
    QTableWidget *lastMovements() const { return m_last; }
    QString balanceText() const;

protected:
    ProcResult select(int id) override;
    ProcResult store(qint64 id, const QVariantMap &values, const QString &proposed, qint64 codeId) override;
    int remove(qint64 id) override;
    QString newCodeParameter() const override { return QStringLiteral("CodeForNewLogariasmoBank"); }
    int prefixLength() const override { return 4; }
    QString missingText() const override;
    QString headerCode() const override;
    QString headerTitle() const override;
    bool bank() const override { return true; }
    void shown() override;

public:
    std::unique_ptr<report::ReportDocument> printDocument(QString *error) const override;

private:
    QTableWidget *m_last = nullptr;
    QLabel *m_balance = nullptr;
};

} // namespace kovira
