#pragma once

#include <client/map/minimap.h>
#include <framework/core/resourcemanager.h>
#include <tests/support/tempdir.h>
#include <tools/map/qzmmgenerator.h>

#include <functional>
#include <vector>

// A fresh mounted directory holding a generated QZMM file ("bench.qzmm"), and an empty
// minimap around the benchmark.
class QzmmBenchFixture
{
public:
    explicit QzmmBenchFixture(const std::vector<tools::QzmmRecord>& records)
    {
        g_resources.init(nullptr);
        g_resources.setWriteDir(m_dir.dir());
        g_resources.addSearchPath(m_dir.dir());
        tools::QzmmPlan plan;
        plan.records = records;
        m_dir.write("bench.qzmm", tools::makeQzmm(plan));
        g_minimap.clean();
    }
    ~QzmmBenchFixture()
    {
        g_minimap.clean();
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
    }
    QzmmBenchFixture(const QzmmBenchFixture&) = delete;
    QzmmBenchFixture& operator=(const QzmmBenchFixture&) = delete;

    // Blocks in rows of `columns` on floor 7 from the block at the origin; block i holds
    // tilesOf(i).
    static std::vector<tools::QzmmRecord>
    grid(int blocks, int columns, const std::function<tools::QzmmTiles(int)>& tilesOf, int originX = 0, int originY = 0)
    {
        std::vector<tools::QzmmRecord> records;
        for(int i = 0; i < blocks; ++i) {
            const auto x = static_cast<uint16_t>(originX + (i % columns) * tools::kQzmmBlockSide);
            const auto y = static_cast<uint16_t>(originY + (i / columns) * tools::kQzmmBlockSide);
            records.push_back(tools::blockRecord(x, y, 7, tilesOf(i)));
        }
        return records;
    }

private:
    test::TempDir m_dir;
};
