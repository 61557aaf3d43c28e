#pragma once

#include "core/ui/frame/ModuleForm.h"
#include "finance/model/BillsRegister.h"

#include <QDate>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class DataGrid;
class ServerModeModel;
class Session;
namespace report {
class ReportDocument;
}

// The maturity register " Ληξιάριο": the company's cheques by any filter, in pages read
// from the server, with sums; a cheque opens on its card; selected cheques are marked paid.
class TBillsAdvSearch_form : public ModuleForm {
    Q_OBJECT
    // The monthly notice's presets: the due-date pair and the index of the issuer's kind
    // and of the state in their lists.
    Q_PROPERTY(QDate start_dateOfExpiry READ startExpiry WRITE setStartExpiry)
    Q_PROPERTY(QDate end_dateOfExpiry READ endExpiry WRITE setEndExpiry)
    Q_PROPERTY(int issuedBy READ issuedBy WRITE setIssuedBy)
    Q_PROPERTY(int billstate_id READ billstateIndex WRITE setBillstateIndex)
public:
    explicit TBillsAdvSearch_form(QWidget *parent = nullptr);
    TBillsAdvSearch_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TBillsAdvSearch_form() override;

    QDate startExpiry() const;
    void setStartExpiry(const QDate &d);
    QDate endExpiry() const;
    void setEndExpiry(const QDate &d);
    int issuedBy() const;
    void setIssuedBy(int index);
    int billstateIndex() const;
    void setBillstateIndex(int index);

    finance::RegisterFilters filters() const;
    DataGrid *grid() const { return m_grid; }
    ServerModeModel *results() const { return m_model.get(); }
    // "Αναλυτική Εκτύπωση": every row of the search in the grid's order.
    std::unique_ptr<report::ReportDocument> printDocument(QString *error) const;
    bool printToPdf(const QString &path, QString *error = nullptr) const;

    struct Services {
        std::function<void(const QString &)> tell;
        std::function<bool(const QString &)> ask;
        std::function<bool()> askMarkPaid;
        std::function<int(int kind, const QString &text)> pickParty;
    };
    Services services;

public Q_SLOTS:
    void refresh_btnClick();
    void newClick();
    void markPaid();

private:
    struct Side {
        QComboBox *kind = nullptr;
        QLineEdit *code = nullptr, *name = nullptr;
        int type = 0;
        qint64 id = 0;
    };
    void build();
    void loadLists();
    void kindChanged(Side &side, bool issuer);
    void pickSide(Side &side, bool byName, bool byEnter, bool issuer);
    void setResultsEnabled(bool on);
    void tell(const QString &text) const;

    Database &m_db;
    Session &m_session;
    QTabWidget *m_pages = nullptr;
    QLineEdit *m_code = nullptr, *m_number = nullptr, *m_sum1 = nullptr, *m_sum2 = nullptr;
    QComboBox *m_type = nullptr, *m_state = nullptr, *m_shopGroup = nullptr, *m_whereIs = nullptr, *m_bank = nullptr, *m_account = nullptr;
    QDateEdit *m_issue1 = nullptr, *m_issue2 = nullptr, *m_expiry1 = nullptr, *m_expiry2 = nullptr, *m_payment1 = nullptr, *m_payment2 = nullptr;
    Side m_issuer, m_taker;
    DataGrid *m_grid = nullptr;
    QLabel *m_count = nullptr;
    QList<QWidget *> m_resultItems;
    std::unique_ptr<ServerModeModel> m_model;
    bool m_layoutRestored = false;
};

} // namespace kovira
