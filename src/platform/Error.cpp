#include "platform/Error.h"

#include <utility>

namespace qvn {

Error::Error(const std::string& message, int systemCode, std::string entry)
    : std::runtime_error(message), systemCode_(systemCode), entry_(std::move(entry))
{
}

} // namespace qvn
