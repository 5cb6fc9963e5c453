// SPDX-License-Identifier: MIT
// A failure status of the client library turned into an exception, in one place.
#pragma once

#include <ibase.h>

#include <string>

#include "Error.h"

namespace kalvetor {

class FbClient;

class ServerError : public Error {
public:
    using Error::Error;
};

// The client library's messages for the status vector, one after the other
// (CR LF between two unless the text already ends with a line feed), with a
// final "." removed.
std::string StatusText(const FbClient& client, const ISC_STATUS* status);

inline bool Failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

// Throws ServerError with StatusText when the status reports a failure.
void CheckStatus(const FbClient& client, const ISC_STATUS* status);

}  // namespace kalvetor
