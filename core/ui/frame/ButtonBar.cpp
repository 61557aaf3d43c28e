#include "core/ui/frame/ButtonBar.h"

#include "core/model/rights/Rights.h"
#include "core/ui/grid/GridServices.h"

#include <QPushButton>

namespace kovira {

QPushButton *namedButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// The buttons get their parent when the bar joins the form's layout, in the bar's order,
// so the tab order follows the bar and "Κλείσιμο" comes last.
ButtonBar::ButtonBar(QWidget *form, Close close, const QString &closeText) : m_form(form)
{
    if (close == Close::None)
        return;
    addStretch();
    m_close = namedButton(nullptr, QStringLiteral("close_btn"), closeText);
    addWidget(m_close);
    QObject::connect(m_close, &QPushButton::clicked, form, &QWidget::close);
}

QPushButton *ButtonBar::add(const QString &name, const QString &text)
{
    QPushButton *b = namedButton(nullptr, name, text);
    // The commands stay together before the stretch that keeps "Κλείσιμο" apart.
    insertWidget(m_commands++, b);
    return b;
}

QPushButton *ButtonBar::addNew(const QString &name, const QString &text) { return m_new = add(name, text); }

QPushButton *ButtonBar::addDelete(const QString &name, const QString &text) { return m_delete = add(name, text); }

QPushButton *ButtonBar::addStore(const QString &name, const QString &text) { return m_store = add(name, text); }

QPushButton *ButtonBar::addExport(const QString &name, DataGrid *grid, const QString &text)
{
    QPushButton *b = add(name, text);
    QObject::connect(b, &QPushButton::clicked, m_form, [grid] { ExportGridToExcel(grid); });
    return b;
}

void ButtonBar::enableByRights(const FormRights &rights, bool offline, bool hasRows) const
{
    if (m_new)
        m_new->setEnabled(FormRights::commandEnabled(true, rights.Security_New, offline, true));
    if (m_delete)
        m_delete->setEnabled(FormRights::commandEnabled(hasRows, rights.Security_Delete, offline, true));
    if (m_store)
        m_store->setEnabled(FormRights::commandEnabled(true, rights.Security_Store, offline, true));
}

} // namespace kovira
