#pragma once

#include "platform/Error.h"

namespace qvn::zip {

// Every failure of the archive component, loading its engine libraries included.
class ZipException : public qvn::Error {
public:
    using Error::Error;
};

} // namespace qvn::zip
