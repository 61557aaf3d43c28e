#pragma once

// The logic of the users list and the user card, without widgets: the card's row, its
// store with the checks and messages in order, delete, copies, rights tree and parameters.
// Every write goes through a procedure that checks the acting user again.

#include "database/Procedure.h"

#include <QByteArray>
#include <QString>

namespace kovira {

class Database;

// The card's fields as typed. Password and secret code start empty: empty keeps the stored.
struct UserCard {
    qint64 id = 0; // 0: a new user
    QString username, password, secretpass;
    qint64 groupId = 2; // a new user gets group 2
    qint64 shopId = 0;
    bool active = true;
    QString lastname, firstname, address, city, zipcode, district, phone1, cellphone, fax, email;
    QString lastNewId, info;
    QByteArray image;
    QString shops2See, shops2SeeReports, hiddenDataFields;
    bool hasStoredPassword = false;

    // From a SelectUser row.
    static UserCard fromRow(const ResultSet &rows, int row);
};

class UserAdmin {
public:
    enum StoreCode { Stored = 1, NoName = 2, NameTaken = 3, NoPassword = 4, NoGroup = 5, NoShop = 6, NotAllowed = 7,
                     BadShopList = 8, BadNewId = 9, TooLong = 10 };
    enum DeleteCode { Deleted = 1, Deactivated = 2, DeleteNotAllowed = 3 };

    UserAdmin(Database &db, qint64 actingUser, qint64 company, int programId = 1);

    // SelectUser: @Search_Type 1 (the list; empty text: all) and 0 (one user).
    ResultSet list(const QString &search = {}) const;
    ResultSet user(qint64 id) const;

    // StoreUser; on success card.id is the stored row and the password fields are cleared.
    int store(UserCard &card) const;
    static QString storeMessage(int code);

    int deleteUser(qint64 id) const;
    static QString deleteMessage(int code); // empty for codes that say nothing

    int copyRights(qint64 to, qint64 from) const;
    int copyParameters(qint64 to, qint64 from) const;
    int setRight(qint64 user, qint64 rightId, bool value) const;
    ResultSet rightsTree(qint64 user) const;
    int completeRights(qint64 user) const;

    // Per-user parameters of the edition, joined to the catalogue for title and description.
    ResultSet parameters(qint64 user) const;
    int storeParameter(qint64 parameterRowId, const QString &v1, const QString &v2, const QString &v3) const;
    // "Επαναφορά Παραμέτρων" of the card (0: completion of the one user).
    int updateParameters(qint64 user) const;
    // Restores every user's initial parameters (the list's "Επαναφορά Παραμέτρων").
    int restoreAllParameters() const;
    // Deletes and rebuilds the parameters of one user (0: every user of the company).
    int deleteParameters(qint64 user) const;
    int deleteFormSizes(qint64 user) const;

    qint64 actingUser() const { return m_acting; }
    qint64 company() const { return m_company; }

private:
    Database &m_db;
    qint64 m_acting;
    qint64 m_company;
    int m_program;
};

// The catalogue of right items (`TSecurity_Rights_form`): read by anyone, written only
// through procedures that check the acting user's administration right.
class RightsCatalogue {
public:
    enum Code { Refused = 0, Stored = 1, NotAllowed = 3 };
    RightsCatalogue(Database &db, qint64 actingUser) : m_db(db), m_acting(actingUser) {}
    ResultSet list() const;
    // A new item titled "Νέο δικαίωμα"; its id in *id.
    int add(qint64 *id = nullptr) const;
    int rename(qint64 id, const QString &title) const;
    // The item and every grant of it.
    int remove(qint64 id) const;
    static QString message(int code); // empty for Stored

private:
    Database &m_db;
    qint64 m_acting;
};

// The user groups of the company (`TUsersGroups_form`): every write stamps the company.
class UserGroups {
public:
    UserGroups(Database &db, qint64 company) : m_db(db), m_company(company) {}
    ResultSet list() const;
    qint64 add(const QString &title) const;
    bool rename(qint64 id, const QString &title) const;
    // False when the group is another company's; a DbError when users still use it.
    bool remove(qint64 id) const;

private:
    Database &m_db;
    qint64 m_company;
};

} // namespace kovira
