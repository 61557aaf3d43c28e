/*
 * Declares two windows over the shared charge kinds: a card that enters, changes or deletes one
 * kind, and a search list built on MovementsManagerForm. The card keeps the kind it is on as a
 * field map, m_row, next to a state and a set of commands. The list supplies its base class with
 * criteria, condition, row source and key field through overrides, and its view action goes to
 * openFocused(). Both can be built on a given Database and Session.
 */
#pragma once

#include "core/model/rights/Rights.h"
#include "core/ui/frame/ModuleForm.h"
#include "finance/model/MasterCard.h"
#include "finance/ui/MovementsManager.h"

#include <QVariantMap>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class Session;

// " Διαχείριση Επιβαρύνσεων": one charge kind at a time entered, changed or deleted. The
// kinds are one list every company shares.
class Tcharges_edit_form : public ModuleForm {
    Q_OBJECT
public:
    explicit Tcharges_edit_form(QWidget *parent = nullptr);
    Tcharges_edit_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The index's opening: the card on one kind (SelectCharge by id).
    Q_INVOKABLE bool openCharge(int Charge_ID);

    // Questions and messages to the user go through these functions; as the member is public, a
    // caller can put its own in place and drive the card without dialogs.
    struct Services {
        std::function<void(const QString &)> tell;
        std::function<bool(const QString &)> ask;
        std::function<int(const QString &text)> pickCharge; // ChargesDialog
    };
    Services services;

    // These start out refused, so a card whose rights were not read grants nothing through them.
    bool Security_New = false, Security_Delete = false, Security_Store = false;
    finance::CardState state() const { return m_state; }
    finance::CardCommands commands() const { return m_commands; }
    // Gives 0 while m_row has no charge_id, since toLongLong() of a missing value is 0.
    // QVariantMap keys are case-sensitive, so the row must carry the name in lower case.
    qint64 chargeId() const { return m_row.value(QStringLiteral("charge_id")).toLongLong(); }

public Q_SLOTS:
    void add_newClick();
    void store_btnClick();
    void delete_btnClick();
    void refresh_btnClick();
    void searchEntered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void loadRights();
    void setState(finance::CardState state);
    void showRow();
    void edited();
    void boldLabels(bool on);

    // Held by reference and not owned: the database and the session must outlive the card.
    Database &m_db;
    Session &m_session;
    FormRights m_rights;
    finance::CardState m_state = finance::CardState::Empty;
    finance::CardCommands m_commands;
    QVariantMap m_row;
    bool m_filling = false;

    QTabWidget *m_pages = nullptr;
    QLabel *m_codeLbl = nullptr, *m_titleLbl = nullptr;
    QList<QLabel *> m_required;
    QLineEdit *m_search = nullptr, *m_id = nullptr, *m_title = nullptr, *m_buyGL = nullptr, *m_sellGL = nullptr, *m_buyVat = nullptr,
              *m_sellVat = nullptr;
    QComboBox *m_way = nullptr, *m_vat = nullptr;
    QCheckBox *m_tziros = nullptr;
    QPushButton *m_addNew = nullptr, *m_delete = nullptr, *m_refresh = nullptr, *m_store = nullptr;
    QAction *m_addNewBar = nullptr, *m_deleteBar = nullptr, *m_refreshBar = nullptr, *m_storeBar = nullptr;
};

// " Ευρετήριο Επιβαρύνσεων": the charge kinds by any of their fields; a row opens the card.
class TChargesAdvSearch_form : public MovementsManagerForm {
    Q_OBJECT
public:
    explicit TChargesAdvSearch_form(QWidget *parent = nullptr);
    TChargesAdvSearch_form(Database &db, Session &session, QWidget *parent = nullptr);
    QWidget *openFocused();

protected:
    void buildFilters(QWidget *page) override;
    QString readValues(criteria::Values &values) const override;
    QString condition(const criteria::Values &values, QVariantMap &binds) const override;
    ServerModeSource source(const QString &condition, const QVariantMap &binds) const override;
    QStringList shownColumns() const override;
    QString keyField() const override { return QStringLiteral("Charge_id"); }
    QString layoutSection() const override { return QStringLiteral("ChargesAdvSearchServer"); }
    // Answers true for each id without a lookup, so a kind deleted since the search still counts
    // as present here.
    bool rowExists(qint64) const override { return true; }
    void resetFilters() override;
    // This list adds no entries to the row menu.
    void fillRowMenu(QMenu *, qint64) override {}
    void viewFocused() override { openFocused(); }

private:
    void nameSearchButton(); // "Προβολή"
    QCheckBox *m_tziros = nullptr;
};

} // namespace kovira
