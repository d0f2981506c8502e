#pragma once

// Waits for a condition another thread makes true, looking every `step` for at most `limit`.

#include <chrono>
#include <thread>

namespace kestrova::test {

template <typename Condition>
bool eventually(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5),
                std::chrono::milliseconds step = std::chrono::milliseconds(20)) {
    for (auto waited = std::chrono::milliseconds(0); waited < limit; waited += step) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(step);
    }
    return condition();
}

} // namespace kestrova::test
