#pragma once

// The insurer master's headless side: the four states of the form, the enabling of its
// actions from the user's rights, the card with its protected credentials, the seven child
// lists with their pending rows, and every write through the insurer procedures.
#include "core/model/grid/GridModel.h"
#include "core/model/rights/Rights.h"
#include "optics/procedures/InsurersProcedures.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace kovira {
class Database;
class Session;
}

namespace kovira::optics {

namespace InsurerText {
inline const QString CheckCaption = QStringLiteral(" Έλεγχος στοιχείων ασφάλειας");
inline const QString Changed = QStringLiteral("Έχουν υπάρξει αλλαγές στον πίνακα Ασφαλιστικών και θα πρέπει να κάνετε ανανέωση για προβολή "
                                              "της νεότερης έκδοσης και για υποβολή νέων αλλαγών.");
inline const QString ConfirmDelete = QStringLiteral("Είστε σίγουρος για τη διαγραφή της ασφάλειας ;");
inline const QString Deleted = QStringLiteral("Η ασφάλεια διαγράφηκε με επιτυχία.");
inline const QString InUse = QStringLiteral("Η συγκεκριμένη ασφάλεια χρησιμοποιείται σε παραστατικά και δεν είναι δυνατή η διαγραφή της.");
inline const QString RowDeleted = QStringLiteral("Η διαγραφή της εγγραφής ολοκληρώθηκε με επιτυχία.");
inline const QString PolicyInUse = QStringLiteral("Η συγκεκριμένη πολιτική χρησιμοποιείται σε παραστατικά και δεν είναι δυνατή η διαγραφή της.");
inline const QString SubInUse = QStringLiteral("Η διαγραφή δεν είναι δυνατή, η συγκεκριμένη Υπο-Εταιρεία χρησιμοποιείται σε κάποια Πολιτική.");
inline const QString PolicyUnique = QStringLiteral("Ο Αριθμός Πολιτικής πρέπει να είναι μοναδικός ανά Ασφάλεια.");
inline const QString NoProduct = QStringLiteral("Δεν βρέθηκαν προϊόντα με αυτά τα στοιχεία.");
inline const QString Unsaved = QStringLiteral("Υπάρχουν αλλαγές της ασφάλειας που δεν έχουν αποθηκευτεί. Να χαθούν;");
} // namespace InsurerText

// A message box of the store's checks: its big and small texts.
struct InsurerMessage {
    int code = InsurerStored;
    QString big;
    QString small;
    bool ok() const { return code == InsurerStored; }
};

// The confirmation a child list's delete asks, and the message of a return value (empty:
// none). Public for the tests of every list's texts.
QString childDeleteQuestion(InsurerList list);
QString childDeleteMessage(InsurerList list, int returnValue);

// A child list whose typed cells pass the card's checks before they are kept: a refused
// value leaves the cell as it was and is told through refused().
class InsurerListModel : public GridTableModel {
    Q_OBJECT
public:
    using Check = std::function<QString(int row, const QString &field, const QVariant &value)>;
    InsurerListModel(QList<GridColumn> columns, Check check, QObject *parent = nullptr);

Q_SIGNALS:
    void refused(const QString &message);

protected:
    bool storeValue(int row, int column, const QVariant &value) override;

private:
    Check m_check;
};

class InsurersCard : public QObject {
    Q_OBJECT
public:
    enum class State { Empty, Browsing, Editing, New };
    enum Page { General = 0, ContactsPage, PoliciesPage, SubsPage, ContractsPage, BranchCodesPage, DispatchedPage };

    InsurersCard(Database &db, Session &session, QObject *parent = nullptr);
    ~InsurersCard() override;

    State state() const { return m_state; }

    // ---- Rights and enabling ----------------------------------------------------------
    void loadRights(); // Get_User_Rights_4Forms of the form
    void applyRights(const QList<RightRow> &rows);
    const FormRights &rights() const { return m_rights; }
    struct Actions {
        bool add = false, remove = false, refresh = false, store = false;
    };
    // The one enabling rule: New, Delete and Store when requested, granted and not offline;
    // Refresh when requested.
    Actions enabled(bool newRequested, bool deleteRequested, bool refreshRequested, bool storeRequested) const;
    // What the current state requests.
    Actions actions() const;
    // A type-3 row shows or hides a page; "Συμβόλαια" starts hidden.
    bool pageVisible(int page) const;
    // The child pages are usable only while a stored insurer is shown.
    bool childPagesEnabled() const { return m_state == State::Browsing || m_state == State::Editing; }

