/*
 * Links containers under a world in both directions, as adding one also makes this world its
 * parent, and stores the world's own completed flag.
 */
#include "modules/levelup/World.h"

#include <utility>

#include "platform/Log.h"

namespace Tovaro::LevelUp {

World::World(std::string _Name) : Container(std::move(_Name)), CompletedStorageItem("world." + Name) {}

World& World::AddSubContainer(Container& sub) {
    if (&sub == this) {
        platform::Log::Warning("Incorrect Containers relation");
        return *this;
    }
    // Only the address is registered, so the sub-container has to outlive its use here.
    SubContainers.Put(sub.GetName(), &sub);
    sub.SetParentWorld(this);
    return *this;
}

void World::SetCompleted(bool isCompleted) {
    CompletedStorageItem.Set(isCompleted).Save();
    Container::SetCompleted(isCompleted);
}

bool World::IsCompleted() { return CompletedStorageItem.Get(); }

}  // namespace Tovaro::LevelUp
