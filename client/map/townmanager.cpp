/*
 * Keeps the map's towns in a list that is searched from front to back, so the first match answers.
 * A failed look-up returns the null town made in the constructor. The look-ups return references,
 * so copy the pointer before the list is changed or sorted.
 */
#include <client/map/townmanager.h>

#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>

#include <algorithm>

TownManager g_towns ZX_SINGLETON_ORDER(Towns);
static SingletonMark s_townsMark ZX_SINGLETON_ORDER(Towns)("g_towns");

TownManager::TownManager() : m_nullTown(new Town) {}

void TownManager::addTown(const TownPtr& town)
{
    if(!town)
        return;
    // An id already listed keeps its first town, and the new one is dropped.
    const uint32 id = town->getId();
    if(std::none_of(m_towns.begin(), m_towns.end(), [id](const TownPtr& t) { return t->getId() == id; }))
        m_towns.push_back(town);
}

void TownManager::removeTown(uint32 townId)
{
    const auto it =
        std::find_if(m_towns.begin(), m_towns.end(), [townId](const TownPtr& t) { return t->getId() == townId; });
    if(it != m_towns.end())
        m_towns.erase(it);
}

const TownPtr& TownManager::getTown(uint32 townId) const
{
    for(const TownPtr& town : m_towns) {
        if(town->getId() == townId)
            return town;
    }
    return m_nullTown;
}

const TownPtr& TownManager::getTownByName(const std::string& name) const
{
    for(const TownPtr& town : m_towns) {
        if(town->getName() == name)
            return town;
    }
    return m_nullTown;
}

void TownManager::sort()
{
    // A stable sort keeps towns of equal name in their order, so getTownByName still finds the
    // same one.
    std::stable_sort(m_towns.begin(), m_towns.end(),
                     [](const TownPtr& a, const TownPtr& b) { return a->getName() < b->getName(); });
}
