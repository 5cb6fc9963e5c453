// SPDX-License-Identifier: MIT
// What the copy tests share: a gauge that records every call, an event that
// records each pass of event processing, and small file helpers.
#pragma once

#include <sys/stat.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "ProgressGauge.h"
#include "TestServer.h"

namespace kalvetor::testing {

using Log = std::vector<std::string>;

// Writes each call into the shared log; onProgress runs after a progress is
// recorded, while the copy is between two blocks.
class RecordingGauge : public ProgressGauge {
public:
    explicit RecordingGauge(Log& log) : log_(log) {}
    void SetMinValue(int value) override { log_.push_back("min " + std::to_string(value)); }
    void SetMaxValue(int value) override { log_.push_back("max " + std::to_string(value)); }
    void SetProgress(int value) override {
        log_.push_back("progress " + std::to_string(value));
        progress.push_back(value);
        if (onProgress) onProgress(value);
    }
    void RepaintNow() override { log_.push_back("repaint"); }

    std::vector<int> progress;
    std::function<void(int)> onProgress;

private:
    Log& log_;
};

// The system's own words for an error number, in the language the copy uses.
inline std::string Message(int error) { return std::strerror(error); }

inline std::int64_t FileSize(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_size : -1;
}

// A posted event that logs "events <size of the watched file>" when it is
// delivered and posts itself anew. Qt delivers an event posted during event
// processing only at the next processing, so the log holds one entry for
// every time the copy processes pending events.
class EventRecorder : public QObject {
public:
    EventRecorder(Log& log, std::string watched) : log_(log), watched_(std::move(watched)) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    int deliveries = 0;

protected:
    bool event(QEvent* e) override {
        if (e->type() != QEvent::User) return QObject::event(e);
        ++deliveries;
        log_.push_back("events " + std::to_string(FileSize(watched_)));
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
        return true;
    }

private:
    Log& log_;
    std::string watched_;
};

inline std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& b : bytes) b = static_cast<char>(generator() & 0xff);
    return bytes;
}

inline void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace kalvetor::testing
