#pragma once
// The device's key-value preferences store: int, float and string slots under string
// keys, kept in an SQLite database in the profile folder. Every write is durable when
// the call returns. Absent keys (or keys holding another type) read 0, 0.0 and "".
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class PrefsStore {
public:
    // The store of the selected profile, opened on first use ("prefs.sqlite").
    static PrefsStore& Device();
    // Closes the device store so the next Device() opens it again (tests, profile switch).
    static void CloseDevice();

    // Opens or creates the store at path. The file stays locked for this store while it
    // is open: one open store per file (a second one gets an error and keeps its values
    // in memory only). A file that cannot be opened or is corrupt is
    // reported with a clear error and moved aside (renamed with a ".corrupt-<time>" suffix)
    // before a fresh store is created; its contents are never silently dropped.
    explicit PrefsStore(const std::filesystem::path& path);
    ~PrefsStore();
    PrefsStore(const PrefsStore&) = delete;
    PrefsStore& operator=(const PrefsStore&) = delete;

    int32_t GetInt(std::string_view key) const;
    float GetFloat(std::string_view key) const;
    std::string GetString(std::string_view key) const;
    // Writes return false (after logging an error) when the value could not be stored.
    bool SetInt(std::string_view key, int32_t value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    bool DeleteKey(std::string_view key);
    bool DeleteAll();

    const std::filesystem::path& Path() const;
    // False when the file could not be used even after moving it aside; the store then
    // keeps values in memory for this run only (an error says so).
    bool Persistent() const;

    // Groups writes so they reach the disk together or not at all: a value and the
    // record that it changed, say. Nestable; the outermost one commits when it ends.
    // Must not outlive its store.
    class Transaction {
    public:
        explicit Transaction(PrefsStore& store);
        ~Transaction();
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;

    private:
        PrefsStore& store_;
    };

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
