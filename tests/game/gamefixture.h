#pragma once

#include <string>

#include <gtest/gtest.h>

#include <client/game/game.h>
#include <client/game/gameluafunctions.h>
#include <client/game/messagemodes.h>
#include <client/objects/containerluafunctions.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/itemluafunctions.h>
#include <client/objects/localplayerluafunctions.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/eventdispatcher.h>
#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>
#include <framework/net/netluafunctions.h>
#include <tests/support/luarunner.h>

namespace gametest {

// Every g_game event a handler can receive; each writes "name(arguments)" to the event log, with
// tables written as {a,b} (arrays) or {key=value} in key order and objects as their class name.
inline const char* const kEventRecorder = R"(
events = {}
local function show(v)
    if type(v) == 'table' then
        local parts = {}
        if #v > 0 then
            for i = 1, #v do parts[#parts + 1] = show(v[i]) end
        else
            local keys = {}
            for k in pairs(v) do keys[#keys + 1] = k end
            table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
            for _, k in ipairs(keys) do parts[#parts + 1] = tostring(k) .. '=' .. show(v[k]) end
        end
        return '{' .. table.concat(parts, ',') .. '}'
    elseif type(v) == 'userdata' then
        return v:getClassName()
    end
    return tostring(v)
end
for _, name in ipairs({'onLoginError', 'onLoginAdvice', 'onLoginWait', 'onUpdateNeeded', 'onLoginToken',
    'onLogin', 'onPendingGame', 'onEnterGame', 'onGameStart', 'onGameEnd', 'onDeath', 'onGMActions', 'onPing',
    'onPingBack', 'onTextMessage', 'onTalk', 'onOpenChannel', 'onOpenPrivateChannel', 'onOpenOwnPrivateChannel',
    'onCloseChannel', 'onChannelList', 'onRuleViolationChannel', 'onRuleViolationRemove',
    'onRuleViolationCancel', 'onRuleViolationLock', 'onAddVip', 'onVipStateChange', 'onTutorialHint',
    'onAddAutomapFlag', 'onRemoveAutomapFlag', 'onOpenNpcTrade', 'onPlayerGoods', 'onCloseNpcTrade',
    'onOwnTrade', 'onCounterTrade', 'onCloseTrade', 'onEditText', 'onEditList', 'onQuestLog', 'onQuestLine',
    'onModalDialog', 'onOpenOutfitWindow', 'onUnjustifiedPointsChange', 'onOpenPvpSituationsChange',
    'onFightModeChange', 'onChaseModeChange', 'onSafeFightChange', 'onPVPModeChange', 'onPlayerHelpersUpdate',
    'onAttackingCreatureChange', 'onFollowingCreatureChange', 'onConnectionError', 'onConnectionFailing',
    'onWalk', 'onForceWalk', 'onAutoWalk', 'onCancelAttackAndFollow'}) do
    g_game[name] = function(...)
        local shown = {}
        for i = 1, select('#', ...) do shown[i] = show((select(i, ...))) end
        events[#events + 1] = name .. '(' .. table.concat(shown, ',') .. ')'
    end
end
)";

// The process-wide message mode table built for g_game's protocol version again: a test that
// sets versions on a Game of its own, or builds the table itself, changes it behind g_game's back.
inline void rebuildMessageModes()
{
    buildMessageModesMap(g_game.getProtocolVersion());
}

// g_game as a test finds it: no versions, the features of none, and the message mode table in
// step. Needs a Lua state: a version change raises a script event.
inline void resetGameVersions()
{
    g_game.setProtocolVersion(0);
    // A version change rebuilds the features that a test switched on.
    g_game.setClientVersion(1000);
    g_game.setClientVersion(0);
    rebuildMessageModes();
}

// A fresh Lua state with g_game and the object classes, the event recorder, and g_game reset.
class GameLuaTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A burst of lines an earlier test logged must not hold back this test's first ones.
        g_logger.endBurst();
        g_lua.init();
        // ProtocolGame's base class comes first, as in the engine's registration order.
        registerNetLuaFunctions();
        registerGameLuaFunctions();
        registerThingLuaFunctions();
        registerItemLuaFunctions();
        registerCreatureLuaFunctions();
        registerLocalPlayerLuaFunctions();
        registerContainerLuaFunctions();
        resetGameVersions();
        test::runLua(kEventRecorder);
        g_things.init();
        g_game.init();
    }
    void TearDown() override
    {
        g_game.terminate();
        resetGameVersions();
        g_things.terminate();
        EXPECT_EQ(g_lua.stackSize(), 0);
        g_lua.closeLuaState();
    }

    // The events so far, space-separated, and forgets them.
    static std::string events()
    {
        const std::string shown = test::evalLua("table.concat(events, ' ')");
        test::runLua("events = {}");
        return shown;
    }
};

} // namespace gametest
