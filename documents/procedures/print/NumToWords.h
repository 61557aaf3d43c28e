#pragma once

#include "core/types/Money.h"

#include <QString>
#include <QVariant>

namespace kovira {

// An amount in words for printing, rounded to cents: language 1 Greek ("χίλια διακόσια
// ευρώ και πενήντα λεπτά"), 2 English ("one thousand two hundred euros and fifty cents").
// Greek forms follow the noun: euro, cent and million are neuter, thousand feminine
// ("τρεις χιλιάδες", "διακόσιες χιλιάδες", but "χίλια"). A zero whole part with cents
// prints only the cents; a negative amount starts with "μείον" / "minus". Any other
// language gives an empty text.
QString fnNum_ToWords(const Money &value, int language);
// A database value (null: an empty text).
QString fnNum_ToWords(const QVariant &value, int language);

} // namespace kovira
