// SPDX-License-Identifier: MIT
// A stand-in for the Firebird client library, for what a real server cannot be
// made to do on demand: fail one chosen call, send a malformed line reply. It
// records every Services API call with the bytes it was given. The test reaches
// its state through the C function fake_fbclient_state, found with dlsym.
#pragma once

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kalvetor::fake {

// Status codes that the fake's isc_interprete knows.
enum : long {
    kFailureOf = 900001,     // "Fake failure of <string argument>."
    kEndsWithLineFeed = 900002,
    kLastMessage = 900003,   // "last message."
    kPlainWords = 900004,
    kBadHandle = 900005,
};

struct Call {
    explicit Call(std::string name = {}) : function(std::move(name)) {}

    std::string function;            // "isc_service_attach", ...
    std::string address;             // isc_service_attach: the address as given
    std::vector<std::uint8_t> bytes; // attach buffer, request, or query items
    unsigned handle = 0;             // handle passed in, or handed out by attach
    bool reservedIsNull = true;      // start and query: no reserved handle
    int sendLength = -1;             // query: length of the send items
    int receiveLength = -1;          // query: length of the receive buffer
};

struct State {
    std::vector<Call> calls;
    // Function name -> which of its calls (1 = first) returns a failure status.
    std::map<std::string, int> failAt;
    // Line replies in the order the queries get them; once used up, each
    // query gets the end-of-output reply 62 00 00 01.
    std::deque<std::vector<std::uint8_t>> replies;
    std::set<unsigned> attached;     // handles not yet detached
    unsigned nextHandle = 7;

    void Reset() { *this = State(); }
    int CountOf(const std::string& function) const {
        int n = 0;
        for (const Call& call : calls) n += call.function == function;
        return n;
    }
};

// The one line reply of a query for a text.
inline std::vector<std::uint8_t> LineReply(const std::string& text) {
    std::vector<std::uint8_t> reply(3 + text.size() + 1);
    reply[0] = 62;
    reply[1] = static_cast<std::uint8_t>(text.size() & 0xFF);
    reply[2] = static_cast<std::uint8_t>(text.size() >> 8);
    std::copy(text.begin(), text.end(), reply.begin() + 3);
    reply.back() = 1;
    return reply;
}

}  // namespace kalvetor::fake

extern "C" kalvetor::fake::State* fake_fbclient_state();
