// SPDX-License-Identifier: MIT
// One Services Manager client of a fixed kind: attach, start one action, read
// its output line by line to the end, detach.
#pragma once

#include <ibase.h>

#include <string>
#include <vector>

#include "Credentials.h"
#include "ParameterBuffer.h"

namespace kalvetor {

class FbClient;

enum class ServiceKind { Backup, Restore, Validation };

class ServiceComponent {
public:
    ServiceComponent(ServiceKind kind, const FbClient& client, const Credentials& credentials);
    ~ServiceComponent();  // detaches quietly
    ServiceComponent(const ServiceComponent&) = delete;
    ServiceComponent& operator=(const ServiceComponent&) = delete;

    // Inputs of a run; kept between runs.
    std::string ServerName;
    std::vector<std::string> DatabaseName;  // one entry; a list for the restore kind
    std::vector<std::string> BackupFile;    // backup and restore kinds

    bool Active() const;
    // True attaches to "<ServerName>:service_mgr", false detaches; the value it
    // already has does nothing.
    void SetActive(bool active);

    void StartAction();
    std::string ReadOutputLine();
    bool OutputEnded() const { return outputEnded_; }

    // The kind's action request; sets OutputEnded to false.
    ParameterBuffer BuildRequest();

private:
    void Attach();
    void Detach();
    [[noreturn]] void DropHandleAndThrow(const ISC_STATUS* status);

    ServiceKind kind_;
    const FbClient& client_;
    const Credentials& credentials_;
    isc_svc_handle handle_ = 0;
    bool outputEnded_ = false;
    std::vector<char> receiveBuffer_;      // 32000 bytes, made at the first read
    std::vector<std::uint8_t> attachBuffer_;  // made at the first attach
};

}  // namespace kalvetor
