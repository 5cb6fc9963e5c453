// SPDX-License-Identifier: MIT
#include "SqlDataset.h"

#include <cctype>
#include <cmath>
#include <cstring>

#include "FbClient.h"
#include "ServerError.h"
#include "SqlConnection.h"
#include "SqlTransaction.h"

namespace kalvetor {

namespace {

// XSQLDA_LENGTH bytes, rounded up to whole 8-byte words, so the descriptor is aligned and
// zero-filled. `storage` owns the memory, and reassigning it moves the descriptor.
XSQLDA* Descriptor(std::vector<std::int64_t>& storage, short columns) {
    const size_t bytes = XSQLDA_LENGTH(columns);
    storage.assign((bytes + sizeof(std::int64_t) - 1) / sizeof(std::int64_t), 0);
    XSQLDA* descriptor = reinterpret_cast<XSQLDA*>(storage.data());
    descriptor->version = SQLDA_VERSION1;
    descriptor->sqln = columns;
    return descriptor;
}

// Names compare without case. A negative or different length never matches.
bool SameName(const char* name, short length, const std::string& wanted) {
    if (length < 0 || static_cast<size_t>(length) != wanted.size()) return false;
    for (size_t i = 0; i < wanted.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(name[i])) !=
            std::tolower(static_cast<unsigned char>(wanted[i])))
            return false;
    return true;
}

// memcpy reads the column bytes without an aliasing cast.
template <typename T>
T Read(const XSQLVAR& column) {
    T value;
    std::memcpy(&value, column.sqldata, sizeof value);
    return value;
}

}  // namespace

SqlDataset::SqlDataset(SqlConnection& database, SqlTransaction& transaction)
    : database_(database), transaction_(transaction) {
    // Registers with the transaction; the destructor unregisters.
    transaction_.AddDataset(this);
}

SqlDataset::~SqlDataset() {
    try {
        // Freeing errors are swallowed because a destructor cannot throw.
        FreeHandle();
    } catch (...) {
    }
    transaction_.RemoveDataset(this);
}

void SqlDataset::Prepare() {
    // Any previous statement is dropped first. The transaction is started because the prepare
    // needs its handle.
    FreeHandle();
    transaction_.StartIfNeeded();
    const FbClient& client = database_.Client();
    ISC_STATUS_ARRAY status = {};
    client.isc_dsql_alloc_statement2(status, database_.Handle(), &handle_);
    // A failed allocation leaves no handle, so FreeHandle has nothing to drop.
    if (Failed(status)) handle_ = 0;
    CheckStatus(client, status);

    // Length 0 means the text is read up to its terminating zero. The dialect is fixed whatever
    // the database uses.
    client.isc_dsql_prepare(status, transaction_.Handle(), &handle_, 0, SQL.c_str(),
                            SqlConnection::kSqlDialect, nullptr);
    CheckStatus(client, status);

    const char item = isc_info_sql_stmt_type;
    char reply[16] = {};
    client.isc_dsql_sql_info(status, &handle_, 1, &item, sizeof reply, reply);
    CheckStatus(client, status);
    // 21, a 2-byte length, the type in that many bytes.
    if (reply[0] != isc_info_sql_stmt_type) throw Error("Unexpected statement information reply");
    // The type takes 1 to 4 bytes after a 2-byte length. For a length of 4 the type is read from
    // bytes 3 to 6.
    const ISC_LONG length = client.isc_vax_integer(reply + 1, 2);
    if (length < 1 || length > 4 || 3 + length >= static_cast<ISC_LONG>(sizeof reply))
        throw Error("Unexpected statement information reply");
    statementType_ = client.isc_vax_integer(reply + 3, static_cast<short>(length));
}

void SqlDataset::DescribeOutput() {
    const FbClient& client = database_.Client();
    ISC_STATUS_ARRAY status = {};
    // The first describe uses one slot to learn the column count. With five columns sqld is 5,
    // above sqln 1, so the descriptor is rebuilt with five slots and described again.
    XSQLDA* output = Descriptor(output_, 1);
    client.isc_dsql_describe(status, &handle_, SQLDA_VERSION1, output);
    CheckStatus(client, status);
    if (output->sqld > output->sqln) {
        output = Descriptor(output_, output->sqld);
        client.isc_dsql_describe(status, &handle_, SQLDA_VERSION1, output);
        CheckStatus(client, status);
    }
    values_.assign(output->sqld, {});
    nullFlags_.assign(output->sqld, 0);
    for (short i = 0; i < output->sqld; ++i) {
        XSQLVAR& column = output->sqlvar[i];
        // A varying text carries its 2-byte length in front.
        const size_t bytes = static_cast<size_t>(column.sqllen) + 2;
        values_[i].assign((bytes + sizeof(std::int64_t) - 1) / sizeof(std::int64_t), 0);
        column.sqldata = reinterpret_cast<ISC_SCHAR*>(values_[i].data());
        // Each column gets its own null indicator. The library writes a negative value there for
        // NULL.
        column.sqlind = &nullFlags_[i];
    }
}

