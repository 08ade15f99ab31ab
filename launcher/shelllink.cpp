/*
 * Encodes and decodes shell links entirely in memory. Writer appends little-endian values to a
 * string, and Reader walks a borrowed view, refusing any step past its end. encodeShellLink emits
 * header, link information, counted texts and a terminal block; decodeShellLink reads the same
 * order, but also accepts an item-id list, code-page texts and extra blocks that the encoder never
 * writes. Inside, texts are UTF-16 units, and they become UTF-8 only in field, which also enforces
 * the length limit.
 */
#include <launcher/shelllink.h>
#include <launcher/utf16.h>

#include <array>

namespace launcher {
namespace {

constexpr uint32_t s_headerSize = 0x4C;
constexpr std::array<uint8_t, 16> s_linkClsid = {0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00,
                                                 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// The header's flags tell which later parts are present. Those parts carry no tag of their own, so
// a wrong flag shifts everything read after it.
enum LinkFlag : uint32_t {
    HasLinkTargetIDList = 0x1,
    HasLinkInfo = 0x2,
    HasName = 0x4,
    HasRelativePath = 0x8,
    HasWorkingDir = 0x10,
    HasArguments = 0x20,
    HasIconLocation = 0x40,
    IsUnicode = 0x80,
    ForceNoLinkInfo = 0x100,
    HasExpString = 0x200,
    HasExpIcon = 0x4000,
};

constexpr uint32_t s_volumeIDAndLocalBasePath = 0x1;
constexpr uint32_t s_linkInfoHeaderUnicode = 0x24;
constexpr uint32_t s_environmentBlock = 0xA0000001;
constexpr uint32_t s_iconEnvironmentBlock = 0xA0000007;
// The whole block, its size field included: 4 bytes of size, 4 of signature, 260 of code-page text
// and 520 of wide text make 788, or 0x314.
constexpr uint32_t s_environmentBlockSize = 0x314;
constexpr uint32_t s_driveFixed = 3;

// One shared error for structural failures; callers return a copy of it.
const Error& malformed()
{
    static const Error error = fail("shortcut file is truncated or malformed");
    return error;
}

// Builds the output by appending only, so sizes and offsets must be known before they are written.
// Numbers go low byte first: u32(0x314) appends 14 03 00 00.
class Writer
{
public:
    void u16(uint32_t value) { bytes(static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)); }
    void u32(uint32_t value)
    {
        u16(value & 0xFFFF);
        u16(value >> 16);
    }
    void bytes(uint8_t a, uint8_t b)
    {
        m_out += static_cast<char>(a);
        m_out += static_cast<char>(b);
    }
    void raw(std::string_view data) { m_out.append(data); }
    void zeros(size_t count) { m_out.append(count, '\0'); }
    void units(std::u16string_view text)
    {
        for(char16_t unit : text)
            u16(unit);
    }
    size_t size() const { return m_out.size(); }
    std::string& out() { return m_out; }

private:
    std::string m_out;
};

// Keeps m_at at or below the size of the view, so the subtraction in each check cannot wrap, even
// for a huge count taken from the input. A failed call leaves the position where it was. The
// viewed bytes must outlive the reader.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    bool u16(uint32_t& value)
    {
        if(m_bytes.size() - m_at < 2)
            return false;
        value = byte(m_at) | (byte(m_at + 1) << 8);
        m_at += 2;
        return true;
    }
    bool u32(uint32_t& value)
    {
        uint32_t low = 0, high = 0;
        // All four bytes are checked before the first half is read; otherwise a short input would
        // lose two bytes on failure.
        if(m_bytes.size() - m_at < 4 || !u16(low) || !u16(high))
            return false;
        value = low | (high << 16);
        return true;
    }
    bool skip(size_t count)
    {
        if(m_bytes.size() - m_at < count)
            return false;
        m_at += count;
        return true;
    }
    // The next count bytes as a reader of their own.
    bool take(size_t count, std::string_view& part)
    {
        if(m_bytes.size() - m_at < count)
            return false;
        part = m_bytes.substr(m_at, count);
        m_at += count;
        return true;
    }
    size_t left() const { return m_bytes.size() - m_at; }

private:
    uint32_t byte(size_t at) const { return static_cast<uint8_t>(m_bytes[at]); }

