// SPDX-License-Identifier: MIT
// One statement of the SQL connection, run in the connection's transaction:
// a query opened and read row by row, or a statement executed.
#pragma once

#include <ibase.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kalvetor {

class SqlConnection;
class SqlTransaction;

class SqlDataset {
public:
    SqlDataset(SqlConnection& database, SqlTransaction& transaction);
    ~SqlDataset();  // releases the statement quietly
    SqlDataset(const SqlDataset&) = delete;
    SqlDataset& operator=(const SqlDataset&) = delete;

    // Sent as it is: the text is never scanned for parameters, so variable
    // references such as ":stmt" reach the server untouched.
    std::string SQL;

    // Prepares SQL, which must be a query, executes it and fetches the first
    // row. Starts the transaction when it is not running.
    void Open();
    bool Active() const { return cursorOpen_; }
    // True when no row is current: the query gave none, or the last was passed.
    bool Eof() const { return eof_; }
    void Next();
    // Closes the cursor (DSQL_close); the transaction stays open.
    void Close();

    // Prepares and executes SQL with no input values; opens no cursor.
    void ExecSQL();

    // The value of the current row's column with this alias (any letter
    // case) as an integer; a null value or no current row gives 0.
    std::int64_t FieldAsInteger(const std::string& name) const;

    // isc_info_sql_stmt_type of the prepared statement.

    // DSQL_drop; the handle is gone afterwards whatever the server said.
    void FreeHandle();

private:
    void Prepare();
    void DescribeOutput();
    void Fetch();
    const XSQLVAR& Column(const std::string& name) const;

    SqlConnection& database_;
    SqlTransaction& transaction_;
    isc_stmt_handle handle_ = 0;
    int statementType_ = 0;
    bool cursorOpen_ = false;
    bool eof_ = true;
    // The output descriptor and the buffers its columns point into; 8-byte
    // units keep every value aligned.
    std::vector<std::int64_t> output_;
    std::vector<std::vector<std::int64_t>> values_;
    std::vector<short> nullFlags_;
};

}  // namespace kalvetor
