// SPDX-License-Identifier: MIT
// The four actions behind the window's buttons. Refusals are answered through
// the host; every other failure leaves as kalvetor::Error after the action's
// clean-up has run.
#pragma once

#include "ActionHost.h"
#include "DataModulePodaci.h"

namespace kalvetor {

void TestDatabase(ActionHost& window, TDMPodaci& profile);
void ArchiveDatabase(ActionHost& window, TDMPodaci& profile);
void RestoreDatabase(ActionHost& window, TDMPodaci& profile);
void CheckAndActivateIndexes(ActionHost& window, TDMPodaci& profile);

}  // namespace kalvetor
