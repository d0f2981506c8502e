#include "arguments.h"

#include "entry_points/native_path.h"

namespace kestrova::tools {
namespace {

bool is_ascii(std::u16string_view arg, std::string_view text) {
    return arg.size() == text.size() &&
           std::equal(text.begin(), text.end(), arg.begin(), [](char a, char16_t b) {
               return static_cast<char16_t>(static_cast<unsigned char>(a)) == b;
           });
}

std::string ascii_or_placeholder(std::u16string_view arg) {
    std::string out;
    for (const char16_t c : arg) {
        out += c >= 0x20 && c < 0x7f ? static_cast<char>(c) : '?';
    }
    return out;
}

} // namespace

std::expected<ExportArguments, std::string> parse_arguments(const std::vector<std::u16string>& args) {
    ExportArguments parsed;
    std::vector<std::u16string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::u16string& arg = args[i];
        if (is_ascii(arg, "--help") || is_ascii(arg, "-h")) {
            parsed.help = true;
            return parsed;
        }
        if (is_ascii(arg, "--quiet") || is_ascii(arg, "-q")) {
            parsed.quiet = true;
        } else if (is_ascii(arg, "--publisher")) {
            if (i + 1 == args.size()) {
                return std::unexpected("--publisher needs a value: wg or lesta");
            }
            const std::u16string& value = args[++i];
            if (is_ascii(value, "wg")) {
                parsed.publisher = 0;
            } else if (is_ascii(value, "lesta")) {
                parsed.publisher = 1;
            } else {
                return std::unexpected("unknown publisher '" + ascii_or_placeholder(value) +
                                       "': use wg or lesta");
            }
        } else if (is_ascii(arg, "--")) {
            positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                              args.end());
            break;
        } else if (arg.size() > 1 && arg[0] == u'-') {
            return std::unexpected("unknown option '" + ascii_or_placeholder(arg) + "'");
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.size() != 2) {
        return std::unexpected("expected RECORDING and PLAYERS_JSON (see --help)");
    }
    parsed.recording = std::move(positional[0]);
    parsed.players = std::move(positional[1]);
    return parsed;
}

std::expected<std::u16string, std::string> utf16_from_wtf8(std::string_view bytes) {
    std::u16string out;
    std::size_t i = 0;
    const auto at = [&](std::size_t k) {
        return static_cast<unsigned char>(bytes[k]);
    };
    while (i < bytes.size()) {
        const unsigned char lead = at(i);
        std::size_t length = lead < 0x80             ? 1
                             : (lead & 0xE0) == 0xC0 ? 2
                             : (lead & 0xF0) == 0xE0 ? 3
                             : (lead & 0xF8) == 0xF0 ? 4
                                                     : 0;
        if (length == 0 || i + length > bytes.size()) {
            return std::unexpected("an argument is not UTF-8");
        }
        char32_t cp = length == 1 ? lead : lead & (0xFF >> (length + 1));
        for (std::size_t k = 1; k < length; ++k) {
            if ((at(i + k) & 0xC0) != 0x80) {
                return std::unexpected("an argument is not UTF-8");
            }
            cp = (cp << 6) | (at(i + k) & 0x3F);
        }
        constexpr char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < minimum[length] || cp > 0x10FFFF) {
            return std::unexpected("an argument is not UTF-8");
        }
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += length;
    }
    return out;
}

std::string utf8_for_display(std::u16string_view text) {
    std::u16string shown(text);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const bool high = shown[i] >= 0xD800 && shown[i] <= 0xDBFF;
        if (high && i + 1 < shown.size() && shown[i + 1] >= 0xDC00 && shown[i + 1] <= 0xDFFF) {
            ++i;
        } else if (shown[i] >= 0xD800 && shown[i] <= 0xDFFF) {
            shown[i] = 0xFFFD; // unpaired: shown as the replacement character
        }
    }
    // with every surrogate paired, the WTF-8 form is plain UTF-8
    return core::wtf8_from_utf16(shown);
}

} // namespace kestrova::tools
