/*
 * Turns the words of a command line into an Arguments value, or into nothing at the first word it
 * cannot use. Options that are not given keep the defaults of Arguments, and the two name
 * functions then derive the recording's folder and file names from the client and nickname.
 */
#include "arguments.h"

#include <cwchar>

namespace kestrova::fake_game {
namespace {

std::optional<double> seconds(const std::wstring& text) {
    wchar_t* end = nullptr;
    const double value = std::wcstod(text.c_str(), &end);
    // The end pointer must reach the end of the text, which refuses "5s". The negated comparison
    // also catches NaN, for which value < 0 would be false. 3600 itself is accepted.
    if (text.empty() || end != text.c_str() + text.size() || !(value >= 0) || value > 3600) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::uint64_t> byte_count(const std::wstring& text) {
    // Eighteen digits stay below the 64-bit limit of about 1.8e19, so stoull cannot throw for
    // range; the digit check keeps out the signs and blanks it would take.
    if (text.empty() || text.find_first_not_of(L"0123456789") != std::wstring::npos || text.size() > 18) {
        return std::nullopt;
    }
    return std::stoull(text);
}

} // namespace

std::optional<Arguments> parse_arguments(std::span<const std::wstring> words) {
    Arguments arguments;
    // Words go in pairs, and a value is taken as it stands even if it looks like an option. A
    // repeated option overwrites the earlier value.
    for (std::size_t i = 0; i < words.size(); i += 2) {
        if (i + 1 >= words.size()) {
            return std::nullopt;
        }
        const std::wstring& option = words[i];
        const std::wstring& value = words[i + 1];
        if (option == L"--replays-folder") {
            arguments.replays_folder = value;
        } else if (option == L"--nick") {
            arguments.nick = value;
        } else if (option == L"--recording") {
            arguments.recording = value;
        } else if (option == L"--client") {
            if (value == L"wotb") {
                arguments.client = Client::wotb;
            } else if (value == L"tanksblitz") {
                arguments.client = Client::tanksblitz;
            } else {
                return std::nullopt;
            }
        } else if (option == L"--write-seconds" || option == L"--hold-seconds" ||
                   option == L"--gap-seconds") {
            const auto parsed = seconds(value);
            if (!parsed) {
                return std::nullopt;
            }
            (option == L"--write-seconds"  ? arguments.write_seconds
             : option == L"--hold-seconds" ? arguments.hold_seconds
                                           : arguments.gap_seconds) = *parsed;
        } else if (option == L"--stop-after-bytes") {
            arguments.stop_after_bytes = byte_count(value);
            // An empty stop_after_bytes is also what an absent option leaves, so a bad value has
            // to be refused here.
            if (!arguments.stop_after_bytes) {
                return std::nullopt;
            }
        } else {
            return std::nullopt;
        }
    }
    // Checked after the loop because options come in any order; an empty value counts as missing.
    if (arguments.replays_folder.empty() || arguments.nick.empty() || arguments.recording.empty()) {
        return std::nullopt;
    }
    return arguments;
}

std::wstring recording_folder_name(const Arguments& arguments) {
    return L"recording_" + arguments.nick +
           (arguments.client == Client::wotb ? L".wotbreplay" : L".tbreplay");
}

std::wstring live_file_name(Client client) {
    return client == Client::wotb ? L"data.wotreplay" : L"data.replay";
}

} // namespace kestrova::fake_game
