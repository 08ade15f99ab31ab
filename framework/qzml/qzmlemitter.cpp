/*
 * Turns a node tree into text by depth-first recursion, with all calls appending to one string.
 * Each call writes its node's line without a final break, and the parent puts the breaks between.
 */
#include <framework/qzml/qzmlemitter.h>

#include <framework/qzml/qzmlnode.h>

std::string QZMLEmitter::emitNode(const QZMLNode& node, int depth)
{
    std::string out;
    emitNodeTo(out, node, depth);
    return out;
}

void QZMLEmitter::emitNodeTo(std::string& out, const QZMLNode& node, int depth)
{
    if(depth >= 0) {
        indentTo(out, depth);
        if(node.hasTag()) {
            out += node.tag();
            if(node.hasValue() || node.isUnique() || node.isNull())
                out += ':';
        } else {
            out += '-';
        }

        // Null is tested first, so it wins over a value.
        if(node.isNull()) {
            out += " ~";
        } else if(node.hasValue()) {
            out += ' ';
            emitValueTo(out, node.value<std::string>(), depth);
        }
    }

    for(int i = 0; i < node.size(); ++i) {
        // At depth -1 no line precedes the first child, and a break there would open the text with
        // an empty line.
        if(depth >= 0 || i > 0)
            out += '\n';
        emitNodeTo(out, *node.getIndex(i), depth + 1);
    }
}

void QZMLEmitter::emitValueTo(std::string& out, const std::string& text, int depth)
{
    if(text.find('\n') == std::string::npos) {
        out += text;
        return;
    }

    // The marker tells the reader which line feeds at the end belong to the text.
    if(text.back() != '\n')
        out += "|-";
    else if(text.size() >= 2 && text[text.size() - 2] == '\n')
        out += "|+";
    else
        out += '|';

    std::size_t pos = 0;
    while(pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if(end == std::string::npos)
            end = text.size();
        out += '\n';
        indentTo(out, depth + 1);
        out.append(text, pos, end - pos);
        // Steps over the line feed, so "a\n" ends after one line, its last feed being told by the
        // marker, while "a\n\n" adds a second line of indentation alone.
        pos = end + 1;
    }
}

void QZMLEmitter::indentTo(std::string& out, int depth)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}
