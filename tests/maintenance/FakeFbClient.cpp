// SPDX-License-Identifier: MIT
// The fake client library's exported functions, with the signatures of the
// real library's header.
#include "FakeFbClient.h"

#include <ibase.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

using kalvetor::fake::Call;
using kalvetor::fake::State;
namespace fake = kalvetor::fake;

namespace {

// A function-local static gives one State per loaded library. Every exported function shares it,
// and fake_fbclient_state hands it to the tests. It is built on first use.
State& TheState() {
    static State state;
    return state;
}

// Names live in static storage: the status vector points at them.
constexpr const char* kFunctionNames[] = {
    "isc_service_attach", "isc_service_start", "isc_service_query", "isc_service_detach",
    "isc_attach_database", "isc_detach_database", "isc_start_multiple",
    "isc_commit_transaction", "isc_rollback_transaction", "isc_dsql_alloc_statement2",
    "isc_dsql_prepare", "isc_dsql_sql_info", "isc_dsql_describe", "isc_dsql_execute2",
    "isc_dsql_fetch", "isc_dsql_free_statement"};

// Returns the matching pointer from kFunctionNames. The status vector stores a char pointer cast
// to ISC_STATUS, and isc_interprete reads it later, when a std::string's buffer could be gone.
// Unlisted names get a fixed literal, which is also static.
const char* StaticName(const std::string& function) {
    for (const char* name : kFunctionNames)
        if (function == name) return name;
    return "unknown function";
}

// A gds argument with code 0 and then end. isc_interprete returns 0 at once for this vector.
void Succeed(ISC_STATUS* status) {
    status[0] = isc_arg_gds;
    status[1] = 0;
    status[2] = isc_arg_end;
}

// Writes seven entries: kFailureOf with the function's name as its string argument, then
// kLastMessage, then end. It returns status[1], which is kFailureOf and nonzero. After a failed
// isc_service_start, the library's messages read "Fake failure of isc_service_start." and then
// "last message.".
ISC_STATUS Fail(ISC_STATUS* status, const std::string& function) {
    const ISC_STATUS vector[] = {isc_arg_gds, fake::kFailureOf, isc_arg_string,
                                 reinterpret_cast<ISC_STATUS>(StaticName(function)),
                                 isc_arg_gds, fake::kLastMessage, isc_arg_end};
    std::copy(std::begin(vector), std::end(vector), status);
    return status[1];
}

// Writes three entries: only the kBadHandle code and end, with no argument.
ISC_STATUS BadHandle(ISC_STATUS* status) {
    const ISC_STATUS vector[] = {isc_arg_gds, fake::kBadHandle, isc_arg_end};
    std::copy(std::begin(vector), std::end(vector), status);
    return status[1];
}

// Records the call and tells whether the script wants it to fail.
bool Record(Call call) {
    State& state = TheState();
    state.calls.push_back(std::move(call));
    const std::string& function = state.calls.back().function;
    auto wanted = state.failAt.find(function);
    return wanted != state.failAt.end() && wanted->second == state.CountOf(function);
}

// Null data or a length of zero or less gives an empty vector, so a call without a buffer records
// no bytes.
std::vector<std::uint8_t> BytesOf(const char* data, int length) {
    if (!data || length <= 0) return {};
    return std::vector<std::uint8_t>(data, data + length);
}

// Records the call so tests can see it happened. It then fails whatever failAt says.
ISC_STATUS NotFaked(ISC_STATUS* status, const char* function) {
    Record(Call{function});
    return Fail(status, function);
}

}  // namespace

