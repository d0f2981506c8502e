/*
 * Formats the progress of the statistics fetch and writes it to standard error, one line per
 * event. The observer's callbacks hand their arguments to the line builders and the result to
 * show. Both builders start from the same batch and attempt prefix, so the lines of one attempt
 * can be matched.
 */
#include "progress.h"

#include <cstdio>

#include "text_output.h"

namespace kestrova::tools {
namespace {

std::string where(const core::FetchStep& step) {
    return "kestrova-export: batch " + std::to_string(step.batch) + "/" + std::to_string(step.batches) +
           ", attempt " + std::to_string(step.attempt) + "/" + std::to_string(step.attempts);
}

void show(const std::string& line) {
    static_cast<void>(write_text(stderr, line + "\n")); // progress that cannot be shown is no failure
}

} // namespace

std::string sending_line(const core::FetchStep& step) {
    return where(step) + ": waiting for the service (" + std::to_string(step.accounts) +
           (step.accounts == 1 ? " account)" : " accounts)");
}

std::string failed_line(const core::FetchStep& step, std::string_view reason,
                        std::optional<std::chrono::milliseconds> pause) {
    std::string line = where(step) + " failed: " + std::string(reason);
    // An empty pause means that no further attempt follows, so the line ends the story instead of
    // announcing a wait.
    if (!pause) {
        return line + "; giving up";
    }
    char seconds[32];
    // Milliseconds become seconds with one decimal: a pause of 1500 gives "1.5".
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(pause->count()) / 1000.0);
    return line + "; next attempt in " + seconds + " s";
}

void ProgressOnStderr::sending(const core::FetchStep& step) {
    show(sending_line(step));
}

void ProgressOnStderr::failed(const core::FetchStep& step, std::string_view reason,
                              std::optional<std::chrono::milliseconds> pause) {
    show(failed_line(step, reason, pause));
}

} // namespace kestrova::tools
