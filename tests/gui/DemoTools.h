#pragma once

#include <string>
#include <vector>

// The demo's tools (tools/demo-setup, tools/demo-servers) as the GUI tests
// run them.
namespace qvn::test {

// The folder of the checkout's tools.
std::string toolsDir();

// Runs a program to its end; its exit status (-1 when it did not exit).
int runToEnd(std::vector<std::string> arguments);

} // namespace qvn::test
