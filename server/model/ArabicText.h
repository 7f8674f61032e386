#pragma once
// Arabic text reduced to what a reader compares: no vowel marks or tatweel, one form
// of alef, yaa, taa marbuta and hamza carriers, no punctuation, single spaces. Two
// questions that differ only in how they were typed normalise to the same text.
#include <string>
#include <string_view>
#include <vector>

namespace server {

std::string NormaliseArabic(std::string_view text);

// How much of the shorter of two normalised texts the other repeats, from 0 to 1: the
// share of its words (question words, particles and the article left out) that the
// other holds too, a word matching another that it begins ("مغرب" in "مغربيه").
double WordOverlap(std::string_view a, std::string_view b);

}  // namespace server
