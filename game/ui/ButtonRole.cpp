#include "game/ui/ButtonRole.h"

#include <array>

#include "game/ui/Palette.h"

namespace {

// Whole captions that only close the dialog.
constexpr std::array<std::string_view, 7> kCancel{"إلغاء", "لا", "لاحقاً", "ليس الآن", "رجوع", "تراجع", "إغلاق"};
// Words of captions that leave a match or the game, or destroy something.
constexpr std::array<std::string_view, 5> kLeave{"الخروج", "خروج", "انسحاب", "حذف", "مغادرة"};

}  // namespace

ButtonRole ButtonRoles::Of(std::string_view caption) {
    for (auto c : kCancel)
        if (caption == c) return ButtonRole::Cancel;
    for (auto w : kLeave)
        if (caption.find(w) != std::string_view::npos) return ButtonRole::Leave;
    return ButtonRole::Action;
}

engine::ui::Color ButtonRoles::ColorOf(ButtonRole role) {
    switch (role) {
        case ButtonRole::Leave: return palette::Leave;
        case ButtonRole::Cancel: return palette::Cancel;
        case ButtonRole::Action: break;
    }
    return palette::Action;
}
