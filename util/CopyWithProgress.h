// SPDX-License-Identifier: MIT
// The safety copy: 16 KiB blocks, a moving gauge, window events between blocks.
#pragma once

#include <string>

#include "ProgressGauge.h"

namespace kalvetor {

// Copies source into a new destination (replacing one of that name). Throws
// kalvetor::Error with the system's message when a file cannot be opened,
// created, read or written; the copy is on stable storage when it returns.
void CopyWithProgress(const std::string& source, const std::string& destination,
                      ProgressGauge& gauge);

}  // namespace kalvetor
