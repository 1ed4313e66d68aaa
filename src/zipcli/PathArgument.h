#pragma once

#include <string>
#include <string_view>

namespace qvn::zipcli {

// A path given on the command line as the component takes it: a Windows path
// text ("C:\data", "\\server\share\x") stays as it is; anything else is a
// host path, relative to the working folder, written through the drive map
// (as Z:\... unless a mapped drive holds it).
std::string pathTextOfArgument(std::string_view argument);

} // namespace qvn::zipcli