extern "C" {

// Default visibility keeps the symbol exported, so dlsym can find it. It returns the same State on
// every call.
__attribute__((visibility("default"))) State* fake_fbclient_state() { return &TheState(); }

ISC_STATUS isc_service_attach(ISC_STATUS* status, unsigned short addressLength,
                              const ISC_SCHAR* address, isc_svc_handle* handle,
                              unsigned short spbLength, const ISC_SCHAR* spb) {
    Call call{"isc_service_attach"};
    // The address is copied with its given length, not up to a zero byte. On a scripted failure
    // below, no handle is given out and attached is left unchanged.
    call.address.assign(address, addressLength);
    call.bytes = BytesOf(spb, spbLength);
    if (Record(call)) return Fail(status, "isc_service_attach");
    State& state = TheState();
    *handle = state.nextHandle++;
    state.attached.insert(*handle);
    // Record stored its own copy of the call, so the handed-out handle is written into the last
    // recorded entry.
    state.calls.back().handle = *handle;
    Succeed(status);
    return 0;
}

ISC_STATUS isc_service_start(ISC_STATUS* status, isc_svc_handle* handle,
                             isc_resv_handle* reserved, unsigned short length,
                             const ISC_SCHAR* request) {
    Call call{"isc_service_start"};
    call.handle = *handle;
    call.reservedIsNull = reserved == nullptr;
    call.bytes = BytesOf(request, length);
    // The scripted failure is checked before the handle, so it wins even on an unknown handle.
    if (Record(call)) return Fail(status, "isc_service_start");
    if (!TheState().attached.count(*handle)) return BadHandle(status);
    Succeed(status);
    return 0;
}

ISC_STATUS isc_service_query(ISC_STATUS* status, isc_svc_handle* handle,
                             isc_resv_handle* reserved, unsigned short sendLength,
                             const ISC_SCHAR*, unsigned short itemsLength,
                             const ISC_SCHAR* items, unsigned short bufferLength,
                             ISC_SCHAR* buffer) {
    Call call{"isc_service_query"};
    call.handle = *handle;
    call.reservedIsNull = reserved == nullptr;
    call.sendLength = sendLength;
    call.receiveLength = bufferLength;
    call.bytes = BytesOf(items, itemsLength);
    // The send buffer is never read; only its length is kept.
    if (Record(call)) return Fail(status, "isc_service_query");
    State& state = TheState();
    if (!state.attached.count(*handle)) return BadHandle(status);
    // If no scripted reply is left, the query gets a line item of length 0 followed by the end
    // item, which is the end-of-output reply.
    std::vector<std::uint8_t> reply{isc_info_svc_line, 0, 0, isc_info_end};
    if (!state.replies.empty()) {
        reply = state.replies.front();
        state.replies.pop_front();
    }
    // Copies at most bufferLength bytes, so a longer reply loses its tail. Bytes of the buffer
    // past a shorter reply are left as they were.
    std::memcpy(buffer, reply.data(), std::min<std::size_t>(reply.size(), bufferLength));
    Succeed(status);
    return 0;
}

ISC_STATUS isc_service_detach(ISC_STATUS* status, isc_svc_handle* handle) {
    Call call{"isc_service_detach"};
    call.handle = *handle;
    const bool fail = Record(call);
    // Like the real library the handle is gone either way.
    const bool known = TheState().attached.erase(*handle) > 0;
    *handle = 0;
    // A scripted failure is reported before an unknown handle. A second detach through the same
    // variable passes 0 and gets kBadHandle.
    if (fail) return Fail(status, "isc_service_detach");
    if (!known) return BadHandle(status);
    Succeed(status);
    return 0;
}

// The SQL side is not played by this fake: every call fails.
ISC_STATUS isc_attach_database(ISC_STATUS* s, short, const ISC_SCHAR*, isc_db_handle*, short,
                               const ISC_SCHAR*) { return NotFaked(s, "isc_attach_database"); }
ISC_STATUS isc_detach_database(ISC_STATUS* s, isc_db_handle*) {
    return NotFaked(s, "isc_detach_database");
}
ISC_STATUS isc_start_multiple(ISC_STATUS* s, isc_tr_handle*, short, void*) {
    return NotFaked(s, "isc_start_multiple");
}
ISC_STATUS isc_commit_transaction(ISC_STATUS* s, isc_tr_handle*) {
    return NotFaked(s, "isc_commit_transaction");
}
ISC_STATUS isc_rollback_transaction(ISC_STATUS* s, isc_tr_handle*) {
    return NotFaked(s, "isc_rollback_transaction");
}
ISC_STATUS isc_dsql_alloc_statement2(ISC_STATUS* s, isc_db_handle*, isc_stmt_handle*) {
    return NotFaked(s, "isc_dsql_alloc_statement2");
}
ISC_STATUS isc_dsql_prepare(ISC_STATUS* s, isc_tr_handle*, isc_stmt_handle*, unsigned short,
                            const ISC_SCHAR*, unsigned short, XSQLDA*) {
    return NotFaked(s, "isc_dsql_prepare");
}
ISC_STATUS isc_dsql_sql_info(ISC_STATUS* s, isc_stmt_handle*, short, const ISC_SCHAR*, short,
                             ISC_SCHAR*) { return NotFaked(s, "isc_dsql_sql_info"); }
ISC_STATUS isc_dsql_describe(ISC_STATUS* s, isc_stmt_handle*, unsigned short, XSQLDA*) {
    return NotFaked(s, "isc_dsql_describe");
}
ISC_STATUS isc_dsql_execute2(ISC_STATUS* s, isc_tr_handle*, isc_stmt_handle*, unsigned short,
                             const XSQLDA*, const XSQLDA*) {
    return NotFaked(s, "isc_dsql_execute2");
}
ISC_STATUS isc_dsql_fetch(ISC_STATUS* s, isc_stmt_handle*, unsigned short, const XSQLDA*) {
    return NotFaked(s, "isc_dsql_fetch");
}
ISC_STATUS isc_dsql_free_statement(ISC_STATUS* s, isc_stmt_handle*, unsigned short) {
    return NotFaked(s, "isc_dsql_free_statement");
}

// One message per call, as the real library does: the code's text with its
// string argument, the cursor moved on to the next code; 0 at the end.
ISC_LONG isc_interprete(ISC_SCHAR* buffer, ISC_STATUS** vector) {
    ISC_STATUS* v = *vector;
    // Stops when the cursor is not on a gds code or is on code 0. A success vector therefore
    // yields no message.
    if (v[0] != isc_arg_gds || v[1] == 0) return 0;
    const ISC_STATUS code = v[1];
    v += 2;
    const char* argument = "";
    // Skips argument pairs up to the next gds code or the end, keeping the last string argument,
    // and leaves the cursor there for the next call. For Fail's vector, the first call reads
    // kFailureOf and the function name, the second reads kLastMessage, and the third sees the end
    // and returns 0.
    for (; v[0] != isc_arg_end && v[0] != isc_arg_gds; v += 2)
        if (v[0] == isc_arg_string) argument = reinterpret_cast<const char*>(v[1]);
    *vector = v;
    switch (code) {
    // %.200s keeps the argument's share of the text to at most 200 characters.
    case fake::kFailureOf: std::sprintf(buffer, "Fake failure of %.200s.", argument); break;
    case fake::kEndsWithLineFeed: std::strcpy(buffer, "a line that ends with a line feed\n"); break;
    case fake::kLastMessage: std::strcpy(buffer, "last message."); break;
    case fake::kPlainWords: std::strcpy(buffer, "plain words"); break;
    case fake::kBadHandle: std::strcpy(buffer, "invalid service handle"); break;
    // An unknown code still gives a message, with the code's number in it.
    default: std::sprintf(buffer, "unknown status code %ld", static_cast<long>(code)); break;
    }
    // Returns the message length, which is nonzero whenever a message was written. 0 only means
    // the vector is used up.
    return static_cast<ISC_LONG>(std::strlen(buffer));
}

// As the real library: little-endian, the last byte taken as signed.
ISC_LONG isc_vax_integer(const ISC_SCHAR* bytes, short length) {
    // A null pointer or a length outside 1 to 4 gives 0.
    if (!bytes || length <= 0 || length > 4) return 0;
    ISC_LONG value = 0;
    int shift = 0;
    // Every byte but the last is added unsigned, each 8 bits higher; the last is taken as signed
    // and scaled by 2^shift. FD 7C gives 253 + 124·256 = 31997. 00 80 gives -128·256 = -32768.
    while (--length > 0) {
        value += static_cast<ISC_LONG>(static_cast<unsigned char>(*bytes++)) << shift;
        shift += 8;
    }
    return value + static_cast<ISC_LONG>(static_cast<signed char>(*bytes)) * (ISC_LONG{1} << shift);
}

}  // extern "C"
