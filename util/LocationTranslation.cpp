// SPDX-License-Identifier: MIT
// Turns a database location into the Services Manager's and the SQL connection's forms.
#include "LocationTranslation.h"

#include <unistd.h>

#include <algorithm>

namespace kalvetor {

namespace {

// Blanks and control characters (codes up to 32); bytes of 128 and more are
// letters of the code page, so the comparison is made unsigned.
bool IsTrimmed(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trim(const std::string& text) {
    std::string::size_type first = 0;
    std::string::size_type end = text.size();
    while (first < end && IsTrimmed(text[first])) ++first;
    while (end > first && IsTrimmed(text[end - 1])) --end;
    return text.substr(first, end - first);
}

// Only the backslash separates; "//srv/D/x" is an ordinary local path.
bool IsUncPath(const std::string& location) {
    return location.size() >= 2 && location[0] == '\\' && location[1] == '\\';
}

// The \\server\share at the head: everything before the second backslash
// after the leading pair, or the whole path less a final backslash.
std::string SharePrefix(const std::string& location) {
    const auto first = location.find('\\', 2);
    if (first != std::string::npos) {
        const auto second = location.find('\\', first + 1);
        if (second != std::string::npos) return location.substr(0, second);
    }
    if (location.size() > 2 && location.back() == '\\')
        return location.substr(0, location.size() - 1);
    return location;
}

}  // namespace

std::string ExtractToken(std::string text, char separator, int index) {
    if (index == 0) return {};
    if (text.find(separator) == std::string::npos) return index <= 1 ? Trim(text) : std::string();
    if (index < 0) return {};

    std::string token;
    for (int pass = 0; pass < index; ++pass) {
        // From here on every pass would give an empty token: stop early, so
        // that a huge index costs no more than the text is long.
        if (text.find(separator) == std::string::npos || (separator == ' ' && text == " "))
            return {};
        const auto cut = text.find(separator);
        token = Trim(text.substr(0, cut));
        text = Trim(text.substr(cut + 1));
        // Closing the rest with a blank lets the blank separator reach the last word.
        if (separator == ' ') text += ' ';
    }
    return Trim(token);
}

std::string LocalComputerName() {
    char name[256];
    if (gethostname(name, sizeof name) != 0) return {};
    name[sizeof name - 1] = '\0';
    return name;
}

std::string ServiceServerName(const std::string& location) {
    return IsUncPath(location) ? ExtractToken(location, '\\', 3) : LocalComputerName();
}

std::string ServiceDatabasePath(const std::string& location) {
    if (!IsUncPath(location)) return location;
    const std::string server = ExtractToken(location, '\\', 3);
    std::string head = SharePrefix(location) + ":";
    const std::string rest = location.substr(head.size() - 1);
    // Drop the two leading backslashes, the server and the backslash behind it.
    head.erase(0, std::min(head.size(), server.size() + 3));
    return head + rest;
}

std::string SqlConnectionPath(const std::string& location) {
    if (!IsUncPath(location)) return location;
    const std::string head = SharePrefix(location) + ":";
    return head + location.substr(head.size() - 1);
}

}  // namespace kalvetor
