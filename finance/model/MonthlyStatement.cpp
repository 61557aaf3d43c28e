/*
 * Keeps monthly statements in the database and turns them into XML files. A statement is a head
 * row in MHF plus section rows that point to it by id, so storeStatementHead comes first and
 * yields the id that the sections need. The sections are then filled either by computeStatement,
 * through a stored procedure, or by storeSections, from memory. loadStatement reads head and
 * sections back into one Statement, which statementXml renders and writeStatementXml puts on disk
 * under the name from statementFileName. Refused input is reported through a return value and an
 * optional error text.
 */
#include "finance/model/MonthlyStatement.h"

#include "core/model/session/Login.h"
#include "database/Database.h"
#include "database/Procedure.h"
#include "finance/procedures/MonthlyStatement.h"

#include <QDir>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlQuery>
#include <QXmlStreamWriter>

namespace kovira::finance {

namespace {
// Literals are read as UTF-8, which the Greek messages below need.
QString s(const char *text) { return QString::fromUtf8(text); }
// Thrown only inside computeStatement to leave its transaction early; it carries no data because
// the procedure's code is kept in a local variable.
struct Refused {};
} // namespace

// Runs the procedure once per section type in a single write transaction and returns 1 when all
// four succeed, else the first other code. For example, if type 4 returns 2, the work of types 1
// and 3 is undone, type 5 is not run and the result is 2.
int computeStatement(Database &db, qint64 user, const QDate &date1, const QDate &date2, qint64 storage, qint64 statement, bool grouped)
{
    // An empty date reaches the procedure as none, which takes the statement's month.
    int result = 1;
    // Only Refused is swallowed here; any other exception from the database goes on to the caller.
    // The result lives outside the lambda so that the refusing code survives the unwinding.
    try {
    db.transaction(Database::Mode::Write, [&] {
        for (int type : {1, 3, 4, 5}) {
            const ProcResult r = proc::Report_MHF(db, {.User_id = user,
                                                        .Date1 = date1,
                                                        .Date2 = date2,
                                                        .Storage_ID = storage,
                                                        .MHF_id = statement,
                                                        .Type = type,
                                                        .Grouped = grouped});
            if (r.returnValue != 1) {
                result = r.returnValue;
                // Undo the sections already replaced: all four or none.
                throw Refused{};
            }
        }
    });
    } catch (const Refused &) {
    }
    return result;
}

// The years a head may carry, ascending from 2014 to the current year of the computer's clock. The
// qMax keeps 2014 in the list even when the clock stands earlier: a clock in 2016 gives 2014,
// 2015, 2016, one in 2009 gives just 2014.
QStringList statementYears()
{
    QStringList years;
    for (int y = 2014; y <= qMax(2014, QDate::currentDate().year()); ++y)
        years << QString::number(y);
    return years;
}

// Returns the statements with their revenue, expense and cash register lists emptied, though the
// other expenses stay. Such an entry is for listing: passing it to storeSections would delete the
// stored rows of those three sections, so load the statement by id before changing it.
QList<Statement> listStatements(Database &db)
{
    QList<Statement> out;
    QSqlQuery &q = db.exec(s("SELECT MHF_id FROM MHF ORDER BY MHF_afm, MHF_Year DESC, MHF_Month, MHF_id"));
    QList<qint64> ids;
    // The ids are read out in full before loadStatement runs its own queries on the same Database,
    // since exec hands back a reference and not a query owned here.
    while (q.next())
        ids << q.value(0).toLongLong();
    for (qint64 id : std::as_const(ids)) {
        Statement st = loadStatement(db, id);
        st.revenues.clear();
        st.expenses.clear();
        st.cashRegisters.clear();
        out << st;
    }
    return out;
}

// Checks the head, then inserts it when its id is 0 or updates it otherwise, and returns the row's
// id. A refusal returns 0, with the reason in error when one was passed; error is left untouched
// on success. Section rows are not written here.
qint64 storeStatementHead(Database &db, const Statement &st, QString *error)
{
    auto refuse = [&](const QString &why) {
        if (error)
            *error = why;
        return qint64(0);
    };
    static const QRegularExpression digits(s("^[0-9]+$"));
    // The test runs on the trimmed text and the trimmed text is what gets stored, while the
    // message quotes the input as it was given. An empty afm fails too, as the pattern wants at
    // least one digit.
    if (!digits.match(st.afm.trimmed()).hasMatch())
        return refuse(s("Ο ΑΦΜ «%1» δεν είναι αποδεκτός: επιτρέπονται μόνο ψηφία.").arg(st.afm));
    if (!statementYears().contains(QString::number(st.year)))
        return refuse(s("Το έτος %1 δεν είναι στη λίστα (2014 έως %2).").arg(st.year).arg(QDate::currentDate().year()));
    if (st.month < 1 || st.month > 12)
        return refuse(s("Ο μήνας πρέπει να είναι από 1 έως 12."));
    // The comparison is exact, case included, because these words are stored as they are and later
    // become the action attributes in the XML.
    for (const QString &a : {st.revenuesAction, st.expensesAction, st.cashRegistersAction})
        if (a != s("replace") && a != s("incremental"))
            return refuse(s("Η ενέργεια «%1» δεν είναι αποδεκτή: «replace» ή «incremental».").arg(a));
    const Binds b{{s("a"), st.afm.trimmed()},   {s("y"), st.year},
                  {s("m"), st.month},           {s("b"), st.branch},
                  {s("l"), st.locked ? 1 : 0},  {s("r"), st.revenuesAction},
                  {s("e"), st.expensesAction},  {s("c"), st.cashRegistersAction},
                  {s("id"), st.id}};
    // RETURNING hands back the new key from the insert itself, so no second query is needed to
    // find it.
    if (st.id == 0)
        return db.scalar(s("INSERT INTO MHF (MHF_afm, MHF_Year, MHF_Month, MHF_Branch, MHF_Locked, MHFGroupedRevenues_Action, MHFGroupedExpenses_Action,"
                           " MHFGroupedCashRegisters_Action) VALUES (:a, :y, :m, :b, :l, :r, :e, :c) RETURNING MHF_id"),
                         b)
            .toLongLong();
    db.exec(s("UPDATE MHF SET MHF_afm = :a, MHF_Year = :y, MHF_Month = :m, MHF_Branch = :b, MHF_Locked = :l, MHFGroupedRevenues_Action = :r,"
              " MHFGroupedExpenses_Action = :e, MHFGroupedCashRegisters_Action = :c WHERE MHF_id = :id"),
            b);
    return st.id;
}

// Replaces every section row of the statement with what the object holds, so an empty list clears
// its section. The deletes and inserts share one transaction: if an insert throws, the old rows
// are meant to come back with the rollback. The id must already be that of a stored head.
void storeSections(Database &db, const Statement &st)
{
    db.transaction(Database::Mode::Write, [&] {
        const Binds own{{s("m"), st.id}};
        for (const char *sql : {"DELETE FROM MHFGroupedCashRegisters WHERE MHFGroupedCashRegisters_MHF_id = :m",
                                "DELETE FROM MHFGroupedExpenses WHERE MHFGroupedExpenses_MHF_id = :m",
                                "DELETE FROM MHFGroupedRevenues WHERE MHFGroupedRevenues_MHF_id = :m",
                                "DELETE FROM MHFOtherExpenses WHERE MHFOtherExpenses_MHF_id = :m"})
            db.exec(s(sql), own);
        for (const StatementRow &r : st.cashRegisters)
            db.exec(s("INSERT INTO MHFGroupedCashRegisters (MHFGroupedCashRegisters_MHF_id, MHFGroupedCashRegisters_cashreg_id, MHFGroupedCashRegisters_amount,"
                      " MHFGroupedCashRegisters_tax, MHFGroupedCashRegisters_date) VALUES (:m, :a, :v, :t, :d)"),
                    {{s("m"), st.id}, {s("a"), r.afm}, {s("v"), r.amount.toVariant()}, {s("t"), r.tax.toVariant()}, {s("d"), r.date}});
        for (const StatementRow &r : st.expenses)
            db.exec(s("INSERT INTO MHFGroupedExpenses (MHFGroupedExpenses_MHF_id, MHFGroupedExpenses_AFM, MHFGroupedExpenses_amount, MHFGroupedExpenses_tax,"
                      " MHFGroupedExpenses_invoices, MHFGroupedExpenses_note, MHFGroupedExpenses_nonObl, MHFGroupedExpenses_date)"
                      " VALUES (:m, :a, :v, :t, :n, :note, :f, :d)"),
                    {{s("m"), st.id}, {s("a"), r.afm}, {s("v"), r.amount.toVariant()}, {s("t"), r.tax.toVariant()}, {s("n"), r.invoices},
                     {s("note"), r.note}, {s("f"), r.nonObl}, {s("d"), r.date}});
        for (const StatementRow &r : st.revenues)
            db.exec(s("INSERT INTO MHFGroupedRevenues (MHFGroupedRevenues_MHF_id, MHFGroupedRevenues_AFM, MHFGroupedRevenues_amount, MHFGroupedRevenues_tax,"
                      " MHFGroupedRevenues_invoices, MHFGroupedRevenues_note, MHFGroupedRevenues_date) VALUES (:m, :a, :v, :t, :n, :note, :d)"),
                    {{s("m"), st.id}, {s("a"), r.afm}, {s("v"), r.amount.toVariant()}, {s("t"), r.tax.toVariant()}, {s("n"), r.invoices},
                     {s("note"), r.note}, {s("d"), r.date}});
        // Without the flag the section is left with no row, which loadStatement reads back as
        // hasOtherExpenses being false.
        if (st.hasOtherExpenses)
            db.exec(s("INSERT INTO MHFOtherExpenses (MHFOtherExpenses_MHF_id, MHFOtherExpenses_amount, MHFOtherExpenses_tax, MHFOtherExpenses_date)"
                      " VALUES (:m, :v, :t, :d)"),
                    {{s("m"), st.id}, {s("v"), st.otherExpenses.amount.toVariant()}, {s("t"), st.otherExpenses.tax.toVariant()},
                     {s("d"), st.otherExpenses.date}});
    });
}

// Reads the head and its four sections. An unknown id gives a default-constructed Statement,
// returned before any section is queried.
Statement loadStatement(Database &db, qint64 id)
{
    Statement st;
    const Binds b{{s("m"), id}};
    QSqlQuery &h = db.exec(s("SELECT MHF_id, MHF_afm, MHF_Year, MHF_Month, MHF_Branch, MHF_Locked, MHFGroupedRevenues_Action,"
                             " MHFGroupedExpenses_Action, MHFGroupedCashRegisters_Action FROM MHF WHERE MHF_id = :m"),
                           b);
    if (!h.next())
        return st;
    st.id = h.value(0).toLongLong();
    st.afm = h.value(1).toString();
    st.year = h.value(2).toInt();
    st.month = h.value(3).toInt();
    st.branch = h.value(4).toString();
    st.locked = h.value(5).toInt() != 0;
    st.revenuesAction = h.value(6).toString();
    st.expensesAction = h.value(7).toString();
    st.cashRegistersAction = h.value(8).toString();
    // One reader serves all sections, taking columns by position. Each SELECT must therefore give
    // identifier, amount, tax, then invoices and note if flagged, then nonObl if flagged, and the
    // date last.
    auto read = [&](const QString &sql, bool withInvoices, bool withNonObl) {
        QList<StatementRow> rows;
        QSqlQuery &q = db.exec(sql, b);
        while (q.next()) {
            StatementRow r;
            int c = 0;
            r.afm = q.value(c++).toString();
            r.amount = Money::fromVariant(q.value(c++));
            r.tax = Money::fromVariant(q.value(c++));
            if (withInvoices) {
                r.invoices = q.value(c++).toLongLong();
                r.note = q.value(c++).toString();
            }
            if (withNonObl)
                r.nonObl = q.value(c++).toString();
            r.date = q.value(c++).toDate();
            rows.append(r);
        }
        return rows;
    };
    st.revenues = read(s("SELECT MHFGroupedRevenues_AFM, MHFGroupedRevenues_amount, MHFGroupedRevenues_tax, MHFGroupedRevenues_invoices,"
                         " MHFGroupedRevenues_note, MHFGroupedRevenues_date FROM MHFGroupedRevenues WHERE MHFGroupedRevenues_MHF_id = :m"
                         " ORDER BY MHFGroupedRevenues_id"),
                       true, false);
    st.expenses = read(s("SELECT MHFGroupedExpenses_AFM, MHFGroupedExpenses_amount, MHFGroupedExpenses_tax, MHFGroupedExpenses_invoices,"
                         " MHFGroupedExpenses_note, MHFGroupedExpenses_nonObl, MHFGroupedExpenses_date FROM MHFGroupedExpenses"
                         " WHERE MHFGroupedExpenses_MHF_id = :m ORDER BY MHFGroupedExpenses_id"),
                       true, true);
    st.cashRegisters = read(s("SELECT MHFGroupedCashRegisters_cashreg_id, MHFGroupedCashRegisters_amount, MHFGroupedCashRegisters_tax,"
                              " MHFGroupedCashRegisters_date FROM MHFGroupedCashRegisters WHERE MHFGroupedCashRegisters_MHF_id = :m"
                              " ORDER BY MHFGroupedCashRegisters_id"),
                            false, false);
    // The empty literal fills the identifier column, which this table's query has nothing for, so
    // that amount, tax and date land where the shared reader expects them.
    const QList<StatementRow> other = read(s("SELECT '', MHFOtherExpenses_amount, MHFOtherExpenses_tax, MHFOtherExpenses_date FROM MHFOtherExpenses"
                                             " WHERE MHFOtherExpenses_MHF_id = :m ORDER BY MHFOtherExpenses_id"),
                                           false, false);
    st.hasOtherExpenses = !other.isEmpty();
    // A statement holds a single other-expenses entry; should the table have several, the one with
    // the lowest id is taken.
    if (st.hasOtherExpenses)
        st.otherExpenses = other.first();
    return st;
}

// The program's regional decimal mark, cut to its first character, or a point when the setting is
// empty.
QChar statementDecimalSeparator()
{
    const QString point = RegionalFormats::program().decimalPoint(QLocale());
    return point.isEmpty() ? QChar(u'.') : point.at(0);
}

// Formats an amount without its sign and without trailing zeros. With a comma as separator,
// -12.5000 becomes 12,5 and 100.0000 becomes 100.
QString xmlAmount(const Money &amount, QChar decimalSeparator)
{
    QString text = amount.abs().toString(4);
    // The zeros may go only after a decimal point; without this test a plain 100 would shrink to
    // 1.
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // The separator is swapped last because the trimming above looks for a point.
    return text.replace(u'.', decimalSeparator);
}

QByteArray statementXml(const Statement &st, const StatementSections &sections)
{
    return statementXml(st, sections, statementDecimalSeparator());
}

// Builds the document in memory with the given separator, independent of the regional settings.
// Sections appear in a fixed order and only when selected; a selected section with no rows still
// gets its element and action.
QByteArray statementXml(const Statement &st, const StatementSections &sections, QChar decimal)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument(s("1.0"));
    w.writeStartElement(s("packages"));
    w.writeStartElement(s("package"));
    w.writeAttribute(s("actor_afm"), st.afm);
    // A month or year of 0 counts as unset and gives an empty attribute instead of a zero.
    w.writeAttribute(s("month"), st.month ? QString::number(st.month) : QString());
    w.writeAttribute(s("year"), st.year ? QString::number(st.year) : QString());
    w.writeAttribute(s("branch"), st.branch);
    auto date = [](const QDate &d) { return d.isValid() ? d.toString(s("yyyy-MM-dd")) : QString(); };
    // Writes one section. The flags add the invoices and note pair and nonObl between tax and
    // date, so the element order stays the same for every row.
    auto rows = [&](const char *section, const QString &action, const char *element, const QList<StatementRow> &list, bool invoices,
                    bool nonObl, const char *idName) {
        w.writeStartElement(s(section));
        w.writeAttribute(s("action"), action);
        for (const StatementRow &r : list) {
            w.writeStartElement(s(element));
            w.writeTextElement(s(idName), r.afm);
            w.writeTextElement(s("amount"), xmlAmount(r.amount, decimal));
            w.writeTextElement(s("tax"), xmlAmount(r.tax, decimal));
            if (invoices) {
                w.writeTextElement(s("invoices"), QString::number(r.invoices));
                w.writeTextElement(s("note"), r.note);
            }
            if (nonObl)
                w.writeTextElement(s("nonObl"), r.nonObl);
            w.writeTextElement(s("date"), date(r.date));
            w.writeEndElement();
        }
        w.writeEndElement();
    };
    if (sections.revenues)
        rows("groupedRevenues", st.revenuesAction, "revenue", st.revenues, true, false, "afm");
    if (sections.expenses)
        rows("groupedExpenses", st.expensesAction, "expense", st.expenses, true, true, "afm");
    if (sections.cashRegisters)
        rows("groupedCashRegisters", st.cashRegistersAction, "cashregister", st.cashRegisters, false, false, "cashreg_id");
    if (sections.otherExpenses) {
        w.writeStartElement(s("otherExpenses"));
        // Selected but absent other expenses leave an empty element. Unlike the row sections, this
        // one has no action attribute.
        if (st.hasOtherExpenses) {
            w.writeTextElement(s("amount"), xmlAmount(st.otherExpenses.amount, decimal));
            w.writeTextElement(s("tax"), xmlAmount(st.otherExpenses.tax, decimal));
            w.writeTextElement(s("date"), date(st.otherExpenses.date));
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Lists, as readable lines, the revenue and expense rows noted as normal that have a negative
// amount or tax. xmlAmount drops the sign, so such a row with -50 would appear in the XML as 50.
// Cash registers and other expenses are not examined.
QStringList negativeNormalRows(const Statement &st, const StatementSections &sections)
{
    QStringList out;
    auto check = [&](const QString &section, const QList<StatementRow> &rows) {
        // The four texts go into one arg call, so a percent sign inside an afm is not taken for a
        // later placeholder.
        for (const StatementRow &r : rows)
            if (r.note == s("normal") && (r.amount.isNegative() || r.tax.isNegative()))
                out.append(s("%1: ΑΦΜ %2, αξία %3, ΦΠΑ %4").arg(section, r.afm, r.amount.toString(2), r.tax.toString(2)));
    };
    if (sections.revenues)
        check(s("Έσοδα"), st.revenues);
    if (sections.expenses)
        check(s("Έξοδα"), st.expenses);
    return out;
}

// Joins afm, year and month, with the month unpadded: 123456789, 2024 and 3 give
// 123456789_2024_3.xml. An afm with anything but digits gives an empty name, so no path separator
// from it can reach the file path.
QString statementFileName(const Statement &st, QString *error)
{
    static const QRegularExpression digits(s("^[0-9]+$"));
    const QString afm = st.afm.trimmed();
    if (!digits.match(afm).hasMatch()) {
        if (error)
            *error = s("Ο ΑΦΜ «%1» της κατάστασης δεν είναι αποδεκτός: επιτρέπονται μόνο ψηφία.").arg(st.afm);
        return {};
    }
    return s("%1_%2_%3.xml").arg(afm).arg(st.year).arg(st.month);
}

// Returns true only once the file is in place; path is set only then. When the name is refused,
// error already holds the text from statementFileName.
bool writeStatementXml(const QString &folder, const Statement &st, const StatementSections &sections, QString *path, QString *error)
{
    const QString name = statementFileName(st, error);
    if (name.isEmpty())
        return false;
    const QString target = QDir(folder).filePath(name);
    QSaveFile file(target);
    // QSaveFile writes to a temporary file and commit puts it in the target's place, so a failure
    // in any of these steps leaves an earlier file of that name as it was. The order matters, as
    // each step runs only if the one before it succeeded.
    if (!file.open(QIODevice::WriteOnly) || file.write(statementXml(st, sections)) < 0 || !file.commit()) {
        if (error)
            *error = s("Το αρχείο «%1» δεν γράφτηκε: %2").arg(target, file.errorString());
        return false;
    }
    if (path)
        *path = target;
    return true;
}

} // namespace kovira::finance
