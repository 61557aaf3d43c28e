#pragma once

// The label windows: the product label queue (TLabels_Form) and the customer address-label
// queue (TCustomersLabels_Form), one window over the two configurations of LabelQueue. Any
// window that wants labels creates one through the form registry, calls `addLabels` (or
// `addLabel`) and it shows the shop's queue.
#include "core/ui/frame/ModuleForm.h"
#include "documents/model/labels/LabelQueue.h"

#include <functional>
#include <memory>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace kovira {

class DataGrid;
class GridTableModel;

class LabelQueueForm : public ModuleForm {
    Q_OBJECT
public:
    LabelQueueForm(labels::QueueKind kind, Database *db, Session *session, QWidget *parent);
    ~LabelQueueForm() override;

    labels::LabelQueue *queue() const { return m_queue.get(); }
    DataGrid *grid() const { return m_grid; }
    GridTableModel *model() const { return m_model; }

    // The hand-over of the windows that send items: rows with their numbers of labels, then
    // the queue shown again. Return the rows queued.
    Q_INVOKABLE int addLabel(qint64 id, int quantity);
    Q_INVOKABLE int addLabels(const QString &xmlIdsWithQuantities);

    void refresh();
    void searchEntered();
    // "Εισαγωγή Αγορών" (2) and "Εισαγωγή Πωλήσεων" (1).
    void importDocument(int partyType);
    void store();
    void deleteSelected();
    void deleteAll();
    // The print with the blanks typed: false when refused (said) or nothing to print.
    bool print();
    void chooseListedLayout();
    void design();
    QMenu *rowMenu();

    // The lookups and the sheet's output, replaceable by tests.
    std::function<qint64(const QString &text)> pickItem;
    std::function<qint64(int partyType, const QDate &from, const QDate &to)> pickDocument;
    std::function<void(report::ReportDocument &doc)> showSheet;
    std::function<void(qint64 id)> openItem;

    QLineEdit *Search_txt = nullptr, *cxMaskEdit1 = nullptr;
    QDateEdit *TransactionDate1 = nullptr, *TransactionDate2 = nullptr;
    QListWidget *FileListBox1 = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void build();
    QToolButton *tool(QLayout *into, const char *name, const QString &text);
    QPushButton *button(QLayout *into, const char *name, const QString &text);
    void tell(const QString &text, const QString &icon = QStringLiteral("Attention"));
    bool ask(const QString &text);
    QList<qint64> selectedKeys() const;
    void fillLayoutList();
    void onCellEdited(int row, const QString &field, const QVariant &value);

    Database *m_db = nullptr;
    Session *m_session = nullptr;
    labels::QueueKind m_kind;
    std::unique_ptr<labels::LabelQueue> m_queue;
    GridTableModel *m_model = nullptr;
    DataGrid *m_grid = nullptr;
    QLabel *m_layoutLabel = nullptr;
    QAction *m_sameModel = nullptr;
};

class TLabels_Form : public LabelQueueForm {
    Q_OBJECT
public:
    explicit TLabels_Form(QWidget *parent = nullptr);
    TLabels_Form(Database &db, Session &session, QWidget *parent = nullptr);
};

class TCustomersLabels_Form : public LabelQueueForm {
    Q_OBJECT
public:
    explicit TCustomersLabels_Form(QWidget *parent = nullptr);
    TCustomersLabels_Form(Database &db, Session &session, QWidget *parent = nullptr);
};

} // namespace kovira
