#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tools/net/fakegameserver/sessionconfig.h>
#include <tools/net/fakegameserver/worldmodel.h>
#include <tools/net/fakegameserver/worldrecords.h>
#include <tools/sample/samplemap.h>
#include <tools/sample/sampleworld.h>

// What one client has been told of the sample world: the session's wire shape, the creatures
// it knows, the centre of its view, and the records and log lines waiting to go out. Creatures
// that move or turn are shown to the client only where its map holds them.
class SampleStage
{
public:
    SampleStage(const fgs::SessionConfig& config, SampleMap& map);

    const fgs::SessionConfig& config() const { return m_config; }
    SampleMap& map() { return m_map; }
    fgs::WorldModel& world() { return m_map.world(); }
    fgs::KnownCreatures& known() { return m_known; }
    const fgs::records::ViewRange& range() const { return m_range; }

    // The centre of the client's view; the map records move it.
    const fgs::WorldPosition& centre() const { return m_centre; }
    void setCentre(const fgs::WorldPosition& centre) { m_centre = centre; }
    // Whether the client's map holds the position: a floor the client sees from the centre's
    // floor and, brought to the centre's floor, inside the aware area.
    bool inView(const fgs::WorldPosition& position) const;

    void send(const std::string& record) { m_records.push_back(record); }
    void log(const std::string& line) { m_log.push_back(line); }
    // The records waiting, joined into as few server messages as fit a frame.
    std::vector<std::string> takeMessages();
    std::vector<std::string> takeLog();

    // Puts a creature into the world, its look's template taking the outfit colours.
    void addCreature(const fgs::WorldPosition& at, fgs::WorldCreature creature,
                     const sampleworld::OutfitColors& colors);
    // Moves a creature of the world one tile and tells the client what it sees of that: a
    // step, an arrival, a departure or nothing.
    void moveCreature(uint32_t id, const fgs::WorldPosition& from, const fgs::WorldPosition& to);
    // Turns a creature of the world standing at the position.
    void turnCreature(uint32_t id, const fgs::WorldPosition& at, uint8_t direction);

private:
    fgs::SessionConfig m_config;
    SampleMap& m_map;
    fgs::KnownCreatures m_known;
    fgs::records::ViewRange m_range;
    fgs::WorldPosition m_centre;
    std::vector<std::string> m_records;
    std::vector<std::string> m_log;
};