    std::string_view m_bytes;
    size_t m_at = 0;
};

// The texts of a link are cut at their first zero unit, as the shell's fixed buffers do.
std::u16string untilZero(std::u16string units)
{
    size_t zero = units.find(u'\0');
    if(zero != std::u16string::npos)
        units.resize(zero);
    return units;
}

std::u16string unitsOf(std::string_view data)
{
    std::u16string units;
    units.reserve(data.size() / 2);
    // An odd last byte is ignored.
    for(size_t i = 0; i + 1 < data.size(); i += 2)
        units += static_cast<char16_t>(static_cast<uint8_t>(data[i]) | (static_cast<uint8_t>(data[i + 1]) << 8));
    return units;
}

// Code-page texts are read as Latin-1: every byte is a character of its own.
std::u16string unitsOfBytes(std::string_view data)
{
    std::u16string units;
    units.reserve(data.size());
    for(char c : data)
        units += static_cast<char16_t>(static_cast<uint8_t>(c));
    return units;
}

Expected<std::string> field(std::u16string units)
{
    // Cutting comes before measuring, so padding after a zero unit does not count towards the
    // limit.
    units = untilZero(std::move(units));
    if(units.size() > shortcutFieldUnits)
        return fail("shortcut field exceeds supported length");
    return utf16ToUtf8(units);
}

// A zero-terminated text at offset inside a structure; wide texts have zero units.
bool terminated(std::string_view part, uint32_t offset, bool wide, std::u16string& text)
{
    if(offset >= part.size())
        return false;
    std::string_view rest = part.substr(offset);
    if(!wide) {
        size_t zero = rest.find('\0');
        if(zero == std::string_view::npos)
            return false;
        text = unitsOfBytes(rest.substr(0, zero));
        return true;
    }
    // Steps in whole units from the offset. In the bytes 41 00 00 42 the two middle zeros belong
    // to different units and do not end the text.
    for(size_t i = 0; i + 1 < rest.size(); i += 2)
        if(rest[i] == '\0' && rest[i + 1] == '\0') {
            text = unitsOf(rest.substr(0, i));
            return true;
        }
    return false;
}

// The local path of the link information: base path and suffix, wide where present.
Status readLinkInfo(std::string_view info, std::u16string& target)
{
    // The offsets read here count from the start of info, whose first four bytes are its own size
    // field.
    Reader reader(info);
    uint32_t size = 0, headerSize = 0, flags = 0, volume = 0, base = 0, network = 0, suffix = 0;
    if(!reader.u32(size) || !reader.u32(headerSize) || !reader.u32(flags) || !reader.u32(volume) || !reader.u32(base) ||
       !reader.u32(network) || !reader.u32(suffix))
        return malformed();
    // 0x1C is the length of the seven fields just read. A header must cover them and leave
    // something after it.
    if(headerSize < 0x1C || headerSize >= info.size())
        return malformed();
    uint32_t baseWide = 0, suffixWide = 0;
    // The two wide offsets exist only in a header of at least 0x24 bytes, which is nine fields. In
    // a shorter one they stay zero and the code-page texts are used.
    if(headerSize >= s_linkInfoHeaderUnicode && (!reader.u32(baseWide) || !reader.u32(suffixWide)))
        return malformed();
    // Without a local path this is still a success, and target stays as it was.
    if(!(flags & s_volumeIDAndLocalBasePath))
        return std::nullopt;
    std::u16string basePath, suffixPath;
    // The base path is required, in one form or the other, while a suffix with both offsets zero
    // is simply empty.
    bool ok = baseWide != 0 ? terminated(info, baseWide, true, basePath) : terminated(info, base, false, basePath);
    if(!ok)
        return malformed();
    if(suffixWide != 0)
        ok = terminated(info, suffixWide, true, suffixPath);
    else if(suffix != 0)
        ok = terminated(info, suffix, false, suffixPath);
    if(!ok)
        return malformed();
    target = untilZero(basePath) + untilZero(suffixPath);
    return std::nullopt;
}

// The has members tell a block with an empty text from no block at all, because an empty text that
// is present still replaces the other value.
struct ExtraData
{
    std::u16string target;
    std::u16string icon;
    bool hasTarget = false;
    bool hasIcon = false;
};

// Walks the blocks, each led by a size that counts its own four bytes. A size below 4 ends the
// list, and whatever follows it is ignored; 4 to 7 is malformed, as no signature fits. Blocks with
// other signatures or sizes are passed over, and a later block of the same kind replaces an
// earlier one.
Status readExtraData(Reader& reader, ExtraData& extra)
{
    // A link that ends without its terminal block is still read.
    while(reader.left() >= 4) {
        uint32_t size = 0, signature = 0;
        // Cannot fail, as the loop condition has seen four bytes.
        reader.u32(size);
        if(size < 4)
            return std::nullopt;
        std::string_view block;
        if(size < 8 || !reader.take(size - 4, block))
            return malformed();
        Reader body(block);
        body.u32(signature);
        if((signature == s_environmentBlock || signature == s_iconEnvironmentBlock) && size == s_environmentBlockSize) {
            // block starts after the size field, so the wide text lies behind 4 bytes of signature
            // and 260 of code-page text. 4 + 260 + 520 is 784, exactly the length of block.
            std::u16string wide = untilZero(unitsOf(block.substr(4 + 260, 520)));
            bool icon = signature == s_iconEnvironmentBlock;
            (icon ? extra.icon : extra.target) = std::move(wide);
            (icon ? extra.hasIcon : extra.hasTarget) = true;
        }
    }
    // One to three stray bytes cannot hold a size and make the link malformed.
    return reader.left() == 0 ? Status() : Status(malformed());
}

// Text that is not UTF-8 silently becomes empty here, which is why callers must refuse it
// beforehand.
std::u16string checkedUnits(const std::string& text)
{
    auto units = utf8ToUtf16(text);
    return units ? *units : std::u16string();
}

// The count is in UTF-16 units, not bytes, and no terminator follows. It has 16 bits, enough for
// the 32766 units a field may have.
void writeCounted(Writer& out, const std::u16string& text)
{
    out.u16(static_cast<uint32_t>(text.size()));
    out.units(text);
}

// Volume, base path (code page and wide) and an empty suffix: the target as a local path.
std::string linkInfo(const std::u16string& target)
{
    // One byte for each UTF-16 unit, with '?' for anything outside ASCII. The exact path is in the
    // wide copy, which readLinkInfo prefers.
    std::string ansi;
    for(char16_t unit : target)
        ansi += unit < 0x80 ? static_cast<char>(unit) : '?';
    // Four 32-bit fields and one zero byte for the empty label: 17 bytes.
    constexpr uint32_t volumeSize = 0x11;
    // Each offset is the end of the part before it, so this list and the writes below must change
    // together. For a target of 10 units: volume 36, base 53, suffix 64, wide base 65, wide suffix
    // 87, size 89.
    const uint32_t volume = s_linkInfoHeaderUnicode;
    const uint32_t base = volume + volumeSize;
    const uint32_t suffix = base + static_cast<uint32_t>(ansi.size()) + 1;
    const uint32_t baseWide = suffix + 1;
    const uint32_t suffixWide = baseWide + 2 * static_cast<uint32_t>(target.size()) + 2;
    const uint32_t size = suffixWide + 2;

    Writer out;
    for(uint32_t value :
        {size, s_linkInfoHeaderUnicode, s_volumeIDAndLocalBasePath, volume, base, 0u, suffix, baseWide, suffixWide})
        out.u32(value);
    out.u32(volumeSize);
    out.u32(s_driveFixed);
    out.u32(0);    // serial number
    out.u32(0x10); // label offset: the empty label that follows
    out.zeros(1);
    out.raw(ansi);
    out.zeros(2); // end of the base path, empty suffix
    out.units(target);
    out.zeros(4); // end of the wide base path, empty wide suffix
    return std::move(out.out());
}

} // namespace

