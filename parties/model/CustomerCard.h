#pragma once

#include "core/model/rights/Rights.h"
#include "parties/procedures/PartyKind.h"

#include <QString>
#include <QStringList>
#include <QList>
#include <QVariantMap>

#include <functional>
#include <utility>

namespace kovira {
class Database;
class Session;
} // namespace kovira

namespace kovira::parties {

class PartyChildList;

// A message of the card as the message box shows it.
struct CardMessage {
    QString caption;
    QString bigText;
    QString smallText;
    bool isEmpty() const { return bigText.isEmpty(); }
};

// The message of a StoreCustomer outcome for a party type (empty for success). The card's
// caption heads the tax-number refusals; the other checks have the kind's check caption.
CardMessage storeRefusalMessage(int outcome, const QString &field, int customerType);

// " Διαχείριση Πελατών" / " Διαχείριση Προμηθευτών"
QString partyCardCaption(int customerType);

// The record and life cycle of a customer (or supplier) card, without widgets: load,
// new, code button, store with its checks, cancel, delete, refresh. The form shows it.
class CustomerCard {
public:
    enum class State { Closed, Browsing, Inserting, Editing };

    CustomerCard(Database &db, Session &session, int customerType = 1);

    // Parameters of the user (SelectParameter); tests and the form may set them directly.
    struct Parameters {
        qint64 CodeForNewParty = 0; // CodeForNewCustomer or CodeForNewSupplier, by the kind
        bool UseOnlyGeneratedCodes = false;
        QVariant DefaultCountry_id;
        QString DefaultCity_title;
        QVariant DefaultVatstate_ID;
    };
    void loadParameters();
    Parameters &parameters() { return m_params; }
    // Value1 of one of the user's parameters.
    QVariant userParameter(const QString &code) const;
    // The document types (id, description) of `type` whose codes the user parameter lists
    // (comma-separated), by display order: the company's, not barred for the user, with a
    // shortcut, as the document browser offers them. The order tasks preset these.
    QList<std::pair<qint64, QString>> listedVoucherCodes(const QString &parameter, int type) const;

    // Rights of the form key; the form calls it once at show and shows its pages by them.
    void loadRights();
    FormRights &rights() { return m_rights; }
    bool canNew() const;
    bool canDelete() const;
    bool canStore() const;

    State state() const { return m_state; }
    int customerType() const { return m_type; }
    const PartyKind &kind() const { return partyKind(m_type); }
    // The card's branches and contacts: their pending rows are stored with the record, in
    // its transaction (a store without record changes stores only them).
    void setChildLists(PartyChildList *branches, PartyChildList *contacts)
    {
        m_branches = branches;
        m_contacts = contacts;
    }
    // PostgreSQL reports column names in lower case: looked up without case, like value().
    qint64 customerId() const { return value(QStringLiteral("Customer_id")).toLongLong(); }
    bool hasRecord() const { return m_state != State::Closed && !m_record.isEmpty(); }

    // The record's columns (keys as SelectCustomer returns them, compared without case).
    QVariant value(const QString &column) const;
    // Changing a value starts an edit of a browsed record.
    void setValue(const QString &column, const QVariant &value);
    const QVariantMap &record() const { return m_record; }

    // Opens one party by id (SelectCustomer mode 0); false when it is not returned.
    bool load(qint64 id);
    // A new record with the defaults and the provisional code.
    void addNew();
    // The code button: the next code of the typed prefix; false without an open record.
    bool codeButton();
    // Store in one transaction, with the pending branch and contact rows. An empty message
    // means stored; the child lists are then read again.
    CardMessage store();
    // Drops the changes of an edit or of a new record.
    void cancel();
    // Delete (after the caller's confirmation): the DeleteCustomer return value.
    int remove();
    // Reloads the current record, or the empty card.
    void refresh();

    // The tax-number warning on leaving the editor ("" when none is due).
    QString afmWarning(const QString &afm) const;

    // Fills the record from an accepted registry reply (LookupAfmAtGsis layout): name,
    // address, tax office and the first activity's profession. A tax office or profession
    // not known yet is registered when `askCreate` (given the question) says yes.
    // Nothing is stored; the user stores the card.
    void applyRegistry(const QStringList &reply, const std::function<bool(const QString &)> &askCreate);
    // The notice shown instead of a lookup when the registry is not configured.
    static QString registryNotConfiguredText();
    // "code\ndescription" of a reply whose error record is filled, else "".
    static QString registryErrorText(const QStringList &reply);

    // Header texts: "[code]" and "surname first name".
    QString codeLabel() const;
    QString titleLabel() const;
    // The header while no party is open.
    QString noPartyLabel() const;
    // The reminder shown when the record is read; empty for none or when the kind shows none.
    QString reminderText() const;

    QString oldCode;
    QString oldAFM;
    bool Has_clicked = false;
    QString Temporary_Return_Code;
    QString GLOBAL_Search_txt;

private:
    QString returnCode(qint64 codeId, const QString &prefix);

    CardMessage storeChildrenOnly();
    void reloadChildren();

    Database &m_db;
    Session &m_session;
    int m_type;
    PartyChildList *m_branches = nullptr;
    PartyChildList *m_contacts = nullptr;
    Parameters m_params;
    FormRights m_rights;
    State m_state = State::Closed;
    QVariantMap m_record;
    QVariantMap m_loaded;
};

// The rows a pick dialog shows.
struct ResultSetView {
    QStringList columns;
    QList<QVariantList> rows;
};

// The main window's customer lookup: the text through SelectCustomer; exactly one match
// returns its id at once, several go to `pick` (returns the chosen id, or 0 when
// cancelled), none gives 0.
qint64 FindCustomerBySearch(Database &db, const Session &session, const QString &text, int customerType,
                            const std::function<qint64(const ResultSetView &)> &pick);

} // namespace kovira::parties
