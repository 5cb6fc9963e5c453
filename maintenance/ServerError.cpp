// SPDX-License-Identifier: MIT
#include "ServerError.h"

#include "FbClient.h"

namespace kalvetor {

std::string StatusText(const FbClient& client, const ISC_STATUS* status) {
    // isc_interprete walks the vector through a pointer that it advances.
    ISC_STATUS* cursor = const_cast<ISC_STATUS*>(status);
    std::string text;
    char message[2048];  // larger than any one message the library writes
    while (client.isc_interprete(message, &cursor) > 0) {
        if (!text.empty() && text.back() != '\n') text += "\r\n";
        text += message;
    }
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

void CheckStatus(const FbClient& client, const ISC_STATUS* status) {
    if (Failed(status)) throw ServerError(StatusText(client, status));
}

}  // namespace kalvetor
