/*
 * Works out which floors are visible and gathers their drawable tiles, and in a near view the
 * creatures, for drawing. A pass with start 0 fixes the floor range from the camera and empties
 * the lists, then collects floors from the bottom up. A huge view may stop when its batch is full;
 * m_scanProgress then holds the start value that continues the scan. Continued batches reuse the
 * floor range of the first one, so a pass must begin with 0.
 */
#include <client/map/mapview.h>

#include <algorithm>
#include <map>

#include <client/map/map.h>
#include <client/objects/creature.h>

namespace {

bool inRange(const Position& pos)
{
    return pos.x >= 0 && pos.x <= 65535 && pos.y >= 0 && pos.y <= 65535 && pos.z >= 0 && pos.z <= Position::kLastFloor;
}

// One floor up, shifted one tile down-right: the position that covers pos on screen.
bool stepToCovering(Position& pos)
{
    const Position next = pos.translated(1, 1, -1);
    if(!inRange(next))
        return false;
    pos = next;
    return true;
}

bool stepUp(Position& pos)
{
    const Position next = pos.translated(0, 0, -1);
    if(!inRange(next))
        return false;
    pos = next;
    return true;
}

bool blocksView(const Position& pos, bool freeView)
{
    const TilePtr& tile = g_map.getTile(pos);
    return tile && tile->blocksUpperFloorsView(freeView);
}

// Lowers first to the floor above the first thing over p that hides the floors above.
void limitByFloorsAbove(const Position& p, int& first)
{
    // Decides which column gets the free view test: the covering one if p can be looked through,
    // otherwise the one straight above.
    const bool lookPossible = g_map.isLookPossible(p);
    Position upper = p;
    Position covering = p;
    // Floors above first are already hidden by an earlier call, so the climb ends there. A blocker
    // on floor 5 sets first to 6.
    while(stepToCovering(covering) && stepUp(upper) && upper.z >= first) {
        if(blocksView(upper, !lookPossible)) {
            first = upper.z + 1;
            return;
        }
        if(blocksView(covering, lookPossible)) {
            first = covering.z + 1;
            return;
        }
    }
}

} // namespace

// Starts from the highest floor the camera could see and lets the camera's tile and its four
// straight neighbours cut it down. The search ends early once first reaches the camera's floor, as
// nothing more can be hidden.
int MapView::topVisibleFloor()
{
    if(m_lockedFirstVisibleFloor != -1)
        return std::clamp(m_lockedFirstVisibleFloor, 0, 15);
    const Position cam = getCameraPosition();
    if(!cam.isValid())
        return 7;
    if(!m_multifloor)
        return std::clamp<int>(cam.z, 0, 15);

    // Floors 0 to 7 can see up to 0. Deeper cameras see two floors up but never past 8: z 9 gives
    // 8, z 12 gives 10.
    int first = cam.z <= 7 ? 0 : std::max(8, cam.z - 2);
    for(int dx = -1; dx <= 1 && first < cam.z; ++dx) {
        for(int dy = -1; dy <= 1 && first < cam.z; ++dy) {
            if(dx != 0 && dy != 0)
                continue;
            const Position p = cam.translated(dx, dy);
            // A neighbour that cannot be looked through does not count; the camera's own tile is
            // tested regardless.
            if((dx != 0 || dy != 0) && !g_map.isLookPossible(p))
                continue;
            limitByFloorsAbove(p, first);
        }
    }
    return std::clamp(first, 0, 15);
}

int MapView::bottomVisibleFloor()
{
    // Top and bottom are then the same floor, which also holds when a floor is locked.
    if(!m_multifloor)
        return topVisibleFloor();
    const Position cam = getCameraPosition();
    // From floor 7 and above the view goes down to 7, below that two floors deeper than the
    // camera, capped at 15: z 14 gives 15.
    int z = !cam.isValid() || cam.z <= 7 ? 7 : cam.z + 2;
    if(m_lockedFirstVisibleFloor != -1)
        z = std::max(z, m_lockedFirstVisibleFloor);
    return std::min(z, 15);
}

const std::vector<Point>& MapView::spiral(const Size& drawDimension)
{
    // One list per draw dimension: views of different sizes never read each other's cells.
    static std::map<std::pair<int, int>, std::vector<Point>> s_spirals;
    const int w = drawDimension.width();
    const int h = drawDimension.height();
    // References into a std::map survive later insertions, so the returned list stays valid when
    // other sizes are added.
    std::vector<Point>& cells = s_spirals[{w, h}];
    if(!cells.empty() || w <= 0 || h <= 0)
        return cells;

    cells.reserve(static_cast<size_t>(w) * h);
    const auto add = [&](int x, int y) {
        if(x >= 0 && x < w && y >= 0 && y < h)
            cells.emplace_back(x, y);
    };
    // The same cell as the virtual centre offset, where the camera stands. Rings then grow around
    // it: for 18 x 14 it is (8, 6) and the first ring spans (7, 5) to (9, 7).
    add(w / 2 - 1, h / 2 - 1);
    // A ring goes on while any of its edges lies inside the area, so the last column and row
    // are reached too.
    for(int k = 0;; ++k) {
        const int x0 = w / 2 - 2 - k;
        const int y0 = h / 2 - 2 - k;
        const int x1 = w / 2 + k;
        const int y1 = h / 2 + k;
        if(x0 < 0 && y0 < 0 && x1 >= w && y1 >= h)
            break;
        // Each of the four edges leaves out its last corner, which the next edge starts with, so
        // no cell is added twice. The first ring has 2 cells per edge, 8 in all.
        for(int x = x0; x <= x1 - 1; ++x)
            add(x, y0);
        for(int y = y0; y <= y1 - 1; ++y)
            add(x1, y);
        for(int x = x0 + 1; x <= x1; ++x)
            add(x, y1);
        for(int y = y0 + 1; y <= y1; ++y)
            add(x0, y);
    }
    return cells;
}

