// SPDX-License-Identifier: MIT
// The Services Manager client behind IBBackup, IBRestore and IBValidate.
#include "ServiceComponent.h"

#include <cstring>

#include "Error.h"
#include "FbClient.h"
#include "ServerError.h"

namespace kalvetor {

namespace {

// Size of the reply buffer given to isc_service_query. One output line must fit in it with its
// 3-byte header and its end byte.
constexpr std::size_t kReceiveBufferSize = 32000;

// A blank entry (empty, or only spaces and control characters) names no file.
bool IsBlank(const std::string& text) {
    // Any byte above a space makes the text non-blank. The unsigned compare counts bytes above 127
    // as visible.
    for (char c : text)
        if (static_cast<unsigned char>(c) > ' ') return false;
    return true;
}

// Blank entries are skipped, so an empty field never reaches the server as an empty file or
// database item. Non-blank entries are added in list order.
void AddNonBlank(ParameterBuffer& request, std::uint8_t tag,
                 const std::vector<std::string>& entries) {
    for (const std::string& entry : entries)
        if (!IsBlank(entry)) request.AddText(tag, entry);
}

// Backup and validation use only the first database name. An empty list gives an empty text, which
// a request buffer drops.
std::string First(const std::vector<std::string>& entries) {
    return entries.empty() ? std::string() : entries.front();
}

}  // namespace

ServiceComponent::ServiceComponent(ServiceKind kind, const FbClient& client,
                                   const Credentials& credentials)
    : kind_(kind), client_(client), credentials_(credentials) {}

ServiceComponent::~ServiceComponent() {
    // The destructor cannot throw, so it detaches and ignores the status.
    if (!handle_) return;
    ISC_STATUS_ARRAY ignored{};
    client_.isc_service_detach(ignored, &handle_);
    handle_ = 0;
}

bool ServiceComponent::Active() const { return handle_ != 0; }

void ServiceComponent::SetActive(bool active) {
    if (active == Active()) return;
    if (active)
        Attach();
    else
        Detach();
}

void ServiceComponent::Attach() {
    if (ServerName.empty()) throw Error("Server Name Missing");
    // The attach buffer is built once from the credentials and reused on later attaches.
    // Credential changes after the first attach therefore do not reach it.
    if (attachBuffer_.empty()) {
        ParameterBuffer spb(ParameterBuffer::Kind::ServiceAttach, isc_spb_current_version);
        spb.AddText(isc_spb_user_name, credentials_.userName);
        spb.AddText(isc_spb_password, credentials_.password);
        attachBuffer_ = spb.Bytes();
    }
    const std::string address = ServerName + ":service_mgr";
    ISC_STATUS_ARRAY status{};
    // The attach writes into a local handle that is stored only after CheckStatus passes. A failed
    // attach therefore leaves handle_ at 0 and Active false.
    isc_svc_handle handle = 0;
    client_.isc_service_attach(status, static_cast<unsigned short>(address.size()),
                               address.c_str(), &handle,
                               static_cast<unsigned short>(attachBuffer_.size()),
                               reinterpret_cast<const char*>(attachBuffer_.data()));
    CheckStatus(client_, status);
    handle_ = handle;
}

void ServiceComponent::Detach() {
    ISC_STATUS_ARRAY status{};
    client_.isc_service_detach(status, &handle_);
    // handle_ is cleared before the status is checked. A failed detach still leaves the component
    // inactive, and the next SetActive(true) attaches anew.
    handle_ = 0;
    CheckStatus(client_, status);
}

void ServiceComponent::DropHandleAndThrow(const ISC_STATUS* status) {
    // The texts are taken before anything else touches the library. The
    // attachment is then closed on the server's side too, so that a failed
    // run leaves nothing behind there; how that detach ends does not matter.
    const std::string text = StatusText(client_, status);
    if (handle_) {
        ISC_STATUS_ARRAY ignored{};
        client_.isc_service_detach(ignored, &handle_);
        handle_ = 0;
    }
    throw ServerError(text);
}

ParameterBuffer ServiceComponent::BuildRequest() {
    // Resetting the flag lets the read loop of a new run start again after a finished one.
    // StartAction builds the request, so each start resets it.
    outputEnded_ = false;
    using Kind = ParameterBuffer::Kind;
    switch (kind_) {
    case ServiceKind::Backup: {
        ParameterBuffer request(Kind::ServiceRequest, isc_action_svc_backup);
        request.AddText(isc_spb_dbname, First(DatabaseName));
        request.AddNumber(isc_spb_options,
                          isc_spb_bkp_ignore_limbo | isc_spb_bkp_no_garbage_collect);
        request.AddFlag(isc_spb_verbose);
        AddNonBlank(request, isc_spb_bkp_file, BackupFile);
        return request;
    }
    case ServiceKind::Restore: {
        ParameterBuffer request(Kind::ServiceRequest, isc_action_svc_restore);
        // Restore replaces an existing database or creates a new one. The archive items go before
        // the database items.
        request.AddNumber(isc_spb_options, isc_spb_res_replace | isc_spb_res_create);
        request.AddFlag(isc_spb_verbose);
        AddNonBlank(request, isc_spb_bkp_file, BackupFile);
        AddNonBlank(request, isc_spb_dbname, DatabaseName);
        return request;
    }
    case ServiceKind::Validation: {
        ParameterBuffer request(Kind::ServiceRequest, isc_action_svc_repair);
        request.AddText(isc_spb_dbname, First(DatabaseName));
        request.AddNumber(isc_spb_options, isc_spb_rpr_mend_db);
        return request;
    }
    }
    // Reached only for a value outside the enum.
    throw Error("Unknown service kind");
}

void ServiceComponent::StartAction() {
    const ParameterBuffer request = BuildRequest();
    ISC_STATUS_ARRAY status{};
    // A failed start goes through DropHandleAndThrow, so the component is inactive when the error
    // reaches the caller.
    client_.isc_service_start(status, &handle_, nullptr, request.Length(), request.Data());
    if (Failed(status)) DropHandleAndThrow(status);
}

std::string ServiceComponent::ReadOutputLine() {
    if (outputEnded_) return {};
    if (receiveBuffer_.empty()) receiveBuffer_.assign(kReceiveBufferSize, 0);

    // Each query asks for exactly one output line.
    const char items[] = {isc_info_svc_line};
    ISC_STATUS_ARRAY status{};
    client_.isc_service_query(status, &handle_, nullptr, 0, nullptr, sizeof items, items,
                              static_cast<unsigned short>(receiveBuffer_.size()),
                              receiveBuffer_.data());
    if (Failed(status)) DropHandleAndThrow(status);

    // isc_info_svc_line, a 2-byte length n, n bytes of text, isc_info_end;
    // a length that would put the end byte past the buffer is a wrong form too.
    const char* reply = receiveBuffer_.data();
    // isc_vax_integer decodes the little-endian length after the tag: bytes 05 00 give 5, so the
    // end byte must sit at offset 8. With 32000 bytes, the largest length accepted is 31996.
    const long length = client_.isc_vax_integer(reply + 1, 2);
    if (reply[0] != isc_info_svc_line || length < 0 ||
        static_cast<std::size_t>(3 + length) >= receiveBuffer_.size() ||
        reply[3 + length] != isc_info_end)
        throw Error("Unexpected Output buffer value");

    // An empty line ends the service output. Later calls return an empty text without querying the
    // server.
    if (length == 0) {
        outputEnded_ = true;
        return {};
    }
    const char* text = reply + 3;
    // The text is cut at its first zero byte, if it has one.
    const void* zero = std::memchr(text, 0, static_cast<std::size_t>(length));
    return std::string(text, zero ? static_cast<const char*>(zero) - text : length);
}

}  // namespace kalvetor
