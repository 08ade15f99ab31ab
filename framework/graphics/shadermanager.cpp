/*
 * Builds shader programs and keeps them under their names. The creation methods build on each
 * other: createShader makes and registers an empty program, the fragment forms add the two stages
 * and link it, and the item and map forms then look up their extra uniforms. Without shader
 * support createShader returns null, and the others pass that on.
 */
#include <framework/graphics/shadermanager.h>

#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/paintershadersources.h>
#include <framework/stdext/format.h>

using namespace PainterShaderSources;

ShaderManager g_shaders ZX_SINGLETON_ORDER(Shaders);
static SingletonMark s_shadersMark ZX_SINGLETON_ORDER(Shaders)("g_shaders");

void ShaderManager::init()
{
    if(!g_graphics.canUseShaders())
        return;
    const std::string code = std::string(fragmentMainSource) + fragmentTextureSource;
    // Both defaults are built from the same fragment text but are separate programs, each with its
    // own uniform table.
    m_defaultItemShader = createFragmentShaderFromCode("Item", code);
    if(m_defaultItemShader)
        setupItemShader(m_defaultItemShader);
    m_defaultMapShader = createFragmentShaderFromCode("Map", code);
    // Leaves no program current after the setup, so the next bind really goes to GL.
    PainterShaderProgram::release();
}

// Drops the manager's references; a program held elsewhere lives on. ShaderProgram's destructor
// deletes its GL object only while the graphics are initialized, so this has to run before they
// shut down.
void ShaderManager::terminate()
{
    m_defaultItemShader = nullptr;
    m_defaultMapShader = nullptr;
    m_shaders.clear();
}

PainterShaderProgramPtr ShaderManager::createShader(const std::string& name)
{
    if(!g_graphics.canUseShaders()) {
        g_logger.error(stdext::format("unable to create shader '%s', shaders are not supported", name));
        return nullptr;
    }
    PainterShaderProgramPtr shader(new PainterShaderProgram);
    // A name used before is replaced here, while holders of the earlier program keep theirs.
    m_shaders[name] = shader;
    return shader;
}

PainterShaderProgramPtr ShaderManager::createFragmentShader(const std::string& name, const std::string& fileName)
{
    PainterShaderProgramPtr shader = createShader(name);
    if(!shader)
        return nullptr;

    const std::string file = g_resources.guessFilePath(fileName, "frag");
    shader->addShaderFromSourceCode(Shader::Vertex, std::string(vertexMainWithTexCoordsSource) + vertexPositionSource);
    if(!shader->addShaderFromSourceFile(Shader::Fragment, file)) {
        g_logger.error(stdext::format("unable to load fragment shader '%s' from source file '%s'", name, file));
        return nullptr;
    }
    // Linking has to come before the item or map setup, since GL gives uniform locations only for
    // a linked program.
    if(!shader->link()) {
        g_logger.error(stdext::format("unable to link shader '%s' from file '%s'", name, file));
        return nullptr;
    }
    m_shaders[name] = shader;
    return shader;
}

// Takes the same steps as createFragmentShader with the text given directly; code has to be the
// whole fragment stage, as nothing but the precision prelude is added to it.
PainterShaderProgramPtr ShaderManager::createFragmentShaderFromCode(const std::string& name, const std::string& code)
{
    PainterShaderProgramPtr shader = createShader(name);
    if(!shader)
        return nullptr;

    shader->addShaderFromSourceCode(Shader::Vertex, std::string(vertexMainWithTexCoordsSource) + vertexPositionSource);
    if(!shader->addShaderFromSourceCode(Shader::Fragment, code)) {
        g_logger.error(stdext::format("unable to load fragment shader '%s'", name));
        return nullptr;
    }
    if(!shader->link()) {
        g_logger.error(stdext::format("unable to link shader '%s'", name));
        return nullptr;
    }
    m_shaders[name] = shader;
    return shader;
}

PainterShaderProgramPtr ShaderManager::createItemShader(const std::string& name, const std::string& file)
{
    PainterShaderProgramPtr shader = createFragmentShader(name, file);
    if(shader)
        setupItemShader(shader);
    return shader;
}

PainterShaderProgramPtr ShaderManager::createMapShader(const std::string& name, const std::string& file)
{
    PainterShaderProgramPtr shader = createFragmentShader(name, file);
    if(shader)
        setupMapShader(shader);
    return shader;
}

void ShaderManager::setupItemShader(const PainterShaderProgramPtr& shader)
{
    // Index 10 is also MAP_CENTER_COORD, so one program can serve items or the map, not both: a
    // second setup would overwrite this slot.
    shader->bindUniformLocation(ITEM_ID_UNIFORM, "u_ItemId");
}

// Fills slots 10, 11 and 12. A shader that leaves out u_MapZoom, say, gets -1 in slot 12, and
// setting that value later does nothing.
void ShaderManager::setupMapShader(const PainterShaderProgramPtr& shader)
{
    shader->bindUniformLocation(MAP_CENTER_COORD, "u_MapCenterCoord");
    shader->bindUniformLocation(MAP_GLOBAL_COORD, "u_MapGlobalCoord");
    shader->bindUniformLocation(MAP_ZOOM, "u_MapZoom");
}

PainterShaderProgramPtr ShaderManager::getShader(const std::string& name)
{
    // Uses find because operator[] would add a null entry for an unknown name.
    const auto it = m_shaders.find(name);
    return it == m_shaders.end() ? nullptr : it->second;
}
