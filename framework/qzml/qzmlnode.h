#pragma once

#include <string>
#include <type_traits>

#include <framework/qzml/qzmldeclarations.h>
#include <framework/qzml/qzmlexception.h>
#include <framework/stdext/cast.h>
#include <framework/stdext/demangle.h>
#include <framework/stdext/format.h>
#include <framework/stdext/shared_object.h>

/// One node of a markup tree: an optional tag, a raw value, the unique and null flags and an
/// ordered list of children. A node has no link to its parent.
class QZMLNode : public stdext::shared_object
{
public:
    ~QZMLNode() override = default;
    // Trees are copied with clone; a plain copy would share the children.
    QZMLNode(const QZMLNode&) = delete;
    QZMLNode& operator=(const QZMLNode&) = delete;

    static QZMLNodePtr create(const std::string& tag = std::string(), bool unique = false);
    /// A unique node with the tag and the raw value.
    static QZMLNodePtr create(const std::string& tag, const std::string& value);
    // Without this, a string literal as the value would pick the bool overload.
    static QZMLNodePtr create(const std::string& tag, const char* value) { return create(tag, std::string(value)); }

    const std::string& tag() const { return m_tag; }
    const std::string& rawValue() const { return m_value; }
    const std::string& source() const { return m_source; }
    bool isUnique() const { return m_unique; }
    bool isNull() const { return m_null; }
    bool hasTag() const { return !m_tag.empty(); }
    bool hasValue() const { return !m_value.empty(); }
    /// The number of children, null ones included.
    int size() const { return static_cast<int>(m_children.size()); }

    void setTag(const std::string& tag) { m_tag = tag; }
    void setValue(const std::string& value) { m_value = value; }
    void setSource(const std::string& source) { m_source = source; }
    void setUnique(bool unique) { m_unique = unique; }
    void setNull(bool null) { m_null = null; }

    // Null children count for size, atIndex and getIndex; every other lookup skips them.
    bool hasChildren() const;
    QZMLNodeList children() const;
    QZMLNodePtr atIndex(int index) const;
    QZMLNodePtr getIndex(int index) const;
    QZMLNodePtr get(const std::string& tag) const;
    QZMLNodePtr at(const std::string& tag) const;

    /// Adds a child; a tagged child replaces the first sibling of the same tag, in place, when
    /// either of the two is unique, and every other sibling of that tag is removed.
    void addChild(const QZMLNodePtr& child);
    /// Removes the first entry that is this very object.
    bool removeChild(const QZMLNodePtr& oldChild);
    /// Puts newChild in the place of the first entry that is this very object; no uniqueness check.
    bool replaceChild(const QZMLNodePtr& oldChild, const QZMLNodePtr& newChild);
    void clear() { m_children.clear(); }
    /// Adds an untagged, non-unique child whose raw value is the text.
    void appendValue(const std::string& value);

    /// A deep copy as a plain node, also when this is a document.
    QZMLNodePtr clone() const;
    /// Takes the fields and clones of the children of the other node.
    void copy(const QZMLNodePtr& node);
    /// Adds clones of the other node's children and takes its tag and source; value and flags stay.
    void merge(const QZMLNodePtr& node);

    /// The raw value as T; throws QZMLException when the text is not one T. As text, outer
    /// double quotes are dropped and backslash sequences inside them resolved.
    template<typename T>
    T value() const;
    template<typename T>
    T valueAt(const std::string& tag) const
    {
        return at(tag)->value<T>();
    }
    template<typename T>
    T valueAt(const std::string& tag, const T& defaultValue) const
    {
        if(QZMLNodePtr node = get(tag))
            return node->value<T>();
        return defaultValue;
    }

    /// The node and its subtree as markup text.
    virtual std::string emit() const;

protected:
    QZMLNode() = default;

private:
    std::string textValue() const;
    [[noreturn]] void throwCastError(const std::string& typeName) const;

    QZMLNodeList m_children;
    std::string m_tag;
    std::string m_value;
    std::string m_source;
    bool m_unique = false;
    bool m_null = false;
};

template<typename T>
T QZMLNode::value() const
{
    if constexpr(std::is_same_v<T, std::string>) {
        return textValue();
    } else if constexpr(std::is_same_v<T, bool>) {
        if(m_value == "true")
            return true;
        if(m_value != "false")
            throwCastError("bool");
        return false;
    } else {
        T result{};
        if(!stdext::try_string_cast(m_value, result))
            throwCastError(stdext::class_name<T>());
        return result;
    }
}
