/*
 * Shows a shop's availability options in an editable grid, counts the company's products under
 * each option, and guards the delete. The table, columns, SQL and texts are handed to the base
 * list form as data, and the class adds a refresh button, a pop-up menu and the handling of the
 * delete result. The constructor without a database takes the main connection and the current
 * session, delegates to the other one, and then adds the synchronisation offered on close.
 */
#include "eshop/ui/ROvud_ProductsAvailabilities_form.h"

#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/ui/frame/ButtonBar.h"
#include "core/ui/frame/FormRegistry.h"
#include "core/ui/grid/DataGrid.h"
#include "eshop/model/CaptionPages.h"
#include "eshop/ui/Rovud_Update_form.h"
#include "services/model/web/UrlOpener.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QPushButton>

namespace kovira {

using namespace reference;

namespace {

const QString kCaption = QStringLiteral(" Kovira - Διαθεσιμότητες");

GridColumn col(const char *field, const char *caption, ColumnType type = ColumnType::Text, bool readOnly = false)
{
    // The captions are UTF-8 literals that hold Greek text, so they are converted with fromUtf8
    // rather than as Latin-1.
    GridColumn c(QString::fromUtf8(field), QString::fromUtf8(caption), type);
    c.readOnly = readOnly;
    return c;
}

// The options by their order; the products counted are the company's (none set counts
// for no option). The company is the session's number, never typed text.
TableSpec availabilitiesSpec(qint64 company)
{
    // The expression's key is the lower-case form of the Count_ofProducts column, and its subquery
    // refers to the outer table by name. A product without an availability has a null
    // product_avID, which COALESCE turns into 0.
    TableSpec s;
    s.table = QStringLiteral("ProductsAvailabilities_Ecom");
    s.key = QStringLiteral("avID");
    s.columns = {col("avID", "ΑΑ", ColumnType::Integer, true), col("avSort", "Σειρά", ColumnType::Integer),
                 col("Count_ofProducts", "Προϊόντα", ColumnType::Integer, true), col("avCode", "Κωδικός"),
                 col("avB2E", "B2E", ColumnType::Bool), col("avB2B", "B2B", ColumnType::Bool), col("avForBuy", "Για αγορές", ColumnType::Bool)};
    // The count keeps its place in the list (addExpression would append a second one).
    s.expressions.insert(QStringLiteral("count_ofproducts"), QStringLiteral("SELECT COUNT(*) FROM Products p WHERE p.product_company_id = %1 AND COALESCE(p.product_avID, 0)"
                                                    " = ProductsAvailabilities_Ecom.avID")
                                         .arg(company));
    // avID and Count_ofProducts, the two read-only columns, are left out here: the first is the
    // key and the second is computed by the subquery, so neither is a value to write.
    s.writeColumns = {QStringLiteral("avSort"), QStringLiteral("avCode"), QStringLiteral("avB2E"), QStringLiteral("avB2B"), QStringLiteral("avForBuy")};
    s.orderBy = QStringLiteral("avSort, avID");
    s.deleteProcedure = QStringLiteral("DeleteProductAvailability_Ecom");
    s.deleteKeyParam = QStringLiteral("@avID");
    return s;
}

ReferenceListForm::Texts texts()
{
    return {QStringLiteral("ROvud_ProductsAvailabilities_form"), kCaption, QStringLiteral("Διαθεσιμότητες προϊόντων Kovira e-shop / B2B"),
            QStringLiteral("Είστε σίγουρος για τη διαγραφή της επιλεγμένης διαθεσιμότητας ;"), QStringLiteral("Η διαγραφή ολοκληρώθηκε με επιτυχία."),
            QString()};
}

} // namespace

ROvud_ProductsAvailabilities_form::ROvud_ProductsAvailabilities_form(QWidget *parent)
    : ROvud_ProductsAvailabilities_form(mainDatabase(), currentSession(), parent)
{
    // Set after the delegated constructor has run. A form built with an explicit database and
    // session gets no such hook from its constructor.
    syncOnClose = [](QWidget *form, const std::function<void()> &store) {
        return Rovud_Update_form::syncOnClose(form, QStringLiteral("Kovira_Ecom_ProductsAvailabilities_btn"), store);
    };
}

ROvud_ProductsAvailabilities_form::ROvud_ProductsAvailabilities_form(Database &db, Session &session, QWidget *parent)
    : ShopListForm(db, session, availabilitiesSpec(session.Company_ID), texts(), parent)
{
    setObjectName(QStringLiteral("ROvud_ProductsAvailabilities_form"));
    setProperty("formClass", QStringLiteral("ROvud_ProductsAvailabilities_form"));
    setAttribute(Qt::WA_DeleteOnClose);
    QPushButton *refresh = m_bar->add(QStringLiteral("refresh_btn"), QStringLiteral("Ανανέωση"));
    connect(refresh, &QPushButton::clicked, this, &ReferenceListForm::reload);
    popupOnRightButton();
    resize(760, 480);
    reload();
}

void ROvud_ProductsAvailabilities_form::afterDelete(int result)
{
    // The base class handles the result first. A result of -1 means that products are still linked
    // to the option, so the user is told to change them; the list is reloaded whatever the result
    // was.
    ReferenceListForm::afterDelete(result);
    if (result == -1)
        ShowMessageBox(m_texts.caption, QStringLiteral("Η διαγραφή δεν μπορεί να ολοκληρωθεί γιατί υπάρχουν προϊόντα συνδεδεμένα."),
                       QStringLiteral("Παρακαλώ αλλάξετε τους διαθεσιμότητα ;"), false, false, true, QStringLiteral("Error"));
    reload();
}

QMenu *ROvud_ProductsAvailabilities_form::popup()
{
    if (!focusedStored())
        return nullptr;
    if (!m_menu)
        m_menu = new QMenu(this);
    // One menu is kept for the form's life and refilled on each call; clear() also deletes the old
    // actions that the menu owns, so entries do not pile up.
    m_menu->clear();
    for (const eshop::CaptionField &f : eshop::availabilityCaptionPages().fields) {
        QAction *a = m_menu->addAction(f.caption);
        a->setObjectName(f.action);
        // The field is copied into the handler, because the loop's reference is gone by the time
        // the entry is clicked.
        connect(a, &QAction::triggered, this, [this, field = f.field] { openCaptionPage(field); });
    }
    return m_menu;
}

void ROvud_ProductsAvailabilities_form::openCaptionPage(const QString &field) { openPage(eshop::availabilityCaptionPages(), field); }

KOVIRA_REGISTER_FORM(ROvud_ProductsAvailabilities_form);

} // namespace kovira
