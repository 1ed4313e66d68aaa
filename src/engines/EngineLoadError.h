#pragma once

#include "platform/Error.h"

namespace qvn::engines {

// A failure of the loader: a library of a version too old to drive, or a run
// asked of a library that is not loaded. The archive component raises it
// again as its own error.
class EngineLoadError : public qvn::Error {
public:
    using Error::Error;
};

} // namespace qvn::engines
