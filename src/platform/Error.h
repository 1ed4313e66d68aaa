#pragma once

#include <stdexcept>
#include <string>

namespace qvn {

// Base of every error the program raises itself: the message the user sees,
// the system's error number where one caused it (errno, 0 = none), and the
// entry it concerns (a path text, a setting, an archive member; may be empty).
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message, int systemCode = 0, std::string entry = {});

    int systemCode() const noexcept { return systemCode_; }
    const std::string& entry() const noexcept { return entry_; }

private:
    int systemCode_;
    std::string entry_;
};

// The system's text for an error number ("No such file or directory").
std::string systemErrorMessage(int systemCode);

// What an error's message does not say yet: the entry it concerns in
// double quotes, then the system's reason, separated by ": "; empty when the
// message says both (or the error has neither).
std::string errorDetails(const Error& error);

// An error on one line, for a log or a terminal: its message with each line
// feed as one blank, then its details (errorDetails) in parentheses.
std::string oneLineDescription(const std::exception& error);

} // namespace qvn

namespace qvn::platform {

// A text that is no valid integer: "'%s' is not a valid integer value".
class ConvertError : public Error {
public:
    using Error::Error;
};

// The run-time input/output error: a failed change of directory and the like.
class InOutError : public Error {
public:
    using Error::Error;
};

// A file or folder operation that the system refused.
class FileError : public Error {
public:
    using Error::Error;
};

// A value that does not fit its type ("Range check error").
class RangeError : public Error {
public:
    using Error::Error;
};

// Integer arithmetic that overflowed ("Integer overflow").
class OverflowError : public Error {
public:
    using Error::Error;
};

} // namespace qvn::platform