    // ---- The card -----------------------------------------------------------------------
    bool load(qint64 insurerId); // false: no such insurer (the card is then empty)
    void refresh();
    void clear();
    void beginNew();
    qint64 id() const { return m_id; }
    qint64 predictedId() const { return m_predicted; }
    QString header() const; // "[id] title", or "-" "-"
    QVariant field(const QString &column) const { return m_card.value(column); }
    void setField(const QString &column, const QVariant &value);
    bool hasUnstoredChanges() const;
    // Cancels the card's pending change (a new insurer: back to empty).
    void cancel();

    // ---- Credentials -----------------------------------------------------------------------
    bool hasStoredPassword() const { return m_hasPassword; }
    bool hasStoredSupervisorCode() const { return m_hasSupervisorCode; }
    // A typed password replaces the stored one on Store; clearing removes it.
    void setTypedPassword(const QString &password);
    void clearPassword();
    void setTypedSupervisorCode(const QString &code);
    void clearSupervisorCode();
    bool mayShowPassword() const;
    // The stored password read with this workstation's key; nothing, with the Greek reason,
    // when the user may not see it or the key cannot open it.
    std::optional<QString> revealPassword(QString *problem) const;
    // Tests and the set-up: the key file to use in place of the one kovira.ini names.
    void setKeyFile(const QString &path) { m_keyFile = path; }
    QString keyFile() const;

    // ---- Store and delete -------------------------------------------------------------------
    InsurerMessage store();
    int deleteInsurer();

    // ---- Child lists ---------------------------------------------------------------------------
    GridTableModel *list(InsurerList list) const;
    void reloadList(InsurerList list);
    // The focused policy's classes (0 or a policy not yet stored: no classes, disabled).
    void focusPolicy(int row);
    bool classesEnabled() const { return m_focusedPolicy > 0; }
    // A new row stamped with the insurer (or the focused policy); its index.
    int addRow(InsurerList list);
    // A typed cell; marks the row pending. The policy number and the contract code run
    // their checks first: an empty text is the accepted value, else the refusal.
    QString setChildValue(InsurerList list, int row, const QString &column, const QVariant &value);
    bool hasPendingRows() const;
    // Runs the list's delete procedure for a row (a row never stored just goes).
    int deleteRow(InsurerList list, int row);
    int importShops(); // rows added, -1 refused

    // The contract's product code: 0, 1 or many matches of SelectProduct4Voucher. With
    // many the chooser is asked (the product pick dialog); 0 from it keeps the typed text.
    using ProductChooser = std::function<qint64(const QString &text)>;
    void setProductChooser(ProductChooser chooser) { m_chooser = std::move(chooser); }

    // ---- Logo and agreement file ---------------------------------------------------------------
    QString setLogoFile(const QString &path); // empty on success; the old logo stays otherwise
    void clearLogo();
    // The agreement file may be opened when it is an existing regular file that is a
    // document or a picture (never a program or a script).
    static QString agreementProblem(const QString &path);
    QString openAgreement() const;

Q_SIGNALS:
    void changed();
    // A typed child cell refused, with the reason.
    void refused(const QString &message);

private:
    void readLists();
    QString policyNumberProblem(int row, const QString &number) const;
    QString contractCode(int row, const QString &typed);
    // A shop or sub-company typed by its name: the one of that name, folded.
    QString matchTitle(InsurerList list, int row, const QString &typed);
    void setRowValue(InsurerList list, int row, const QString &column, const QVariant &value);
    QVariantMap rowValues(InsurerList list, int row) const;

    Database &m_db;
    Session &m_session;
    FormRights m_rights;
    State m_state = State::Empty;
    qint64 m_id = 0;
    qint64 m_predicted = 0;
    qint64 m_version = 0;
    QVariantMap m_card;
    QVariantMap m_stored;
    bool m_hasPassword = false;
    bool m_hasSupervisorCode = false;
    int m_passwordAction = 0;
    QString m_typedPassword;
    int m_codeAction = 0;
    QString m_typedCode;
    QString m_keyFile;
    qint64 m_focusedPolicy = 0;
    QHash<int, GridTableModel *> m_lists;
    QHash<int, QSet<int>> m_pending; // list -> rows typed since the last read
    ProductChooser m_chooser;
    bool m_showPassword = false;
};

} // namespace kovira::optics
