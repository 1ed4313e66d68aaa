#pragma once

#include "platform/Error.h"

// The engine's internal failures. None of them leaves a run entry: a failure
// of one file becomes a skip notice, a failure of the whole run the run's
// failure report.
namespace qvn::engines {

// A host read or write that failed; systemCode() is errno.
class IoError : public Error {
public:
    using Error::Error;
};

// An archive whose records do not hold together.
class FormatError : public Error {
public:
    using Error::Error;
};

// The callback answered stop; unwinds the run at once.
struct RunStopped {};

} // namespace qvn::engines
