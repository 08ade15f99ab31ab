/*
 * Writes each message to standard error and flushes it before any dialog runs, since a dialog may
 * block.
 */
#include <framework/core/messagebox.h>

#include <cstdio>

void MessageBox::show(const std::string& title, const std::string& text, Icon icon)
{
    std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
    std::fflush(stderr);
    if(s_dialog)
        s_dialog(title, text, icon == Icon::Error);
}

void MessageBox::setDialog(Dialog dialog)
{
    s_dialog = dialog;
}
