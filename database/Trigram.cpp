#include "database/Trigram.h"

#include "database/GreekFold.h"

namespace kovira {

namespace {

// A trigram tokenizer cannot look up a shorter run: such a phrase matches no row.
constexpr int MinRun = 3;

QStringList runsOf(const QString &typed)
{
    QStringList runs;
    for (const QString &run : greekFold(typed).split(u'*', Qt::SkipEmptyParts))
        if (run.toUcs4().size() >= MinRun)
            runs << run;
    return runs;
}

} // namespace

QString trigramMatch(const QStringList &typedTexts)
{
    QStringList phrases;
    for (const QString &typed : typedTexts)
        for (QString run : runsOf(typed)) {
            // Inside a phrase only the double quote is special; doubled, it is literal.
            run.replace(u'"', QStringLiteral("\"\""));
            const QString phrase = u'"' + run + u'"';
            if (!phrases.contains(phrase))
                phrases << phrase;
        }
    return phrases.join(QStringLiteral(" AND "));
}

bool hasTrigramRun(const QString &typed) { return !runsOf(typed).isEmpty(); }

} // namespace kovira
