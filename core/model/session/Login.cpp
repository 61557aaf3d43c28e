/*
 * Turns typed credentials into a loaded session. attempt checks them and hands the chosen company
 * to load, which works in a fixed order: company, user row, parameters, clock check, parameter
 * copy, connection settings. When the main connection is the login role's, a connection of the
 * user's own is opened first and takes its place once the credentials are accepted. Each way out
 * is an Outcome, which message and endsProgram translate for the window. The count of failures is
 * shared by attempt and load.
 */
#include "core/model/session/Login.h"
#include "core/procedures/SessionProcedures.h"

#include "core/model/session/DataModule.h"
#include "database/Procedure.h"

namespace kovira {

RegionalFormats &RegionalFormats::program()
{
    // Built on the first call and shared by the whole process, so what applyRegional writes is
    // what later callers format with.
    static RegionalFormats formats;
    return formats;
}

QString RegionalFormats::formatDate(const QDate &date) const { return date.toString(shortDateFormat); }

QString RegionalFormats::decimalPoint(const QLocale &locale) const
{
    // A default QChar is null, which is how an unset separator is told from a chosen one.
    return decimalSeparator.isNull() ? locale.decimalPoint() : QString(decimalSeparator);
}

QString RegionalFormats::groupSeparator(const QLocale &locale) const
{
    return thousandSeparator.isNull() ? locale.groupSeparator() : QString(thousandSeparator);
}

QString RegionalFormats::toQtPattern(const QString &pattern, QChar separator)
{
    // Qt reads a small m as minutes, so the month must become M. For example "dd/mm/yyyy" with the
    // separator '-' gives "dd-MM-yyyy"; other characters pass through unchanged.
    QString out;
    for (const QChar c : pattern) {
        if (c == u'm')
            out += u'M';
        else if (c == u'/')
            out += separator;
        else
            out += c;
    }
    return out;
}

LoginService::LoginService(DataModule &data, Session &session) : m_data(data), m_session(session) {}

QList<CompanyRow> LoginService::companies(Database &db)
{
    QList<CompanyRow> list;
    // Before the login a PostgreSQL workstation reads through the login role's view.
    QSqlQuery &q = db.exec(QStringLiteral(
        "SELECT company_id, company_name, company_SMS_name, company_Up2ChangeDateActive,"
        " company_Up2ChangeDate FROM %1 ORDER BY company_id").arg(db.identity().login ? QStringLiteral("LoginCompanies") : QStringLiteral("Companies")));
    // Columns are read by position, so the SELECT list and these indexes must change together. The
    // last two stay QVariant because load has to see whether they are null.
    while (q.next()) {
        CompanyRow c;
        c.id = q.value(0).toInt();
        c.name = q.value(1).toString();
        c.smsName = q.value(2).toString();
        c.up2ChangeDateActive = q.value(3);
        c.up2ChangeDate = q.value(4);
        list << c;
    }
    return list;
}

ParameterRows loadUserParameters(Database &db, int userId, int companyId)
{
    const ProcResult r = proc::UserParameterTable(db, {.User_id = userId, .Company_id = companyId});
    QList<ParameterRow> rows;
    // The first result set is read by position: the code, then its three values. A row with fewer
    // than four columns would break the at() calls.
    const ResultSet &set = r.resultSet(0);
    for (const QVariantList &row : set.rows)
        rows << ParameterRow{row.at(0).toString(), row.at(1), row.at(2), row.at(3)};
    return ParameterRows(std::move(rows));
}

std::unique_ptr<Database> openUserRole(Database &login, int companyId, const QString &username, const QString &password)
{
    // Company and name are looked up together, so one name can stand for a different role in each
    // company.
    const QVariant role = login.scalar(QStringLiteral("SELECT role_name FROM LoginUsers WHERE company_id = :c AND username = :u"),
                                       {{QStringLiteral("c"), companyId}, {QStringLiteral("u"), username}});
    // A copy of the login connection's settings: only user and password change, the rest of the
    // target stays the same.
    ConnectionSettings s = login.settings();
    // An unknown name is tried as a role that does not exist: the server answers it as it
    // answers a wrong password.
    s.user = role.isValid() && !role.isNull() ? role.toString() : QStringLiteral("kovira_unknown_user");
    s.password = password;
    // An empty password counts as refused without asking the server, whatever its own rules would
    // accept for that role.
    if (password.isEmpty())
        return nullptr;
    try {
        return Database::open(s);
    } catch (const DbError &) {
        // The caller sees a DbError only as null, which attempt counts as one failed try.
        return nullptr;
    }
}

LoginService::Outcome LoginService::attempt(int companyId, const QString &username, const QString &password)
{
    // On PostgreSQL the server checks the password: the user's own role opens the
    // session's connection, which then replaces the login role's.
    std::unique_ptr<Database> own;
    if (m_data.Varnholt().identity().login) {
        own = openUserRole(m_data.Varnholt(), companyId, username, password);
        if (!own) {
            ++m_failures;
            // With MaxFailures at 3, the first two failures give Rejected and the third gives
            // TooManyFailures. Only reset() takes the count back to zero.
            return m_failures >= MaxFailures ? Outcome::TooManyFailures : Outcome::Rejected;
        }
    }
    // The procedure runs on the connection the session will keep: the user's own if one was
    // opened, otherwise the main one.
    Database &db = own ? *own : m_data.Varnholt();
    const ProcResult r = proc::UserAuthentication(db, {.Company_ID = companyId, .Security_User_Username = username, .Security_User_Password = password, .Status = 0});
    const int status = r.output(QStringLiteral("@Status")).toInt();
    if (status == 2) {
        ++m_failures;
        return m_failures >= MaxFailures ? Outcome::TooManyFailures : Outcome::Rejected;
    }
    // Returning here, or on status 2 above, destroys `own` while the main connection is still the
    // login role's, so the next try can start from it again.
    if (status != 1)
        return Outcome::Ignored;

    CompanyRow company;
    // Must come before companies and load, because both work on the connection that m_data holds
    // at that moment.
    if (own)
        m_data.adoptMain(std::move(own));
    // Set before the search, so load has the right id even when the list lacks the company; its
    // name then stays empty.
    company.id = companyId;
    for (const CompanyRow &c : companies(m_data.Varnholt())) {
        if (c.id == companyId)
            company = c;
    }
    return load(company, username);
}

// Writes straight into the session and rolls nothing back: an early return or an exception leaves
// the fields filled so far. That is why GOOD_LOGIN is set in the last step.
LoginService::Outcome LoginService::load(const CompanyRow &company, const QString &username)
{
    Database &db = m_data.Varnholt();
    Session &s = m_session;

    s.Company_ID = company.id;
    s.Company_Name = company.name;
    // Defaults for a company without an active date, written first so that no value of an earlier
    // login survives.
    s.Company_Up2ChangeDateActive = false;
    s.Company_Up2ChangeDate = QDateTime::currentDateTime().addDays(1000);
    if (!company.up2ChangeDateActive.isNull()) {
        s.Company_Up2ChangeDateActive = company.up2ChangeDateActive.toInt() != 0;
        if (s.Company_Up2ChangeDateActive) {
            const QVariant d = company.up2ChangeDate;
            // A driver may hand over a date or text. From text only the first ten characters
            // count: "2024-05-31 00:00:00" is read as 2024-05-31.
            const QDate date = d.typeId() == QMetaType::QDate ? d.toDate() : QDate::fromString(d.toString().left(10), Qt::ISODate);
            s.Company_Up2ChangeDate = date.startOfDay();
        }
    }
    s.Company_SMS_Name = company.smsName;

    QSqlQuery &user = db.exec(
        QStringLiteral("SELECT Security_User_id, Security_User_UserName, Security_User_Shop_id, Security_User_Shops2See_Ids,"
                       " Security_User_Shops2SeeReports_Ids, Security_User_HiddenDataFields FROM Security_Users"
                       " WHERE Security_User_Company_id = :c AND Security_User_UserName = :u"),
        {{QStringLiteral("c"), company.id}, {QStringLiteral("u"), username}});
    if (!user.next()) {
        // Credentials that pass without a user row in the company share the counter with
        // rejections: after two of those, this one gives TooManyFailures.
        ++m_failures;
        return m_failures >= MaxFailures ? Outcome::TooManyFailures : Outcome::UnknownUser;
    }
    s.Username = username;
    s.User_ID = user.value(0).toInt();
    // A null shop leaves User_Shop_Id as the session already had it.
    if (!user.value(2).isNull())
        s.User_Shop_Id = user.value(2).toString();
    // The order matters, since the report shops fall back to the value just resolved. With "1,3"
    // and null both become "1,3"; with two nulls both become "1".
    s.User_Shops2See_Ids = user.value(3).isNull() ? QStringLiteral("1") : user.value(3).toString();
    s.User_Shops2SeeReports_Ids = user.value(4).isNull() ? s.User_Shops2See_Ids : user.value(4).toString();
    s.Security_User_HiddenDataFields = user.value(5).isNull() ? QString() : user.value(5).toString();
    // Ends the query before further statements run on the same connection; its values must be read
    // above this line.
    user.finish();

    m_parameters = loadUserParameters(db, s.User_ID, s.Company_ID);
    // This one code stands for the whole set: without it the user counts as having no parameters.
    if (!m_parameters.contains(QStringLiteral("CodeForNewProduct")))
        return Outcome::NoParameters;

    // A missing row reads as 0 and skips the check, while a row without a whole number throws
    // ParameterError.
    if (m_parameters.integer(QStringLiteral("CheckPCDateWithServer")) == 1) {
        const QVariant server = db.scalar(QStringLiteral("SELECT ") + db.dialect().today());
        const QDate serverDate = server.typeId() == QMetaType::QDate ? server.toDate()
                                                                     : QDate::fromString(server.toString().left(10), Qt::ISODate);
        // Only the day is compared, so clocks hours apart on the same date pass. A server date
        // that cannot be read formats as empty text and gives ClockDiffers.
        if (serverDate.toString(QStringLiteral("dd/MM/yyyy")) != localDate().toString(QStringLiteral("dd/MM/yyyy")))
            return Outcome::ClockDiffers;
    }

    // Works on a copy of the hooks. Wrapping the member itself would add another layer at each
    // attempt and run the regional step several times.
    ParameterHooks steps = hooks;
    const auto regional = hooks.afterRegional;
    steps.afterRegional = [this, regional](const Session &session) {
        // Runs before the installed hook, which therefore finds the new formats in place.
        applyRegional();
        if (regional)
            regional(session);
    };
    // m_parameters must be loaded by now, because applyRegional reads from it in the middle of
    // this call.
    copyParameters(s, m_parameters, steps);

    applySessionSettings(db);

    s.GOOD_LOGIN = true;
    return Outcome::Accepted;
}

void applySessionSettings(Database &db)
{
    // Reads of the session never wait for writers (PostgreSQL reads committed data at
    // this level; SQLite readers never block in WAL mode).
    if (db.engine() == Engine::PostgreSQL)
        db.exec(QStringLiteral("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL READ UNCOMMITTED"));
    else
        db.exec(QStringLiteral("PRAGMA read_uncommitted = 1"));
}

void LoginService::applyRegional()
{
    // Relies on the field having just been copied, which the afterRegional hook ensures. A value
    // other than 1 leaves the program's formats untouched.
    if (m_session.RegionalSettingsEnforced != 1)
        return;
    RegionalFormats &f = RegionalFormats::program();
    f.enforced = true;
    // The separator is settled before the pattern, because toQtPattern puts it in place of each
    // '/'.
    const QString separator = m_parameters.text(QStringLiteral("Regional_DateSeparator"));
    if (!separator.isEmpty())
        f.dateSeparator = separator.at(0);
    const QString pattern = m_parameters.text(QStringLiteral("Regional_ShortDateFormat"));
    if (!pattern.isEmpty())
        f.shortDateFormat = RegionalFormats::toQtPattern(pattern, f.dateSeparator);
    f.currency = m_parameters.text(QStringLiteral("Regional_CurrencyString"));
    // One character each; a pair that cannot be told apart keeps the locale's.
    const QString decimal = m_parameters.text(QStringLiteral("Regional_DecimalSeparator"));
    const QString thousand = m_parameters.text(QStringLiteral("Regional_ThousandSeparator"));
    const QChar d = decimal.isEmpty() ? QChar() : decimal.at(0);
    const QChar t = thousand.isEmpty() ? QChar() : thousand.at(0);
    const QLocale locale;
    // Compares what would really be shown, since one of the two may come from the locale. If the
    // locale groups with '.' and has ',' as decimal point, a thousand separator of ',' alone would
    // clash, so neither is taken.
    const QChar shownDecimal = d.isNull() ? locale.decimalPoint().at(0) : d;
    const QChar shownGroup = t.isNull() ? locale.groupSeparator().at(0) : t;
    if (shownDecimal != shownGroup && !shownDecimal.isDigit() && !shownGroup.isDigit() && shownDecimal != u'-' && shownGroup != u'-') {
        f.decimalSeparator = d;
        f.thousandSeparator = t;
    }
}

int LoginService::trayIconIndex() const
{
    // -1 covers a missing row, a null, text that is no number and a negative one; " 4 " gives 4.
    if (m_parameters.isNull(QStringLiteral("TrayIcon")))
        return -1;
    bool ok = false;
    const int n = m_parameters.text(QStringLiteral("TrayIcon")).trimmed().toInt(&ok);
    return ok && n >= 0 ? n : -1;
}

// Compared without trimming, so only exactly "1" plays the sound; a missing parameter reads as
// empty text.
bool LoginService::playsLogonSound() const { return m_parameters.text(QStringLiteral("PlaySounds")) == QLatin1String("1"); }

QString LoginService::message(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Rejected: return QStringLiteral("Δεν υπάρχει Χρήστης με αυτά τα στοιχεία.");
    case Outcome::TooManyFailures: return QStringLiteral("Η Διαδικασία αναγνώρισης απέτυχε.");
    case Outcome::UnknownUser: return QStringLiteral("Ο χρήστης δεν είναι καταχωρημένος στην επιλεγμένη εταιρία.");
    case Outcome::NoParameters:
        return QStringLiteral("Δεν εντοπίστηκαν ΠΑΡΑΜΕΤΡΟΙ ΧΡΗΣΤΗ. [Security_UsersParameters]\nΕπικοινωνήστε άμεσα με τον "
                              "διαχειριστή του συστήματος.");
    case Outcome::ClockDiffers: return QStringLiteral("Παρακαλώ διορθώστε την ώρα του υπολογιστή και ξαναπροσπαθήστε.");
    case Outcome::Accepted:
    case Outcome::Ignored: break;
    }
    return {};
}

// False does not mean success: Rejected, UnknownUser and Ignored give it as well as Accepted.
bool LoginService::endsProgram(Outcome outcome)
{
    return outcome == Outcome::TooManyFailures || outcome == Outcome::NoParameters || outcome == Outcome::ClockDiffers;
}

} // namespace kovira
