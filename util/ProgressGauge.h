// SPDX-License-Identifier: MIT
// What the safety copy needs of a percentage gauge.
#pragma once

namespace kalvetor {

class ProgressGauge {
public:
    virtual ~ProgressGauge() = default;
    virtual void SetMinValue(int value) = 0;
    virtual void SetMaxValue(int value) = 0;
    // Clamped to the range by the gauge itself.
    virtual void SetProgress(int value) = 0;
    // Draws a pending change now instead of leaving it to the event loop.
    virtual void RepaintNow() = 0;
};

}  // namespace kalvetor
