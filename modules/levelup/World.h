#pragma once
// A container of containers (levels and other worlds), in the order they were added,
// with its own stored completed flag under "world.<name>".
#include <string>
#include <vector>

#include "modules/levelup/Container.h"
#include "modules/storage/BoolStorageItem.h"
#include "modules/store/NamedRegistry.h"

namespace Tovaro::LevelUp {

class World : public Container {
public:
    explicit World(std::string _Name);

    Store::NamedRegistry<Container> SubContainers;
    Storage::BoolStorageItem CompletedStorageItem;

    // A world cannot hold itself; a second sub-container of a name replaces the first.
    World& AddSubContainer(Container& sub);
    // One entry per sub-container in order: the sub-container when it is a T, else none.
    template <class T>
    std::vector<T*> GetSubContainers() const {
        std::vector<T*> out;
        for (Container* sub : SubContainers.List()) out.push_back(dynamic_cast<T*>(sub));
        return out;
    }

    // Stores the flag first, then saves the scores and announces like any container.
    void SetCompleted(bool isCompleted) override;
    bool IsCompleted();
};

}  // namespace Tovaro::LevelUp
