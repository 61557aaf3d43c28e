#pragma once

#include "reference/ui/tables/GroupForms.h"

class QLabel;

namespace kovira {

// " Συμφωνίες Ομάδων Πελατών για επιλεγμένο προϊόν": the product-level agreement rows of
// one product, each open form with its own product; the groups are the session company's.
class TcustomersGroupsAgreementsForProduct_form : public GroupRulesForm {
    Q_OBJECT
public:
    explicit TcustomersGroupsAgreementsForProduct_form(QWidget *parent = nullptr);
    TcustomersGroupsAgreementsForProduct_form(Database &db, Session &session, QWidget *parent = nullptr);

    // The opening protocol: the product, then its code and title for the header.
    void Set_Product_id(qint64 id);
    void Set_Product_Code(const QString &code);
    void Set_Product_Title(const QString &title);
    qint64 Get_Product_id() const { return m_productId; }
    QLabel *productLabel() const { return m_productLabel; }

protected:
    // No rows are added before a product is set.
    void updateButtons() override;

private:
    void setDefaults();
    void updateLabel();

    qint64 m_productId = 0;
    QString m_code, m_title;
    QLabel *m_productLabel = nullptr;
};

} // namespace kovira
