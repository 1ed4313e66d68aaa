/*
 * Returns the support folder's path, compiled in through QVN_TEST_SUPPORT_DIR.
 */
#include "support/ServerProcess.h"

namespace qvn::test {

std::string testSupportDir()
{
    return QVN_TEST_SUPPORT_DIR;
}

} // namespace qvn::test
