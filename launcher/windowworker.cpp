#include <launcher/digestcache.h>
#include <launcher/statustexts.h>
#include <launcher/strictjson.h>
#include <launcher/windowworker.h>

#include <nlohmann/json.hpp>

namespace launcher {
namespace {

constexpr const char* s_statusName = "launcher-status.json";

// Keys in alphabetical order (nlohmann::json sorts them); private to the user; write errors
// are ignored.
void writeStatusReport(const Engine& engine, const nlohmann::json& report)
{
    engine.replaceMetadata(s_statusName, json::encode(report, true), 0600);
}

void reportClientStarted(const Engine& engine, const Result& played, const UpdateSender& sendUpdate)
{
    writeStatusReport(
        engine,
        {{"installedVerified", true}, {"installedVersion", played.version}, {"ok", true}, {"phase", "client-started"}});
    guiUpdate update;
    update.Done = true;
    update.ClientStarted = true;
    sendUpdate(update);
}

// Sent before a check asks the release server, which may take long to answer: the window then
// shows the installed version and no longer a file check.
void reportInstalled(const Result& verified, const UpdateSender& sendUpdate)
{
    guiUpdate update;
    update.Text = "Preparing your journey...";
    update.Version = verified.version;
    sendUpdate(update);
}

} // namespace

void runOperation(const std::string& operation, Engine& engine, const UpdateSender& sendUpdate)
{
    // The operation and the verify after it check the same files: each is read once.
    OperationDigests digests(engine);
    Result result;
    Result verified;
    Status error;
    bool verifiedFirst = false;
    if(operation == "play") {
        error = engine.playGUI(result);
        if(!error) {
            reportClientStarted(engine, result, sendUpdate);
            return;
        }
    } else if(operation == "update" || operation == "repair") {
        error = engine.updateWithIntegration(result);
    } else {
        // A check writes nothing, so the verify before it stands for the one after it.
        verifiedFirst = true;
        engine.verify(verified);
        reportInstalled(verified, sendUpdate);
        error = engine.check(result);
    }

    const bool installed = verifiedFirst ? verified.ok : !engine.verify(verified);
    OperationStatus status = statusFor(operation, error, installed, result);

    nlohmann::json report = {{"phase", status.phase},
                             {"message", status.message},
                             {"installedVersion", verified.version},
                             {"updateAvailable", status.available},
                             {"nextVersion", status.next},
                             {"ok", !error},
                             {"installedVerified", installed}};
    if(!result.shortcutWarning.empty())
        report["shortcutWarning"] = result.shortcutWarning;
    if(error)
        report["technicalError"] = error->text;
    writeStatusReport(engine, report);

    guiUpdate update;
    update.Text = status.message;
    update.Percent = 100;
    update.Done = true;
    update.Ready = installed;
    update.Available = status.available;
    update.InstallNeeded = !error && result.installNeeded;
    update.RepairNeeded = result.repairNeeded;
    update.DownloadBytes = result.downloadBytes;
    update.DiskBytes = result.diskBytes;
    update.Version = verified.version;
    update.Next = status.next;
    update.Phase = status.phase;
    update.Err = error;
    sendUpdate(update);
}

} // namespace launcher
