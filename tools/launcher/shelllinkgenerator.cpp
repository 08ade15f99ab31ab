/*
 * Writes a Windows shell link from a plan, byte by byte, and reads chosen fields back.
 * makeShellLink() settles the flags first, because they tell a reader which sections follow, then
 * appends the header, item IDs, link information, texts and extra blocks in that fixed order.
 * viewShellLink() walks the same order and uses each section's length to find the next. Numbers
 * are little-endian throughout.
 */
#include <tools/launcher/shelllinkgenerator.h>

namespace tools {
namespace {

void put16(std::string& out, uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// The low half goes first: 0x1234ABCD is written as CD AB 34 12.
void put32(std::string& out, uint32_t v)
{
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

void putWide(std::string& out, const std::u16string& text, bool terminate)
{
    for(char16_t c : text)
        put16(out, c);
    if(terminate)
        put16(out, 0);
}

// Keeps the low byte of each unit, so characters up to U+00FF survive and U+0105 turns into byte
// 05.
void putNarrow(std::string& out, const std::u16string& text, bool terminate)
{
    for(char16_t c : text)
        out += static_cast<char>(c & 0xFF);
    if(terminate)
        out += '\0';
}

uint32_t get16(const std::string& s, size_t at)
{
    // The casts keep bytes from 0x80 up from being sign-extended, and at() throws
    // std::out_of_range when a link ends too early.
    return static_cast<uint8_t>(s.at(at)) | (static_cast<uint8_t>(s.at(at + 1)) << 8);
}

uint32_t get32(const std::string& s, size_t at)
{
    return get16(s, at) | (get16(s, at + 2) << 16);
}

std::u16string wideAt(const std::string& s, size_t at)
{
    std::u16string text;
    for(; get16(s, at) != 0; at += 2)
        text += static_cast<char16_t>(get16(s, at));
    return text;
}

std::string linkInfo(const ShellLinkPlan& plan)
{
    // The wide form has nine 32-bit fields instead of seven, 36 bytes instead of 28.
    const uint32_t header = plan.wideLinkInfo ? 0x24 : 0x1C;
    std::string volume;
    put32(volume, 0); // size, set below
    put32(volume, 3); // fixed drive
    put32(volume, 0x1234ABCD);
    put32(volume, 0x10);
    volume += "GAMES";
    volume += '\0';
    // Patches only the low byte of the size field, enough for the 22 bytes here; a label that took
    // the record past 255 would need more.
    volume[0] = static_cast<char>(volume.size());

    std::string body = volume;
    // Offsets count from the start of the structure, so the header is added: in the narrow form 28
    // + 22 puts the base path at 50.
    const uint32_t base = header + static_cast<uint32_t>(body.size());
    putNarrow(body, plan.basePath, true);
    const uint32_t suffix = header + static_cast<uint32_t>(body.size());
    putNarrow(body, plan.pathSuffix, true);
    uint32_t baseWide = 0, suffixWide = 0;
    if(plan.wideLinkInfo) {
        baseWide = header + static_cast<uint32_t>(body.size());
        putWide(body, plan.basePath, true);
        suffixWide = header + static_cast<uint32_t>(body.size());
        putWide(body, plan.pathSuffix, true);
    }
    std::string out;
    put32(out, header + static_cast<uint32_t>(body.size()));
    put32(out, header);
    put32(out, 1);
    // The volume record opens the body, so its offset equals the header's size.
    put32(out, header);
    put32(out, base);
    put32(out, 0);
    put32(out, suffix);
    if(plan.wideLinkInfo) {
        put32(out, baseWide);
        put32(out, suffixWide);
    }
    return out + body;
}

} // namespace

std::string makeShellLink(const ShellLinkPlan& plan)
{
    uint32_t flags = 0x2; // link information
    if(!plan.itemIds.empty())
        flags |= 0x1;
    const std::u16string* texts[] = {&plan.description, &plan.relativePath, &plan.workingDirectory, &plan.arguments,
                                     &plan.iconLocation};
    // The order of texts fixes the bits: description 0x4, relative path 0x8, working directory
    // 0x10, arguments 0x20, icon location 0x40. The texts are written in this order too.
    for(int i = 0; i < 5; ++i)
        if(!texts[i]->empty())
            flags |= 0x4u << i;
    if(plan.wideTexts)
        flags |= 0x80;
    if(!plan.environmentTarget.empty())
        flags |= 0x200;

    std::string out;
    put32(out, 0x4C);
    const unsigned char clsid[16] = {0x01, 0x14, 0x02, 0, 0, 0, 0, 0, 0xC0, 0, 0, 0, 0, 0, 0, 0x46};
    out.append(reinterpret_cast<const char*>(clsid), 16);
    put32(out, flags);
    put32(out, 0x20); // archive
    for(int i = 0; i < 6; ++i)
        put32(out, 0x01D00000u + i); // times
    put32(out, 4096);
    put32(out, static_cast<uint32_t>(plan.iconIndex));
    put32(out, plan.showCommand);
    put16(out, 0);
    out.append(10, '\0');
    if(!plan.itemIds.empty()) {
        // The extra 2 is the closing zero, not the size field: 10 bytes of IDs give a size of 12
        // and a section of 14 bytes.
        put16(out, static_cast<uint32_t>(plan.itemIds.size() + 2));
        out += plan.itemIds;
        put16(out, 0);
    }
    out += linkInfo(plan);
    for(const std::u16string* text : texts) {
        if(text->empty())
            continue;
        // Counts characters, not bytes, and no terminator follows, so the reader depends on it.
        put16(out, static_cast<uint32_t>(text->size()));
        plan.wideTexts ? putWide(out, *text, false) : putNarrow(out, *text, false);
    }
    if(!plan.environmentTarget.empty()) {
        // 0x314 is 788: 8 bytes of size and signature, 260 narrow and 520 wide. Shorter targets
        // are padded with zeros to fill both fields.
        put32(out, 0x314);
        put32(out, 0xA0000001);
        std::string narrow, wide;
        putNarrow(narrow, plan.environmentTarget, true);
        putWide(wide, plan.environmentTarget, true);
        narrow.resize(260, '\0');
        wide.resize(520, '\0');
        out += narrow + wide;
    }
    if(!plan.otherBlock.empty()) {
        // The size includes itself and the signature, 8 bytes together.
        put32(out, static_cast<uint32_t>(plan.otherBlock.size() + 8));
        put32(out, 0xA0000003);
        out += plan.otherBlock;
    }
    if(plan.terminalBlock)
        put32(out, 0);
    return out;
}

ShellLinkView viewShellLink(const std::string& bytes)
{
    ShellLinkView view;
    if(bytes.size() < 0x4C || get32(bytes, 0) != 0x4C)
        return view;
    view.flags = get32(bytes, 20);
    view.iconIndex = static_cast<int32_t>(get32(bytes, 56));
    view.showCommand = get32(bytes, 60);
    size_t at = 0x4C;
    if(view.flags & 0x1)
        at += 2 + get16(bytes, at);
    if(view.flags & 0x2) {
        size_t info = at;
        // The wide offsets at 28 and 32 exist only in the longer header; with the short one the
        // target is left unset.
        if(get32(bytes, info + 4) >= 0x24)
            view.target = wideAt(bytes, info + get32(bytes, info + 28)) + wideAt(bytes, info + get32(bytes, info + 32));
        at += get32(bytes, info);
    }
    // The relative path has no field in the view, but its slot must stay so that the walk steps
    // over its bytes.
    std::u16string* texts[] = {&view.description, nullptr, &view.workingDirectory, &view.arguments, &view.iconLocation};
    for(int i = 0; i < 5; ++i) {
        if(!(view.flags & (0x4u << i)))
            continue;
        size_t count = get16(bytes, at);
        at += 2;
        std::u16string text;
        for(size_t k = 0; k < count; ++k)
            text += static_cast<char16_t>(get16(bytes, at + 2 * k));
        at += 2 * count;
        if(texts[i])
            *texts[i] = text;
    }
    // Extra blocks are not walked: at least four bytes must remain after the texts, and the link's
    // last four must be the zero terminal block.
    view.valid = at + 4 <= bytes.size() && get32(bytes, bytes.size() - 4) == 0;
    return view;
}

} // namespace tools
