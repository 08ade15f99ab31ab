/*
 * Clones the effect's node for building systems later, and reads its name and description.
 */
#include <framework/graphics/particleeffecttype.h>

#include <framework/qzml/qzmlnode.h>

void ParticleEffectType::load(const QZMLNodePtr& node)
{
    m_node = node->clone();
    m_name = node->valueAt<std::string>("name", std::string());
    m_description = node->valueAt<std::string>("description", std::string());
}
