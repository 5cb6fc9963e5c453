// SPDX-License-Identifier: MIT
// The safety copy: 16 KiB blocks, a moving gauge, window events between blocks.
#pragma once

#include <string>

#include "ProgressGauge.h"

namespace kalvetor {

// Copies source into a new destination (replacing one of that name). Throws
// kalvetor::Error with the system's message when a file cannot be opened,
// created, read or written; the copy is on stable storage when it returns.
// Meanwhile the source holds a shared flock and the destination an exclusive
// one: others may read the source but not write it (the server's attach takes
// an exclusive flock), and a destination that someone holds is refused untouched.
// Pending window events are processed before each read after the first, and
// after each gauge update.
void CopyWithProgress(const std::string& source, const std::string& destination,
                      ProgressGauge& gauge);

}  // namespace kalvetor
