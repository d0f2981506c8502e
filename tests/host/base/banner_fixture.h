#pragma once

// A small banner in the shape of the start-up banner: five lettered rows (letters four, three,
// three and three columns wide, one blank column between them), two blank rows, CR LF endings.

#include <array>
#include <string>

namespace kestrova::test {

inline const std::array<std::wstring, 5> banner_rows = {
    L"█  █ ███ ███ ███", L"█ █  █   █    █ ", L"██   ███ ███  █ ", L"█ █  █     █  █ ", L"█  █ ███ ███  █ ",
};

inline std::wstring banner_text() {
    std::wstring text;
    for (const std::wstring& row : banner_rows) {
        text += row + L"\r\n";
    }
    text += std::wstring(banner_rows[0].size(), L' ') + L"\r\n";
    text += std::wstring(banner_rows[0].size(), L' ') + L"\r\n";
    return text;
}

} // namespace kestrova::test
