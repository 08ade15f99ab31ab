/*
 * Exposes the shader programs and the shader registry to Lua. The first function registers the
 * program classes, and the second fills the g_shaders table with ShaderManager methods tied to the
 * one global manager. Its init and terminate are not bound here.
 */
#include <framework/graphics/shaderluafunctions.h>

#include <framework/graphics/paintershaderprogram.h>
#include <framework/graphics/shadermanager.h>
#include <framework/lua/luainterface.h>

void registerShaderLuaFunctions()
{
    g_lua.registerClass<ShaderProgram>();
    // Scripts see the painter's programs beside ShaderProgram, not under it.
    g_lua.registerClass<PainterShaderProgram>();
    g_lua.bindClassMemberFunction<PainterShaderProgram>("addMultiTexture", &PainterShaderProgram::addMultiTexture);
}

void registerShaderManagerLuaFunctions()
{
    using S = ShaderManager;
    g_lua.registerSingletonClass("g_shaders");
    // Gives scripts an empty program without stages, or null where shaders are unsupported.
    g_lua.bindSingletonFunction("g_shaders", "createShader", &S::createShader, &g_shaders);
    g_lua.bindSingletonFunction("g_shaders", "createFragmentShader", &S::createFragmentShader, &g_shaders);
    g_lua.bindSingletonFunction("g_shaders", "createFragmentShaderFromCode", &S::createFragmentShaderFromCode,
                                &g_shaders);
    // Unlike createFragmentShader, the item and map forms also look up the extra uniforms that
    // drawing sets by index.
    g_lua.bindSingletonFunction("g_shaders", "createItemShader", &S::createItemShader, &g_shaders);
    g_lua.bindSingletonFunction("g_shaders", "createMapShader", &S::createMapShader, &g_shaders);
    g_lua.bindSingletonFunction("g_shaders", "getDefaultItemShader", &S::getDefaultItemShader, &g_shaders);
    g_lua.bindSingletonFunction("g_shaders", "getDefaultMapShader", &S::getDefaultMapShader, &g_shaders);
    g_lua.bindSingletonFunction("g_shaders", "getShader", &S::getShader, &g_shaders);
}
