#pragma once

#include <gtest/gtest.h>

#include <string>

#include "EngineHarness.h"
#include "support/TempDrive.h"

namespace qvn::test {

// A C: drive with a source tree and a destination folder, and shortcuts to
// add into C:\zip\a.zip and extract from it.
class EngineTest : public ::testing::Test {
protected:
    EngineTest();

    std::string host(const std::string& pathText) const { return drive_.host(pathText); }
    // The path the peer tools (shell, Python) know a path text by.
    std::string peer(const std::string& pathText) const { return peerPath(host(pathText)); }
    void write(const std::string& pathText, const std::string& content) const;
    std::string read(const std::string& pathText) const;
    bool exists(const std::string& pathText) const;
    // The names of the files in a folder (host names), sorted.
    std::vector<std::string> folderNames(const std::string& pathText) const;

    // "name method" for each entry of an archive, as Python's zipfile reads
    // it, then "comment:<comment>" (Linux only: EngineListing.cpp).
    std::vector<std::string> listing(const std::string& pathText) const;

    // Everything under C:\src added with default add settings.
    std::int32_t addAll(ScriptedCallback& callback, const std::string& password = {});
    std::int32_t extractAll(ScriptedCallback& callback, const std::string& password = {});

    // The archive at zip_ is refused by both engines with a reason holding
    // `reason`: the extract writes nothing, an add of a new file into it
    // leaves it as it was.
    void expectRefusedByBothEngines(const std::string& reason);

    // Python's zipfile writes zip_ with two entries, a.txt and b.txt of 3,000
    // bytes each (with ZIP64 records everywhere for Records::Zip64), then the
    // patch changes it: Python code on d (the archive's bytes), c and c2
    // (its central headers) and e (its ZIP64 end record).
    enum class Records { Plain, Zip64 };
    void writePatchedArchive(const std::string& patch, Records records = Records::Plain);

    const std::string zip_ = "C:\\zip\\a.zip";
    const std::string src_ = "C:\\src\\";
    const std::string out_ = "C:\\out";

private:
    TempDrive drive_;
};

} // namespace qvn::test
