/*
 * Stands between a run entry and its body, turning each way the body can end into a return code.
 * The block's fields are checked before the body starts, and a failure is put into one line of
 * text that goes out through the Reporter.
 */
#include "RunGuard.h"

#include <exception>
#include <new>

#include "EngineError.h"
#include "engines/EngineAbi.h"

namespace qvn::engines {

namespace {

// Sending can itself raise RunStopped; let out of here, it would end the process, since
// guardedRun() is noexcept.
void reportFailure(Reporter& reporter, const std::string& reason, int systemCode) noexcept
{
    try {
        reporter.failed(reason, systemCode);
    } catch (...) {
        // The caller stopped or failed while hearing of a failure: nothing more to tell.
    }
}

std::string describe(const Error& e)
{
    // "read failed" with entry "a.txt" and a system code becomes "read failed: a.txt (...)", the
    // system's message in the brackets.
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
        reportFailure(reporter,
                      "the parameter block has version " + std::to_string(version) + " and check " +
                          std::to_string(check) + ", expected " + std::to_string(QVN_ENGINE_BLOCK_VERSION) +
                          " and " + std::to_string(QVN_ENGINE_BLOCK_CHECK),
                      0);
        return QVN_RUN_FAILED;
    }
    // Order matters: bad_alloc derives from std::exception, so its handler has to come first to
    // keep its own wording.
    try {
        return body();
    } catch (const RunStopped&) {
        return 0;
    } catch (const Error& e) {
        reportFailure(reporter, describe(e), e.systemCode());
    } catch (const std::bad_alloc&) {
        reportFailure(reporter, "out of memory", 0);
    } catch (const std::exception& e) {
        reportFailure(reporter, e.what(), 0);
    } catch (...) {
        reportFailure(reporter, "unexpected failure", 0);
    }
    return QVN_RUN_FAILED;
}

} // namespace qvn::engines
