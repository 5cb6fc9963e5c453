// SPDX-License-Identifier: MIT
#include "FbClient.h"

#include <dlfcn.h>

#include <cstdlib>

namespace kalvetor {

// The name comes from KALVETOR_FBCLIENT only when that variable is set and not empty. An unset or
// empty variable falls back to libfbclient.so.2.
std::string FbClient::DefaultLibraryName() {
    const char* other = std::getenv("KALVETOR_FBCLIENT");
    return (other && *other) ? other : "libfbclient.so.2";
}

// Looks the symbol up in the handle the constructor opened and casts it to the member's pointer
// type, which is declared from the library's header. A missing symbol throws LibraryLoadError
// naming both the library and the function.
template <typename F>
void FbClient::Resolve(F& function, const char* name) {
    function = reinterpret_cast<F>(dlsym(handle_, name));
    if (!function)
        throw LibraryLoadError("The Firebird client library " + libraryName_ +
                               " has no function " + name);
}

FbClient::FbClient(const std::string& libraryName) : libraryName_(libraryName) {
    // RTLD_NOW binds every symbol at load time, so an incomplete library fails here and not at a
    // first call. RTLD_LOCAL keeps its symbols out of the global namespace.
    handle_ = dlopen(libraryName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        // dlerror can return null, and then the message carries no reason.
        const char* why = dlerror();
        throw LibraryLoadError("Cannot load the Firebird client library " + libraryName +
                               (why ? std::string(": ") + why : std::string()));
    }
    // Every function is resolved before any can be called. The first missing one stops
    // construction.
    try {
        Resolve(isc_service_attach, "isc_service_attach");
        Resolve(isc_service_start, "isc_service_start");
        Resolve(isc_service_query, "isc_service_query");
        Resolve(isc_service_detach, "isc_service_detach");
        Resolve(isc_attach_database, "isc_attach_database");
        Resolve(isc_detach_database, "isc_detach_database");
        Resolve(isc_start_multiple, "isc_start_multiple");
        Resolve(isc_commit_transaction, "isc_commit_transaction");
        Resolve(isc_rollback_transaction, "isc_rollback_transaction");
        Resolve(isc_dsql_alloc_statement2, "isc_dsql_alloc_statement2");
        Resolve(isc_dsql_prepare, "isc_dsql_prepare");
        Resolve(isc_dsql_sql_info, "isc_dsql_sql_info");
        Resolve(isc_dsql_describe, "isc_dsql_describe");
        Resolve(isc_dsql_execute2, "isc_dsql_execute2");
        Resolve(isc_dsql_fetch, "isc_dsql_fetch");
        Resolve(isc_dsql_free_statement, "isc_dsql_free_statement");
        Resolve(isc_interprete, "isc_interprete");
        Resolve(isc_vax_integer, "isc_vax_integer");
    } catch (...) {
        // A throwing constructor never reaches the destructor, so the handle is closed here before
        // rethrowing. Otherwise the library would stay mapped with no owner.
        dlclose(handle_);
        throw;
    }
}

FbClient::~FbClient() {
    // The library stays mapped: its own exit handlers and threads expect it.
}

}  // namespace kalvetor
