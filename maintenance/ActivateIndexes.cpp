// SPDX-License-Identifier: MIT
// Placeholder until the index action lands.
#include "Actions.h"

namespace kalvetor {
void CheckAndActivateIndexes(ActionHost&, TDMPodaci&) { throw Error("Aktiviranje indexa još nije ugrađeno"); }
}  // namespace kalvetor
