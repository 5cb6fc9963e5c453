// SPDX-License-Identifier: MIT
// Placeholder until the archive action lands.
#include "Actions.h"

namespace kalvetor {
void ArchiveDatabase(ActionHost&, TDMPodaci&) { throw Error("Arhiviranje još nije ugrađeno"); }
}  // namespace kalvetor
