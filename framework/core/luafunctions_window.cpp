// Lua bindings of the operating-system services, the window and the mouse cursors.
#include <framework/core/luafunctions.h>

#include <framework/lua/luainterface.h>
#include <framework/platform/mouse.h>
#include <framework/platform/platform.h>
#include <framework/platform/win32window.h>

// Gives Lua scripts the operating-system services, the client's window and the mouse cursors as
// three tables, g_platform, g_window and g_mouse. Each binding ties a name to a member function
// and the address of one global object, so scripts work on the same objects as the C++ side, such
// as the g_window that runClient prepares before g_app.init. registerLuaFunctions runs
// registerPlatform right after the global functions, and registerWindow only once the application
// and core bindings are done.
void luafunctions::registerPlatform()
{
    g_lua.registerSingletonClass("g_platform");
    g_lua.bindSingletonFunction("g_platform", "spawnProcess", &Platform::spawnProcess, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "getProcessId", &Platform::getProcessId, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "isProcessRunning", &Platform::isProcessRunning, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "copyFile", &Platform::copyFile, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "fileExists", &Platform::fileExists, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "removeFile", &Platform::removeFile, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "killProcess", &Platform::killProcess, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "getTempPath", &Platform::getTempPath, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "openUrl", &Platform::openUrl, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "getCPUName", &Platform::getCPUName, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "getTotalSystemMemory", &Platform::getTotalSystemMemory, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "getOSName", &Platform::getOSName, &g_platform);
    g_lua.bindSingletonFunction("g_platform", "getFileModificationTime", &Platform::getFileModificationTime,
                                &g_platform);
}

// The window's member pointers are all taken through the alias, so the class behind it must offer
// every name listed here or the build stops. An inherited member is found by normal lookup, and a
// virtual one is dispatched on g_window itself.
void luafunctions::registerWindow()
{
    // The first nineteen reach the window's own implementation.
    using W = PlatformWindow;
    g_lua.registerSingletonClass("g_window");
    g_lua.bindSingletonFunction("g_window", "move", &W::move, &g_window);
    g_lua.bindSingletonFunction("g_window", "resize", &W::resize, &g_window);
    g_lua.bindSingletonFunction("g_window", "show", &W::show, &g_window);
    g_lua.bindSingletonFunction("g_window", "hide", &W::hide, &g_window);
    g_lua.bindSingletonFunction("g_window", "poll", &W::poll, &g_window);
    g_lua.bindSingletonFunction("g_window", "maximize", &W::maximize, &g_window);
    g_lua.bindSingletonFunction("g_window", "restoreMouseCursor", &W::restoreMouseCursor, &g_window);
    g_lua.bindSingletonFunction("g_window", "showMouse", &W::showMouse, &g_window);
    g_lua.bindSingletonFunction("g_window", "hideMouse", &W::hideMouse, &g_window);
    g_lua.bindSingletonFunction("g_window", "setTitle", &W::setTitle, &g_window);
    g_lua.bindSingletonFunction("g_window", "setMouseCursor", &W::setMouseCursor, &g_window);
    g_lua.bindSingletonFunction("g_window", "setMinimumSize", &W::setMinimumSize, &g_window);
    g_lua.bindSingletonFunction("g_window", "setFullscreen", &W::setFullscreen, &g_window);
    // Separate from setDisplaySync, which registerGraphicalApplication binds on g_app: this one
    // calls the window directly, the other goes through the application.
    g_lua.bindSingletonFunction("g_window", "setVerticalSync", &W::setVerticalSync, &g_window);
    // Icon images are decoded by the loader that runClient installs with setImageLoader before
    // g_app.init. That loader returns no image when Image::load gives a null pointer, so a file
    // that cannot be loaded reaches the window as an empty optional.
    g_lua.bindSingletonFunction("g_window", "setIcon", &W::setIcon, &g_window);
    g_lua.bindSingletonFunction("g_window", "setClipboardText", &W::setClipboardText, &g_window);
    g_lua.bindSingletonFunction("g_window", "getDisplaySize", &W::getDisplaySize, &g_window);
    g_lua.bindSingletonFunction("g_window", "getClipboardText", &W::getClipboardText, &g_window);
    g_lua.bindSingletonFunction("g_window", "getPlatformType", &W::getPlatformType, &g_window);
    g_lua.bindSingletonFunction("g_window", "getDisplayWidth", &W::getDisplayWidth, &g_window);
    g_lua.bindSingletonFunction("g_window", "getDisplayHeight", &W::getDisplayHeight, &g_window);
    g_lua.bindSingletonFunction("g_window", "getUnmaximizedSize", &W::getUnmaximizedSize, &g_window);
    g_lua.bindSingletonFunction("g_window", "getSize", &W::getSize, &g_window);
    g_lua.bindSingletonFunction("g_window", "getWidth", &W::getWidth, &g_window);
    g_lua.bindSingletonFunction("g_window", "getHeight", &W::getHeight, &g_window);
    g_lua.bindSingletonFunction("g_window", "getUnmaximizedPos", &W::getUnmaximizedPos, &g_window);
    g_lua.bindSingletonFunction("g_window", "getPosition", &W::getPosition, &g_window);
    g_lua.bindSingletonFunction("g_window", "getX", &W::getX, &g_window);
    g_lua.bindSingletonFunction("g_window", "getY", &W::getY, &g_window);
    g_lua.bindSingletonFunction("g_window", "getMousePosition", &W::getMousePosition, &g_window);
    g_lua.bindSingletonFunction("g_window", "getKeyboardModifiers", &W::getKeyboardModifiers, &g_window);
    g_lua.bindSingletonFunction("g_window", "isKeyPressed", &W::isKeyPressed, &g_window);
    g_lua.bindSingletonFunction("g_window", "getKeyPressSerial", &W::getKeyPressSerial, &g_window);
    // g_mouse.isPressed below is a different function, bound to Mouse. A change to one does not
    // change the name or signature that scripts see on the other.
    g_lua.bindSingletonFunction("g_window", "isMouseButtonPressed", &W::isMouseButtonPressed, &g_window);
    g_lua.bindSingletonFunction("g_window", "isVisible", &W::isVisible, &g_window);
    g_lua.bindSingletonFunction("g_window", "isFullscreen", &W::isFullscreen, &g_window);
    g_lua.bindSingletonFunction("g_window", "isMaximized", &W::isMaximized, &g_window);
    g_lua.bindSingletonFunction("g_window", "hasFocus", &W::hasFocus, &g_window);

    // The cursor functions of g_window, such as setMouseCursor and restoreMouseCursor, are methods
    // of the window, while these belong to Mouse and run on the global g_mouse. The table needs
    // its own registration before the first function is bound to it.
    g_lua.registerSingletonClass("g_mouse");
    g_lua.bindSingletonFunction("g_mouse", "loadCursors", &Mouse::loadCursors, &g_mouse);
    g_lua.bindSingletonFunction("g_mouse", "addCursor", &Mouse::addCursor, &g_mouse);
    g_lua.bindSingletonFunction("g_mouse", "pushCursor", &Mouse::pushCursor, &g_mouse);
    g_lua.bindSingletonFunction("g_mouse", "popCursor", &Mouse::popCursor, &g_mouse);
    g_lua.bindSingletonFunction("g_mouse", "isCursorChanged", &Mouse::isCursorChanged, &g_mouse);
    g_lua.bindSingletonFunction("g_mouse", "isPressed", &Mouse::isPressed, &g_mouse);
}
