#pragma once

#include "finance/ui/HeaderManagerForm.h"

class QComboBox;
class QMenu;

namespace kovira {

class TBuysCostFolder_Create_Form;

// The folders list: the company's import cost folders by code, days and storage; each row
// opens in the folder window to view or change, or is deleted while open.
class TBuysCostFolder_View_form : public HeaderManagerForm {
    Q_OBJECT
public:
    explicit TBuysCostFolder_View_form(QWidget *parent = nullptr);
    TBuysCostFolder_View_form(Database &db, Session &session, QWidget *parent = nullptr);



public Q_SLOTS:
    TBuysCostFolder_Create_Form *newFolder();
    TBuysCostFolder_Create_Form *showFolder();
    TBuysCostFolder_Create_Form *editFolder();
    void deleteFolder();

protected:
    QString procedureName() const override { return QStringLiteral("CostsFolders_List"); }
    void resetOwn() override;

private:
    TBuysCostFolder_Create_Form *openFolder(qint64 id, bool view);

};

} // namespace kovira
