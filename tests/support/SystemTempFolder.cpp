#include "support/SystemTempFolder.h"

#include <cstdlib>

namespace qvn::test {

namespace {

#ifdef _WIN32
constexpr const char* variable = "TMP";
#else
constexpr const char* variable = "TMPDIR";
#endif

void set(const char* value)
{
#ifdef _WIN32
    ::_putenv_s(variable, value != nullptr ? value : "");
#else
    if (value != nullptr)
        ::setenv(variable, value, 1);
    else
        ::unsetenv(variable);
#endif
}

} // namespace

SystemTempFolder::SystemTempFolder(const char* folder)
{
    if (const char* old = std::getenv(variable))
        old_ = old;
    set(folder);
}

SystemTempFolder::~SystemTempFolder()
{
    set(old_ ? old_->c_str() : nullptr);
}

} // namespace qvn::test
