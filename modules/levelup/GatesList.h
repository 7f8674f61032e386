#pragma once
// Gates made of other gates: the AND list opens once every sub-gate is open, the OR list
// with the first sub-gate that opens. Both re-test when any sub-gate opens.
#include <string>
#include <vector>

#include "modules/levelup/Gate.h"

namespace Tovaro::LevelUp {

class GatesList : public Gate {
public:
    GatesList(std::string _Name, std::vector<Gate*> Gates);

    const std::vector<Gate*>& Gates() const { return gates_; }

    void SubscribeToEvents() override;
    void UnsubscribeFromEvents() override;

protected:
    // Runs whenever one of the sub-gates opens.
    virtual void SubGateOpened() = 0;

private:
    std::vector<Gate*> gates_;
    std::vector<engine::ScopedConnection> watches_;
};

class GatesListAND : public GatesList {
public:
    GatesListAND(std::string _Name, std::vector<Gate*> Gates);

protected:
    void SubGateOpened() override;
};

class GatesListOR : public GatesList {
public:
    GatesListOR(std::string _Name, std::vector<Gate*> Gates);

protected:
    void SubGateOpened() override { ForceOpen(); }
};

}  // namespace Tovaro::LevelUp
