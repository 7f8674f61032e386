/*
 * Combines gates by watching each sub-gate's opening event; the derived list then decides whether
 * that opening is enough to open the list itself.
 */
#include "modules/levelup/GatesList.h"

#include <algorithm>
#include <utility>

namespace Tovaro::LevelUp {

GatesList::GatesList(std::string _Name, std::vector<Gate*> Gates) : Gate(std::move(_Name)), gates_(std::move(Gates)) {
    std::erase(gates_, nullptr);
}

void GatesList::SubscribeToEvents() {
    // Gate subscribes again after a load while shut; clearing first keeps one watch per sub-gate
    // instead of stacking them.
    UnsubscribeFromEvents();
    for (Gate* gate : gates_) watches_.emplace_back(gate->OnGateOpened.Add([this](Gate&) { SubGateOpened(); }));
}

void GatesList::UnsubscribeFromEvents() { watches_.clear(); }

GatesListAND::GatesListAND(std::string _Name, std::vector<Gate*> Gates) : GatesList(std::move(_Name), std::move(Gates)) {
    SubscribeUnlessOpen();
}

void GatesListAND::SubGateOpened() {
    const auto& gates = this->Gates();
    if (std::all_of(gates.begin(), gates.end(), [](Gate* g) { return g->IsOpen(); })) ForceOpen();
}

GatesListOR::GatesListOR(std::string _Name, std::vector<Gate*> Gates) : GatesList(std::move(_Name), std::move(Gates)) {
    SubscribeUnlessOpen();
}

}  // namespace Tovaro::LevelUp

