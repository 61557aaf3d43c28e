#pragma once

// A manager of the document headers of one code family (ledger entries, cost folders): the
// code filter, the period from today, one storage, the row menu (new, view, change, delete)
// and the four parameters of its list procedure.
#include "core/ui/frame/ReportForm.h"

#include <functional>

class QComboBox;
class QMenu;

namespace kovira {

class HeaderManagerForm : public ReportForm {
public:
    QComboBox *voucherCodeBox() const { return m_code; }
    Params parameters() const override;
    // Yes/No questions (the message box unless a test replaces it).
    std::function<bool(const QString &question)> ask;

protected:
    struct RowAction {
        QString text;
        const char *objectName;
        std::function<void()> run;
    };
    // `actions` in the menu's order; the second one (view) also answers a double click.
    HeaderManagerForm(Database &db, Session &session, Texts texts, QList<GridColumn> columns, int family, const QString &codeObject,
                      const QString &gridObject, const QList<RowAction> &actions, QWidget *parent);
    // The id of the focused row (its first column), 0 without one.
    qint64 focusedId() const;

    QComboBox *m_code = nullptr;
    QMenu *m_rowMenu = nullptr;
};

} // namespace kovira
