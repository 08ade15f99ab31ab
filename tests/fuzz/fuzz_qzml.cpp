// Any byte sequence must give a document or a QZMLException. Any other exception escapes to
// libFuzzer and counts as a crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include <framework/qzml/qzml.h>
#include <framework/stdext/color.h>
#include <framework/stdext/rect.h>

namespace {

template<typename T>
void readAs(const QZMLNodePtr& node)
{
    try {
        (void)node->value<T>();
    } catch(const QZMLException&) {}
}

// Typed reads of the first nodes only: every failed read throws, and exceptions are what
// slow a sanitized run down the most.
void visit(const QZMLNodePtr& node, int& budget)
{
    if(budget-- <= 0)
        return;
    readAs<std::string>(node);
    readAs<bool>(node);
    readAs<int>(node);
    readAs<float>(node);
    readAs<Rect>(node);
    readAs<Color>(node);
    for(const QZMLNodePtr& child : node->children())
        visit(child, budget);
}

QZMLDocumentPtr parse(const std::string& text)
{
    std::istringstream in(text);
    return QZMLDocument::parse(in, "fuzz.qzml");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const QZMLDocumentPtr doc = parse(std::string(reinterpret_cast<const char*>(data), size));
        int budget = 16;
        visit(doc, budget);

        // The uniqueness rule and the merge of children on a whole tree.
        const QZMLNodePtr copy = doc->clone();
        copy->merge(doc);
        for(const QZMLNodePtr& child : doc->children())
            copy->addChild(child->clone());

        // Emitted text may hold forms that read back differently (or not at all: an item that
        // looks like a list with a bad escape), but it must never crash the parser.
        parse(doc->emit());
    } catch(const QZMLException&) {}
    return 0;
}
