// `SelectCustomer`: one party by id, or up to 100 by a typed text.
#include "parties/procedures/CustomerSearchDecl.h"
#include "parties/procedures/CustomerSearch.h"
#include "parties/procedures/CustomerStore.h"

#include "database/GreekFold.h"
#include "database/ServerRoles.h"
#include "database/Trigram.h"
#include "core/pick/procedures/PickPaging.h"

namespace kovira::parties {

namespace {

// The search joins only `Doy`, while the read by id also joins the job, doctor and group tables.
// `c.*` brings the password columns along, so these rows have to pass through
// `maskCustomerSecrets`.
const QString kSelectColumnsSearch = QStringLiteral("SELECT c.*, d.* FROM Customers c LEFT JOIN Doy d ON d.doy_id = c.Customer_doy_id");
} // namespace

// Clamps the offset to 0..100 first and then cuts the count to what is left, so a window cannot
// reach past `MaxSearchRows`. Offset 80 with a page size of 50 gives 20 rows; offset 250 becomes
// 100 with a count of 0.
SearchWindow SearchWindow::of(qint64 offset, qint64 pageSize)
{
    // The default window starts at 0, so the passed offset is ignored when there is no page size.
    if (pageSize <= 0)
        return {};
    SearchWindow w;
    w.offset = qBound(qint64(0), offset, qint64(MaxSearchRows));
    w.count = qMin(pageSize, qint64(MaxSearchRows) - w.offset);
    return w;
}

// Folds before looking for the star, so prefix and pattern are cut from the same folded text. If
// folding changes nothing, `ab*cd` gives prefix `ab` and pattern `ab%cd%`, and `*ab` gives an
// empty prefix and `%ab%`.
PrefixPattern PrefixPattern::of(const QString &typed)
{
    const QString folded = greekFold(typed);
    PrefixPattern p;
    p.folded = folded;
    const int star = int(folded.indexOf(u'*'));
    p.prefix = star < 0 ? folded : folded.left(star);
    const QStringList parts = folded.split(u'*');
    QStringList escaped;
    escaped.reserve(parts.size());
    // Each piece is escaped before the joining `%` goes in; escaping the joined pattern would turn
    // its wildcards into literal characters.
    for (const QString &part : parts)
        escaped << likeEscape(part);
    p.pattern = escaped.join(u'%') + u'%';
    return p;
}

// U+10FFFF is the highest code point, so a text that continues the prefix with an ordinary
// character sorts below this bound. That holds only in code-point order, which is why the column
// side goes through `codepointOrder`.
QString PrefixPattern::upper() const { return prefix + QString::fromUcs4(U"\U0010FFFF"); }

// Kind 2 gets its name columns here. For the other kind they are left out, because
// `customerSearchSql` adds them only when the text holds no blank.
QStringList customerSearchColumns(int customerType)
{
    if (customerType == 2)
        return {QStringLiteral("Customer_Firstname"), QStringLiteral("Customer_Lastname"), QStringLiteral("Customer_Code"),
                QStringLiteral("Customer_Phone1"),    QStringLiteral("Customer_Phone2"),   QStringLiteral("Customer_CellPhone"),
                QStringLiteral("Customer_AFM"),       QStringLiteral("Customer_email")};
    return {QStringLiteral("Customer_Code"),     QStringLiteral("Customer_BarCode"),       QStringLiteral("Customer_Phone1"),
            QStringLiteral("Customer_Phone2"),   QStringLiteral("Customer_CellPhone"),     QStringLiteral("Customer_AFM"),
            QStringLiteral("Customer_eshopUsername"), QStringLiteral("Customer_b2bUsername"), QStringLiteral("Customer_email")};
}

QStringList branchSearchColumns()
{
    return {QStringLiteral("Branch_phone1"), QStringLiteral("Branch_phone2"), QStringLiteral("Branch_zipcode"),
            QStringLiteral("Branch_Address")};
}

// Keeps a text such as `210 55` from being split at its blank into surname and first name by
// `customerSearchSql`.
bool startsNumeric(const QString &text)
{
    if (text.isEmpty())
        return false;
    const QChar c = text.at(0);
    if (c >= u'0' && c <= u'9')
        return true;
    // ISNUMERIC accepts a lone sign, separator or currency sign as well.
    return QStringView(u"+-.,$€£¥").contains(c);
}

// Rebuilds the list from parsed numbers instead of filtering its characters: `3, x,-1,07` becomes
// `3,7`. Duplicates stay, and an empty list gives an empty text.
QString cleanIdList(const QString &list)
{
    QStringList ids;
    for (const QString &item : list.split(u',', Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        bool ok = false;
        const qint64 v = t.toLongLong(&ok);
        if (ok && v >= 0)
            ids << QString::number(v);
    }
    return ids.join(u',');
}

QString foldedPrefixCondition(const Dialect &dialect, const QString &column, const PrefixPattern &p, const QString &key,
                              Binds &binds)
{
    const QString folded = dialect.fold(column);
    QString cond;
    // An empty prefix would give a range that narrows nothing, so a text starting with `*` is left
    // to the LIKE alone.
    if (!p.prefix.isEmpty()) {
        const QString ordered = codepointOrder(dialect, folded);
        cond = QStringLiteral("%1 >= :%2_lo AND %1 < :%2_hi").arg(ordered, key);
        // Terms that share a key share these binds, so they are added once. One key must therefore
        // stand for one pattern: a second pattern under it would be compared with the values of
        // the first.
        if (!binds.find(QString(key + QStringLiteral("_lo")))) {
            binds.add(key + QStringLiteral("_lo"), p.prefix);
            binds.add(key + QStringLiteral("_hi"), p.upper());
        }
        // Without a "*" the range is the whole condition: no LIKE to fold every candidate
        // row again for.
        if (!p.folded.contains(u'*'))
            return cond;
        cond += QStringLiteral(" AND ");
    }
    cond += QStringLiteral("%1 LIKE :%2_pat ESCAPE '\\'").arg(folded, key);
    if (!binds.find(QString(key + QStringLiteral("_pat"))))
        binds.add(key + QStringLiteral("_pat"), p.pattern);
    return cond;
}

namespace {

// One way a row can match: the column fits its pattern and, when `andColumn` is set, that column
// fits its own too. Terms are alternatives to each other. Column names carry no alias; `condition`
// puts it in front.
struct Term {
    QString column;
    PrefixPattern pattern;
    QString key;
    // Further column that must also start with its own pattern (first name beside surname).
    QString andColumn;
    PrefixPattern andPattern;
    // Has to differ from `key`, because both patterns are bound in the same statement.
    QString andKey;
};

// The rows of one kind, company and visible shops whose columns start as the terms say.
// With a literal prefix every term is its own indexed candidate list. Without one (a
// leading "*") the trigram index gives the candidates when the text has a run of three
// characters: on PostgreSQL pg_trgm serves each term's LIKE as its candidate list, on
// SQLite the FTS5 tables are asked and the terms re-check their rows. Otherwise the rows
// are scanned in id order, which stops at the 100th match.
CustomerSearchSql searchSql(const Dialect &d, qint64 company, int type, const QString &shops, const QList<Term> &terms,
                            const QList<Term> &branchTerms, const SearchWindow &window)
{
    Binds binds;
    binds.add(QStringLiteral("company"), company);
    binds.add(QStringLiteral("type"), type);
    binds.add(QStringLiteral("shops"), shops);
    // Kind, company, shop and active state are tested on the outer row. The candidate lists added
    // below supply only ids, so a branch match that belongs to a party outside these limits drops
    // out here.
    QString sql = kSelectColumnsSearch
                  + QStringLiteral(" WHERE c.Customer_CustomerType = :type AND c.Customer_Company_ID = :company"
                                   " AND c.Customer_Shop_id IN (SELECT id FROM %1)"
                                   " AND (c.Customer_NotActive = 0 OR c.Customer_NotActive IS NULL)")
                        .arg(d.idListSource(QStringLiteral(":shops")));

    // One term without a literal prefix would need a scan anyway, so a single miss turns the
    // indexed form off. Without terms it stays off as well, and the statement then lists the
    // visible parties unfiltered.
    bool indexed = !terms.isEmpty();
    for (const Term &t : terms)
        indexed = indexed && !t.pattern.prefix.isEmpty();
    for (const Term &t : branchTerms)
        indexed = indexed && !t.pattern.prefix.isEmpty();

    QString trigramCandidates;
    if (!indexed && !terms.isEmpty()) {
        const auto servable = [](const PrefixPattern &p) { return !p.prefix.isEmpty() || hasTrigramRun(p.folded); };
        if (d.engine() == Engine::PostgreSQL) {
            bool all = true;
            // In a pair both halves must hold, so candidates from either half are enough. With
            // `*ab Geo` the surname has neither a prefix nor a run of three, but the first name's
            // prefix can serve the term.
            for (const Term &t : terms + branchTerms)
                all = all && (servable(t.pattern) || (!t.andColumn.isEmpty() && servable(t.andPattern)));
            indexed = all;
        } else {
            QStringList texts;
            for (const Term &t : terms) {
                texts << t.pattern.folded;
                if (!t.andColumn.isEmpty())
                    texts << t.andPattern.folded;
            }
            const QString match = trigramMatch(texts);
            if (!match.isEmpty()) {
                binds.add(QStringLiteral("tm"), match);
                trigramCandidates = QStringLiteral(" AND c.Customer_id IN (SELECT rowid FROM Trigram_Customers WHERE Trigram_Customers MATCH :tm");
                // Without the union, a party found only through one of its branches would be
                // missing from the candidates and be lost before the branch terms are checked.
                if (!branchTerms.isEmpty())
                    trigramCandidates += QStringLiteral(" UNION SELECT b.Branch_Customer_id FROM Trigram_Branches"
                                                        " JOIN Branches b ON b.Branch_id = Trigram_Branches.rowid WHERE Trigram_Branches MATCH :tm");
                trigramCandidates += u')';
            }
        }
    }

    // Also adds the binds the condition names. The alias is empty inside the candidate selects and
    // `c.` or `b.` in the scan form.
    auto condition = [&](const Term &t, const QString &alias) {
        QString c = foldedPrefixCondition(d, alias + t.column, t.pattern, t.key, binds);
        if (!t.andColumn.isEmpty())
            c += QStringLiteral(" AND ") + foldedPrefixCondition(d, alias + t.andColumn, t.andPattern, t.andKey, binds);
        return c;
    };

    // PostgreSQL: a term takes its candidates from the folded B-tree index of its prefix, or
    // without one from the trigram index, through their functions: a user's role would
    // otherwise reach neither under the policy.
    auto indexedIds = [&](const Term &t) {
        if (d.engine() != Engine::PostgreSQL)
            return QString();
        // A prefix range on either column is preferred; the trigram list is tried only when
        // neither column has a prefix.
        for (const auto &[column, p, key] : {std::tie(t.column, t.pattern, t.key), std::tie(t.andColumn, t.andPattern, t.andKey)})
            if (!column.isEmpty() && !p.prefix.isEmpty())
                return QStringLiteral("Customer_id = ANY(%1) AND ")
                    .arg(ServerRoles::foldRangeIds(QStringLiteral("Customers"), column, QStringLiteral("company"), key));
        for (const auto &[column, p, key] : {std::tie(t.column, t.pattern, t.key), std::tie(t.andColumn, t.andPattern, t.andKey)})
            if (!column.isEmpty() && p.prefix.isEmpty() && hasTrigramRun(p.folded))
                return QStringLiteral("Customer_id = ANY(%1) AND ")
                    .arg(ServerRoles::trigramIds(QStringLiteral("Customers"), column, key + QStringLiteral("_pat")));
        return QString();
    };

    if (indexed) {
        QStringList parts;
        for (const Term &t : terms) {
            // Built even where the text is not used below: the call puts the term's values into
            // `binds`, and the id functions are handed only the key.
            const QString cond = condition(t, QString());
            // A single range without a "*" is its function's rows alone: no row to fold again.
            const auto plainRange = [](const PrefixPattern &p) { return !p.prefix.isEmpty() && !p.folded.contains(u'*'); };
            if (d.engine() == Engine::PostgreSQL && t.andColumn.isEmpty() && !t.pattern.folded.contains(u'*'))
                parts << QStringLiteral("SELECT unnest(%1)").arg(ServerRoles::foldRangeIds(QStringLiteral("Customers"), t.column, QStringLiteral("company"), t.key));
            else if (d.engine() == Engine::PostgreSQL && plainRange(t.pattern) && !t.andColumn.isEmpty())
                // Surname and first name: the surname's range is its function's rows alone, so
                // only the first name is folded on them. (Both functions' ids would read the
                // first name's range too, mostly the wider one: "Παπ Γ".)
                parts << QStringLiteral("SELECT Customer_id FROM Customers WHERE Customer_id = ANY(%1) AND ")
                                 .arg(ServerRoles::foldRangeIds(QStringLiteral("Customers"), t.column, QStringLiteral("company"), t.key))
                             + foldedPrefixCondition(d, t.andColumn, t.andPattern, t.andKey, binds);
            else
                parts << QStringLiteral("SELECT Customer_id FROM Customers WHERE ") + indexedIds(t) + cond;
        }
        // Branch terms have no id function on either engine; their arm maps a matching branch to
        // its party.
        for (const Term &t : branchTerms)
            parts << QStringLiteral("SELECT Branch_Customer_id FROM Branches WHERE ") + condition(t, QString());
        sql += QStringLiteral(" AND c.Customer_id IN (") + parts.join(QStringLiteral(" UNION ")) + u')';
    } else if (!terms.isEmpty()) {
        QStringList any;
        for (const Term &t : terms)
            any << u'(' + condition(t, QStringLiteral("c.")) + u')';
        if (!branchTerms.isEmpty()) {
            QStringList b;
            for (const Term &t : branchTerms)
                b << u'(' + condition(t, QStringLiteral("b.")) + u')';
            // EXISTS keeps a party with several matching branches to one row, which a join would
            // repeat.
            any << QStringLiteral("EXISTS (SELECT 1 FROM Branches b WHERE b.Branch_Customer_id = c.Customer_id AND (")
                       + b.join(QStringLiteral(" OR ")) + QStringLiteral("))");
        }
        // The outer parentheses matter: without them the ORs would let rows past the company and
        // shop conditions.
        sql += trigramCandidates + QStringLiteral(" AND (") + any.join(QStringLiteral(" OR ")) + u')';
    }
    // Customer_id is unique, so pages neither overlap nor skip.
    sql += QStringLiteral(" ORDER BY c.Customer_id") + d.limit(window.count, window.offset);
    return CustomerSearchSql{sql, binds};
}

} // namespace

// Looks up the user's shops under the given company, so a user of another company yields an empty
// list. The rows are masked before they leave, whichever caller asked.
ResultSet selectCustomerRows(ProcContext &ctx, qint64 company, qint64 user, int type, const QString &typed, SearchWindow window)
{
    const QVariant shopsValue = ctx.scalar(QStringLiteral("SELECT Security_User_Shops2See_Ids FROM Security_Users"
                                                          " WHERE Security_User_id = :u AND Security_User_Company_ID = :c"),
                                           {{QStringLiteral("u"), user}, {QStringLiteral("c"), company}});
    const CustomerSearchSql q = customerSearchSql(ctx.dialect(), company, type, cleanIdList(shopsValue.toString()), typed, window);
    ResultSet rows = ctx.select(q.sql, q.binds);
    maskCustomerSecrets(rows);
    return rows;
}

// Turns the typed text into terms and leaves the statement to `searchSql`. An empty text gives no
// terms.
CustomerSearchSql customerSearchSql(const Dialect &dialect, qint64 company, int type, const QString &shops, const QString &typed,
                                    SearchWindow window)
{
    QString text = typed;
    // Only trailing blanks go, so `Pap ` is a one-word search and not a surname with an empty
    // first name. A leading blank stays: for kind 1, ` Geo` leaves the surname open and searches
    // by first name.
    while (!text.isEmpty() && text.back().isSpace())
        text.chop(1);

    QList<Term> terms, branchTerms;
    int n = 0;
    auto term = [&](const QString &column, const PrefixPattern &p) {
        Term t;
        t.column = column;
        t.pattern = p;
        t.key = QStringLiteral("p%1").arg(n++);
        return t;
    };
    if (!text.isEmpty()) {
        const int blank = int(text.indexOf(u' '));
        // Splits at the first blank only: `Pap Geo Ni` looks for surname `Pap` and first name `Geo
        // Ni`. Such a search compares no code, phone or branch column.
        if (type == 1 && blank >= 0 && !startsNumeric(text)) {
            Term t = term(QStringLiteral("Customer_Lastname"), PrefixPattern::of(text.left(blank)));
            t.andColumn = QStringLiteral("Customer_Firstname");
            t.andPattern = PrefixPattern::of(text.mid(blank + 1));
            t.andKey = QStringLiteral("p%1").arg(n++);
            terms << t;
        } else {
            const PrefixPattern whole = PrefixPattern::of(text);
            // All columns share one pattern, bound once.
            QStringList columns = customerSearchColumns(type);
            if (type == 1 && blank < 0)
                columns = QStringList{QStringLiteral("Customer_Lastname"), QStringLiteral("Customer_Firstname")} + columns;
            for (const QString &c : columns) {
                // `term` hands out a key of its own, which is replaced by the shared `w`.
                Term t = term(c, whole);
                t.key = QStringLiteral("w");
                terms << t;
            }
            for (const QString &c : branchSearchColumns()) {
                Term t = term(c, whole);
                t.key = QStringLiteral("w");
                branchTerms << t;
            }
        }
    }
    return searchSql(dialect, company, type, shops, terms, branchTerms, window);
}

} // namespace kovira::parties

using namespace kovira;

KOVIRA_DEFINE_PROCEDURE(SelectCustomer, false,
                 [](ProcContext &ctx) {
                     const qint64 company = ctx.integer(QStringLiteral("@Company_ID"));
                     const int searchType = int(ctx.integer(QStringLiteral("@Search_Type")));
                     // Mode 0 reads one full card by id, without the shop and active conditions of
                     // the search.
                     if (searchType == 0) {
                         // Also by id, a company reads only its own parties.
                         ResultSet card = ctx.select(QStringLiteral("SELECT c.*, d.*, j.*, dr.*, g.* FROM Customers c"
                                                       " LEFT JOIN Doy d ON d.doy_id = c.Customer_doy_id"
                                                       " LEFT JOIN Jobs j ON j.job_id = c.Customer_job_id"
                                                       " LEFT JOIN Doctors dr ON dr.doctor_id = c.Customer_doctor_id"
                                                       " LEFT JOIN CustomersGroups g ON g.CustomerGroup_id = c.Customer_CustomerGroup_id"
                                                       " WHERE c.Customer_id = :id AND c.Customer_Company_ID = :company"),
                                        {{QStringLiteral("id"), ctx.integer(QStringLiteral("@Customer_ID"))},
                                         {QStringLiteral("company"), company}});
                         parties::maskCustomerSecrets(card);
                         ctx.returnRows(std::move(card));
                         return 0;
                     }
                     const int type = int(ctx.integer(QStringLiteral("@Customer_Type")));
                     // Another mode or kind ends with 0 and returns no result set.
                     if (searchType != 1 || (type != 1 && type != 2))
                         return 0;
                     const parties::SearchWindow window = parties::SearchWindow::of(ctx.integer(PickPaging::OffsetParam),
                                                                                    ctx.integer(PickPaging::SizeParam));
                     // The text is cut to 500 characters before it is folded and made into
                     // patterns.
                     ctx.returnRows(parties::selectCustomerRows(ctx, company, ctx.integer(QStringLiteral("@User_ID")), type,
                                                                ctx.text(QStringLiteral("@Customer_SearchString")).left(500), window));
                     return 0;
                 });
