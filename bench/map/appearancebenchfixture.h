#pragma once

#include <client/game/game.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/resourcemanager.h>
#include <framework/lua/luainterface.h>
#include <tests/support/tempdir.h>
#include <tools/dat/datgenerator.h>

// A fresh mounted directory, a Lua state for the things' and creatures' events, and g_things at
// a client version (860 unless told), into which a benchmark's fixture loads its appearances.
class AppearanceBenchFixture
{
public:
    explicit AppearanceBenchFixture(int clientVersion = 860) : m_clientVersion(clientVersion)
    {
        g_resources.init(nullptr);
        g_resources.setWriteDir(m_dir.dir());
        g_resources.addSearchPath(m_dir.dir());
        g_lua.init();
        registerThingLuaFunctions();
        registerCreatureLuaFunctions();
        g_things.init();
        g_game.setClientVersion(clientVersion);
    }
    ~AppearanceBenchFixture()
    {
        g_things.terminate();
        g_game.setClientVersion(0);
        g_lua.closeLuaState();
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
    }
    AppearanceBenchFixture(const AppearanceBenchFixture&) = delete;
    AppearanceBenchFixture& operator=(const AppearanceBenchFixture&) = delete;

    // Writes the appearances as "map.dat" in the file codes of the fixture's version, and loads them.
    void loadDat(const datgen::DatFile& file)
    {
        datgen::Layout layout;
        layout.clientVersion = m_clientVersion;
        m_dir.write("map.dat", datgen::build(file, layout));
        g_things.loadDat("map.dat");
    }

    test::TempDir& dir() { return m_dir; }

private:
    int m_clientVersion;
    test::TempDir m_dir;
};
