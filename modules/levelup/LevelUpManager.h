#pragma once
// The registry that finds scores and containers by name, and the owner of the
// progression objects made through Create, which live for the run: a thin face of the
// running engine's LevelUpState.
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace Tovaro::LevelUp {

class Container;
class Score;

class LevelUpManager {
public:
    LevelUpManager() = delete;

    template <class T, class... A>
    static T& Create(A&&... args) {
        auto object = std::make_shared<T>(std::forward<A>(args)...);
        T& ref = *object;
        Keep(std::move(object));
        return ref;
    }

    // Registered under the container's own name.
    template <class C>
    static void AddContainer(C& item) {
        AddContainer(item.GetName(), static_cast<Container&>(item));
    }
    static void AddContainer(const std::string& name, Container& item);
    static Container* GetContainer(std::string_view _Name);
    static void AddScore(Score& score);
    static Score* GetScore(std::string_view Name);

    static void ForgetScore(const Score& score);  // by its destructor only
    static void ForgetContainer(const std::string& name, const Container& item);

private:
    static void Keep(std::shared_ptr<void> object);
};

}  // namespace Tovaro::LevelUp
