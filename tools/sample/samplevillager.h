#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <tools/net/fakegameserver/worldmodel.h>
#include <tools/sample/samplestage.h>

// The village's villager: walks its route a step at a time, and when the player comes near it
// stops, turns to face the player and greets once; it greets again after the player has gone
// and come back.
class SampleVillager
{
public:
    static constexpr uint32_t kId = 0x40000001;
    static constexpr const char* kName = "Elda";
    static constexpr const char* kGreeting = "Good day, Hero! Welcome to our village.";
    static constexpr int kGreetRange = 3;
    // The player counts as gone this far away.
    static constexpr int kGoneRange = 6;
    static constexpr uint64_t kStepMs = 1200;

    SampleVillager(SampleStage& stage, std::vector<fgs::WorldPosition> route);

    const fgs::WorldPosition& position() const { return m_position; }
    void tick(uint64_t nowMs, const fgs::WorldPosition& player);

private:
    void faceAndGreet(const fgs::WorldPosition& player);
    void walkOn();

    SampleStage& m_stage;
    std::vector<fgs::WorldPosition> m_route;
    size_t m_next = 0;
    fgs::WorldPosition m_position;
    uint8_t m_direction = 2;
    bool m_greeted = false;
    uint64_t m_nextStepMs = 0;
};
