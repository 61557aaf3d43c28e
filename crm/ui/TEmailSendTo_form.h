#pragma once

// " Απεσταλμένα Email": the session company's sent-mail log, of one year (the year box) or
// of one document (opened by the document browser or the order board, without the year box).

#include "core/ui/frame/ModuleForm.h"

class QComboBox;
class QLabel;

namespace kovira {

class DataGrid;
class Database;
class GridTableModel;
class Session;

class TEmailSendTo_form : public ModuleForm {
    Q_OBJECT
    // Read before the window is shown (the order board's way of asking for one document).
    Q_PROPERTY(qint64 EmailSendTo_Voucher_StaticID READ voucherStaticId WRITE setVoucherStaticId)
    Q_PROPERTY(bool HideYearFilter READ hideYearFilter WRITE setHideYearFilter)
public:
    explicit TEmailSendTo_form(QWidget *parent = nullptr);
    TEmailSendTo_form(Database &db, Session &session, QWidget *parent = nullptr);

    qint64 voucherStaticId() const { return m_voucher; }
    void setVoucherStaticId(qint64 id) { m_voucher = id; }
    bool hideYearFilter() const { return m_hideYear; }
    void setHideYearFilter(bool hide);

    DataGrid *grid() const { return m_grid; }
    QComboBox *yearBox() const { return m_year; }

public slots:
    // The browser's way: the rows of this document at once, without the year box.
    void openForVoucher(qint64 voucherStaticId);
    void refresh();
    void editTemplate();

protected:
    void showEvent(QShowEvent *e) override;

private:
    void fillYears();

    Database &m_db;
    Session &m_session;
    qint64 m_voucher = 0;
    bool m_hideYear = false;
    bool m_shown = false;
    QString m_listedYear; // the year text the list was last asked for
    QComboBox *m_year = nullptr;
    QLabel *m_yearLabel = nullptr;
    DataGrid *m_grid = nullptr;
    GridTableModel *m_model = nullptr;
};

} // namespace kovira
