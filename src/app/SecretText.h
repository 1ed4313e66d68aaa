#pragma once

#include <string>
#include <utility>

#include "platform/SecretMask.h"
#include "platform/WipeMemory.h"

namespace qvn::app {

// A plain secret (a password) held for one command only: masked in every
// text shown or logged meanwhile, its bytes wiped from memory when it goes.
class SecretText {
public:
    explicit SecretText(std::string value) : value_(std::move(value)), masked_(value_) {}
    ~SecretText() { platform::wipeMemory(value_.data(), value_.size()); }
    SecretText(const SecretText&) = delete;
    SecretText& operator=(const SecretText&) = delete;

    const std::string& get() const { return value_; }

private:
    std::string value_;
    platform::MaskedSecret masked_;
};

} // namespace qvn::app
