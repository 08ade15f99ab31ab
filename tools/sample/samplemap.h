#pragma once

#include <optional>
#include <vector>

#include <tools/net/fakegameserver/worldmodel.h>

// The sample world as its game server keeps it: the generated village's stacks in a world
// model, what stops a creature from standing on a tile, and where stairs lead. The creatures
// live in the same world model.
class SampleMap
{
public:
    SampleMap();

    fgs::WorldModel& world() { return m_world; }
    const fgs::WorldModel& world() const { return m_world; }

    // What keeps a creature off the position: "water", "wall", "tree", "rock", "bush", "torch",
    // "sign", "obstacle" (another blocking kind), "creature", or "nothing" where there is no
    // ground; nullptr when it may stand there.
    const char* blocker(const fgs::WorldPosition& position) const;
    // Where stairs on the position lead.
    std::optional<fgs::WorldPosition> stairs(const fgs::WorldPosition& position) const;

private:
    fgs::WorldModel m_world;
};
