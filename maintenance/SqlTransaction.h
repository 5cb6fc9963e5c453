// SPDX-License-Identifier: MIT
// The transaction of the SQL connection: read committed, record versions, no
// waiting, read-write. Started by the first statement that needs it.
#pragma once

#include <ibase.h>

#include <vector>

#include "ParameterBuffer.h"

namespace kalvetor {

class SqlConnection;
class SqlDataset;

class SqlTransaction {
public:
    explicit SqlTransaction(SqlConnection& database);
    ~SqlTransaction();  // rolls an open transaction back quietly
    SqlTransaction(const SqlTransaction&) = delete;
    SqlTransaction& operator=(const SqlTransaction&) = delete;

    // 03 0F 11 07: no access item, so the API's default, read and write.
    static ParameterBuffer BuildParameterBuffer();

    bool Active() const { return handle_ != 0; }
    // isc_start_multiple with one entry: the connection and the buffer.
    void Start();
    void StartIfNeeded() {
        if (!Active()) Start();
    }
    // The statements of the datasets are released (DSQL_drop) before the
    // transaction ends. A failed commit leaves the transaction open.
    void Commit();
    // Counts as ended whether the server agrees or not.
    void Rollback();
    void RollbackQuietly() noexcept;

    // Datasets register themselves so that their statements go first.
    void AddDataset(SqlDataset* dataset);
    void RemoveDataset(SqlDataset* dataset);

    isc_tr_handle* Handle() { return &handle_; }

private:
    void ReleaseStatements();

    SqlConnection& database_;
    std::vector<SqlDataset*> datasets_;
    isc_tr_handle handle_ = 0;
};

}  // namespace kalvetor