// The flags are worked out first because the header precedes the texts they announce. Empty texts
// are left out altogether, while the link information is written even for an empty target.
std::string encodeShellLink(const ShellLink& link)
{
    const shortcutInfo& info = link.info;
    const std::u16string target = checkedUnits(info.Target), arguments = checkedUnits(info.Arguments),
                         directory = checkedUnits(info.WorkingDirectory), icon = checkedUnits(info.Icon),
                         description = checkedUnits(info.Description);
    uint32_t flags = IsUnicode | HasLinkInfo;
    if(!description.empty())
        flags |= HasName;
    if(!directory.empty())
        flags |= HasWorkingDir;
    if(!arguments.empty())
        flags |= HasArguments;
    if(!icon.empty())
        flags |= HasIconLocation;

    Writer out;
    out.u32(s_headerSize);
    for(uint8_t b : s_linkClsid)
        out.raw(std::string_view(reinterpret_cast<const char*>(&b), 1));
    out.u32(flags);
    out.u32(0);    // file attributes
    out.zeros(24); // creation, access and write times
    out.u32(0);    // target size
    // Stored as its bit pattern; the decoder casts it back, so negative indexes survive.
    out.u32(static_cast<uint32_t>(info.IconIndex));
    out.u32(link.showCommand);
    out.u16(0); // hot key
    out.zeros(10);
    // From here the order is fixed: link information, then description, directory, arguments and
    // icon, as the decoder expects them.
    out.raw(linkInfo(target));
    if(flags & HasName)
        writeCounted(out, description);
    if(flags & HasWorkingDir)
        writeCounted(out, directory);
    if(flags & HasArguments)
        writeCounted(out, arguments);
    if(flags & HasIconLocation)
        writeCounted(out, icon);
    out.u32(0); // terminal block
    return std::move(out.out());
}

