/*
 * Reads and writes the launcher's small JSON records. Each decode overload ties key names to the
 * members of the caller's record and passes that table to one shared strict decoder; each encoder
 * builds an object by hand and leaves out optional members that hold nothing. The key names must
 * stay the same in both directions for the records that are both read and written here.
 */
#include <launcher/core.h>
#include <launcher/strictjson.h>
#include <launcher/textcodec.h>

namespace launcher {
namespace {

// The overloads differ in their field table alone, so a change to how strictly records are read
// belongs here and reaches all of them.
Status decodeFields(std::string_view bytes, const std::vector<json::Field>& fields)
{
    return json::decodeStrict(bytes, [&](const json::Json& value) { return json::decodeObject(value, fields); });
}

} // namespace

Status decode(std::string_view bytes, Pointer& pointer)
{
    return decodeFields(bytes,
                        {{"manifest", json::text(pointer.manifest)}, {"generation", json::text(pointer.generation)}});
}

Status decode(std::string_view bytes, Config& config)
{
    return decodeFields(
        bytes, {{"updateBaseURL", json::text(config.updateBaseURL)}, {"websiteURL", json::text(config.websiteURL)}});
}

Status decode(std::string_view bytes, releaseReceipt& receipt)
{
    return decodeFields(bytes, {{"bytes", json::bytes(receipt.bytes)}, {"signature", json::bytes(receipt.signature)}});
}

std::string encodeResult(const Result& result)
{
    json::Json value = json::Json::object();
    // A missing key stands for false, zero or empty text: a result with downloadBytes 0 has no
    // such key at all.
    if(result.updateAvailable)
        value["updateAvailable"] = true;
    if(result.installNeeded)
        value["installNeeded"] = true;
    if(result.repairNeeded)
        value["repairNeeded"] = true;
    if(result.downloadBytes != 0)
        value["downloadBytes"] = result.downloadBytes;
    if(result.diskBytes != 0)
        value["diskBytes"] = result.diskBytes;
    // Written whatever its value, as is "reused" below, so a reader finds both keys in a failed
    // result too.
    value["ok"] = result.ok;
    if(!result.version.empty())
        value["version"] = result.version;
    if(!result.manifest.empty())
        value["manifest"] = result.manifest;
    if(!result.downloaded.empty())
        value["downloaded"] = result.downloaded;
    value["reused"] = result.reused;
    if(!result.error.empty())
        value["error"] = result.error;
    if(!result.shortcutWarning.empty())
        value["shortcutWarning"] = result.shortcutWarning;
    return json::encode(value, true);
}

std::string encodePointer(const Pointer& pointer)
{
    json::Json value = json::Json::object();
    value["manifest"] = pointer.manifest;
    if(!pointer.generation.empty())
        value["generation"] = pointer.generation;
    return json::encode(value, false);
}

std::string encodeReceipt(const releaseReceipt& receipt)
{
    json::Json value = json::Json::object();
    // The bytes may hold any value, which a JSON string cannot carry as it is; Base64 keeps them
    // exact.
    value["bytes"] = base64Encode(receipt.bytes);
    value["signature"] = base64Encode(receipt.signature);
    return json::encode(value, false);
}

} // namespace launcher
