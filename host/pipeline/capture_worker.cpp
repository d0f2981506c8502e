#include "pipeline/capture_worker.h"

#include "l10n/localization.h"
#include "log/host_log.h"

namespace kestrova {

CaptureWorker::CaptureWorker(PipelineContext context, Capture capture)
    : context_(std::move(context)), capture_(std::move(capture)) {}

CaptureWorker::~CaptureWorker() {
    if (thread_.joinable()) {
        thread_.join();
    }
}

bool CaptureWorker::press() {
    if (busy_.exchange(true)) {
        log_message(tr(key::already_fetching));
        return false;
    }
    // the previous capture has ended (it cleared busy_ last): only its thread object is left
    if (thread_.joinable()) {
        thread_.join();
    }
    thread_ = std::thread([this] {
        capture_(context_);
        busy_.store(false);
    });
    return true;
}

} // namespace kestrova
