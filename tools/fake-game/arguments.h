#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kestrova::fake_game {

enum class Client { wotb, tanksblitz };

struct Arguments {
    std::wstring replays_folder;
    std::wstring nick;
    std::wstring recording;
    Client client = Client::wotb;
    double write_seconds = 3;
    double hold_seconds = 5;
    // the live file goes away for this long after its first bytes, then comes back (0: never)
    double gap_seconds = 0;
    std::optional<std::uint64_t> stop_after_bytes;
};

// The command line without the program name; nothing when it is not usable (unknown or
// repeated-without-value options, a missing required option, a negative or non-numeric number).
std::optional<Arguments> parse_arguments(std::span<const std::wstring> words);

// "recording_NICK.wotbreplay\data.wotreplay" or "recording_NICK.tbreplay\data.replay".
std::wstring recording_folder_name(const Arguments& arguments);
std::wstring live_file_name(Client client);

} // namespace kestrova::fake_game
