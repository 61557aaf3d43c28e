/*
 * Ties each print action of a list window to a maker of its settings and builds the document from
 * them; preview and PDF both go through listDocument.
 */
#include "reports/ui/ListReportForm.h"

#include "core/model/session/Session.h"
#include "reports/ui/ReportPrinter.h"

#include <QAction>
#include <QDate>

namespace kovira {

void ListReportForm::printAs(QAction *action, std::function<report::ListPrint()> make)
{
    const int which = int(m_prints.size());
    m_prints << std::move(make);
    // The action keeps only the index, and the maker runs anew at each click.
    connect(action, &QAction::triggered, this, [this, which] {
        QString error;
        auto doc = listDocument(which, &error);
        if (!doc)
            tell(error);
        else
            report::showPreview(*doc, this);
    });
}

std::unique_ptr<report::ReportDocument> ListReportForm::listDocument(int which, QString *error)
{
    if (which < 0 || which >= m_prints.size()) {
        if (error)
            *error = QString::fromUtf8("Η εκτύπωση δεν είναι διαθέσιμη.");
        return nullptr;
    }
    const report::ListPrint print = m_prints.at(which)();
    // A print that brings its own rows uses those, otherwise the window's results; the local print
    // keeps such rows alive during the call.
    return report::listDocument(print.rows ? *print.rows : results(), print, {m_session.Company_Name, QString(), QDate::currentDate()}, error);
}

bool ListReportForm::printToPdf(const QString &path, QString *error, int which)
{
    auto doc = listDocument(which, error);
    return doc && doc->exportPdf(path, error);
}

} // namespace kovira
