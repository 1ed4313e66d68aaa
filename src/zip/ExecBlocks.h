#pragma once

#include <string>
#include <vector>

#include "engines/EngineAbi.h"

// The parameter blocks handed to the engine libraries, built from the
// settings of a TZip for one of its runs, whose address is the blocks'
// caller. Kept free of anything but the standard library and the
// ABI header, so that it builds for 32-bit x86 too, where the blocks have
// their exact byte layout.
namespace qvn::zip {

class EngineRun;

// The caller, the fixed values, the option flags (AddOptions) and the level
// (AddLevel) of the add block, and the move into AddBaseDir when it names an
// existing folder (a refusal raises the run-time input/output error).
void InitZipExecParams(TZipExecParams& params, EngineRun& run);

// The caller, the fixed values and the option flags of the extract block
// (ExtractOptions, ExtractTestOnly).
void InitUnzExecParams(TUnzExecParams& params, EngineRun& run);

// The add block of one run, its entries and every text they point to, all
// kept in place until the object goes. Building it makes the specifications
// absolute in the TZip's FileSpecs when AddOptions bit 3 asks for it.
class ZipRunBlock {
public:
    explicit ZipRunBlock(EngineRun& run);
    ZipRunBlock(const ZipRunBlock&) = delete;
    ZipRunBlock& operator=(const ZipRunBlock&) = delete;

    TZipExecParams& params() { return params_; }
    const std::vector<TZipFileSpec>& specs() const { return specs_; }

private:
    TZipExecParams params_{};
    std::string zipFileName_;
    std::string tempDir_;
    std::string comment_;
    std::string password_;
    std::string baseDir_;
    std::vector<std::string> specTexts_;
    std::vector<TZipFileSpec> specs_;
};

// The extract block of one run into a destination folder text.
class UnzRunBlock {
public:
    UnzRunBlock(EngineRun& run, std::string destination);
    UnzRunBlock(const UnzRunBlock&) = delete;
    UnzRunBlock& operator=(const UnzRunBlock&) = delete;

    TUnzExecParams& params() { return params_; }
    const std::vector<TUnzFileSpec>& specs() const { return specs_; }

private:
    TUnzExecParams params_{};
    std::string zipFileName_;
    std::string destination_;
    std::string password_;
    std::vector<std::string> specTexts_;
    std::vector<TUnzFileSpec> specs_;
};

} // namespace qvn::zip
