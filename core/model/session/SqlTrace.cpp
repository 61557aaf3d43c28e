/*
 * Writes the commands a Database runs, with their bound values, to the SQL profiler while the
 * session has it switched on, and masks the values it recognises as secret. The callback set by
 * installSqlTrace() hands each command to sqlTraceText(), which gets the names to mask from
 * sqlTraceSecretNames() and prints the other values through valueText(). For plain SQL the
 * decision also uses the column a placeholder belongs to, which placeholderColumns() works out
 * from the statement's text.
 */
#include "core/model/session/SqlTrace.h"

#include "core/model/session/Session.h"
#include "core/model/util/Messages.h"
#include "core/model/util/SystemUtils.h"
#include "core/procedures/SecretParameters.h"
#include "core/types/Money.h"
#include "database/Database.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

namespace kovira {

namespace {

// Bind names may carry a leading ":" or "@", while the regular expressions capture placeholders
// without it. Both sides need the same form, or the lookups by name would miss.
QString bareName(const QString &name)
{
    QString n = name;
    if (n.startsWith(u':') || n.startsWith(u'@'))
        n.remove(0, 1);
    return n;
}

// Reduces a qualified name to its last part, so u."Username" becomes Username and the patterns
// anchored with ^ and $ can match it.
QString columnName(QString column)
{
    column.remove(u'"');
    const qsizetype dot = column.lastIndexOf(u'.');
    return dot >= 0 ? column.mid(dot + 1) : column;
}

// A name that holds a password, a key or a one-time code.
bool secretName(const QString &name)
{
    // The words match anywhere in the name and in either case, so "SQLPassword" and "pwdNew" both
    // count.
    static const QRegularExpression re(QStringLiteral("pass|pwd|secret|hash|token"), QRegularExpression::CaseInsensitiveOption);
    return re.match(name).hasMatch();
}

// The value and code columns of the two parameter tables.
bool parameterValueColumn(const QString &column)
{
    static const QRegularExpression re(QStringLiteral("^(parameter|Security_UserParameter)_Value\\d$"), QRegularExpression::CaseInsensitiveOption);
    return re.match(column).hasMatch();
}

bool parameterCodeColumn(const QString &column)
{
    static const QRegularExpression re(QStringLiteral("^(parameter|Security_UserParameter)_Code$"), QRegularExpression::CaseInsensitiveOption);
    return re.match(column).hasMatch();
}

// Pieces of a list split at its top-level commas; `end` gets the index of the closing
// bracket of the list that starts after `open`.
QStringList splitList(const QString &sql, qsizetype open, qsizetype *end)
{
    QStringList parts;
    int depth = 0;
    QString piece;
    // A null quote means the scan is outside a quoted text. A doubled quote closes the text and
    // reopens it at once, so 'a''b, c' stays in one piece.
    QChar quote;
    for (qsizetype i = open + 1; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            piece += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            // At depth 0 this bracket closes the list itself; deeper ones belong to nested calls.
            // "(a, f(b, c))" gives "a" and "f(b, c)". A list that is never closed gives no pieces
            // and an end of -1.
            if (depth == 0) {
                parts << piece.trimmed();
                *end = i;
                return parts;
            }
            --depth;
        } else if (c == u',' && depth == 0) {
            parts << piece.trimmed();
            piece.clear();
            continue;
        }
        piece += c;
    }
    *end = -1;
    return {};
}

// The column each placeholder of a statement is written to or compared with, as far as the
// statement's shape shows it: INSERT's column list against VALUES or SELECT, and
// "column = :p" (also inside LOWER(…) and the like) anywhere.
QHash<QString, QString> placeholderColumns(const QString &sql)
{
    QHash<QString, QString> out;
    // The optional bracket before the operator and the optional call after it let
    // LOWER(u.Username) = LOWER(:name) record Username for name.
    static const QRegularExpression compared(
        QStringLiteral("([A-Za-z_][\\w\\.\"]*)\\s*\\)?\\s*(?:=|<>|!=|<=|>=|<|>|\\bI?LIKE\\b)\\s*(?:\\w+\\s*\\(\\s*)?:(\\w+)"),
        QRegularExpression::CaseInsensitiveOption);
    for (auto it = compared.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        out.insert(m.captured(2), columnName(m.captured(1)));
    }
    static const QRegularExpression insert(QStringLiteral("^\\s*INSERT\\s+INTO\\s+[\\w\"\\.]+\\s*\\("), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression source(QStringLiteral("^\\s*(VALUES\\s*\\(|SELECT\\s+(?:DISTINCT\\s+)?)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression bare(QStringLiteral("^:(\\w+)$"));
    const auto m = insert.match(sql);
    if (!m.hasMatch())
        return out;
    qsizetype end = -1;
    // The match ends just past the opening bracket, so capturedEnd() - 1 is the index of the
    // bracket that splitList() expects.
    const QStringList columns = splitList(sql, m.capturedEnd() - 1, &end);
    if (end < 0)
        return out;
    const QString rest = sql.mid(end + 1);
    const auto s = source.match(rest);
    if (!s.hasMatch())
        return out;
    QStringList exprs;
    if (s.captured(1).endsWith(u'(')) {
        qsizetype vend = -1;
        exprs = splitList(rest, s.capturedEnd() - 1, &vend);
    } else {
        // SELECT a, b FROM …: the list up to the first top-level FROM (or the end).
        static const QRegularExpression from(QStringLiteral("\\bFROM\\b"), QRegularExpression::CaseInsensitiveOption);
        const QString tail = rest.mid(s.capturedEnd());
        const auto f = from.match(tail);
        qsizetype vend = -1;
        // A SELECT list has no brackets of its own; the added pair gives splitList() a closing
        // bracket to stop at.
        exprs = splitList(u'(' + (f.hasMatch() ? tail.left(f.capturedStart()) : tail) + u')', 0, &vend);
    }
    // Expressions and columns pair by position, and only a lone placeholder counts: "(a, b) VALUES
    // (:x, 1)" records a for x and nothing for b. An entry made here replaces one the comparison
    // scan made for the same placeholder.
    for (qsizetype i = 0; i < exprs.size() && i < columns.size(); ++i)
        if (const auto b = bare.match(exprs.at(i)); b.hasMatch())
            out.insert(b.captured(1), columnName(columns.at(i)));
    return out;
}

QString valueText(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return QStringLiteral("NULL");
    // Money is tested ahead of the switch because the id of a custom type is assigned at run time
    // and cannot be a case label.
    if (v.metaType() == QMetaType::fromType<Money>())
        return v.value<Money>().toString(4);
    switch (v.metaType().id()) {
    case QMetaType::QString: {
        QString s = v.toString();
        return u'\'' + s.replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    case QMetaType::QByteArray:
        // Only the length is written, so binary contents stay out of the trace.
        return QStringLiteral("<%1 bytes>").arg(v.toByteArray().size());
    case QMetaType::QDate:
        return v.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    default:
        return v.toString();
    }
}

} // namespace

QSet<QString> sqlTraceSecretNames(const QString &text, const Binds &values, bool procedure)
{
    // A procedure call has no placeholders to analyse, so the map stays empty and the bind names
    // decide instead: Parameter_Code marks the code, and Value with one digit marks a value.
    const QHash<QString, QString> columns = procedure ? QHash<QString, QString>() : placeholderColumns(text);
    static const QRegularExpression callValue(QStringLiteral("^Value\\d$"), QRegularExpression::CaseInsensitiveOption);
    auto isCode = [&](const QString &name) {
        return procedure ? name.compare(QLatin1String("Parameter_Code"), Qt::CaseInsensitive) == 0
                         : parameterCodeColumn(columns.value(name));
    };
    // A parameter's values are shown only when the command names the parameter and it is
    // not a secret one; a text that names a secret parameter hides every other text.
    bool namesCode = false;
    bool namesSecret = false;
    // This needs a pass of its own: a value may be bound ahead of its code, so both flags must be
    // final before the second loop judges a bind.
    for (const Bind &b : values) {
        const QString name = bareName(b.name);
        if (isCode(name))
            namesCode = true;
        if (b.value.metaType().id() == QMetaType::QString && secrets::isSecretParameter(b.value.toString()))
            namesSecret = true;
    }
    QSet<QString> out;
    for (const Bind &b : values) {
        const QString name = bareName(b.name);
        const QString column = columns.value(name);
        const bool text = b.value.metaType().id() == QMetaType::QString || b.value.metaType().id() == QMetaType::QByteArray;
        const bool valueSlot = procedure ? callValue.match(name).hasMatch() : parameterValueColumn(column);
        const bool secretCode = text && secrets::isSecretParameter(b.value.toString());
        // With parameter_Value1 = :v and no bound code, namesCode stays false and v is masked. The
        // last test spares the bind that holds the secret parameter's code, so the trace can still
        // show which parameter the command was about.
        if (secretName(name) || (!column.isEmpty() && secretName(column)) || (valueSlot && (!namesCode || namesSecret))
            || (namesSecret && text && !secretCode && !isCode(name)))
            out.insert(name);
    }
    return out;
}

QString sqlTraceText(const QString &text, const Binds &values, bool procedure)
{
    const QSet<QString> secret = sqlTraceSecretNames(text, values, procedure);
    QString out = procedure ? QStringLiteral("EXEC ") + text : text.trimmed();
    for (const Bind &b : values) {
        const QString name = bareName(b.name);
        // A null or empty value is printed as it is even under a secret name, which lets the trace
        // show that nothing was set.
        out += QStringLiteral("\n  ") + (procedure ? u'@' : u':') + name + QStringLiteral(" = ")
               + (secret.contains(name) && !(b.value.isNull() || b.value.toString().isEmpty()) ? secrets::mask() : valueText(b.value));
    }
    return out;
}

void installSqlTrace(Database &db, Session &session)
{
    // The session is captured by reference and must outlive this callback. SQL_Profiler is read
    // again for each command, so tracing can be switched on or off without installing the callback
    // anew.
    db.onCommand = [&session](const QString &text, const Binds &values, bool procedure) {
        if (session.SQL_Profiler != 1)
            return;
        try {
            WriteSqlProfiler(true, session.Username, sqlTraceText(text, values, procedure));
        } catch (const FileError &e) {
            // The user's work goes on without the trace; the message waits until the
            // command (and its transaction) has ended.
            session.SQL_Profiler = 0;
            // The text is copied because the exception is gone by the time a queued call runs.
            // SQL_Profiler is already 0 here, so the next commands skip the trace instead of
            // failing and reporting again.
            const QString message = e.message();
            auto show = [message] {
                ShowMessageBox(QStringLiteral("Καταγραφή εντολών SQL"), QStringLiteral("Η καταγραφή εντολών SQL σταμάτησε."), message,
                               false, false, true, QStringLiteral("Error"));
            };
            // The queued call runs from the application's event loop; without an application
            // object there is nothing to queue on, so the message is shown at once.
            if (QCoreApplication::instance())
                QMetaObject::invokeMethod(QCoreApplication::instance(), show, Qt::QueuedConnection);
            else
                show();
        }
    };
}

} // namespace kovira
