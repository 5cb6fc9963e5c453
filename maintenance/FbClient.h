// SPDX-License-Identifier: MIT
// The Firebird client library, loaded at run time. Every function the tool
// calls is resolved when the library is loaded; the pointer types come from
// the library's own header, so they cannot drift from its signatures.
#pragma once

#include <ibase.h>

#include <string>

#include "Error.h"

namespace kalvetor {

// Raised when the library or one of its functions cannot be had.
class LibraryLoadError : public Error {
public:
    using Error::Error;
};

class FbClient {
public:
    // The library that the profile loads unless KALVETOR_FBCLIENT names another.
    static std::string DefaultLibraryName();

    explicit FbClient(const std::string& libraryName);
    ~FbClient();
    FbClient(const FbClient&) = delete;
    FbClient& operator=(const FbClient&) = delete;

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    decltype(&::isc_service_attach) isc_service_attach = nullptr;
    decltype(&::isc_service_start) isc_service_start = nullptr;
    decltype(&::isc_service_query) isc_service_query = nullptr;
    decltype(&::isc_service_detach) isc_service_detach = nullptr;
    decltype(&::isc_attach_database) isc_attach_database = nullptr;
    decltype(&::isc_detach_database) isc_detach_database = nullptr;
    decltype(&::isc_start_multiple) isc_start_multiple = nullptr;
    decltype(&::isc_commit_transaction) isc_commit_transaction = nullptr;
    decltype(&::isc_rollback_transaction) isc_rollback_transaction = nullptr;
    decltype(&::isc_dsql_alloc_statement2) isc_dsql_alloc_statement2 = nullptr;
    decltype(&::isc_dsql_prepare) isc_dsql_prepare = nullptr;
    decltype(&::isc_dsql_sql_info) isc_dsql_sql_info = nullptr;
    decltype(&::isc_dsql_describe) isc_dsql_describe = nullptr;
    decltype(&::isc_dsql_execute2) isc_dsql_execute2 = nullptr;
    decltype(&::isc_dsql_fetch) isc_dsql_fetch = nullptr;
    decltype(&::isc_dsql_free_statement) isc_dsql_free_statement = nullptr;
    decltype(&::isc_interprete) isc_interprete = nullptr;
    decltype(&::isc_vax_integer) isc_vax_integer = nullptr;
#pragma GCC diagnostic pop

private:
    template <typename F>
    void Resolve(F& function, const char* name);

    std::string libraryName_;
    void* handle_ = nullptr;
};

}  // namespace kalvetor
