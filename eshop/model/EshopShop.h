#pragma once

// What every web-shop window shares: who acts, how it asks and tells, and the opening of
// the shop's database with the check that the shop belongs to the acting user's company.
#include <QString>

#include <functional>

namespace kovira {
class Database;
}

namespace kovira::eshop {

namespace texts {
inline const QString NoConnection = QStringLiteral("Η σύνδεση με τον Vorlane Server δεν ολοκληρώθηκε,\nΠαρακαλώ ελέγξτε τις παραμέτρους και προσπαθήστε ξανά.");
inline const QString OtherCompany = QStringLiteral("Το e-shop ανήκει σε άλλη εταιρεία.\nΔεν εκτελέστηκε καμία ενέργεια.");
inline const QString NoCompany = QStringLiteral("Δεν έχει οριστεί σε ποια εταιρεία ανήκει το e-shop.\nΔεν εκτελέστηκε καμία ενέργεια.");
} // namespace texts

struct Who {
    qint64 user = 0;
    qint64 company = 0;
};

struct Prompts {
    std::function<void(const QString &text)> say;
    std::function<bool(const QString &text)> ask; // Yes / No; true on Yes
};

// The shop's database as a window reaches it.
class ShopAccess {
public:
    ShopAccess(Database &main, Who who, std::function<Database *()> connectShop, Prompts prompts);

    Database &main() const { return m_main; }
    const Who &who() const { return m_who; }
    const Prompts &prompts() const { return m_prompts; }
    void say(const QString &text) const;
    bool ask(const QString &text) const;

    // The shop's connection, or null with the connection message said.
    Database *connect() const;
    // The connection when the shop is the acting user's company's; null with the message
    // said otherwise (no connection, another company's shop, no company set).
    Database *ownShop() const;

private:
    Database &m_main;
    Who m_who;
    std::function<Database *()> m_connect;
    Prompts m_prompts;
};

} // namespace kovira::eshop
