/*
 * Runs the resource manager for the length of one GL test, so that pictures encoded in memory can
 * be loaded by path. Files go straight into the temporary directory, and because that directory is
 * also a search path, the code under test finds them by their relative names.
 */
#pragma once

#include "glfixture.h"

#include <sstream>
#include <string>
#include <vector>

#include <framework/core/resourcemanager.h>
#include <framework/graphics/pngencoder.h>
#include <tests/support/tempdir.h>

// A GL test whose resource manager mounts a fresh directory, with helpers that write pictures
// into it.
class ResourceGlTest : public GlTest
{
protected:
    using GlTest::GlTest;

    void SetUp() override
    {
        GlTest::SetUp();
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.setWriteDir(m_dir.dir()));
        ASSERT_TRUE(g_resources.addSearchPath(m_dir.dir()));
    }
    void TearDown() override
    {
        // Graphics shuts down while the resource manager still runs; m_dir is destroyed only after
        // this method, so the directory still exists when its path is removed.
        GlTest::TearDown();
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
    }

    // An RGBA PNG of the pixels, rows top to bottom.
    static std::string pngBytes(int width, int height, const std::vector<uint8>& pixels)
    {
        std::ostringstream out;
        // Four channels, so pixels must hold width * height * 4 bytes.
        save_png(out, uint32_t(width), uint32_t(height), 4, pixels.data());
        return out.str();
    }
    static std::string solidPng(int width, int height, const Color& color)
    {
        std::vector<uint8> pixels;
        for(int i = 0; i < width * height; ++i)
            pixels.insert(pixels.end(), {color.r(), color.g(), color.b(), color.a()});
        return pngBytes(width, height, pixels);
    }
    std::string write(const std::string& relative, const std::string& content) const
    {
        return m_dir.write(relative, content);
    }

    test::TempDir m_dir;
};