void SqlDataset::Open() {
    if (cursorOpen_) Close();
    Prepare();
    // A statement that is not a query is refused before it is executed.
    if (statementType_ != isc_info_sql_stmt_select &&
        statementType_ != isc_info_sql_stmt_select_for_upd)
        throw Error("The statement is not a query");
    DescribeOutput();
    ISC_STATUS_ARRAY status = {};
    database_.Client().isc_dsql_execute2(status, transaction_.Handle(), &handle_, SQLDA_VERSION1,
                                         nullptr, nullptr);
    CheckStatus(database_.Client(), status);
    cursorOpen_ = true;
    // The first row is fetched at once, so eof_ already tells whether the result has any rows.
    Fetch();
}

void SqlDataset::Fetch() {
    ISC_STATUS_ARRAY status = {};
    const ISC_STATUS result = database_.Client().isc_dsql_fetch(
        status, &handle_, SQLDA_VERSION1, reinterpret_cast<XSQLDA*>(output_.data()));
    // 100 is the end of the rows; a failure also leaves no current row.
    eof_ = result != 0;
    // eof_ is true both at the end of the rows and on failure. Only a failure is raised.
    if (result != 100) CheckStatus(database_.Client(), status);
}

void SqlDataset::Next() {
    if (!cursorOpen_) throw Error("The query is not open");
    // At the end of the rows, Next does nothing.
    if (!eof_) Fetch();
}

void SqlDataset::Close() {
    if (!cursorOpen_) return;
    cursorOpen_ = false;
    eof_ = true;
    ISC_STATUS_ARRAY status = {};
    // DSQL_close ends the cursor but keeps the prepared statement.
    database_.Client().isc_dsql_free_statement(status, &handle_, DSQL_close);
    CheckStatus(database_.Client(), status);
}

// No statement type is checked and no output descriptor is passed, so any statement runs here.
void SqlDataset::ExecSQL() {
    if (cursorOpen_) Close();
    Prepare();
    ISC_STATUS_ARRAY status = {};
    database_.Client().isc_dsql_execute2(status, transaction_.Handle(), &handle_, SQLDA_VERSION1,
                                         nullptr, nullptr);
    CheckStatus(database_.Client(), status);
}

const XSQLVAR& SqlDataset::Column(const std::string& name) const {
    const XSQLDA* output = reinterpret_cast<const XSQLDA*>(output_.data());
    if (output) {
        for (short i = 0; i < output->sqld; ++i) {
            const XSQLVAR& column = output->sqlvar[i];
            // The first column whose alias matches wins.
            if (SameName(column.aliasname, column.aliasname_length, name)) return column;
        }
    }
    throw Error("Field \"" + name + "\" not found");
}

std::int64_t SqlDataset::FieldAsInteger(const std::string& name) const {
    const XSQLVAR& column = Column(name);
    // The low bit of sqltype marks a nullable column. A NULL value, or no current row, reads as 0.
    if (eof_ || ((column.sqltype & 1) && *column.sqlind < 0)) return 0;
    std::int64_t value = 0;
    switch (column.sqltype & ~1) {
    case SQL_SHORT: value = Read<ISC_SHORT>(column); break;
    case SQL_LONG: value = Read<ISC_LONG>(column); break;
    case SQL_INT64: value = Read<ISC_INT64>(column); break;
    // Floating values are truncated toward zero and not scaled: 2.9 gives 2, and -2.9 gives -2.
    case SQL_FLOAT: return static_cast<std::int64_t>(std::trunc(Read<float>(column)));
    case SQL_DOUBLE: return static_cast<std::int64_t>(std::trunc(Read<double>(column)));
    default: throw Error("Field \"" + name + "\" is not a number");
    }
    // A scaled number keeps its whole part.
    for (short scale = column.sqlscale; scale < 0; ++scale) value /= 10;
    return value;
}

void SqlDataset::FreeHandle() {
    // The cursor is marked closed even when there is no handle. The handle is cleared before the
    // status check, so a failed drop leaves nothing to free again.
    cursorOpen_ = false;
    eof_ = true;
    if (!handle_) return;
    ISC_STATUS_ARRAY status = {};
    database_.Client().isc_dsql_free_statement(status, &handle_, DSQL_drop);
    handle_ = 0;
    CheckStatus(database_.Client(), status);
}

}  // namespace kalvetor
