#pragma once

#include <string>
#include <utility>
#include <vector>

#include "EngineFixture.h"

namespace qvn::test {

class HostileNames : public EngineTest {
protected:
    // An archive made by Python with the given (name, unix mode) entries;
    // mode 0 makes an entry as MS-DOS would, where "\" separates folders.
    void makeArchive(const std::vector<std::pair<std::string, unsigned>>& entries)
    {
        std::string script = "import zipfile\nz = zipfile.ZipFile('" + peer(zip_) + "', 'w')\n";
        for (const auto& [name, mode] : entries) {
            script += "i = zipfile.ZipInfo('" + name + "')\ni.create_system = " + (mode == 0 ? "0" : "3") +
                      "\ni.external_attr = " + std::to_string(mode) + " << 16\nz.writestr(i, 'payload of " + name +
                      "')\n";
        }
        script += "z.close()\n";
        ASSERT_EQ(python(script), 0);
    }
};

} // namespace qvn::test
