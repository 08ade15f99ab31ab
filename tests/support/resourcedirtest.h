#pragma once

#include <gtest/gtest.h>

#include <framework/core/resourcemanager.h>
#include <tests/support/tempdir.h>

namespace test {

/// The global resource manager over a fresh directory, mounted as a search path and used as
/// the write directory.
class ResourceDirTest : public testing::Test
{
protected:
    void SetUp() override
    {
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.setWriteDir(m_dir.dir()));
        ASSERT_TRUE(g_resources.addSearchPath(m_dir.dir()));
    }
    void TearDown() override
    {
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
    }

    TempDir m_dir;
};

} // namespace test
