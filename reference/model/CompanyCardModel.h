#pragma once

#include "reports/model/ReportGraphics.h"

#include "reference/model/ReferenceTables.h"
#include "reference/model/ScopedTable.h"

#include <QObject>
#include <QVariantMap>

namespace kovira {
class Database;
}

namespace kovira::reference {

// The company card without its widgets: the company row (only the session's company is
// ever read or changed; a new company may be created), its bank accounts and the two pools
// of one-time approval codes. The administrator code is never read back: the card knows
// only whether one is set, and a typed code is stored as a salted hash by SaveCompany.
class CompanyCardModel : public QObject {
    Q_OBJECT
public:
    enum class State { Empty, Browsing, Inserting };
    enum CodeKind { DiscountCodes = 1, EntryCodes = 2 };
    // The server's answer when the user is not an administrator.
    static constexpr int NotAllowed = 3;

    CompanyCardModel(Database &db, Scope scope, QObject *parent = nullptr);

    State state() const { return m_state; }
    qint64 companyId() const { return m_companyId; }
    // Opens a company through SelectCompany; false (and the card unchanged) when the
    // company is not the user's or does not exist.
    bool open(qint64 companyId);
    void reopen();
    // Starts a new company: empty values, Company_bonusIsActiveCalcOnValue = 1.
    void startNew();
    // Drops a new company that was not stored (the card becomes empty).
    void cancelNew();

    QVariant field(const QString &column) const { return m_values.value(column.toLower()); }
    void setField(const QString &column, const QVariant &value);
    bool isModified() const { return m_modified; }
    bool hasAdminCode() const { return m_hasAdminCode; }
    // A new administrator code (empty: the company keeps none), stored with the row.
    void setAdminCode(const QString &code);
    bool adminCodeChanged() const { return m_adminCodeChanged; }
    // The code in force, typed by a user who is not an administrator to change it.
    void setOldAdminCode(const QString &code);

    // "[" + company_id + "]" + company_name
    QString captionLine() const;

    // The two logos (company_LogoSmall, company_LogoBig), kept as the image file's bytes.
    // A logo must be a readable image of at most MaxLogoBytes and MaxLogoSide pixels a side;
    // otherwise the card keeps the logo it had and the Greek reason is returned.
    static constexpr qint64 MaxLogoBytes = report::MaxPictureBytes;
    static constexpr int MaxLogoSide = report::MaxPictureSide;
    static bool isLogoColumn(const QString &column);
    QString setLogo(const QString &column, const QByteArray &bytes);
    QString loadLogoFile(const QString &column, const QString &path);
    void clearLogo(const QString &column);
    // The reason a logo's bytes are refused, empty when they are a usable image.
    static QString logoProblem(const QByteArray &bytes);

    // Writes the company row (when changed or new), then the accounts, the discount codes
    // and the entry codes, each when changed. Returns an empty text on success, else the
    // Greek message (nothing of the failing step is kept; the typed values stay).
    QString store();
    // The reason the typed company row cannot be stored (a bonus percentage that is not a
    // number from 0 to 100, a bonus base outside its list), empty when it can.
    QString rowProblem() const;
    // Through DeleteCompany: 1 deleted, anything else refused.
    int deleteCompany();

    ScopedTable *accounts() const { return m_accounts; }
    ScopedTable *discountCodes() const { return m_discounts; }
    ScopedTable *entryCodes() const { return m_entries; }
    ScopedTable *codes(CodeKind kind) const { return kind == DiscountCodes ? m_discounts : m_entries; }
    // A new code row with a freshly drawn code; -1 when no code could be drawn.
    int addCode(CodeKind kind);
    // The delete procedure's value (1 deleted: the list is reloaded).
    int deleteCode(CodeKind kind, int row);
    int deleteAccount(int row);

    // The banks of the logged-in company (even when the card shows another company).
    LookupRows banks() const;
    LookupRows taxOffices() const;
    LookupRows users() const;

private:
    void loadDetails();

    Database &m_db;
    Scope m_scope;
    State m_state = State::Empty;
    qint64 m_companyId = 0;
    QVariantMap m_values; // lower-cased column -> value
    bool m_modified = false;
    bool m_hasAdminCode = false;
    bool m_adminCodeChanged = false;
    QString m_adminCode;
    QString m_oldAdminCode;
    ScopedTable *m_accounts;
    ScopedTable *m_discounts;
    ScopedTable *m_entries;
};

} // namespace kovira::reference
