#pragma once

// The recalculation window: the records flagged for recalculation (products and customers)
// computed again from their movements, one record at a time with a progress bar, after the
// movements left without their document are cleared.
#include "core/ui/frame/ModuleForm.h"

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;

namespace kovira {

class Database;
class Session;

class TRecalc_form : public ModuleForm {
    Q_OBJECT
public:
    explicit TRecalc_form(QWidget *parent = nullptr);
    TRecalc_form(Database &db, const Session &session, QWidget *parent = nullptr);

    QPushButton *productsButton() const { return m_products; }
    QPushButton *customersButton() const { return m_customers; }
    QProgressBar *productsBar() const { return m_productsBar; }
    QProgressBar *customersBar() const { return m_customersBar; }
    // Messages (the platform's message box unless a test replaces it).
    std::function<void(const QString &text)> tell;

public Q_SLOTS:
    void Recalc_productsClick();
    void Recalc_CustomersClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    // One per-record run: the ids flagged, each through its two procedures.
    struct Run {
        const char *table, *idColumn, *companyColumn, *flagColumn, *recalc, *balances, *idParam, *caption;
        QPushButton *button;
        QProgressBar *bar;
    };
    void runFlagged(const Run &run);
    void showCounts();
    Run productsRun() const;
    Run customersRun() const;

    Database &m_db;
    const Session &m_session;
    QTabWidget *m_pages = nullptr;
    QPushButton *m_products = nullptr, *m_customers = nullptr;
    QProgressBar *m_productsBar = nullptr, *m_customersBar = nullptr;
};

} // namespace kovira
