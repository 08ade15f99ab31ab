#pragma once

#include <string>

// A message box without an owner window. The text always goes to standard error as
// "<title>: <text>", which is what a user without a desktop dialog sees and what tests read;
// then the dialog, when the program has given one, shows it and returns once it is dismissed.
class MessageBox
{
public:
    enum class Icon { Information, Error };
    // Shows a modal box, with the error sign when `error` holds; false when it cannot (no display).
    using Dialog = bool (*)(const std::string& title, const std::string& text, bool error);

    static void show(const std::string& title, const std::string& text, Icon icon);
    static void setDialog(Dialog dialog);
    // Whether the program has given a dialog: a box of its own kind may then go to the desktop.
    static bool hasDialog() { return s_dialog != nullptr; }

private:
    static inline Dialog s_dialog = nullptr;
};
