/*
 * Replaces the window in a build without Qt: it points to the terminal modes on standard error and
 * returns 2.
 */
#include "main/Window.h"

#include <iostream>

namespace qvn::commands {

int runWindow(int, char**, const std::string& title, const std::optional<std::string>&, bool)
{
    std::cerr << title << ": this build has no window (it was built without Qt).\n"
              << "Use one of the terminal modes: send, fetch, backup or scramble (--help tells more).\n";
    return 2;
}

} // namespace qvn::commands
