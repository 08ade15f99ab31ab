#pragma once

#include <array>
#include <unordered_map>

#include <client/map/tileblock.h>

/// The tile blocks of one floor by TileBlock::keyOf, and how many of them each block column
/// (32 map columns) holds: a position in a column without blocks has no tile, so looking for
/// it, or cleaning a stretch of that column, costs no search.
class TileFloor
{
public:
    using Blocks = std::unordered_map<uint32, TileBlock>;

    TileFloor() { m_blocks.max_load_factor(1.0f); }

    // x on the map.
    bool hasBlocksInColumn(int x) const { return m_columnBlocks[TileBlock::columnOfX(x)] != 0; }

    // Null when the floor has no block of that key.
    TileBlock* find(uint32 key)
    {
        if(m_columnBlocks[TileBlock::columnOf(key)] == 0)
            return nullptr;
        const auto it = m_blocks.find(key);
        return it == m_blocks.end() ? nullptr : &it->second;
    }
    TileBlock& getOrCreate(uint32 key)
    {
        const auto [it, added] = m_blocks.try_emplace(key);
        if(added)
            ++m_columnBlocks[TileBlock::columnOf(key)];
        return it->second;
    }

    // Drops every block for which drop(block) is true.
    template<typename Drop>
    void eraseIf(Drop drop)
    {
        for(auto it = m_blocks.begin(); it != m_blocks.end();) {
            if(!drop(it->second)) {
                ++it;
                continue;
            }
            --m_columnBlocks[TileBlock::columnOf(it->first)];
            it = m_blocks.erase(it);
        }
    }
    void clear()
    {
        m_blocks.clear();
        m_columnBlocks.fill(0);
    }

    const Blocks& getBlocks() const { return m_blocks; }

private:
    static_assert(TileBlock::kColumns * TileBlock::kSize == 65536, "every map x has a block column");

    Blocks m_blocks;
    // 2048 blocks at most in a column, one per 32 rows.
    std::array<uint16, TileBlock::kColumns> m_columnBlocks{};
};
