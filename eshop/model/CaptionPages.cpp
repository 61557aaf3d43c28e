/*
 * Describes where the shop keeps the per-language texts of categories, availabilities and specs,
 * and turns one field of one row into an edit page address. Each of the three functions returns a
 * constant description: the table, its caption table, three column names and the editable fields.
 * page() checks a request against that description and passes its values on to
 * products::editPageUrl, which builds the address.
 */
#include "eshop/model/CaptionPages.h"

#include "products/model/EshopCardLinks.h"

namespace kovira::eshop {

QUrl CaptionPages::page(const QString &editPage, qint64 id, const QString &f) const
{
    bool known = false;
    // The field has to equal a listed name exactly, case included: on the category description
    // ctcpTitle passes, while CtcpTitle or avcpTitle gives an empty address.
    for (const CaptionField &c : fields)
        known = known || c.field == f;
    if (id <= 0 || !known)
        return {};
    products::EditPageKeys k;
    k.table = table;
    k.captionsTable = captionsTable;
    k.linkIdName = linkIdName;
    k.linkIdValue = QString::number(id);
    k.fieldIdName = fieldIdName;
    k.languageIdName = languageIdName;
    k.field = f;
    return products::editPageUrl(editPage, k);
}

const CaptionPages &categoryCaptionPages()
{
    // Built on the first call and shared by all later ones, so callers may keep the reference
    // while the program runs. The initializer names no members, so the strings must follow the
    // member order of CaptionPages; two swapped strings would still compile and address the wrong
    // column.
    static const CaptionPages pages{
        QStringLiteral("ECOM_Categories"),
        QStringLiteral("ECOM_CategoriesCaptions"),
        QStringLiteral("ct_linkID"),
        QStringLiteral("ctcp_ctID"),
        QStringLiteral("ctcp_lngID"),
        {
            {QStringLiteral("Update_ctcpTitle"), QStringLiteral("web : Τίτλος"), QStringLiteral("ctcpTitle")},
            {QStringLiteral("update_ctctpDescription1"), QStringLiteral("web : Περιγραφή 1"), QStringLiteral("ctcpDescription1")},
            {QStringLiteral("Update_ctcpDescription2"), QStringLiteral("web : Περιγραφή 2"), QStringLiteral("ctcpDescription2")},
            {QStringLiteral("Update_ctcpPageUrl"), QStringLiteral("web : PageUrl"), QStringLiteral("ctcpPageUrl")},
            {QStringLiteral("Update_ctcpPageUrlTarget"), QStringLiteral("web : PageUrlTarget"), QStringLiteral("ctcpPageUrlTarget")},
            {QStringLiteral("Update_ctcpFreeField1"), QStringLiteral("web : FreeField1"), QStringLiteral("ctcpFreeField1")},
        }};
    return pages;
}

const CaptionPages &availabilityCaptionPages()
{
    static const CaptionPages pages{
        QStringLiteral("ECOM_Availabilities"),
        QStringLiteral("ECOM_AvailabilitiesCaptions"),
        QStringLiteral("av_linkID"),
        QStringLiteral("avcp_avID"),
        QStringLiteral("avcp_lngID"),
        {
            {QStringLiteral("Update_avcpTitle"), QStringLiteral("web : Τίτλος"), QStringLiteral("avcpTitle")},
            {QStringLiteral("Update_avcpSmallDescription"), QStringLiteral("web : Μικρή περιγραφή"), QStringLiteral("avcpSmallDescription")},
            {QStringLiteral("Update_avcpLargeDescription"), QStringLiteral("web : Μεγάλη Περιγραφή"), QStringLiteral("avcpLargeDescription")},
        }};
    return pages;
}

const CaptionPages &specCaptionPages()
{
    // The doubled braces hold a list with a single entry, so spcpTitle is the one field page()
    // accepts here.
    static const CaptionPages pages{QStringLiteral("ECOM_Specs"),
                                    QStringLiteral("ECOM_SpecsCaptions"),
                                    QStringLiteral("sp_linkID"),
                                    QStringLiteral("spcp_spID"),
                                    QStringLiteral("spcp_lngID"),
                                    {{QStringLiteral("Update_spTitle"), QStringLiteral("web : Τίτλος"), QStringLiteral("spcpTitle")}}};
    return pages;
}

} // namespace kovira::eshop
