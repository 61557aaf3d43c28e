#pragma once

// " Μη επαρκείς ποσότητες Α Υλών": the raw materials a production document lacks in its
// storage (read again when shown).
#include <QDialog>

namespace kovira {
class Database;
class DataGrid;
class GridTableModel;
class Session;
} // namespace kovira

class TVouchersDetailsTempCheckProduction_Form : public QDialog {
    Q_OBJECT
public:
    explicit TVouchersDetailsTempCheckProduction_Form(QWidget *parent = nullptr);
    TVouchersDetailsTempCheckProduction_Form(kovira::Database &db, kovira::Session &session, QWidget *parent = nullptr);

    void Set_ShopStorage_id(qint64 storage);
    int ShowMyModal();
    int rowCount() const;
    kovira::DataGrid *grid() const { return m_grid; }

private:
    kovira::Database &m_db;
    kovira::Session &m_session;
    kovira::GridTableModel *m_model = nullptr;
    kovira::DataGrid *m_grid = nullptr;
};
