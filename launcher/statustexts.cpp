/*
 * Turns the outcome of a launcher operation into the phase and sentence that the window shows.
 * friendlyError picks a text by the error's condition first and then by words found in its
 * message, so the order of its tests decides which text wins when several words match. statusFor
 * starts from that text and lets later steps overwrite it, with the findings of a check coming
 * last. Rewording an error message elsewhere in the launcher can therefore change what the player
 * reads.
 */
#include <launcher/statustexts.h>
#include <launcher/textcodec.h>

#include <initializer_list>

namespace launcher {
namespace {

// Begins with a space because it is joined directly to the end of a finished sentence.
constexpr const char* s_unchanged = " Your installed version is unchanged.";
constexpr const char* s_noSpace = "Not enough disk space. Free space and retry; the installed version is unchanged.";
// Also serves as a marker: statusFor compares the message with this text to choose the phase
// "offline", so no other outcome may share the wording.
constexpr const char* s_offline = "Unable to check for updates. You can play your installed version.";
constexpr const char* s_inUse = "A file of the installation is in use by another program. Close it, then retry.";
// An entry in the root that the launcher must use but cannot: only the player can move it.
constexpr const char* s_entryInTheWay = "An entry in the installation folder blocks the launcher. Move the entry "
                                        "that the launcher's report names out of the folder, then retry.";
// A root on a drive or share that is not there now: the place, not the connection to the
// release server, is what the player must mend.
constexpr const char* s_volumeAway = "The drive or network share of the installation folder cannot be reached. "
                                     "Connect it, then retry.";
constexpr const char* s_pathTooLong = "The installation folder's path is too long for the game to start. Install "
                                      "the game in a folder with a shorter path.";

// A plain substring search that minds letter case, so the words must be in lower case to match the
// lower-cased error text.
bool containsAny(const std::string& text, std::initializer_list<const char*> words)
{
    for(const char* word : words)
        if(text.find(word) != std::string::npos)
            return true;
    return false;
}

} // namespace

std::string friendlyError(const Status& error, bool installed)
{
    if(!error)
        return "Ready to play.";
    if(error->condition == Condition::Cancelled)
        return "Update canceled. Your installed version is unchanged.";
    // System conditions first: the texts of such errors carry file names, which may hold any word.
    if(error->condition == Condition::NoSpace)
        return s_noSpace;
    if(error->condition == Condition::ReadOnly)
        return "The installation folder cannot be written. Check that it is writable, then retry.";
    if(error->condition == Condition::InUse)
        return s_inUse;
    if(error->condition == Condition::PathTooLong)
        return s_pathTooLong;
    // From here on the wording decides. For example, "release sequence below launcher minimum"
    // matches none of the earlier lists and is caught by "sequence", which gives the text about a
    // rejected update.
    const std::string text = asciiLower(error->text);
    // Before the other words: these texts name entries, which may hold any of them.
    if(containsAny(text, {"launcher.lock is a", "installation lock must not", "could not be set aside"}))
        return s_entryInTheWay;
    if(containsAny(text, {"drive or network share cannot be reached"}))
        return s_volumeAway;
    if(containsAny(text, {"signature", "manifest digest"}))
        return std::string("Update could not be authenticated.") + s_unchanged + " Please retry later.";
    if(containsAny(text, {"hash", "length", "verification", "linked runtime entry"}))
        return std::string("File verification failed.") + s_unchanged +
               " Use Verify / Repair to restore managed files.";
    if(containsAny(text, {"insufficient disk"}))
        return s_noSpace;
    if(containsAny(text, {"close the running"}))
        return "Close the Zorvanex game normally, then try again.";
    if(containsAny(text, {"configuration", "launcher-config", "symbolic"}))
        return "Launcher settings could not be read. Download the current launcher from the website.";
    if(containsAny(text, {"another launcher"}))
        return "This installation is already open. Return to the running launcher or game.";
    if(containsAny(text, {"newer launcher"}))
        return "A newer launcher is needed. Download the latest launcher from the website.";
    if(containsAny(text, {"path", "rollback", "sequence", "downgrade", "invalid release manifest"}))
        return std::string("This update was rejected for safety.") + s_unchanged;
    // The launcher's own records of the installation: retrying cannot mend them, a repair does.
    if(containsAny(text, {"current pointer", "generation pointer", "trusted release receipt", "installation metadata",
                          "metadata size"}))
        return "The installation's data is damaged. Use Verify / Repair to restore it.";
    // No known word matched. With an installed version the player can still play, so this counts
    // as a failed update check; without one there is nothing to fall back on.
    if(installed)
        return s_offline;
    return "Unable to prepare the client. Check your connection and retry.";
}

OperationStatus statusFor(const std::string& operation, const Status& error, bool installed, const Result& result)
{
    OperationStatus status;
    status.message = friendlyError(error, installed);
    if(!error && !result.shortcutWarning.empty())
        status.message =
            "Game files are ready. Launcher shortcuts could not be prepared; run Verify / Repair to retry.";
    // The generic retry text only where retrying may help.
    const bool ownText = error && (error->condition == Condition::InUse || error->condition == Condition::PathTooLong);
    // Replaces the s_offline text too, so a failed start gets the phase "error" below and not
    // "offline". The two ownText conditions keep their message because it tells the player what to
    // change before retrying.
    if(error && operation == "play" && installed && !ownText)
        status.message = "The game could not start or did not close normally. Please retry.";
    if(!error)
        status.phase = "ready";
    else
        status.phase = installed && status.message == s_offline ? "offline" : "error";

    const bool check = operation == "check";
    if(check && !error && result.updateAvailable) {
        status.message = "Update available";
        status.phase = "available";
        status.available = true;
        status.next = result.version;
    } else if(check && !error && installed && !result.installNeeded && !result.repairNeeded &&
              result.shortcutWarning.empty()) {
        // A shortcut warning keeps a check out of this branch, so its message stays visible under
        // the phase "ready".
        status.message = "Client is up to date";
        status.phase = "current";
    }
    if(check && !error && result.installNeeded) {
        // Wins over the update branch when both flags are set; available and next then keep the
        // values given there.
        status.message = "Ready to install. Click Install to download the game.";
        status.phase = "install";
    } else if(check && result.repairNeeded) {
        // The error is not tested for this case, so a check that failed but found damaged files
        // still offers the repair.
        status.message = "Managed game files need repair. Click Repair to restore them.";
        status.phase = "repair";
    }
    return status;
}

} // namespace launcher