void MapView::updateVisibleThingsCache(int start)
{
    if(start == 0) {
        m_cachedFirstVisibleFloor = topVisibleFloor();
        m_cachedLastVisibleFloor = std::max(m_cachedFirstVisibleFloor, bottomVisibleFloor());
        m_visibleCreatures.clear();
        m_cachedVisibleTiles.clear();
        m_floorRuns.clear();
        m_mustCleanFramebuffer = true;
        m_mustDrawVisibleTilesCache = true;
        // Cleared before the camera check, so an invalid camera leaves empty lists and no pending
        // request.
        m_mustUpdateVisibleTilesCache = false;
        m_scanProgress = 0;
    } else {
        // Earlier batches are already in the frame buffer, and cleaning it would erase them.
        m_mustCleanFramebuffer = false;
    }

    const Position cam = getCameraPosition();
    if(!cam.isValid())
        return;

    m_cachedVisibleTiles.clear();
    m_floorRuns.clear();
    m_mustDrawVisibleTilesCache = true;
    int counter = 0;
    bool completed = true;
    for(int z = m_cachedLastVisibleFloor; z >= m_cachedFirstVisibleFloor && completed; --z) {
        collectFloorTiles(z, start, counter, completed);
        // Stores the end index, not a count: runs (7, 120) and (6, 150) mean that floor 6 owns
        // tiles 120 to 149.
        m_floorRuns.emplace_back(z, m_cachedVisibleTiles.size());
    }
    m_scanProgress = completed ? 0 : counter;

    // Creatures are gathered by a complete first pass in a near view; other first passes leave the
    // list empty.
    if(start != 0 || !completed || m_viewMode != NearView)
        return;
    if(isSmoothFollowing())
        m_visibleCreatures =
            g_map.getCreaturesInRange(cam, false, m_drawDimension.width() / 2 + 1, m_drawDimension.height() / 2 + 1);
    else
        m_visibleCreatures = g_map.getCreaturesInSight(cam, false);
}

void MapView::collectFloorTiles(int floor, int start, int& counter, bool& completed)
{
    const Position cam = getCameraPosition();
    const auto cellPosition = [&](int ix, int iy) {
        const Position pos(cam.x + ix - m_virtualCenterOffset.x, cam.y + iy - m_virtualCenterOffset.y, cam.z);
        const int steps = cam.z - floor;
        // Each floor up shifts one tile down-right, so the same cell lines up on screen. With the
        // camera at (100, 100, 7), its own cell on floor 5 is (102, 102, 5); floors below shift
        // the other way.
        const Position moved = pos.translated(steps, steps, static_cast<int16>(-steps));
        return inRange(moved) ? moved : pos;
    };
    const int w = m_drawDimension.width();
    const int h = m_drawDimension.height();

    if(m_viewMode == HugeView) {
        const std::vector<Point>& cells = spiral(m_drawDimension);
        // Counts cells, not tiles, so after a stop it is the spiral index of the first cell not
        // yet examined.
        counter = start;
        for(size_t i = static_cast<size_t>(start); i < cells.size(); ++i) {
            if(static_cast<int>(m_cachedVisibleTiles.size()) > kMaxHugeViewTiles) {
                completed = false;
                return;
            }
            const TilePtr& tile = g_map.getTile(cellPosition(cells[i].x, cells[i].y));
            if(tile && tile->isDrawable())
                m_cachedVisibleTiles.push_back(tile);
            ++counter;
        }
        return;
    }

    for(int d = 0; d <= w + h - 2; ++d) {
        // Walks one diagonal from lower left to upper right, so tiles further down-right come
        // later in the list. For 18 x 14, diagonal 20 starts at column 7, row 13.
        for(int ix = std::max(0, d - h + 1), iy = d - ix; iy >= 0 && ix < w; ++ix, --iy) {
            if(counter < start) {
                ++counter;
                continue;
            }
            const Position pos = cellPosition(ix, iy);
            const TilePtr& tile = g_map.getTile(pos);
            if(!tile) {
                ++counter;
                continue;
            }
            // The cover test depends on the first visible floor, which the start of the pass must
            // have set.
            if(!tile->isDrawable() || g_map.isCompletelyCovered(pos, m_cachedFirstVisibleFloor))
                continue;
            m_cachedVisibleTiles.push_back(tile);
            ++counter;
        }
    }
}
