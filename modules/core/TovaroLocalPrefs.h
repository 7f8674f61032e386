#pragma once
// The default TovaroPrefs backend: values live in the device's preferences store. Bools
// are kept as ints (1 / 0) and any non-zero int reads back as true.
#include "modules/core/TovaroPrefs.h"

namespace Tovaro {

class TovaroLocalPrefs : public TovaroPrefs {
protected:
    int32_t _GetInt(std::string_view key) override;
    void _SetInt(std::string_view key, int32_t Val) override;
    float _GetFloat(std::string_view key) override;
    void _SetFloat(std::string_view key, float Val) override;
    bool _GetBool(std::string_view key) override;
    void _SetBool(std::string_view key, bool Val) override;
    std::string _GetString(std::string_view key) override;
    void _SetString(std::string_view key, std::string_view Val) override;
};

}  // namespace Tovaro
