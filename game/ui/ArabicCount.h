#pragma once
// A number with its counted noun in the form Arabic grammar gives it: one dinar
// (دينار), two (ديناران), three to ten (دنانير), eleven to ninety-nine (ديناراً), and
// from a hundred on by the last two digits (100 دينار, 103 دنانير, 111 ديناراً). Every
// text of ours that counts something goes through here.
#include <string>

struct CountedNoun {
    const char* singular;    // 1, and hundreds: دينار
    const char* dual;        // 2: ديناران
    const char* plural;      // 3 to 10: دنانير
    const char* accusative;  // 11 to 99: ديناراً
};

class ArabicCount {
public:
    ArabicCount() = delete;

    static constexpr CountedNoun Dinar{"دينار", "ديناران", "دنانير", "ديناراً"};
    static constexpr CountedNoun Match{"مباراة", "مباراتان", "مباريات", "مباراةً"};
    static constexpr CountedNoun Second{"ثانية", "ثانيتان", "ثوانٍ", "ثانيةً"};

    // "3 دنانير"; one and two are said by the noun alone ("دينار واحد", "ديناران").
    static std::string Of(long long n, const CountedNoun& noun);
    // The noun's form under a figure shown on its own (a price tag's "2" over "ديناران",
    // "500" over "دينار").
    static const char* NounFor(long long n, const CountedNoun& noun);
    static std::string Dinars(long long n) { return Of(n, Dinar); }
};
