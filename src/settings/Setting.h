#pragma once

#include <utility>
#include <variant>

#include "platform/Error.h"

namespace qvn::settings {

// A settings file that cannot be used, or a setting a command needs that is
// missing or malformed. The message names the setting and the file.
class SettingsError : public Error {
public:
    using Error::Error;
};

// One value of the settings file, checked when the file was read. A value
// that is missing or malformed holds its error instead, raised only when a
// command asks for the value: a setting is an error only for the commands
// that need it.
template <typename T>
class Setting {
public:
    Setting(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Setting(SettingsError problem) : state_(std::in_place_index<1>, std::move(problem)) {}

    // The value, or the SettingsError that says why there is none.
    const T& operator*() const
    {
        if (const SettingsError* problem = std::get_if<1>(&state_))
            throw *problem;
        return std::get<0>(state_);
    }
    const T* operator->() const { return &**this; }

private:
    std::variant<T, SettingsError> state_;
};

} // namespace qvn::settings
