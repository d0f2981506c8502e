/*
 * Builds the whole page as one string: session_page_html fills a fixed HTML and CSS frame with
 * four figures, each wrapped by figure(), while the title and the labels pass through escaped().
 * session_page_texts looks the labels up at the call, so a page built after a language switch gets
 * the new ones. No state is kept between calls and nothing is written to disk here.
 */
#include "pipeline/session_page.h"

#include <cmath>
#include <cstdio>

#include "l10n/localization.h"
#include "log/utf8.h"

namespace kestrova::pipeline {
namespace {

// The labels are ours, but a translation may hold any character: each is written as text.
std::string escaped(std::wstring_view text) {
    std::string out;
    // Going byte by byte is right for UTF-8: the replaced characters are ASCII, and no byte of a
    // multi-byte character has an ASCII value.
    for (const char c : to_utf8(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Only the label is escaped. The id and the value go in as they are, so a caller must pass text
// without markup, as the digits, the dash and the percentage below are.
std::string figure(std::string_view id, const std::string& value, const std::wstring& label) {
    return "<div class=\"figure\"><div class=\"value\" id=\"" + std::string(id) + "\">" + value +
           "</div><div class=\"label\">" + escaped(label) + "</div></div>\n";
}

} // namespace

SessionPageTexts session_page_texts() {
    return {language_code(current_language()), tr(key::session_page_title),
            tr(key::session_page_battles),     tr(key::session_page_wins),
            tr(key::session_page_win_rate),    tr(key::session_page_avg_damage)};
}

std::string session_page_html(const std::optional<core_session>& figures, const SessionPageTexts& texts) {
    // Missing figures become a zeroed session, so they take the same path as a session of 0
    // battles.
    const core_session s = figures.value_or(core_session{});
    const std::string dash = "\xE2\x80\x93";
    std::string rate = dash;
    std::string damage = dash;
    if (s.battles > 0) {
        char text[32];
        // A win_percent of 66.66 gives "66.7 %"; the doubled sign prints one percent sign.
        std::snprintf(text, sizeof text, "%.1f %%", s.win_percent);
        rate = text;
        // Rounds to the nearest whole number, halves away from zero: 1333.5 shows as 1334.
        damage = std::to_string(std::llround(s.avg_damage));
    }
    std::string page =
        "<!DOCTYPE html>\n<html lang=\"" + std::string(texts.language) +
        "\">\n<head>\n<meta charset=\"utf-8\">\n"
        // a local file that asks for nothing: no script, no request
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">\n"
        "<meta http-equiv=\"refresh\" content=\"" +
        std::to_string(session_page_reload_seconds) + "\">\n<title>" + escaped(texts.title) +
        "</title>\n<style>\n"
        "html, body { background: transparent; margin: 0; }\n"
        "body { font-family: \"Segoe UI\", system-ui, sans-serif; color: #fff; padding: 8px; }\n"
        // an outline keeps the white figures readable over any game picture
        ".figures { display: flex; gap: 28px; text-shadow: 0 0 3px #000, 0 0 3px #000, "
        "2px 2px 2px #000; }\n"
        ".figure { text-align: center; }\n"
        ".value { font-size: 56px; font-weight: 700; line-height: 1.05; }\n"
        ".label { font-size: 20px; font-weight: 600; }\n"
        "</style>\n</head>\n<body data-battles=\"" +
        std::to_string(s.battles) + "\" data-wins=\"" + std::to_string(s.wins) +
        "\">\n<div class=\"figures\">\n";
    page += figure("battles", std::to_string(s.battles), texts.battles);
    page += figure("wins", std::to_string(s.wins), texts.wins);
    page += figure("win-rate", rate, texts.win_rate);
    page += figure("avg-damage", damage, texts.avg_damage);
    page += "</div>\n</body>\n</html>\n";
    return page;
}

} // namespace kestrova::pipeline
