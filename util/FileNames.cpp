// SPDX-License-Identifier: MIT
// The extension of a location, the archive file beside it and the dated safety copy name.
#include "FileNames.h"

#include <cstdio>

namespace kalvetor {

std::string ExtensionOf(const std::string& path) {
    // "/" separates folders here as "\" does, so a dot in a folder name is no extension.
    const auto last = path.find_last_of(".\\:/");
    if (last == std::string::npos || path[last] != '.') return {};
    return path.substr(last);
}

std::string WithoutExtension(const std::string& path) {
    return path.substr(0, path.size() - ExtensionOf(path).size());
}

std::string ArchiveFileName(const std::string& location) {
    return WithoutExtension(location) + ".gbk";
}

std::string SafetyCopyName(const std::string& location, const std::tm& localTime) {
    // yyyymmdd-hhnnss, every field padded with zeros, the hour on the 24-hour clock.
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d", localTime.tm_year + 1900,
                  localTime.tm_mon + 1, localTime.tm_mday, localTime.tm_hour, localTime.tm_min,
                  localTime.tm_sec);
    return WithoutExtension(location) + "-" + stamp + ExtensionOf(location);
}

}  // namespace kalvetor
