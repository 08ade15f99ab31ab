#pragma once

#include <string>

#include <framework/graphics/particledeclarations.h>
#include <framework/lua/luaobject.h>
#include <framework/qzml/qzmlnode.h>

// The named definition of an effect, kept as a copy of its "Effect" node: every effect made
// from it builds its systems afresh from the node, with start values of its own.
class ParticleEffectType : public LuaObject
{
public:
    void load(const QZMLNodePtr& node);

    const std::string& getName() const { return m_name; }
    const std::string& getDescription() const { return m_description; }
    const QZMLNodePtr& getNode() const { return m_node; }

private:
    std::string m_name;
    std::string m_description;
    QZMLNodePtr m_node;
};
