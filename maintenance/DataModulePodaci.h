// SPDX-License-Identifier: MIT
// The maintenance profile: every fixed setting with which the tool talks to
// the database server, and the components that the actions drive.
#pragma once

#include <memory>
#include <string>

#include "Credentials.h"
#include "FbClient.h"
#include "ServiceComponent.h"
#include "SqlConnection.h"
#include "SqlDataset.h"
#include "SqlTransaction.h"

namespace kalvetor {

class TDMPodaci {
public:
    // Loads the client library (FbClient::DefaultLibraryName() unless named)
    // and reads the credentials; throws LibraryLoadError or Error.
    TDMPodaci();
    explicit TDMPodaci(const std::string& libraryName);
    ~TDMPodaci();
    TDMPodaci(const TDMPodaci&) = delete;
    TDMPodaci& operator=(const TDMPodaci&) = delete;

    const FbClient& Client() const { return client_; }

private:
    FbClient client_;
    Credentials credentials_;

public:
    // Components, created in this order. The components refer to one another
    // and to the profile's client and credentials, so none of them moves.
    SqlConnection IBaza;         // default transaction ITransaction
    SqlTransaction ITransaction; // default database IBaza
    ServiceComponent IBBackup;
    ServiceComponent IBRestore;
    ServiceComponent IBValidate;
    SqlDataset AktivirajIndexe;  // the activation block
    SqlDataset PregledBaze;      // the count query, given at each run
};

}  // namespace kalvetor
