// SPDX-License-Identifier: MIT
// Placeholder until the action lands: only its first refusal is in place.
#include "Actions.h"
#include "FileServices.h"

namespace kalvetor {

void TestDatabase(ActionHost& window, TDMPodaci&) {
    if (!FileExists(window.Location())) {
        window.ShowRefusal("Baza ne postoji!");
        window.SetFocusTo(FocusTarget::Location);
        return;
    }
    throw Error("Testiranje još nije ugrađeno");
}

}  // namespace kalvetor
