#pragma once

#include <string>

#include <framework/qzml/qzmldeclarations.h>

/// Writes a tree as markup text in the canonical form: two spaces a level, a colon after the
/// tag of unique nodes, dash lines for untagged ones, "~" for null ones and indented blocks
/// for values with line feeds. It quotes and escapes nothing.
class QZMLEmitter
{
public:
    /// The node's line indented by depth levels and its subtree below; depth -1 leaves out the
    /// node's own line and writes its children from depth 0. No line feed at the end.
    static std::string emitNode(const QZMLNode& node, int depth);

private:
    static void emitNodeTo(std::string& out, const QZMLNode& node, int depth);
    static void emitValueTo(std::string& out, const std::string& text, int depth);
    static void indentTo(std::string& out, int depth);
};
