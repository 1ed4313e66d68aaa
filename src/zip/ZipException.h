#pragma once

#include "platform/Error.h"

namespace qvn::zip {

// Every failure of the archive component and of loading its engine libraries.
class ZipException : public qvn::Error {
public:
    using Error::Error;
};

} // namespace qvn::zip
