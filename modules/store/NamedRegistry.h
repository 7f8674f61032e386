#pragma once
// Name -> object table that remembers registration order. Re-registering a name replaces
// the object in place, so lists keep the order in which names first appeared.
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Tovaro::Store {

template <class T>
class NamedRegistry {
public:
    void Put(const std::string& name, T* item) {
        if (auto it = index_.find(name); it != index_.end()) {
            entries_[it->second].second = item;
            return;
        }
        index_.emplace(name, entries_.size());
        entries_.emplace_back(name, item);
    }
    T* Get(std::string_view name) const {
        auto it = index_.find(std::string(name));
        return it == index_.end() ? nullptr : entries_[it->second].second;
    }
    bool Contains(std::string_view name) const { return index_.count(std::string(name)) != 0; }
    // Removes the entry only while it still names this very object: a newer object
    // registered under the same name must not be dropped by the older one going away.
    void EraseIfSame(const std::string& name, const T* item) {
        auto it = index_.find(name);
        if (it == index_.end() || entries_[it->second].second != item) return;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
        Reindex();
    }
    void Erase(std::string_view name) {
        auto it = index_.find(std::string(name));
        if (it == index_.end()) return;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(it->second));
        Reindex();
    }
    std::vector<T*> List() const {
        std::vector<T*> out;
        out.reserve(entries_.size());
        for (auto& e : entries_) out.push_back(e.second);
        return out;
    }
    std::size_t Count() const { return entries_.size(); }
    void Clear() {
        entries_.clear();
        index_.clear();
    }

private:
    void Reindex() {
        index_.clear();
        for (std::size_t i = 0; i < entries_.size(); ++i) index_.emplace(entries_[i].first, i);
    }
    std::vector<std::pair<std::string, T*>> entries_;
    std::unordered_map<std::string, std::size_t> index_;
};

}  // namespace Tovaro::Store
