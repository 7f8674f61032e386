#pragma once
// The module library's key-value facade: every persistent value of the game goes through
// these static calls, which forward to one replaceable backend (TovaroLocalPrefs by default;
// a backend put in with Activate belongs to the running engine and goes with it).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/RunServices.h"

namespace Tovaro {

class TovaroPrefs;

// The backend the run chose with TovaroPrefs::Activate: a service of the running engine.
struct TovaroPrefsBackend {
    std::unique_ptr<TovaroPrefs> Backend;
};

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

    // The backend in use: the run's, or the device store (TovaroLocalPrefs) when the run
    // chose none.
    static TovaroPrefs& Instance();

    // Makes a default-constructed T the running engine's backend in place of any earlier one.
    template <class T>
    static void Activate() {
        engine::RunService<TovaroPrefsBackend>().Backend = std::make_unique<T>();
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
};

}  // namespace Tovaro
