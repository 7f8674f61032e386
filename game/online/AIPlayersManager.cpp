/*
 * Draws a display name for the simulated opponent with the caller's random generator, in one draw
 * that chooses between list and guest and a second that picks the entry or the number.
 */
#include "game/online/AIPlayersManager.h"

#include "engine/Random.h"

const std::array<std::string_view, 37> AIPlayersManager::RandomNames{
    "أحمد",  "محمد",   "سارة",   "ليلى",    "خالد",   "نور",    "Omar",     "يوسف",   "مريم",  "Rami",
    "فاطمة", "علي",    "Sami",   "هدى",     "كريم",   "أبو فهد", "Lina",     "زياد",   "ريم",   "Hadi",
    "سلمى",  "طارق",   "Nada",   "الصقر",   "جود",    "Majed",   "رنا",      "ملك الأسئلة", "Yara", "عمر",
    "Dana",  "حمزة",   "شهد",    "Faisal",  "بسمة",   "Adam",    "Player"};

std::string AIPlayersManager::GetRandomName(engine::Random& random) {
    const int r = random.Range(0, 100);
    // The first draw runs from 0 to 99, so 75 of its 100 values lead here. The upper bound of 36
    // is itself left out, which keeps index 36, "Player", from being picked.
    if (r > 24) return std::string(RandomNames[static_cast<std::size_t>(random.Range(0, static_cast<int>(RandomNames.size()) - 1))]);
    return std::string(GuestPrefix) + std::to_string(random.Range(GuestNumberMin, GuestNumberMax + 1));
}
