// Decoders of the client messages for the player's actions, by opcode.
#include <tools/net/fakegameserver/clientdecoders.h>

namespace fgs {

namespace {

// Feature numbers the shapes below depend on.
constexpr int kMounts = 12;
// Adds a second u32 to attack and follow.
constexpr int kActionSequence = 32;
// Widens the third field of sellItem from u8 to u16.
constexpr int kWideAmounts = 39;
// Widens the first field of changeOutfit from u8 to u16.
constexpr int kWideLookType = 42;
// Adds one byte to changeOutfit after its four fixed ones.
constexpr int kOutfitAddons = 44;
// Adds a fourth byte to changeFightModes.
constexpr int kPvpModeByte = 50;
// Puts a byte before the text of requestStoreOffers, and decides whether openStore has fields to
// read at all.
constexpr int kStoreServiceKind = 75;

// The message does not say how wide its amount is, so the session's features must pick the shape
// before anything is read: 6 bytes with the wide amount, 5 without.
void decodeSellItem(ByteReader& in, const SessionConfig& config, FieldLog& log)
{
    log.layout(in, config.has(kWideAmounts) ? "u16 u8 u16 u8" : "u16 u8 u8 u8");
}

void decodeFightModes(ByteReader& in, const SessionConfig& config, FieldLog& log)
{
    log.layout(in, config.has(kPvpModeByte) ? "u8 u8 u8 u8" : "u8 u8 u8");
}

// Serves both attack and follow, which share one layout; a change for one of them changes the
// other.
void decodeTarget(ByteReader& in, const SessionConfig& config, FieldLog& log)
{
    log.layout(in, config.has(kActionSequence) ? "u32 u32" : "u32");
}

// Clients below 910 send a second byte; 910 itself already uses the short form.
void decodeShareExperience(ByteReader& in, const SessionConfig& config, FieldLog& log)
{
    log.layout(in, config.clientVersion < 910 ? "u8 u8" : "u8");
}

// The optional parts come in a fixed order, addons before the mount. With all three features the
// message has 2 + 4 + 1 + 2 = 9 bytes, with none of them 5.
void decodeChangeOutfit(ByteReader& in, const SessionConfig& config, FieldLog& log)
{
    log.layout(in, config.has(kWideLookType) ? "u16" : "u8");
    log.layout(in, "u8 u8 u8 u8");
    if(config.has(kOutfitAddons))
        log.layout(in, "u8");
    if(config.has(kMounts))
        log.layout(in, "u16");
}

void decodeAutoWalk(ByteReader& in, const SessionConfig&, FieldLog& log)
{
    // A count byte, then one byte for each step. The count is logged as well, so a walk of three
    // steps gives four numbers and an empty walk just a 0.
    const uint32_t steps = in.u8();
    log.num(steps);
    for(uint32_t step = 0; step < steps; ++step)
        log.num(in.u8());
}

// The talk message's middle field depends on the client's mode, which only the client's mode
// table knows: the shape that uses every byte tells it (a text alone, receiver and text, or
// channel id and text).
bool fitsTexts(const std::string& rest, int texts)
{
    // Works on its own reader and logs nothing, so trying a shape leaves no trace when it does not
    // fit.
    ByteReader in(rest);
    try {
        for(int i = 0; i < texts; ++i)
            in.str();
    } catch(const ShortRead&) {
        // Running out of bytes is an ordinary "no" here, not an error in the message.
        return false;
    }
    // Without this test a message with a receiver and a text would already pass as a single text,
    // with its second text left over.
    return in.left() == 0;
}

void decodeTalk(ByteReader& in, const SessionConfig&, FieldLog& log)
{
    log.num(in.u8());
    // Everything after the mode byte is taken out at once, because the same bytes may be read
    // several times: by the trials and then by the real layout.
    const std::string rest = in.take(in.left());
    ByteReader fields(rest);
    // The order matters when the bytes happen to fit more than one shape: the first match wins.
    // The channel form is not tried beforehand; it is what remains when neither text form fits.
    if(fitsTexts(rest, 1)) {
        log.layout(fields, "str");
    } else if(fitsTexts(rest, 2)) {
        log.word("to");
        log.layout(fields, "str str");
    } else {
        log.word("channel");
        log.layout(fields, "u16 str");
        // As the channel form was not checked first, bytes left after it mean that no shape fits.
        // Throwing the short read's exception reports this in the same way as a truncated message.
        if(fields.left() > 0)
            throw ShortRead();
    }
}

void decodeOpenStore(ByteReader& in, const SessionConfig& config, FieldLog& log)
{
    // Without the feature nothing is read or logged here.
    if(config.has(kStoreServiceKind))
        log.layout(in, "u8 str");
}

void decodeRequestStoreOffers(ByteReader& in, const SessionConfig& config, FieldLog& log)
{
    log.layout(in, config.has(kStoreServiceKind) ? "u8 str" : "str");
}

void decodeBuyStoreOffer(ByteReader& in, const SessionConfig&, FieldLog& log)
{
    log.layout(in, "u32");
    const uint32_t productType = in.u8();
    log.num(productType);
    // Only product type 1 is followed by a text; for other types the message ends with the type
    // byte.
    if(productType == 1)
        log.layout(in, "str");
}

void decodeTransactionHistory(ByteReader& in, const SessionConfig& config, FieldLog& log)
{
    // The limit is exclusive: 1096 still sends u16 u32, and the other form starts above it.
    log.layout(in, config.clientVersion > 1096 ? "u32 u8" : "u16 u32");
}

} // namespace

// Fills the table by client opcode. Each row holds the name for the log and then either a fixed
// shape or a decoder function, with nullptr for the one not used. A function is needed when the
// layout depends on the session or on the message's own bytes. Assigning an opcode twice would
// silently replace the earlier row.
void registerActionDecoders(ClientDecoderTable& table)
{
    table[51] = {"changeMapAwareRange", "u8 u8", nullptr};
    table[100] = {"autoWalk", nullptr, decodeAutoWalk};
    table[101] = {"walkNorth", "", nullptr};
    table[102] = {"walkEast", "", nullptr};
    table[103] = {"walkSouth", "", nullptr};
    table[104] = {"walkWest", "", nullptr};
    table[105] = {"stop", "", nullptr};
    table[106] = {"walkNorthEast", "", nullptr};
    table[107] = {"walkSouthEast", "", nullptr};
    table[108] = {"walkSouthWest", "", nullptr};
    table[109] = {"walkNorthWest", "", nullptr};
    table[111] = {"turnNorth", "", nullptr};
    table[112] = {"turnEast", "", nullptr};
    table[113] = {"turnSouth", "", nullptr};
    table[114] = {"turnWest", "", nullptr};
    table[119] = {"equipItem", "u16 u8", nullptr};
    table[120] = {"move", "pos u16 u8 pos u8", nullptr};
    table[121] = {"inspectNpcTrade", "u16 u8", nullptr};
    table[122] = {"buyItem", "u16 u8 u8 u8 u8", nullptr};
    table[123] = {"sellItem", nullptr, decodeSellItem};
    table[124] = {"closeNpcTrade", "", nullptr};
    table[125] = {"requestTrade", "pos u16 u8 u32", nullptr};
    table[126] = {"inspectTrade", "u8 u8", nullptr};
    table[127] = {"acceptTrade", "", nullptr};
    table[128] = {"rejectTrade", "", nullptr};
    table[130] = {"useItem", "pos u16 u8 u8", nullptr};
    table[131] = {"useItemWith", "pos u16 u8 pos u16 u8", nullptr};
    table[132] = {"useOnCreature", "pos u16 u8 u32", nullptr};
    table[133] = {"rotateItem", "pos u16 u8", nullptr};
    table[135] = {"closeContainer", "u8", nullptr};
    table[136] = {"upContainer", "u8", nullptr};
    table[137] = {"editText", "u32 str", nullptr};
    table[138] = {"editList", "u8 u32 str", nullptr};
    table[140] = {"look", "pos u16 u8", nullptr};
    table[141] = {"lookCreature", "u32", nullptr};
    // Needs a function because its shape has to be found from the bytes.
    table[150] = {"talk", nullptr, decodeTalk};
    table[151] = {"requestChannels", "", nullptr};
    table[152] = {"joinChannel", "u16", nullptr};
    table[153] = {"leaveChannel", "u16", nullptr};
    table[154] = {"openPrivateChannel", "str", nullptr};
    table[155] = {"openRuleViolation", "str", nullptr};
    table[156] = {"closeRuleViolation", "str", nullptr};
    table[157] = {"cancelRuleViolation", "", nullptr};
    table[158] = {"closeNpcChannel", "", nullptr};
    table[160] = {"changeFightModes", nullptr, decodeFightModes};
    table[161] = {"attack", nullptr, decodeTarget};
    table[162] = {"follow", nullptr, decodeTarget};
    table[163] = {"inviteToParty", "u32", nullptr};
    table[164] = {"joinParty", "u32", nullptr};
    table[165] = {"revokeInvitation", "u32", nullptr};
    table[166] = {"passLeadership", "u32", nullptr};
    table[167] = {"leaveParty", "", nullptr};
    table[168] = {"shareExperience", nullptr, decodeShareExperience};
    table[170] = {"openOwnChannel", "", nullptr};
    table[171] = {"inviteToOwnChannel", "str", nullptr};
    table[172] = {"excludeFromOwnChannel", "str", nullptr};
    table[190] = {"cancelAttackAndFollow", "", nullptr};
    table[202] = {"refreshContainer", "u8", nullptr};
    table[203] = {"browseField", "pos", nullptr};
    table[204] = {"seekInContainer", "u8 u16", nullptr};
    table[210] = {"requestOutfit", "", nullptr};
    table[211] = {"changeOutfit", nullptr, decodeChangeOutfit};
    table[212] = {"mountStatus", "u8", nullptr};
    table[220] = {"addVip", "str", nullptr};
    table[221] = {"removeVip", "u32", nullptr};
    table[222] = {"editVip", "u32 str u32 u8", nullptr};
    table[230] = {"bugReport", "str", nullptr};
    table[231] = {"ruleViolation", "str u8 u8 str str u16 u8", nullptr};
    table[232] = {"debugReport", "str str str str", nullptr};
    table[239] = {"transferCoins", "str u16", nullptr};
    table[240] = {"requestQuestLog", "", nullptr};
    table[241] = {"requestQuestLine", "u16", nullptr};
    table[243] = {"requestItemInfo", "u8 u16 u8", nullptr};
    table[249] = {"answerModalDialog", "u32 u8 u8", nullptr};
    table[250] = {"openStore", nullptr, decodeOpenStore};
    table[251] = {"requestStoreOffers", nullptr, decodeRequestStoreOffers};
    table[252] = {"buyStoreOffer", nullptr, decodeBuyStoreOffer};
    table[253] = {"openTransactionHistory", "u8", nullptr};
    table[254] = {"requestTransactionHistory", nullptr, decodeTransactionHistory};
}

} // namespace fgs
