/*
 * Keeps markup as an ordered tree and edits it under one rule: addChild decides whether a child is
 * appended, replaces a sibling or is combined with it. Cloning, copying and merging all build
 * their results through addChild, so the rule is applied again at each level they rebuild. Lookups
 * come in pairs: get and getIndex answer a miss with null, at and atIndex turn that null into a
 * QZMLException. The loops dereference list entries unchecked, which is why addChild and
 * replaceChild refuse null pointers.
 */
#include <framework/qzml/qzmlnode.h>

#include <algorithm>

#include <framework/qzml/qzmlemitter.h>
#include <framework/stdext/string.h>

QZMLNodePtr QZMLNode::create(const std::string& tag, bool unique)
{
    QZMLNodePtr node(new QZMLNode);
    node->setTag(tag);
    node->setUnique(unique);
    return node;
}

QZMLNodePtr QZMLNode::create(const std::string& tag, const std::string& value)
{
    QZMLNodePtr node = create(tag, true);
    node->setValue(value);
    return node;
}

bool QZMLNode::hasChildren() const
{
    return std::any_of(m_children.begin(), m_children.end(), [](const QZMLNodePtr& child) { return !child->isNull(); });
}

QZMLNodeList QZMLNode::children() const
{
    QZMLNodeList list;
    for(const QZMLNodePtr& child : m_children) {
        if(!child->isNull())
            list.push_back(child);
    }
    return list;
}

QZMLNodePtr QZMLNode::atIndex(int index) const
{
    QZMLNodePtr node = getIndex(index);
    if(!node)
        throw QZMLException(this, stdext::format("child node with index '%d' not found", index));
    return node;
}

QZMLNodePtr QZMLNode::getIndex(int index) const
{
    // The negative check must come before the cast to an unsigned index. With three children, 0 to
    // 2 are valid and 3 gives null.
    if(index < 0 || index >= size())
        return nullptr;
    return m_children[static_cast<std::size_t>(index)];
}

QZMLNodePtr QZMLNode::get(const std::string& tag) const
{
    for(const QZMLNodePtr& child : m_children) {
        // A null child does not end the search: with a null "a" followed by a valued "a", the
        // second is returned.
        if(child->tag() == tag && !child->isNull())
            return child;
    }
    return nullptr;
}

QZMLNodePtr QZMLNode::at(const std::string& tag) const
{
    QZMLNodePtr node = get(tag);
    if(!node)
        throw QZMLException(this, stdext::format("child node with tag '%s' not found", tag));
    return node;
}

void QZMLNode::addChild(const QZMLNodePtr& child)
{
    if(!child)
        return;
    // A copy: the argument may refer to an entry of the list that is edited below.
    const QZMLNodePtr newChild = child;

    QZMLNodePtr oldChild;
    // Untagged children skip the search and are appended, so list items keep their order and their
    // duplicates.
    if(newChild->hasTag()) {
        // Null children take part in the search too.
        for(const QZMLNodePtr& sibling : m_children) {
            if(sibling->tag() == newChild->tag() && (sibling->isUnique() || newChild->isUnique())) {
                oldChild = sibling;
                break;
            }
        }
    }

    if(!oldChild) {
        m_children.push_back(newChild);
        return;
    }

    newChild->setUnique(true);
    // Only non-null children count here, so an old child holding nothing but null ones is replaced
    // outright. Example: old children a: 1 and b: 2 with new children b: 3 and c: 4, all unique,
    // give a: 1, b: 3, c: 4.
    if(oldChild->hasChildren() && newChild->hasChildren()) {
        // The old child's value and flags with both sets of children, the new ones added
        // under this same rule.
        QZMLNodePtr combined = oldChild->clone();
        // The merge works on a clone, so other holders of the old child see no change.
        combined->merge(newChild);
        // The result goes back into the object that was passed in. The parser still holds that
        // pointer and adds deeper lines to it, so it has to be the one in the tree.
        newChild->copy(combined);
    }
    replaceChild(oldChild, newChild);
    // Adding a unique x to the list x, y, x leaves the new x followed by y. The pointer comparison
    // spares the new child itself.
    std::erase_if(m_children,
                  [&](const QZMLNodePtr& sibling) { return sibling != newChild && sibling->tag() == newChild->tag(); });
}

bool QZMLNode::removeChild(const QZMLNodePtr& oldChild)
{
    auto it = std::find(m_children.begin(), m_children.end(), oldChild);
    if(it == m_children.end())
        return false;
    m_children.erase(it);
    return true;
}

bool QZMLNode::replaceChild(const QZMLNodePtr& oldChild, const QZMLNodePtr& newChild)
{
    if(!newChild)
        return false;
    auto it = std::find(m_children.begin(), m_children.end(), oldChild);
    if(it == m_children.end())
        return false;
    *it = newChild;
    return true;
}

void QZMLNode::appendValue(const std::string& value)
{
    QZMLNodePtr node = create();
    node->setValue(value);
    addChild(node);
}

QZMLNodePtr QZMLNode::clone() const
{
    QZMLNodePtr node = create(m_tag, m_unique);
    node->setValue(m_value);
    node->setNull(m_null);
    node->setSource(m_source);
    for(const QZMLNodePtr& child : m_children)
        node->addChild(child->clone());
    return node;
}

void QZMLNode::copy(const QZMLNodePtr& node)
{
    // Held apart first: the node may be this one or one of its children.
    const QZMLNodePtr keep = node;
    // A copy of the list, because clear() below would empty the original when a node is copied
    // onto itself.
    const QZMLNodeList sourceChildren = keep->m_children;
    m_tag = keep->tag();
    m_value = keep->rawValue();
    m_unique = keep->isUnique();
    m_null = keep->isNull();
    m_source = keep->source();
    clear();
    for(const QZMLNodePtr& child : sourceChildren)
        addChild(child->clone());
}

void QZMLNode::merge(const QZMLNodePtr& node)
{
    const QZMLNodePtr keep = node;
    // Copied because addChild may grow or shrink m_children, which would break the loop when a
    // node is merged into itself.
    const QZMLNodeList sourceChildren = keep->m_children;
    for(const QZMLNodePtr& child : sourceChildren)
        addChild(child->clone());
    m_tag = keep->tag();
    m_source = keep->source();
}

std::string QZMLNode::emit() const
{
    return QZMLEmitter::emitNode(*this, 0);
}

std::string QZMLNode::textValue() const
{
    const bool quoted = !m_value.empty() && m_value.front() == '"' && m_value.back() == '"';
    if(!quoted)
        return m_value;

    // A lone double quote counts as quoted, being both first and last character. The size check
    // turns it into empty text and keeps size() - 2 from wrapping round.
    std::string text = m_value.size() >= 2 ? m_value.substr(1, m_value.size() - 2) : std::string();
    // One pass per sequence, in this order: "\\\\n" therefore ends as a line feed.
    stdext::replace_all(text, "\\\\", "\\");
    stdext::replace_all(text, "\\\"", "\"");
    stdext::replace_all(text, "\\t", "\t");
    stdext::replace_all(text, "\\n", "\n");
    stdext::replace_all(text, "\\'", "'");
    return text;
}

void QZMLNode::throwCastError(const std::string& typeName) const
{
    // Reports the raw value, so outer quotes and backslashes appear as they were stored.
    throw QZMLException(this, stdext::format("failed to cast node value '%s' to type '%s'", m_value, typeName));
}
