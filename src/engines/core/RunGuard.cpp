#include "RunGuard.h"

#include <exception>

#include "EngineError.h"
#include "engines/EngineAbi.h"

namespace qvn::engines {

namespace {

void traceQuietly(Reporter& reporter, const std::string& line) noexcept
{
    try {
        reporter.trace(line);
    } catch (...) {
        // The caller stopped or failed while hearing of a failure: nothing more to tell.
    }
}

std::string describe(const Error& e)
{
    std::string line = e.what();
    if (!e.entry().empty())
        line += ": " + e.entry();
    if (e.systemCode() != 0)
        line += " (" + systemErrorMessage(e.systemCode()) + ")";
    return line;
}

} // namespace

std::int32_t guardedRun(Reporter& reporter, std::int32_t version, std::int32_t check,
                        const std::function<std::int32_t()>& body) noexcept
{
    if (version != QVN_ENGINE_BLOCK_VERSION || check != QVN_ENGINE_BLOCK_CHECK) {
        traceQuietly(reporter, "Refused: the parameter block has version " + std::to_string(version) +
                                   " and check " + std::to_string(check) + ", expected " +
                                   std::to_string(QVN_ENGINE_BLOCK_VERSION) + " and " +
                                   std::to_string(QVN_ENGINE_BLOCK_CHECK));
        return 0;
    }
    try {
        return body();
    } catch (const RunStopped&) {
        return 0;
    } catch (const Error& e) {
        traceQuietly(reporter, describe(e));
    } catch (const std::exception& e) {
        traceQuietly(reporter, e.what());
    } catch (...) {
        traceQuietly(reporter, "unexpected failure");
    }
    return 0;
}

} // namespace qvn::engines
