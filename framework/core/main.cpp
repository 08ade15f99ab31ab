// The client's run: one client per user, then the start of every subsystem in a fixed order,
// the frame loop, and the stop in a fixed order. The system's entry point (entry/) hands it the
// arguments as UTF-8.
#include <optional>
#include <string>
#include <vector>

#include <client/client.h>
#include <framework/core/framehooks.h>
#include <framework/core/graphicalapplication.h>
#include <framework/core/instancelock.h>
#include <framework/core/logger.h>
#include <framework/core/main.h>
#include <framework/core/messagebox.h>
#include <framework/core/resourcemanager.h>
#include <framework/graphics/image.h>
#include <framework/lua/luainterface.h>
#include <framework/platform/nativeservices.h>
#include <framework/platform/win32window.h>

namespace {

constexpr const char* kInstanceLockName = "Local\\MordunZorvane.PlayerClient";
constexpr const char* kBoxTitle = "Zorvanex";

// Icons and cursors are decoded by graphics, which the window cannot reach on its own.
std::optional<WindowImage> loadWindowImage(const std::string& file)
{
    const ImagePtr image = Image::load(file);
    if(!image)
        return std::nullopt;
    return WindowImage{image->getSize(), image->getBpp(), image->getPixels()};
}

void startArena()
{
    try {
        ClientFrameMode::start();
    } catch(...) {
        g_logger.error("ZAZ Arena could not be initialised; the arena is unavailable in this session.");
    }
    g_app.setFrameHooks(ClientFrameMode::instance());
}

void shutdownArena()
{
    g_app.setFrameHooks(nullptr);
    ClientFrameMode::shutdown();
}

} // namespace

int runClient(std::vector<std::string> args)
{
    MessageBox::setDialog(showDefaultMessageBox);
    InstanceLock instanceLock;
    switch(instanceLock.create(kInstanceLockName)) {
    case InstanceLock::Result::Failed:
        MessageBox::show(kBoxTitle,
                         "Unable to enforce the single-client limit.\nWindows error: " +
                             std::to_string(static_cast<unsigned>(instanceLock.error())) +
                             ".\nThe client will now exit.",
                         MessageBox::Icon::Error);
        return 1;
    case InstanceLock::Result::AlreadyExists:
        MessageBox::show(kBoxTitle, "Zorvanex client is already running.", MessageBox::Icon::Information);
        return 0;
    case InstanceLock::Result::Created: break;
    }

    g_app.setName("Zorvanex");
    g_app.setCompactName("qzclient");
    g_app.setVersion("0.6.6");
    g_window.setClassName(g_app.getCompactName());
    g_window.setImageLoader(loadWindowImage);

    g_app.init(args);
    Client::init();

    if(!g_resources.findWorkDir("init.lua"))
        g_logger.fatal("Unable to find work directory, the application cannot be initialized.");
    if(!g_lua.safeRunScript("init.lua"))
        g_logger.fatal("Unable to run script init.lua!");

    startArena();
    g_app.run();
    shutdownArena();

    g_app.deinit();
    Client::terminate();
    g_app.terminate();

    instanceLock.release();
    return 0;
}
