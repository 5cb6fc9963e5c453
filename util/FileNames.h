// SPDX-License-Identifier: MIT
// Names derived from a database location: its extension, the archive file
// beside it and the dated safety copy. Locations are byte strings used as typed.
#pragma once

#include <ctime>
#include <string>

namespace kalvetor {

// The part from the last "." to the end, the dot included, when no "\", ":"
// or "/" follows that dot; otherwise empty.
std::string ExtensionOf(const std::string& path);

// The path without ExtensionOf(path).
std::string WithoutExtension(const std::string& path);

// The location with its extension replaced by ".gbk" (".gbk" alone for "").
std::string ArchiveFileName(const std::string& location);

// Location without extension, "-", yyyymmdd-hhnnss of `localTime`, extension.
std::string SafetyCopyName(const std::string& location, const std::tm& localTime);

}  // namespace kalvetor
