/*
 * Keeps containers by id in one process-wide map that setting, looking up and clearing share.
 */
#include <client/placeholders/placeholdergame.h>

#include <map>

#include <client/objects/container.h>

namespace {

std::map<int, ContainerPtr>& containers()
{
    // Built on first use, so a caller running during static initialization finds it ready.
    static std::map<int, ContainerPtr> open;
    return open;
}

} // namespace

ContainerPtr PlaceholderGame::getContainer(int id)
{
    return containers()[id];
}

void PlaceholderGame::setContainer(int id, const ContainerPtr& container)
{
    containers()[id] = container;
}

void PlaceholderGame::clearContainers()
{
    containers().clear();
}
