/*
 * Opens the modal pickers in which a user chooses a manufacturer type, a category linked to that
 * type, or a set of its additional values, and hands back the chosen ids. Each Dialog method
 * supplies the title, the size and, for the first two, the field to read, then passes on to a Show
 * method that loads the data, runs the form and reads the answer. An exception on the way becomes
 * a system error message and a result of 0, or an empty string for the additional values.
 */
#include "core/model/grid/IdLists.h"
#include "core/ui/grid/GridSelection.h"
#include "core/pick/ui/Lookups.h"
#include "core/pick/ui/Pick.h"
#include "core/model/session/Session.h"
#include "core/pick/model/PickKinds.h"
#include "optics/ui/LensPickers.h"
#include "database/Database.h"

#include <QHeaderView>

namespace kovira {

MainLookups::MainLookups(Database &db, const Session &session) : m_db(db), m_session(session) {}

MainLookups::~MainLookups() = default;

namespace {

void frameAsToolWindow(QDialog *form, const QString &title, int width, int height)
{
    form->setWindowFlags(Qt::Tool | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);
    form->setModal(true);
    form->setWindowTitle(title);
    form->resize(width, height);
}

} // namespace

int MainLookups::ManufacturersDialog(int Man_Types)
{
    try {
        return ShowManufacturerTypeSelect(QStringLiteral("Επιλογή Τύπου Κατασκευαστή"), 700, 400, QStringLiteral("ManufacturerType_id"),
                                          m_session.Company_ID, Man_Types);
    } catch (const std::exception &) {
        ShowPickMessage(PickText::SystemError);
        return 0;
    }
}

int MainLookups::ShowManufacturerTypeSelect(const QString &title, int width, int height, const QString &field, int company, int types)
{
    // The form is created once and reused by later calls, so company, types and data are set again
    // each time before exec; otherwise it would open with those of the call before.
    if (!m_typeForm)
        m_typeForm = std::make_unique<TSelectManufacturerType_Form>(m_db);
    TSelectManufacturerType_Form *f = m_typeForm.get();
    frameAsToolWindow(f, title, width, height);
    f->grid()->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f->MyCompany = company;
    f->MyTypes = types;
    f->PrepareData();
    f->ClearChoices();
    f->exec();
    return f->isTypeListOpen() ? f->currentValue(field) : 0;
}

int MainLookups::GlsCategoriesDialog(int ManType_id)
{
    try {
        return ShowGlsCategoriesConnectSelect(QStringLiteral("Επιλογή Κατηγορίας Τύπου Κατασκευαστή"), 270, 400,
                                              QStringLiteral("GlCategoryConnect_GlCategory_id"), ManType_id);
    } catch (const std::exception &) {
        ShowPickMessage(PickText::SystemError);
        return 0;
    }
}

int MainLookups::ShowGlsCategoriesConnectSelect(const QString &title, int width, int height, const QString &field, int manTypeId)
{
    TSelectGlsCategoriesConnect_Form f(m_db);
    f.User_id = m_session.User_ID;
    f.ManufacturerType_id = manTypeId;
    f.loadLinks();
    // With no linked category there is nothing to choose: the dialog is not shown and the caller
    // gets 0, as for a pick without a result.
    if (f.links()->rowCount() == 0)
        return 0;
    frameAsToolWindow(&f, title, width, height);
    f.grid()->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.ManufacturerType_id = manTypeId;
    f.exec();
    // A negative row means that no row has the focus, so there is no field to read.
    const int row = f.grid()->focusedRow();
    if (!f.isListOpen() || row < 0)
        return 0;
    return f.links()->value(row, f.links()->columnIndex(field)).toInt();
}

QString MainLookups::GlsAddsDialog(int ManType_id)
{
    try {
        return ShowGlsAddsConnectSelect(QStringLiteral("Επιλογή πρόσθετων αξιών Τύπου Κατασκευαστή"), 380, 480, ManType_id);
    } catch (const std::exception &) {
        ShowPickMessage(PickText::SystemError);
        return {};
    }
}

QString MainLookups::ShowGlsAddsConnectSelect(const QString &title, int width, int height, int manTypeId)
{
    TSelectGlsAddsConnect_Form f(m_db);
    f.User_id = m_session.User_ID;
    f.ManufacturerType_id = manTypeId;
    f.loadLinks();
    if (f.links()->rowCount() == 0)
        return QStringLiteral("0");
    frameAsToolWindow(&f, title, width, height);
    f.grid()->view()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    f.ManufacturerType_id = manTypeId;
    f.exec();
    // The text 0 stands for no choice here, while an empty string comes from GlsAddsDialog after
    // an exception; callers can tell the two apart.
    if (!f.isListOpen())
        return QStringLiteral("0");
    QString list;
    SelectedIdsAsList(f.grid(), QStringLiteral("GlAddConnect_GlAdd_id"), list);
    return list;
}

} // namespace kovira
