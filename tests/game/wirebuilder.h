#pragma once

#include <string>

#include <client/map/position.h>
#include <framework/net/inputmessage.h>

namespace gametest {

/// Builds server message bytes field by field, little-endian, as the wire carries them. It
/// knows no feature: tests write the optional fields their features call for.
class Wire
{
public:
    Wire& u8(int value)
    {
        m_bytes.push_back(static_cast<char>(value & 0xFF));
        return *this;
    }
    Wire& u16(int value) { return u8(value).u8(value >> 8); }
    Wire& u32(uint32_t value) { return u16(static_cast<int>(value & 0xFFFF)).u16(static_cast<int>(value >> 16)); }
    Wire& u64(uint64_t value) { return u32(static_cast<uint32_t>(value)).u32(static_cast<uint32_t>(value >> 32)); }
    Wire& str(const std::string& text)
    {
        u16(static_cast<int>(text.size()));
        m_bytes += text;
        return *this;
    }
    Wire& pos(const Position& position) { return u16(position.x).u16(position.y).u8(position.z); }
    Wire& raw(const Wire& other)
    {
        m_bytes += other.m_bytes;
        return *this;
    }

    // An item without feature bytes: id, the count when given, the itemization pair.
    Wire& item(int id, int count = -1, int rarity = 255, const std::string& tooltip = "")
    {
        u16(id);
        if(count >= 0)
            u8(count);
        return u8(rarity).str(tooltip);
    }
    // The end of a tile, with the number of empty tiles that follow it.
    Wire& end(int skip = 0) { return u16(0xFF00 | skip); }
    // An outfit of a one-byte look type without addons or mount.
    Wire& outfit(int lookType, int head = 0, int body = 0, int legs = 0, int feet = 0)
    {
        u8(lookType);
        if(lookType != 0)
            u8(head).u8(body).u8(legs).u8(feet);
        return *this;
    }
    // The creature fields after the identity up to the shield (no light, skull or shield).
    Wire& creatureFields(int healthPercent, int direction, int lookType, int speed)
    {
        u8(healthPercent).u8(direction).outfit(lookType);
        return u8(0).u8(0).u16(speed).u8(0).u8(0);
    }
    // The creature fields after the identity, for versions above 853 without marks or extras.
    Wire& creatureBody(int healthPercent = 100, int direction = 2, int lookType = 128, int speed = 220,
                       int impassable = 1)
    {
        return creatureFields(healthPercent, direction, lookType, speed).u8(impassable);
    }
    // A new creature above 909: marker, forgotten id, id, kind, name, then the body.
    Wire& newCreature(uint32_t id, int kind, const std::string& name, uint32_t removeId = 0)
    {
        return u16(97).u32(removeId).u32(id).u8(kind).str(name).creatureBody();
    }
    Wire& knownCreature(uint32_t id) { return u16(98).u32(id).creatureBody(); }

    const std::string& bytes() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

    InputMessagePtr message() const
    {
        const InputMessagePtr msg(new InputMessage);
        msg->setBuffer(m_bytes);
        return msg;
    }

private:
    std::string m_bytes;
};

} // namespace gametest
