#pragma once

#include <string>

// A message box without an owner window. The text always goes to standard error as
// "<title>: <text>", which is what a user without a desktop dialog sees and what tests read.
class MessageBox
{
public:
    enum class Icon { Information, Error };

    static void show(const std::string& title, const std::string& text, Icon icon);
};
