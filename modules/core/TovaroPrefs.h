#pragma once
// The module library's key-value facade: every persistent value of the game goes through
// these static calls, which forward to one replaceable backend (TovaroLocalPrefs by default).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace Tovaro {

class TovaroPrefs {
public:
    virtual ~TovaroPrefs() = default;

    static int32_t GetInt(std::string_view key);
    static void SetInt(std::string_view key, int32_t Val);
    static float GetFloat(std::string_view key);
    static void SetFloat(std::string_view key, float Val);
    static bool GetBool(std::string_view key);
    static void SetBool(std::string_view key, bool Val);
    static std::string GetString(std::string_view key);
    static void SetString(std::string_view key, std::string_view Val);

    // The backend in use; a TovaroLocalPrefs is made on first use.
    static TovaroPrefs& Instance();

    // Replaces the backend in place with a default-constructed T.
    template <class T>
    static void Activate() {
        _Instance = std::make_unique<T>();
    }

protected:
    virtual int32_t _GetInt(std::string_view key) = 0;
    virtual void _SetInt(std::string_view key, int32_t Val) = 0;
    virtual float _GetFloat(std::string_view key) = 0;
    virtual void _SetFloat(std::string_view key, float Val) = 0;
    virtual bool _GetBool(std::string_view key) = 0;
    virtual void _SetBool(std::string_view key, bool Val) = 0;
    virtual std::string _GetString(std::string_view key) = 0;
    virtual void _SetString(std::string_view key, std::string_view Val) = 0;

private:
    static inline std::unique_ptr<TovaroPrefs> _Instance;
};

}  // namespace Tovaro
