/*
 * Loads and stores a company's parameters, hides secret values, translates the titles of rights
 * and builds the pages of the parameter wizard. Reading and writing parameters in ParameterAdmin
 * goes through the proc:: procedures, whose return values are handed on for the caller to judge.
 * Secrets are hidden twice: MaskedParameterModel masks them as a view asks for data, while
 * ParameterWizard::load() puts the mask into the page itself. The wizard stores through
 * ParameterAdmin::store(), so both share one way of writing.
 */
#include "admin/model/ParameterAdmin.h"
#include "core/procedures/SessionProcedures.h"
#include "admin/procedures/ParameterProcedures.h"

#include "database/Procedure.h"
#include "core/procedures/SecretParameters.h"

namespace kovira {

namespace ParameterSecrets {

const QStringList &codes() { return secrets::parameterCodes(); }

bool isSecret(const QString &code) { return secrets::isSecretParameter(code); }

QString mask() { return secrets::mask(); }

// `column` picks the output by its number: 2 reads "@Value2". An empty string can mean that the
// procedure did not return 1 or that the value itself is empty, and the caller cannot tell which.
QString value(Database &db, qint64 user, const QString &code, int column)
{
    const ProcResult r = proc::SelectParameterSecret(db, {.User_id = user, .Parameter_Code = code});
    return r.returnValue == 1 ? r.output(QStringLiteral("@Value%1").arg(column)).toString() : QString();
}

} // namespace ParameterSecrets

// The field names are turned into indexes once, after the base has taken the columns. Value fields
// that are not among them are skipped, but codeField must exist: without the code column
// isMasked() is false for every cell.
MaskedParameterModel::MaskedParameterModel(QList<GridColumn> columns, QString codeField, QStringList valueFields, QObject *parent)
    : GridTableModel(std::move(columns), parent)
{
    m_codeColumn = columnIndex(codeField);
    for (const QString &f : valueFields)
        if (const int c = columnIndex(f); c >= 0)
            m_valueColumns << c;
}

bool MaskedParameterModel::isMasked(int row, int column) const
{
    // The code in the same row decides, so one column can be masked in one row and plain in the
    // next.
    return m_codeColumn >= 0 && m_valueColumns.contains(column) && ParameterSecrets::isSecret(value(row, m_codeColumn).toString());
}

QVariant MaskedParameterModel::data(const QModelIndex &index, int role) const
{
    if (index.isValid() && (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
        && isMasked(index.row(), index.column())) {
        // An editor opens empty, so it receives neither the secret nor the mask as text to edit.
        if (role == Qt::EditRole)
            return QString();
        if (role == Qt::ToolTipRole)
            return {};
        // The mask appears only over a value that is set, so an administrator can still see which
        // secrets are empty.
        return value(index.row(), index.column()).toString().isEmpty() ? QString() : ParameterSecrets::mask();
    }
    return GridTableModel::data(index, role);
}

ParameterAdmin::ParameterAdmin(Database &db, qint64 user, qint64 company, int programId)
    : m_db(db), m_user(user), m_company(company), m_program(programId)
{
}

ResultSet ParameterAdmin::load(bool showHidden) const
{
    const ProcResult r = proc::SelectParameters(m_db, {.User_id = m_user, .Company_id = m_company, .Program_ID = m_program, .ShowHidden = showHidden ? 1 : 0});
    // A procedure that gives back no result set yields an empty one, so callers need no separate
    // test.
    return r.resultSets.isEmpty() ? ResultSet{} : r.resultSet();
}

int ParameterAdmin::store(qint64 parameterId, const QString &v1, const QString &v2, const QString &v3, bool pushToUsers) const
{
    return proc::StoreParameterValues(m_db, {.User_id = m_user, .Company_id = m_company, .Parameter_id = parameterId, .Value1 = v1, .Value2 = v2, .Value3 = v3, .PushToUsers = pushToUsers ? 1 : 0})
        .returnValue;
}

int ParameterAdmin::pushToUsers(const QString &code) const
{
    return proc::UpdateUsersParameter_Code(m_db, {.User_id = m_user, .Parameter_Code = code, .Company_id = m_company})
        .returnValue;
}

int ParameterAdmin::rebuildAllUsers() const
{
    return proc::DeleteUserParameters(m_db, {.User_id = m_user, .Company_id = m_company, .Security_User_id = 0})
        .returnValue;
}

namespace {

// One row serves both directions: into Greek the title is compared with `english`, into English
// with `greekKey`. The code lowers the title but not `greekKey`, so that key must be written in
// lower case.
struct TitleRule {
    const char *english; // key in region 1 and text in region 2
    const char *greekKey;
    const char *greek;
};

// The first match wins. "Other" stands twice so that the Greek title is recognised with and
// without its accent; both spellings give the same texts.
const TitleRule titleRules[] = {
    {"General", "γενικά", "Γενικά"},
    {"Other", "λοιπά", "Λοιπά"},
    {"Other", "λοιπα", "Λοιπά"},
    {"Economics", "οικονομικά", "Οικονομικά"},
    {"Services", "παροχή υπηρεσιών", "Παροχή Υπηρεσιών"},
    {"Quantities", "ποσότητες", "Ποσότητες"},
    {"Personal", "προσωπικά", "Προσωπικά"},
    {"Statistics", "στατιστικά", "Στατιστικά"},
    {"Prescriptions", "συνταγές", "Συνταγές"},
    {"Branches", "υποκαταστήματα", "Υποκαταστήματα"},
    {"Edit Price Value", "επεξεργασία τιμής μονάδος", "Επεξεργασία τιμής μονάδος"},
    {"Edit Line Discount", "επεξεργασία εκπτώσεων γραμμής", "Επεξεργασία εκπτώσεων γραμμής"},
    {"Edit Total Discount", "επεξεργασία συνολικών εκπτώσεων", "Επεξεργασία συνολικών εκπτώσεων"},
    {"Payment Transactions", "εξοφλητικές κινήσεις", "Εξοφλητικές Κινήσεις"},
};

} // namespace

// The component decides first, then the title table, then the menu caption. In region 1 the title
// "GENERAL" becomes "Γενικά"; in region 2 "Λοιπα" becomes "Other".
QString ParameterAdmin::translatedTitle(const QString &component, const QString &title, int region,
                                        const std::function<QString(const QString &)> &menuCaption)
{
    // Every region other than 2 is treated as Greek.
    const bool greek = region != 2;
    const QString comp = component.toLower();
    if (comp == QLatin1String("delete"))
        return greek ? QStringLiteral("Διαγραφή") : QStringLiteral("Delete");
    if (comp == QLatin1String("store"))
        return greek ? QStringLiteral("Αποθήκευση") : QStringLiteral("Store");
    if (comp == QLatin1String("new"))
        return greek ? QStringLiteral("Νέα Εγγραφή") : QStringLiteral("New");
    const QString t = title.toLower();
    for (const TitleRule &r : titleRules) {
        if (greek && t == QString::fromUtf8(r.english).toLower())
            return QString::fromUtf8(r.greek);
        if (!greek && t == QString::fromUtf8(r.greekKey))
            return QString::fromUtf8(r.english);
    }
    const QString caption = menuCaption ? menuCaption(component) : QString();
    // With no caption either, the title comes back as it was, which translateRights() takes as
    // nothing to change.
    return caption.isEmpty() ? title : caption;
}

int ParameterAdmin::translateRights(int region, const std::function<QString(const QString &)> &menuCaption) const
{
    int changed = 0;
    // All the titles are updated inside one write transaction.
    m_db.transaction(Database::Mode::Write, [&] {
        QSqlQuery &q = m_db.exec(QStringLiteral("SELECT r.Security_Right_id, r.Security_Right_component, r.Security_Right_title"
                                                " FROM Security_usersRights ur JOIN Security_Rights r ON r.Security_Right_id = ur.Security_UserRight_Right_id"
                                                " WHERE ur.Security_UserRight_User_id = 1 ORDER BY ur.Security_UserRight_id"));
        // The rows are copied out before the loop, because the updates run through the same m_db
        // while the query would still be being read.
        const ResultSet rows = ResultSet::fromQuery(q);
        for (const QVariantList &row : rows.rows) {
            const QString title = row.at(2).toString();
            const QString next = translatedTitle(row.at(1).toString(), title, region, menuCaption);
            // A title that stays the same is neither written nor counted, so the result is the
            // number of updates made.
            if (next == title)
                continue;
            m_db.exec(QStringLiteral("UPDATE Security_Rights SET Security_Right_title = :t WHERE Security_Right_id = :id"),
                      {{QStringLiteral("t"), next}, {QStringLiteral("id"), row.at(0)}});
            ++changed;
        }
    });
    return changed;
}

ParameterWizard::ParameterWizard(Database &db, qint64 user, qint64 company) : m_db(db), m_user(user), m_company(company) {}

QList<WizardPage> ParameterWizard::load() const
{
    QList<WizardPage> pages;
    // 'LastUpdatedParameter' holds the code of another parameter, and the pages are the parameters
    // with a higher id than that one. If it names a code whose id is 40, the wizard starts after
    // 40.
    const QVariant last = m_db.scalar(QStringLiteral("SELECT parameter_Value1 FROM Parameters WHERE parameter_company_id = :c"
                                                     " AND parameter_code = 'LastUpdatedParameter'"),
                                      {{QStringLiteral("c"), m_company}});
    // Without a marker there are no pages at all, not a page for every parameter.
    if (!last.isValid() || last.toString().isEmpty())
        return pages;
    // If the code occurs more than once in the company, the lowest id counts, which gives the
    // longer list of pages.
    const QVariant from = m_db.scalar(QStringLiteral("SELECT MIN(parameter_id) FROM Parameters WHERE parameter_company_id = :c"
                                                     " AND parameter_code = :code"),
                                      {{QStringLiteral("c"), m_company}, {QStringLiteral("code"), last.toString()}});
    // MIN over no rows still returns one row, holding NULL, so an unknown code shows up as a null
    // value and ends here.
    if (!from.isValid() || from.isNull())
        return pages;
    QSqlQuery &q = m_db.exec(QStringLiteral("SELECT parameter_id, parameter_Category, parameter_code, parameter_title, parameter_Description,"
                                            " parameter_type, parameter_Value1, parameter_Value2, parameter_Value3 FROM Parameters"
                                            " WHERE parameter_company_id = :c AND parameter_id > :from ORDER BY parameter_id"),
                             {{QStringLiteral("c"), m_company}, {QStringLiteral("from"), from}});
    while (q.next()) {
        WizardPage p;
        p.id = q.value(0).toLongLong();
        p.category = q.value(1).toString();
        p.code = q.value(2).toString();
        p.title = q.value(3).toString();
        p.description = q.value(4).toString();
        p.type = q.value(5).toString();
        // A secret's page shows the mask; the mask stored back keeps the value.
        const bool secret = secrets::isSecretParameter(p.code);
        p.value1 = (secret ? secrets::masked(q.value(6)) : q.value(6)).toString();
        p.value2 = (secret ? secrets::masked(q.value(7)) : q.value(7)).toString();
        p.value3 = (secret ? secrets::masked(q.value(8)) : q.value(8)).toString();
        pages << p;
    }
    return pages;
}

int ParameterWizard::store(const WizardPage &page, bool pushToUsers) const
{
    // The program id of 0 has no effect here: store() passes on only the user, the company and the
    // values.
    return ParameterAdmin(m_db, m_user, m_company, 0).store(page.id, page.value1, page.value2, page.value3, pushToUsers);
}

} // namespace kovira
