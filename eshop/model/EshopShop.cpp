/*
 * Hands out the shop's connection and the prompts: connect turns a failed or missing connection
 * into a message and null, and ownShop adds the company check on top, so a caller only tests for
 * null.
 */
#include "eshop/model/EshopShop.h"

#include "database/DbError.h"
#include "eshop/procedures/ShopTables.h"

namespace kovira::eshop {

ShopAccess::ShopAccess(Database &main, Who who, std::function<Database *()> connectShop, Prompts prompts)
    : m_main(main), m_who(who), m_connect(std::move(connectShop)), m_prompts(std::move(prompts))
{
}

void ShopAccess::say(const QString &text) const
{
    if (m_prompts.say)
        m_prompts.say(text);
}

// With no ask callback the answer counts as No, so nothing that needs consent goes ahead.
bool ShopAccess::ask(const QString &text) const { return m_prompts.ask && m_prompts.ask(text); }

Database *ShopAccess::connect() const
{
    Database *shop = nullptr;
    try {
        shop = m_connect ? m_connect() : nullptr;
    } catch (const DbError &) {
        shop = nullptr;
    }
    if (!shop)
        say(texts::NoConnection);
    return shop;
}

Database *ShopAccess::ownShop() const
{
    Database *shop = connect();
    if (!shop)
        return nullptr;
    qint64 company = 0;
    try {
        // The procedure's return value is the company id itself; 0 or less means none is set.
        company = proc::Ecom_ShopCompany(*shop).returnValue;
    } catch (const DbError &) {
        say(texts::NoConnection);
        return nullptr;
    }
    if (company <= 0) {
        say(texts::NoCompany);
        return nullptr;
    }
    if (company != m_who.company) {
        say(texts::OtherCompany);
        return nullptr;
    }
    return shop;
}

} // namespace kovira::eshop
