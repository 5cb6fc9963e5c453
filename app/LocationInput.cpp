// SPDX-License-Identifier: MIT
// Which command-line arguments and dropped files name a database location.
#include "LocationInput.h"

#include "FileNames.h"

namespace kalvetor {

std::string AsciiUpper(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string CommandLineLocation(const std::vector<std::string>& arguments) {
    if (arguments.empty()) return {};
    const std::string& first = arguments.front();
    // The prefix test looks at no more than the first two bytes, so a one-character argument is
    // kept whole; "-bD:/x.fdb" gives the candidate "D:/x.fdb", while "D:/x.fdb" passes through
    // unchanged.
    const std::string candidate = AsciiUpper(first.substr(0, 2)) == "-B" ? first.substr(2) : first;
    const std::string extension = AsciiUpper(ExtensionOf(candidate));
    return extension == ".GDB" || extension == ".FDB" ? candidate : std::string();
}

bool IsDroppedDatabase(const std::string& path) {
    // substr(0, 4) starts at position 0, which is valid even for an empty extension, so a short or
    // empty extension yields what there is and is compared as it stands.
    const std::string start = AsciiUpper(ExtensionOf(path)).substr(0, 4);
    return start == ".FDB" || start == ".GDB";
}

}  // namespace kalvetor
