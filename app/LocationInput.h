// SPDX-License-Identifier: MIT
// Which command-line arguments and dropped files name a database location.
#pragma once

#include <string>
#include <vector>

namespace kalvetor {

// The longest dropped path that the window keeps; longer ones are cut.
constexpr std::size_t kDroppedFileNameLimit = 256;

// Only ASCII a to z become capitals; every other byte stays as it is.
std::string AsciiUpper(std::string text);

// The location that the command line names, or "" when it names none.
// `arguments` are the arguments after the program's name; only the first
// counts, with an optional "-B"/"-b" prefix, and its whole extension must be
// ".gdb" or ".fdb" in any case.
std::string CommandLineLocation(const std::vector<std::string>& arguments);

// A dropped path is taken when the first four characters of its extension
// are ".gdb" or ".fdb" in any case (so ".fdbak" is taken, ".fd" is not).
bool IsDroppedDatabase(const std::string& path);

}  // namespace kalvetor
