// SPDX-License-Identifier: MIT
// The one writer of the byte buffers sent to the client library: service
// attach buffers, service action requests, database and transaction
// parameter buffers. The buffer's kind fixes how wide a text's length is, so
// no caller chooses it, and a value too long for its length is refused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kalvetor {

class ParameterBuffer {
public:
    enum class Kind {
        ServiceAttach,   // isc_spb_version, isc_spb_current_version; 1-byte lengths
        ServiceRequest,  // action byte first; 2-byte little-endian lengths
        Database,        // isc_dpb_version1; 1-byte lengths
        Transaction,     // isc_tpb_version3; flags only
    };

    // Starts the buffer with the kind's version bytes (the action byte for a request).
    ParameterBuffer(Kind kind, std::uint8_t first);

    // Tag and text; a text of length 0 adds nothing in a service request.
    ParameterBuffer& AddText(std::uint8_t tag, const std::string& text);
    // Tag and a 4-byte little-endian number.
    ParameterBuffer& AddNumber(std::uint8_t tag, std::uint32_t value);
    // The tag alone.
    ParameterBuffer& AddFlag(std::uint8_t tag);

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    const char* Data() const { return reinterpret_cast<const char*>(bytes_.data()); }
    // The length as the client library's 16-bit arguments take it.
    unsigned short Length() const { return static_cast<unsigned short>(bytes_.size()); }

private:
    Kind kind_;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace kalvetor
