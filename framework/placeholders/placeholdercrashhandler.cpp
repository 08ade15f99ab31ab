/*
 * Notes the install request in the placeholder log; no fault handling changes here.
 */
#include <framework/placeholders/placeholdercrashhandler.h>

#include <framework/placeholders/placeholderlog.h>

void installPlaceholderCrashHandler()
{
    PlaceholderLog::record("platform.installCrashHandler");
}
