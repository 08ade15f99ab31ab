#pragma once

#include <string>
#include <unordered_map>

#include <framework/graphics/paintershaderprogram.h>

// The client's registry of named programs: the painter's own vertex stage with a fragment
// stage from a file or from text, for drawing the map and items with effects. Failures are
// logged and give null.
class ShaderManager
{
public:
    // The extra uniforms that item drawing and the map view set by index. Index 10 is also
    // the painter's transform, which these programs therefore no longer receive.
    enum { ITEM_ID_UNIFORM = 10, MAP_CENTER_COORD = 10, MAP_GLOBAL_COORD = 11, MAP_ZOOM = 12 };

    // Creates the default "Item" and "Map" programs where the driver supports shaders.
    void init();
    void terminate();

    PainterShaderProgramPtr createShader(const std::string& name);
    PainterShaderProgramPtr createFragmentShader(const std::string& name, const std::string& file);
    PainterShaderProgramPtr createFragmentShaderFromCode(const std::string& name, const std::string& code);
    PainterShaderProgramPtr createItemShader(const std::string& name, const std::string& file);
    PainterShaderProgramPtr createMapShader(const std::string& name, const std::string& file);

    PainterShaderProgramPtr getShader(const std::string& name);
    const PainterShaderProgramPtr& getDefaultItemShader() const { return m_defaultItemShader; }
    const PainterShaderProgramPtr& getDefaultMapShader() const { return m_defaultMapShader; }

private:
    static void setupItemShader(const PainterShaderProgramPtr& shader);
    static void setupMapShader(const PainterShaderProgramPtr& shader);

    PainterShaderProgramPtr m_defaultItemShader;
    PainterShaderProgramPtr m_defaultMapShader;
    std::unordered_map<std::string, PainterShaderProgramPtr> m_shaders;
};

extern ShaderManager g_shaders;