// Reads strictly forwards, so parts that are not wanted must still be consumed to reach the next
// one. Any failure returns an error and no partly filled link.
Expected<ShellLink> decodeShellLink(std::string_view bytes)
{
    Reader reader(bytes);
    uint32_t headerSize = 0;
    std::string_view clsid;
    if(!reader.u32(headerSize) || headerSize != s_headerSize || !reader.take(16, clsid) ||
       clsid != std::string_view(reinterpret_cast<const char*>(s_linkClsid.data()), s_linkClsid.size()))
        return fail("shortcut file is not a shell link");
    uint32_t flags = 0, iconIndex = 0, show = 0;
    if(!reader.u32(flags) || !reader.skip(4 + 24 + 4) || !reader.u32(iconIndex) || !reader.u32(show) ||
       !reader.skip(2 + 10))
        return malformed();

    // The item-id list is skipped, never used for the target.
    if(flags & HasLinkTargetIDList) {
        uint32_t size = 0;
        if(!reader.u16(size) || !reader.skip(size))
            return malformed();
    }
    std::u16string target;
    if(flags & HasLinkInfo) {
        uint32_t size = 0;
        std::string_view info;
        // The size is read from a copy so that info still begins with its size field, from which
        // the offsets inside are counted.
        Reader peek = reader;
        if(!peek.u32(size) || size < 0x1C || !reader.take(size, info))
            return malformed();
        // The bytes were taken already, so ignoring them keeps the reader in step.
        if(!(flags & ForceNoLinkInfo))
            if(Status error = readLinkInfo(info, target))
                return *error;
    }

    // Counted texts in their fixed order; the relative path is read past.
    std::u16string texts[5];
    const uint32_t textFlags[5] = {HasName, HasRelativePath, HasWorkingDir, HasArguments, HasIconLocation};
    for(size_t i = 0; i < 5; ++i) {
        if(!(flags & textFlags[i]))
            continue;
        uint32_t count = 0;
        std::string_view data;
        // The count means units in a Unicode link and bytes otherwise: 5 takes 10 bytes or 5.
        if(!reader.u16(count) || !reader.take((flags & IsUnicode) ? 2 * size_t(count) : count, data))
            return malformed();
        texts[i] = (flags & IsUnicode) ? unitsOf(data) : unitsOfBytes(data);
    }
    ExtraData extra;
    if(Status error = readExtraData(reader, extra))
        return *error;
    // A block counts only when the header flag also asks for it; then it wins over the value read
    // earlier.
    if((flags & HasExpString) && extra.hasTarget)
        target = extra.target;
    if((flags & HasExpIcon) && extra.hasIcon)
        texts[4] = extra.icon;

    ShellLink link;
    link.showCommand = show;
    link.info.IconIndex = static_cast<int32_t>(iconIndex);
    // The two arrays pair up by index. texts[1], the relative path, is left out on purpose.
    std::string* const out[] = {&link.info.Target, &link.info.Description, &link.info.WorkingDirectory,
                                &link.info.Arguments, &link.info.Icon};
    std::u16string* const in[] = {&target, &texts[0], &texts[2], &texts[3], &texts[4]};
    for(size_t i = 0; i < 5; ++i) {
        auto text = field(std::move(*in[i]));
        if(!text)
            return text.error();
        *out[i] = std::move(*text);
    }
    return link;
}

} // namespace launcher
