// SPDX-License-Identifier: MIT
// Placeholder until the test action lands.
#include "Actions.h"

namespace kalvetor {
void TestDatabase(ActionHost&, TDMPodaci&) { throw Error("Testiranje još nije ugrađeno"); }
}  // namespace kalvetor
