#include "log/log_tone.h"

#include <algorithm>
#include <array>

namespace kestrova {

namespace {

// The words are the system's own, in the languages its messages are written in.
constexpr std::array<std::wstring_view, 7> error_words = {
    L"\u274C", L"Не удалось", L"ошиб", L"не найден", L"failed", L"error", L"Ошибка",
};
constexpr std::array<std::wstring_view, 2> warning_words = {L"\u26A0", L"Предупрежд"};
constexpr std::array<std::wstring_view, 6> success_words = {
    L"\u2705", L"Готов", L"Найден", L"Найдена", L"Успешно", L"успешно",
};

template <std::size_t N>
bool contains_any(std::wstring_view text, const std::array<std::wstring_view, N>& words) noexcept {
    for (const std::wstring_view word : words) {
        if (text.find(word) != std::wstring_view::npos) {
            return true;
        }
    }
    return false;
}

} // namespace

LogTone tone_of(std::wstring_view text) noexcept {
    // a message that opens with a mark says its tone itself, whatever words follow ("... or another
    // error" in a warning)
    const std::size_t first = text.find_first_not_of(L' ');
    if (first != std::wstring_view::npos) {
        switch (text[first]) {
        case L'\u274C':
            return LogTone::error;
        case L'\u26A0':
            return LogTone::warning;
        case L'\u2705':
            return LogTone::success;
        default:
            break;
        }
    }
    if (contains_any(text, error_words)) {
        return LogTone::error;
    }
    if (contains_any(text, warning_words)) {
        return LogTone::warning;
    }
    if (contains_any(text, success_words)) {
        return LogTone::success;
    }
    return LogTone::neutral;
}

std::uint16_t tone_attributes(LogTone tone, std::uint16_t current) noexcept {
    // The low four bits must be cleared first: 0x17 in the error tone becomes 0x10 | 0x0C = 0x1C,
    // while OR-ing straight into 0x17 would give 0x1F.
    const auto background = static_cast<std::uint16_t>(current & 0xF0);
    switch (tone) {
    case LogTone::error:
        return background | 0x0C;
    case LogTone::warning:
        return background | 0x0E;
    case LogTone::success:
        return background | 0x0A;
    case LogTone::neutral:
        break;
    }
    return current;
}

std::wstring console_glyphs(std::wstring_view text) {
    struct Mark {
        wchar_t glyph;
        std::wstring_view shown;
    };
    constexpr std::array<Mark, 3> marks{{{L'\u274C', L"[x]"}, {L'\u26A0', L"[!]"}, {L'\u2705', L"[ok]"}}};
    std::wstring shown;
    shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto mark = std::ranges::find(marks, text[i], &Mark::glyph);
        if (mark == marks.end()) {
            shown.push_back(text[i]);
            continue;
        }
        shown.append(mark->shown);
        // U+26A0 is often followed by the emoji presentation selector, which draws nothing useful
        if (i + 1 < text.size() && text[i + 1] == L'\uFE0F') {
            ++i;
        }
    }
    return shown;
}

} // namespace kestrova
