#pragma once

#include <client/map/xmlshape.h>

#include <algorithm>

namespace test {

// The nesting and the most attributes of one element in a tree TinyXML built. An element
// without children is no level: the scan counts `<a></a>` as one, `<a/>` not.
inline void measureParsed(const TiXmlNode& node, int depth, XmlShape& shape)
{
    for(const TiXmlElement* child = node.FirstChildElement(); child; child = child->NextSiblingElement()) {
        int attributes = 0;
        for(const TiXmlAttribute* a = child->FirstAttribute(); a; a = a->Next())
            ++attributes;
        shape.attributes = std::max(shape.attributes, attributes);
        const int level = depth + (child->FirstChild() ? 1 : 0);
        shape.depth = std::max(shape.depth, level);
        measureParsed(*child, level, shape);
    }
}

inline XmlShape parsedShape(const TiXmlNode& node)
{
    XmlShape shape;
    measureParsed(node, 0, shape);
    return shape;
}

} // namespace test
