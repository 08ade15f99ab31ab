// The map's path finder: a best-first search in the style of A* over the squares of one floor.
#include <client/map/map.h>

#include <client/map/minimap.h>

#include <algorithm>
#include <cmath>
#include <queue>
#include <unordered_map>

namespace {

// No step costs less than the distance it covers: a straight one costs 1 for 1, a diagonal 3 for
// about 1.41. The straight-line estimate therefore never exceeds the true remaining cost. A cost
// below the step's length would break this and could end the search on a dearer path.
constexpr float kStraightStepCost = 1.0f;
// Dearer than two straight steps: a diagonal is taken only where the detour is blocked.
constexpr float kDiagonalStepCost = 3.0f;

// Nodes live in findPath's unordered_map, whose elements keep their address when it grows, so prev
// and the heap's pointers stay valid.
struct Node
{
    float cost = 0.0f;
    // The cost so far plus the straight-line distance to the goal.
    float totalCost = 0.0f;
    Position pos;
    Node* prev = nullptr;
    Qzc::Direction dir = Qzc::InvalidDirection;
};

// Heap entries keep the estimate they were pushed with; a node may sit in the heap several
// times, and a stale entry is simply expanded again.
struct OpenEntry
{
    Node* node;
    float totalCost;
    // With std::greater this puts the smallest estimate on top of the priority queue.
    bool operator>(const OpenEntry& other) const { return totalCost > other.totalCost; }
};

bool hasFlag(int flags, Qzc::PathFindFlags flag)
{
    return (flags & flag) != 0;
}

bool canEnterTile(const TilePtr& tile, bool isGoal, int flags)
{
    // The goal is not tested for creatures or pathability, so a path may end where it could not
    // pass through.
    if(isGoal)
        return tile->isWalkable() || hasFlag(flags, Qzc::PathAcceptNotWalkable);
    return (!tile->hasCreature() || hasFlag(flags, Qzc::PathAcceptCreatures)) &&
           (tile->isPathable() || hasFlag(flags, Qzc::PathAcceptNotPathable)) &&
           (tile->isWalkable() || hasFlag(flags, Qzc::PathAcceptNotWalkable));
}

// A blocking mark decides before the Seen bit is looked at; only an unmarked square needs to have
// been seen.
bool canEnterRemembered(const MinimapTile& tile, bool isGoal, int flags)
{
    const bool notPathable = tile.hasFlag(MinimapTile::NotPathable);
    const bool notWalkable = tile.hasFlag(MinimapTile::NotWalkable);
    if(notPathable || notWalkable) {
        if(isGoal)
            return !notWalkable || hasFlag(flags, Qzc::PathAcceptNotWalkable);
        return (!notPathable || hasFlag(flags, Qzc::PathAcceptNotPathable)) &&
               (!notWalkable || hasFlag(flags, Qzc::PathAcceptNotWalkable));
    }
    return tile.hasFlag(MinimapTile::Seen) || hasFlag(flags, Qzc::PathAcceptUnseen);
}

float distance(const Position& a, const Position& b)
{
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

bool isStraight(Qzc::Direction dir)
{
    return dir == Qzc::North || dir == Qzc::East || dir == Qzc::South || dir == Qzc::West;
}

} // namespace

// The directions run from start to goal and are empty unless the result is PathFound.
std::tuple<std::vector<Qzc::Direction>, Qzc::PathFindResult> Map::findPath(const Position& start, const Position& goal,
                                                                           int maxComplexity, int flags)
{
    std::vector<Qzc::Direction> dirs;
    if(start.x == goal.x && start.y == goal.y)
        return {dirs, start.z == goal.z ? Qzc::PathAtGoal : Qzc::PathOtherFloor};
    if(start.z != goal.z)
        return {dirs, Qzc::PathOtherFloor};
    // The search never leaves the map: past its edge lie only never-seen squares.
    if(!goal.isOnMap())
        return {dirs, Qzc::PathBlocked};
    // An aware goal is judged by its live tile, one farther off by what the minimap remembers. A
    // blocked goal found here saves exploring everything around it.
    if(isAwareOfPosition(goal)) {
        const TilePtr& tile = getTile(goal);
        if(!tile || !tile->isWalkable())
            return {dirs, Qzc::PathBlocked};
    } else if(g_minimap.getTile(goal).hasFlag(MinimapTile::NotWalkable)) {
        return {dirs, Qzc::PathBlocked};
    }

    const auto canEnter = [&](const Position& pos) {
        const bool isGoal = pos == goal;
        if(!isAwareOfPosition(pos))
            return canEnterRemembered(g_minimap.getTile(pos), isGoal, flags);
        const TilePtr& tile = getTile(pos);
        if(tile)
            return canEnterTile(tile, isGoal, flags);
        // An aware square without a tile counts as neither walkable nor pathable, so passing
        // through it takes both flags.
        if(isGoal)
            return hasFlag(flags, Qzc::PathAcceptNotWalkable);
        return hasFlag(flags, Qzc::PathAcceptNotPathable) && hasFlag(flags, Qzc::PathAcceptNotWalkable);
    };

    std::unordered_map<Position, Node> nodes;
    nodes.max_load_factor(1.0f);
    std::priority_queue<OpenEntry, std::vector<OpenEntry>, std::greater<OpenEntry>> open;
    // The start is not tested with canEnter, since the walker already stands there.
    Node* current = &nodes.try_emplace(start, Node{0.0f, 0.0f, start, nullptr, Qzc::InvalidDirection}).first->second;
    Node* foundNode = nullptr;
    Qzc::PathFindResult result = Qzc::PathBlocked;

    for(;;) {
        // The limit counts squares reached, not squares expanded. A goal found before the limit is
        // hit is still returned.
        if(static_cast<int64_t>(nodes.size()) > maxComplexity) {
            result = Qzc::PathTooComplex;
            break;
        }
        if(current->pos == goal && (!foundNode || foundNode->cost > current->cost))
            foundNode = current;
        // No open node can beat the found path once the lowest estimate is not below its cost. At
        // the goal the estimate equals the cost, as the distance is 0.
        if(foundNode && current->totalCost >= foundNode->cost)
            break;

        for(int dx = -1; dx <= 1; ++dx) {
            for(int dy = -1; dy <= 1; ++dy) {
                if(dx == 0 && dy == 0)
                    continue;
                const Position next = current->pos.translated(dx, dy);
                if(!next.isOnMap() || !canEnter(next))
                    continue;
                const Qzc::Direction dir = getDirectionFromPos(current->pos, next);
                const float newCost = current->cost + (isStraight(dir) ? kStraightStepCost : kDiagonalStepCost);
                const auto [it, created] =
                    nodes.try_emplace(next, Node{0.0f, 0.0f, next, nullptr, Qzc::InvalidDirection});
                Node& node = it->second;
                // Only a strictly cheaper route replaces an earlier one. To reach (1,1) from
                // (0,0), the first expansion records the diagonal at 3; expanding (1,0) then
                // lowers it to 2 by two straight steps.
                if(!created && !(newCost < node.cost))
                    continue;
                node.prev = current;
                node.cost = newCost;
                node.dir = dir;
                node.totalCost = newCost + distance(goal, next);
                open.push({&node, node.totalCost});
            }
        }
        // Every reachable square is used up, and the result stays PathBlocked.
        if(open.empty())
            break;
        current = open.top().node;
        open.pop();
    }

    if(!foundNode)
        return {dirs, result};
    // The links lead back from the goal, so the list is reversed afterwards. The start has no
    // direction and adds no step.
    for(const Node* node = foundNode; node; node = node->prev) {
        if(node->dir != Qzc::InvalidDirection)
            dirs.push_back(node->dir);
    }
    std::reverse(dirs.begin(), dirs.end());
    return {dirs, Qzc::PathFound};
}
