// SPDX-License-Identifier: MIT
// Placeholder until the restore action lands.
#include "Actions.h"

namespace kalvetor {
void RestoreDatabase(ActionHost&, TDMPodaci&) { throw Error("Povrat još nije ugrađen"); }
}  // namespace kalvetor
