#pragma once

#include <string>

#include "stats/statistics.h"

namespace kestrova::tools {

// The lines a user of the command line sees while the statistics are fetched.
std::string sending_line(const core::FetchStep& step);
std::string failed_line(const core::FetchStep& step, std::string_view reason,
                        std::optional<std::chrono::milliseconds> pause);

// Writes those lines to standard error as they happen.
class ProgressOnStderr final : public core::FetchObserver {
public:
    void sending(const core::FetchStep& step) override;
    void failed(const core::FetchStep& step, std::string_view reason,
                std::optional<std::chrono::milliseconds> pause) override;
};

} // namespace kestrova::tools
