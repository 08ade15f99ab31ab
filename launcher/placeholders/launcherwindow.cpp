/*
 * Answers a request for the window with one message on standard error, preferring the given
 * error's text, and returns.
 */
#include <launcher/placeholders/launcherwindow.h>

#include <iostream>

namespace launcher {

void guiError(Engine*, const Status& error)
{
    if(error)
        std::cerr << "ZorvanexLauncher: " << error->text << "\n";
    else
        std::cerr
            << "ZorvanexLauncher: the launcher window is not available; run with an action flag (-help lists them)\n";
}

} // namespace launcher
