#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>

#include <framework/qzml/qzmlnode.h>
#include <framework/ui/uiwidget.h>

// Tables of the style keys that the widget's style parts read: each tag maps to a reader that
// converts the child's value and hands it to the widget. A failed conversion throws to the
// style application.
namespace uistyle {

using KeyReader = std::function<void(UIWidget&, const QZMLNode&)>;
using KeyTable = std::unordered_map<std::string, KeyReader>;

// A reader that passes the value, read as the setter's parameter type, to the setter. A setter
// of a widget subclass is only put in that subclass's table, which makes the downcast safe.
template<typename W, typename T>
KeyReader with(void (W::*setter)(T))
{
    static_assert(std::is_base_of_v<UIWidget, W>);
    return [setter](UIWidget& widget, const QZMLNode& node) {
        (static_cast<W&>(widget).*setter)(node.value<std::decay_t<T>>());
    };
}

// Runs the reader of every child whose tag is in the table, in the node's order.
inline void readKeys(UIWidget& widget, const QZMLNodePtr& styleNode, const KeyTable& keys)
{
    for(const QZMLNodePtr& node : styleNode->children()) {
        if(const auto it = keys.find(node->tag()); it != keys.end())
            it->second(widget, *node);
    }
}

} // namespace uistyle
