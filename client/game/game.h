#pragma once

#include <bitset>

#include <client/game/gamefeature.h>
#include <framework/stdext/shared_object.h>

class Creature;
using CreaturePtr = stdext::shared_object_ptr<Creature>;

// The game session: one object, g_game, for the whole process. It starts with the server
// generation it talks to: the protocol version, the client version and the game features that
// the client version selects.
class Game
{
public:
    Game();
    ~Game();

    int getProtocolVersion() const { return m_protocolVersion; }
    // 0 (none) or 740 to 1099; refused while online. Raises onProtocolVersionChange.
    void setProtocolVersion(int version);
    int getClientVersion() const { return m_clientVersion; }
    // As the protocol version; rebuilds the features from the version table, so bits set
    // before are lost. Raises onClientVersionChange.
    void setClientVersion(int version);

    // A feature outside 0..100 throws and changes nothing.
    bool getFeature(Qzc::GameFeature feature) const;
    void setFeature(Qzc::GameFeature feature, bool enabled);
    void enableFeature(Qzc::GameFeature feature) { setFeature(feature, true); }
    void disableFeature(Qzc::GameFeature feature) { setFeature(feature, false); }

    bool isOnline() const { return m_online; }

    // The user's own character; set by tests until the session logs in.
    const CreaturePtr& getLocalPlayer() const { return m_localPlayer; }
    void setLocalPlayer(const CreaturePtr& player);

protected:
    bool m_online = false;

private:
    struct VersionNames
    {
        const char* lower;
        const char* capitalised;
    };

    static void checkFeature(Qzc::GameFeature feature);
    void checkVersionChange(const VersionNames& names, int version) const;

    int m_protocolVersion = 0;
    int m_clientVersion = 0;
    std::bitset<Qzc::kGameFeatureCount> m_features;
    CreaturePtr m_localPlayer;
};

extern Game g_game;
