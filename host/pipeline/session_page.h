#pragma once

// session.html: the session's figures in large type on a transparent page that reloads itself, for
// streaming software to show as a browser source. The page text is a pure function of the figures
// and the labels.

#include <optional>
#include <string>
#include <string_view>

#include <kestrova/core.h>

namespace kestrova::pipeline {

struct SessionPageTexts {
    std::string_view language; // "en", "ru", "uk": the page's lang
    std::wstring title;
    std::wstring battles;
    std::wstring wins;
    std::wstring win_rate;
    std::wstring avg_damage;
};

// The labels in the host's current language.
SessionPageTexts session_page_texts();

inline constexpr int session_page_reload_seconds = 5;

// The whole page as UTF-8. Without figures (the session's first battle is not settled yet) it shows
// 0 battles and 0 wins, and a dash for the rates.
std::string session_page_html(const std::optional<core_session>& figures, const SessionPageTexts& texts);

} // namespace kestrova::pipeline
