#pragma once

// F1's capture runs on a thread of its own: an export can take a minute and a half while the
// service is slow or down, and the hotkey loop must go on answering F2 to F4 and Ctrl with minus
// or plus meanwhile.

#include <atomic>
#include <functional>
#include <thread>

#include "pipeline/pipeline_context.h"

namespace kestrova {

class CaptureWorker {
public:
    // `capture` is what one press runs; the product passes capture_players.
    using Capture = std::function<void(const PipelineContext&)>;
    CaptureWorker(PipelineContext context, Capture capture);
    CaptureWorker(const CaptureWorker&) = delete;
    CaptureWorker& operator=(const CaptureWorker&) = delete;
    // Waits for a capture still running.
    ~CaptureWorker();

    // Starts a capture on the worker thread and returns at once; while one runs, says "Already
    // fetching players..." and starts nothing. False in that case.
    bool press();
    [[nodiscard]] bool busy() const noexcept { return busy_.load(); }

private:
    PipelineContext context_;
    Capture capture_;
    std::atomic<bool> busy_{false};
    std::thread thread_;
};

} // namespace kestrova
