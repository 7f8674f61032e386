/*
 * Chooses a noun's form from the size of the count, ignoring its sign, and puts the figure before
 * it except for one and two.
 */
#include "game/ui/ArabicCount.h"

#include <string_view>

const char* ArabicCount::NounFor(long long n, const CountedNoun& noun) {
    const long long a = n < 0 ? -n : n;
    if (a == 1) return noun.singular;
    if (a == 2) return noun.dual;
    // 1103 leaves 3 and takes the plural; 1102 leaves 2 and falls through to the singular.
    const long long last = a % 100;
    if (a < 100 || last != 0) {
        if (last >= 3 && last <= 10) return noun.plural;
        if (last >= 11) return noun.accusative;
    }
    // 0, whole hundreds and thousands, and 101, 102, ...: the singular.
    return noun.singular;
}

std::string ArabicCount::Of(long long n, const CountedNoun& noun) {
    const long long a = n < 0 ? -n : n;
    // A noun ending in ta marbuta is feminine, so its "one" takes that ending too.
    if (a == 1) return std::string(noun.singular) + " واحد" + (std::string_view(noun.singular).ends_with("ة") ? "ة" : "");
    if (a == 2) return noun.dual;
    return std::to_string(n) + " " + NounFor(n, noun);
}
