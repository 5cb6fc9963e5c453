// SPDX-License-Identifier: MIT
// The one exception type that the actions let escape to the error display.
#pragma once

#include <stdexcept>
#include <string>

namespace kalvetor {

// Its what() is the text shown to the user, as bytes in the local encoding.
class Error : public std::runtime_error {
public:
    explicit Error(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace kalvetor
