/*
 * Swaps an environment variable of the whole process for one scope: the constructor saves the old
 * value and sets the new one, and the destructor restores it. The derived classes only pick the
 * variable for the platform.
 */
#include "support/SystemTempFolder.h"

#include <cstdlib>

namespace qvn::test {

namespace {

void set(const char* variable, const char* value)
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

#ifdef _WIN32
constexpr const char* tempVariable = "TMP";
constexpr const char* stateVariable = "LOCALAPPDATA";
#else
constexpr const char* tempVariable = "TMPDIR";
constexpr const char* stateVariable = "XDG_STATE_HOME";
#endif

} // namespace

FolderSetting::FolderSetting(const char* variable, const char* folder) : variable_(variable)
{
    // A copy is kept, since setting the variable may invalidate the pointer from getenv. An unset
    // variable leaves old_ empty, and the destructor then unsets it again.
    if (const char* old = std::getenv(variable))
        old_ = old;
    set(variable_, folder);
}

FolderSetting::~FolderSetting()
{
    set(variable_, old_ ? old_->c_str() : nullptr);
}

SystemTempFolder::SystemTempFolder(const char* folder) : FolderSetting(tempVariable, folder)
{
}

UserStateFolder::UserStateFolder(const char* folder) : FolderSetting(stateVariable, folder)
{
}

} // namespace qvn::test
