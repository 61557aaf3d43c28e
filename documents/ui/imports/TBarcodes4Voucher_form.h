#pragma once

// The barcode dialog of the entry form: scans checked one by one into a list that survives
// a crash, boxes with a sound and labels, then the list into the document's lines.
#include "documents/model/imports/BarcodeScan.h"

#include <QDialog>

#include <memory>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace kovira {

class Database;
class Session;

// The sound through the system's player (aplay) when there is one.
class SystemBarcodeSound : public docs::BarcodeSound {
public:
    void play(const QString &file) override;
};

// The box labels on the report engine, to the default printer.
class ReportBoxLabels : public docs::BoxLabelPrinter {
public:
    void print(const QString &layoutFile, const ResultSet &labels, const QString &box, const QString &customer) override;
};

class TBarcodes4Voucher_form : public QDialog {
    Q_OBJECT
public:
    explicit TBarcodes4Voucher_form(QWidget *parent = nullptr);
    TBarcodes4Voucher_form(Database &db, Session &session, QWidget *parent = nullptr);
    ~TBarcodes4Voucher_form() override;

    void Set_lastDetailRecord2Grid(int n);
    int Get_lastDetailRecord2Grid() const;
    void Set_Voucher_CustomerName(const QString &name);
    QString Get_Voucher_CustomerName() const;
    void setScansPerBox(int n);
    // 1 applied, 2 nothing applied.
    int ShowMyModal();

    docs::BarcodeScan *scanModel() const { return m_scan.get(); }
    void setSound(docs::BarcodeSound *sound);
    void setLabelPrinter(docs::BoxLabelPrinter *printer);
    // Enter in the scan field.
    void scanTyped();
    void applyClick();

    QLineEdit *barcode_edit = nullptr;
    QPlainTextEdit *barcodes = nullptr;
    QLabel *BarcodeCheck_label = nullptr;
    QLineEdit *counter_edit = nullptr, *box_edit = nullptr;
    QLineEdit *total_edit = nullptr, *waiting_edit = nullptr, *blocked_edit = nullptr, *free_edit = nullptr, *freeWaiting_edit = nullptr;
    QButtonGroup *search_group = nullptr, *quantity_group = nullptr, *use_group = nullptr;
    QCheckBox *notify_check = nullptr;
    QSpinBox *perBox_spin = nullptr;
    QPushButton *store_btn = nullptr, *close_btn = nullptr, *print_btn = nullptr, *design_btn = nullptr;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void build();
    void syncCounters();
    void printClick();

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    std::unique_ptr<docs::BarcodeScan> m_scan;
    SystemBarcodeSound m_systemSound;
    ReportBoxLabels m_reportLabels;
    bool m_asked = false;
};

} // namespace kovira
