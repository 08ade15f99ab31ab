/*
 * Keeps the houses in one list, looks them up by walking it, and reads and writes them as XML. New
 * houses enter through addHouse, which refuses null and a taken id, so the other methods use the
 * pointers unchecked and stop at the first match. Loading updates known houses in place, adds the
 * rest and then sorts by name; saving writes the list in its current order.
 */
#include <client/map/housemanager.h>

#include <client/map/xmlhelper.h>
#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/stdext/exception.h>

#include <algorithm>

HouseManager g_houses ZX_SINGLETON_ORDER(Houses);
// Defined after the manager with the same order, so the manager is constructed first and outlives
// the mark.
static SingletonMark s_housesMark ZX_SINGLETON_ORDER(Houses)("g_houses");

// On a taken id the house already kept stays and the new one is ignored without a message. The id
// is checked only here, not when it is changed later.
void HouseManager::addHouse(const HousePtr& house)
{
    if(house && !getHouse(house->getId()))
        m_houses.push_back(house);
}

void HouseManager::removeHouse(uint32 houseId)
{
    const auto it = std::find_if(m_houses.begin(), m_houses.end(),
                                 [houseId](const HousePtr& house) { return house->getId() == houseId; });
    if(it != m_houses.end())
        m_houses.erase(it);
}

HousePtr HouseManager::getHouse(uint32 houseId) const
{
    for(const HousePtr& house : m_houses) {
        if(house->getId() == houseId)
            return house;
    }
    return nullptr;
}

// The match is exact, including case. Names needn't be unique, so the first in the current order
// is returned.
HousePtr HouseManager::getHouseByName(const std::string& name) const
{
    for(const HousePtr& house : m_houses) {
        if(house->getName() == name)
            return house;
    }
    return nullptr;
}

std::vector<HousePtr> HouseManager::filterHouses(uint32 townId) const
{
    std::vector<HousePtr> houses;
    std::copy_if(m_houses.begin(), m_houses.end(), std::back_inserter(houses),
                 [townId](const HousePtr& house) { return house->getTownId() == townId; });
    return houses;
}

// Equal names keep their relative order. Names compare character by character, so "House 10" comes
// before "House 2" and "Zoo" before "alley".
void HouseManager::sort()
{
    std::stable_sort(m_houses.begin(), m_houses.end(),
                     [](const HousePtr& a, const HousePtr& b) { return a->getName() < b->getName(); });
}

void HouseManager::load(const std::string& fileName)
{
    try {
        readFile(fileName);
    } catch(const std::exception& e) {
        g_logger.error("Failed to load '" + fileName + "': " + e.what());
    }
    // Stands outside the try block so that the houses read before a failure are sorted too.
    sort();
}

void HouseManager::readFile(const std::string& fileName)
{
    TiXmlDocument document;
    std::string error;
    if(!xml::parse(document, g_resources.readFileContents(fileName), error))
        stdext::throw_exception("failed to load '" + fileName + "': " + error + " (House XML)");
    const TiXmlElement* root = document.FirstChildElement();
    if(!root || root->ValueStr() != "houses")
        stdext::throw_exception("invalid root tag name");

    for(const TiXmlElement* element = root->FirstChildElement(); element; element = element->NextSiblingElement()) {
        if(element->ValueStr() != "house")
            stdext::throw_exception("invalid house tag.");
        const uint32 id = xml::unsignedAttribute(element, "houseid");
        // A known house is reused, so its tiles, its doors and the pointers others hold survive a
        // reload. If the file repeats an id, the later element overwrites the attributes of the
        // earlier one.
        HousePtr house = getHouse(id);
        if(!house) {
            // Only the id matters here, as load doesn't read it; name and entry are set by load
            // below.
            house = HousePtr(new House(id, std::string(), Position()));
            addHouse(house);
        }
        house->load(element);
    }
}

void HouseManager::save(const std::string& fileName)
{
    try {
        TiXmlDocument document;
        document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
        TiXmlElement root("houses");
        for(const HousePtr& house : m_houses) {
            TiXmlElement element("house");
            house->save(&element);
            // The document receives a copy, so the element has to be filled before this call.
            root.InsertEndChild(element);
        }
        document.InsertEndChild(root);

        const std::string path = xml::dataPath(fileName);
        // Used when the path is empty, in which case xml::save is skipped.
        std::string error = "invalid file name";
        if(path.empty() || !xml::save(document, path, error))
            stdext::throw_exception("failed to save houses XML " + fileName + ": " + error);
    } catch(const std::exception& e) {
        g_logger.error("Failed to save '" + fileName + "': " + e.what());
    }
}
