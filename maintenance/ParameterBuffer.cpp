// SPDX-License-Identifier: MIT
#include "ParameterBuffer.h"

#include <ibase.h>

#include "Error.h"

namespace kalvetor {

// Only the service attach kind gets isc_spb_version in front of `first`. For the other kinds
// `first` is the sole leading byte, for example a request's action byte.
ParameterBuffer::ParameterBuffer(Kind kind, std::uint8_t first) : kind_(kind) {
    if (kind == Kind::ServiceAttach) bytes_.push_back(isc_spb_version);
    bytes_.push_back(first);
}

ParameterBuffer& ParameterBuffer::AddText(std::uint8_t tag, const std::string& text) {
    switch (kind_) {
    case Kind::ServiceRequest:
        // An empty text adds neither its tag nor a length in a request.
        if (text.empty()) return *this;
        if (text.size() > 0xFFFF) throw Error("A text of " + std::to_string(text.size()) +
                                              " bytes is too long for a service request");
        bytes_.push_back(tag);
        // The length is written low byte first: a 300-byte text gives the tag, 0x2C, 0x01, then
        // the 300 bytes.
        bytes_.push_back(static_cast<std::uint8_t>(text.size() & 0xFF));
        bytes_.push_back(static_cast<std::uint8_t>(text.size() >> 8));
        break;
    case Kind::ServiceAttach:
    case Kind::Database:
        // These kinds carry a one-byte length, so 255 bytes is the most. A 256-byte text would
        // otherwise wrap its length to 0.
        if (text.size() > 255) throw Error("A user name or password of " +
                                           std::to_string(text.size()) +
                                           " bytes is too long; at most 255 bytes are allowed");
        bytes_.push_back(tag);
        bytes_.push_back(static_cast<std::uint8_t>(text.size()));
        break;
    case Kind::Transaction:
        // A transaction buffer holds only flags and numbers, so any text is refused.
        throw Error("A transaction parameter buffer holds no texts");
    }
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    // The check runs after appending, so the limit covers the whole buffer including this tag,
    // length and text. The limit is what Length's 16-bit value can report.
    if (bytes_.size() > 0xFFFF) throw Error("A parameter buffer longer than 65535 bytes");
    return *this;
}

ParameterBuffer& ParameterBuffer::AddNumber(std::uint8_t tag, std::uint32_t value) {
    bytes_.push_back(tag);
    // Four bytes, least significant first: 0x01020304 is written as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        bytes_.push_back(static_cast<std::uint8_t>(value >> shift));
    return *this;
}

// The tag alone, with no length or value. It is allowed for every kind, transactions included.
ParameterBuffer& ParameterBuffer::AddFlag(std::uint8_t tag) {
    bytes_.push_back(tag);
    return *this;
}

}  // namespace kalvetor
