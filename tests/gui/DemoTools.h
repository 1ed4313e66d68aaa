#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/ServerProcess.h"

// The demo as tools/run-demo lays it out, for the GUI tests: its setup, its
// servers, its settings.
namespace qvn::test {

// The folder of the checkout's tools.
std::string toolsDir();

// Runs a program to its end; its exit status (-1 when it did not exit).
int runToEnd(std::vector<std::string> arguments);

// A new demo setup (tools/demo-setup tree) in a folder of the user's own.
void layOutDemo(const std::string& demo);

// The demo's servers (tools/demo-servers): FTP and HTTP on free loopback
// ports, in that order.
std::unique_ptr<ServerProcess> startDemoServers(const std::string& demo);

// The demo's settings file for servers on those ports, scrambled by the
// qvnlink beside the tests; the exit status of tools/demo-setup.
int writeDemoSettings(const std::string& demo, std::uint16_t ftpPort, std::uint16_t httpPort);

} // namespace qvn::test
