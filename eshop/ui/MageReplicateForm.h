#pragma once

// " Magento Replicate": the master's attributes taken into replication, the slaves' sets and
// attributes mapped to the master's by hand or by "Auto Sync", and the copy of the products'
// details to the slaves. The work is eshop::MageReplication's.
#include "core/ui/frame/ModuleForm.h"
#include "eshop/model/MageReplicate.h"

class QComboBox;
class QLabel;
class QTabWidget;
class QTableWidget;

namespace kovira {

class Database;

class TMageAttributesReplicate_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TMageAttributesReplicate_form(QWidget *parent = nullptr);
    TMageAttributesReplicate_form(Database &db, eshop::Who who, eshop::Prompts prompts, QWidget *parent = nullptr);

    QTabWidget *tabs() const { return m_tabs; }
    QLabel *masterLabel() const { return m_master; }
    QTableWidget *masterTable() const { return m_masterTable; }
    QTableWidget *setsTable() const { return m_setsTable; }
    QTableWidget *attributesTable() const { return m_attrTable; }
    QComboBox *setsSlave() const { return m_setsSlave; }
    QComboBox *attributesSlave() const { return m_attrSlave; }

    void reload();
    void autoSyncSets();
    void autoSyncAttributes();
    void syncProducts();

private:
    void build();
    void readMaster();
    void readSets();
    void readAttributes();
    qint64 chosen(QComboBox *box) const;

    Database &m_db;
    eshop::Prompts m_prompts;
    eshop::MageReplication m_replication;
    QTabWidget *m_tabs = nullptr;
    QLabel *m_master = nullptr;
    QTableWidget *m_masterTable = nullptr, *m_setsTable = nullptr, *m_attrTable = nullptr;
    QComboBox *m_setsSlave = nullptr, *m_attrSlave = nullptr;
    bool m_filling = false;
};

} // namespace kovira
