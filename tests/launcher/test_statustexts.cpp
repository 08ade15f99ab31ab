/*
 * Two tables of outcomes, each row with the exact words the player must see. The first passes an
 * error and an installed flag to friendlyError; the second passes an operation name, an error, the
 * flag and a Result to statusFor and compares phase, message, availability and next version. Whole
 * sentences are compared, so a change of wording in the launcher has to be made here as well. The
 * tables overlap: a failed check, a canceled update, a path that is too long and a file in use
 * expect the same sentences in both, which keeps the two functions in step.
 */
#include <launcher/statustexts.h>

#include <gtest/gtest.h>

namespace launcher {
namespace {

// The order of the rules matters as much as their words, because one error text can hold the words
// of several rules. Rows with such mixed texts pin which rule goes first; a rule that is moved or
// added must leave them passing.
TEST(FriendlyError, TheFirstMatchingRuleGivesThePlayerText)
{
    struct Case
    {
        // An empty Status stands for success and yields "Ready to play."
        Status error;
        // Decides between the two fallback texts: the same HTTP 404 error reads "Unable to check
        // for updates" with true and "Unable to prepare the client" with false.
        bool installed;
        std::string text;
    };
    // The leading space lets it follow a sentence directly. Rows with installed set to false
    // expect it too, so these rules do not look at the flag.
    const std::string unchanged = " Your installed version is unchanged.";
    // Shared by the rows about unreadable pointers, receipts and metadata, where a repair helps
    // and a retry does not.
    const std::string damaged = "The installation's data is damaged. Use Verify / Repair to restore it.";
    // The sentence leaves the name of the entry to the launcher's report, so rows about the lock
    // and about the receipt can share one text.
    const std::string inTheWay = "An entry in the installation folder blocks the launcher. Move the entry that the "
                                 "launcher's report names out of the folder, then retry.";
    // A Condition outranks the words: "write releases/path/signature.dat" holds "signature" and
    // "path", yet NoSpace gives the disk text. Among plain texts the narrower rule has to come
    // first. "installation lock must not be a reparse point" asks the player to move an entry,
    // while "installation path contains a reparse point" is a rejected update. Likewise the
    // receipt that is a folder must reach the text about moving it before the words "trusted
    // release receipt" lead to the one about damage.
    const Case cases[] = {
        {std::nullopt, false, "Ready to play."},
        {CancelContext::error(), true, "Update canceled. Your installed version is unchanged."},
        {fail("manifest SIGNATURE is invalid"), true,
         "Update could not be authenticated." + unchanged + " Please retry later."},
        {fail("manifest digest mismatch"), false,
         "Update could not be authenticated." + unchanged + " Please retry later."},
        // "signature" wins over "hash" by order.
        {fail("signature hash"), false, "Update could not be authenticated." + unchanged + " Please retry later."},
        {fail("downloaded length differs"), false,
         "File verification failed." + unchanged + " Use Verify / Repair to restore managed files."},
        {fail("insufficient disk space for a complete safe installation"), true,
         "Not enough disk space. Free space and retry; the installed version is unchanged."},
        {fail("close the running game first"), true, "Close the Zorvanex game normally, then try again."},
        {fail("launcher-config.json is a symbolic link"), true,
         "Launcher settings could not be read. Download the current launcher from the website."},
        {fail("another launcher/client is using this installation"), false,
         "This installation is already open. Return to the running launcher or game."},
        {fail("a newer launcher is required"), false,
         "A newer launcher is needed. Download the latest launcher from the website."},
        // A share's name may hold any word.
        {fail("drive or network share cannot be reached: \"\\\\signature\\path\""), true,
         "The drive or network share of the installation folder cannot be reached. Connect it, then retry."},
        {fail("installation path contains a reparse point"), false, "This update was rejected for safety." + unchanged},
        {fail("release sequence is below the trusted floor"), true, "This update was rejected for safety." + unchanged},
        {fail("version downgrade rejected"), true, "This update was rejected for safety." + unchanged},
        // A full disk or a folder that refuses writes, whatever words the file's name holds.
        {Error{"write releases/path/signature.dat: No space left on device", Condition::NoSpace}, true,
         "Not enough disk space. Free space and retry; the installed version is unchanged."},
        {Error{"installation folder cannot be written: Read-only file system", Condition::ReadOnly}, false,
         "The installation folder cannot be written. Check that it is writable, then retry."},
        {Error{"mkdir releases/hash: Permission denied", Condition::ReadOnly}, true,
         "The installation folder cannot be written. Check that it is writable, then retry."},
        // Another program holds a file open; a path the client cannot start from.
        {Error{"rename current.json.pending-1 current.json: The process cannot access the file because it is being "
               "used by another process",
               Condition::InUse},
         true, "A file of the installation is in use by another program. Close it, then retry."},
        {Error{"start client C:/very/long/path/Zorvanex.exe: the path is too long", Condition::PathTooLong}, true,
         "The installation folder's path is too long for the game to start. Install the game in a folder with a "
         "shorter path."},
        // A release's manifest that the launcher refuses, and damaged records of the installation:
        // retrying cannot help, and the connection is not to blame.
        {fail("invalid release manifest: json: cannot unmarshal number into integer field \"size\""), true,
         "This update was rejected for safety." + unchanged},
        {fail("invalid current pointer"), false, damaged},
        // Entries in the launcher's places that only the player can move, whatever their names hold.
        {fail("installation lock launcher.lock is a folder, not a file: move it out of the installation folder"), false,
         inTheWay},
        {fail("installation lock must not be a reparse point"), true, inTheWay},
        // The launcher's own faults with the lock it holds name no entry to move.
        {fail("installation lock is not held"), true,
         "Unable to check for updates. You can play your installed version."},
        {fail("duplicate installation lock: Access is denied."), false,
         "Unable to prepare the client. Check your connection and retry."},
        {fail("trusted-release.json is a folder in the place of the trusted release receipt and could not be set "
              "aside (rename trusted-release.json x: Device or resource busy): move it out of the installation folder"),
         false, inTheWay},
        {fail("invalid generation pointer"), true, damaged},
        {fail("invalid trusted release receipt"), false, damaged},
        {fail("installation metadata is missing; recovery requires its trusted receipt"), false, damaged},
        {fail("invalid metadata size or type"), false, damaged},
        {fail("linked runtime entry rejected: init.lua"), false,
         "File verification failed." + unchanged + " Use Verify / Repair to restore managed files."},
        {fail("update server returned HTTP 404"), true,
         "Unable to check for updates. You can play your installed version."},
        {fail("update server returned HTTP 404"), false,
         "Unable to prepare the client. Check your connection and retry."},
    };
    // EXPECT lets the remaining rows run after a failure. The error's text identifies the row, and
    // the success row has no error to read it from, hence "none".
    for(const Case& c : cases)
        EXPECT_EQ(friendlyError(c.error, c.installed), c.text) << (c.error ? c.error->text : "none");
}

// A check without an error becomes current, available, install or ready, depending on the Result.
// With an error, found damage goes first, then the installed flag chooses between offline and
// error. A failed update or play ends in the phase error.
TEST(StatusFor, PhasesAndMessagesFollowTheOutcome)
{
    struct Case
    {
        std::string operation;
        Status error;
        bool installed;
        Result result;
        std::string phase;
        std::string message;
        // Expected true just for checks that found a release. The update row passes a Result whose
        // updateAvailable is still set and expects false, since that release is now installed.
        bool available;
        // The version on offer, empty whenever available is false.
        std::string next;
    };
    Result none;
    Result available;
    available.updateAvailable = true;
    available.version = "1.4.0";
    // Copied from available, so updateAvailable and installNeeded are both set: the phase must
    // then be "install", not "available".
    Result install = available;
    install.installNeeded = true;
    // Used together with the offline error, to show that repairNeeded outranks the error even
    // though nothing is marked as installed.
    Result repair;
    repair.repairNeeded = true;
    Result warned;
    // These words do not appear in the expected message, which is a fixed sentence; the warning
    // merely has to be present to turn "current" into "ready".
    warned.shortcutWarning = "desktop folder missing";
    // One error serves three rows and ends in three phases: offline when installed, error when
    // not, and repair when damage was found.
    const Status offline = fail("update server returned HTTP 503");
    // For play, a plain failure gets a sentence about the game instead of the fallback about
    // updates, but an Error with a Condition keeps the sentence friendlyError has for it.
    const Case cases[] = {
        {"check", std::nullopt, true, none, "current", "Client is up to date", false, ""},
        {"check", std::nullopt, true, available, "available", "Update available", true, "1.4.0"},
        {"check", std::nullopt, false, install, "install", "Ready to install. Click Install to download the game.",
         true, "1.4.0"},
        {"check", offline, true, none, "offline", "Unable to check for updates. You can play your installed version.",
         false, ""},
        {"check", offline, false, none, "error", "Unable to prepare the client. Check your connection and retry.",
         false, ""},
        // A failed check still tells about the damage it found.
        {"check", offline, false, repair, "repair", "Managed game files need repair. Click Repair to restore them.",
         false, ""},
        {"check", std::nullopt, true, warned, "ready",
         "Game files are ready. Launcher shortcuts could not be prepared; run Verify / Repair to retry.", false, ""},
        {"update", std::nullopt, true, available, "ready", "Ready to play.", false, ""},
        {"update", CancelContext::error(), true, none, "error", "Update canceled. Your installed version is unchanged.",
         false, ""},
        {"play", fail("client exited with status 1"), true, none, "error",
         "The game could not start or did not close normally. Please retry.", false, ""},
        // Retrying cannot help these: their own texts tell what to do.
        {"play", Error{"start client: the path is too long", Condition::PathTooLong}, true, none, "error",
         "The installation folder's path is too long for the game to start. Install the game in a folder with a "
         "shorter path.",
         false, ""},
        {"play", Error{"open releases/x/Zorvanex.exe: in use", Condition::InUse}, true, none, "error",
         "A file of the installation is in use by another program. Close it, then retry.", false, ""},
    };
    for(const Case& c : cases) {
        OperationStatus status = statusFor(c.operation, c.error, c.installed, c.result);
        // Several rows share an operation, so the expected message is added to tell them apart.
        // The message check below prints both texts itself and needs just the operation.
        EXPECT_EQ(status.phase, c.phase) << c.operation << " " << c.message;
        EXPECT_EQ(status.message, c.message) << c.operation;
        EXPECT_EQ(status.available, c.available) << c.operation << " " << c.message;
        EXPECT_EQ(status.next, c.next) << c.operation << " " << c.message;
    }
}

} // namespace
} // namespace launcher
