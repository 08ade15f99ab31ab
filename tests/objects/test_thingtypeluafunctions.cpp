/*
 * Drives the ThingType and g_things bindings from Lua scripts. The fixture registers the
 * functions, C++ prepares files and the layout, and evalLua returns the value of an expression as
 * a string, which is why numbers and booleans are compared as text. Errors raised by the bound
 * functions are caught with pcall in the script.
 */
#include <gtest/gtest.h>

#include "thingtypefixture.h"

#include <client/objects/thingtypeluafunctions.h>
#include <tests/support/luarunner.h>

using test::evalLua;

namespace {

class ThingTypeLua : public test::ThingTypeTest
{
protected:
    void SetUp() override
    {
        ThingTypeTest::SetUp();
        registerThingTypeLuaFunctions();
        registerThingsLuaFunctions();
    }
};

} // namespace

TEST_F(ThingTypeLua, CreateIgnoresItsArgumentsAndValuesAreTables)
{
    test::runLua("t = ThingType.create(5, 'x', {})");
    // 4 is ThingInvalidCategory, the category of an appearance that was not loaded from a file.
    EXPECT_EQ(evalLua("t:getCategory()"), "4");
    EXPECT_EQ(evalLua("t:getId()"), "0");
    EXPECT_EQ(evalLua("t:getSize().width"), "-1");
    EXPECT_EQ(evalLua("t:getLight().intensity .. ' ' .. t:getLight().color"), "0 215");
    EXPECT_EQ(evalLua("'[' .. t:getMarketData().name .. ']' .. t:getMarketData().tradeAs"), "[]0");
    // pcall returns a status and then the error, so select(2, ...) picks the message. Called this
    // way the method gets no implicit object, so t is passed as the first argument.
    EXPECT_NE(evalLua("select(2, pcall(t.exportImage, t, 'x.png'))").find("cannot export null thingtype"),
              std::string::npos);
    test::runLua("t:setPathable(false)");
    EXPECT_EQ(evalLua("t:isNotPathable()"), "true");
}

TEST_F(ThingTypeLua, AppearancesAndListsFromLua)
{
    EXPECT_NE(evalLua("select(2, pcall(g_things.saveDat, 'out.dat'))").find("failed to save, dat is not loaded"),
              std::string::npos);
    datgen::DatFile file;
    file.at(0, 100).flag(5).light(22, 3, 100).market(34, 1, 2, 3, "bow", 4, 5).group().sprites = {7};
    file.at(0, 101).group().phases = 3;
    m_dir.write("things.dat", datgen::build(file, {1000}));
    // The layout must match the one used to build the bytes, since the script's loadDat takes just
    // a name.
    useLayout({1000});
    EXPECT_EQ(evalLua("g_things.loadDat('things')"), "true");
    EXPECT_EQ(evalLua("g_things.isDatLoaded()"), "true");
    EXPECT_EQ(evalLua("#g_things.getThingTypes(0)"), "102");
    // Index 1 holds id 0.
    EXPECT_EQ(evalLua("g_things.getThingTypes(0)[101]:getId()"), "100");
    EXPECT_EQ(evalLua("g_things.findThingTypeByAttr(5, 0)[1]:getId()"), "100");
    EXPECT_EQ(evalLua("g_things.getThingType(100, 0):getSprites()[1]"), "7");
    EXPECT_EQ(evalLua("#g_things.getThingType(101, 0):getSprites()"), "3");
    EXPECT_EQ(evalLua("g_things.getThingType(100, 0):getLight().color"), "100");
    EXPECT_EQ(evalLua("g_things.getThingType(100, 0):getMarketData().name"), "bow");
    EXPECT_EQ(evalLua("g_things.getThingType(100, 0):isStackable()"), "true");
    EXPECT_NE(evalLua("select(2, pcall(g_things.getThingTypes, 4))").find("invalid thing type category 4"),
              std::string::npos);
}
