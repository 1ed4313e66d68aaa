#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "EngineFixture.h"

namespace qvn::test {

// A backup's add (hidden files included, every folder) of C:\src into C:\zip\a.zip.
class BackupRoundTrip : public EngineTest {
protected:
    std::int32_t addEverything(ScriptedCallback& cb)
    {
        ZipBlock block(cb, zip_);
        block.params.includeHidden = -1;
        block.spec("*.*", src_);
        return block.run();
    }
    // The names of the archive's entries as Python lists them, sorted.
    std::vector<std::string> entries()
    {
        std::vector<std::string> names;
        for (const std::string& line : listing(zip_))
            if (!line.starts_with("comment:"))
                names.push_back(line.substr(0, line.rfind(' ')));
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace qvn::test
