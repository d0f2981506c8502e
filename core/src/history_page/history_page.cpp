/*
 * Turns one publisher's battles into a self-contained HTML page. write_history_page drives the
 * work: it opens the history for reading, fetches the page rows and the stored battles, and
 * derives a summary from the former and the win chance reliability from the latter.
 * history_page_data serialises both to escaped JSON, history_page_html puts that text between the
 * inlined style and scripts, and the result is written at the end. The first step that fails ends
 * the run with a PageError.
 */
#include "history_page/history_page.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "config/publishers.h"
#include "history_page/history_rows.h"
#include "history_page/page_assets.h"
#include "tank_db/builtin_tanks.h"
#include "tank_db/tank_database.h"
#include "text/whole_file.h"
#include "win_chance/win_chance.h"

namespace kestrova::core {
namespace {

using nlohmann::json;

json optional_text(const std::optional<std::string>& text) {
    return text ? json(*text) : json(nullptr);
}

// Sums and counts go out undivided, so a tally without battles needs no guard against division by
// zero here.
json tally_json(const Tally& tally) {
    return {{"battles", tally.battles},
            {"with_outcome", tally.with_outcome},
            {"wins", tally.wins},
            {"with_damage", tally.with_damage},
            {"damage", tally.damage}};
}

// `tally_json` with the members of `extra` in front
json with_tally(json extra, const Tally& tally) {
    // update overwrites members of the same name, so extra must not use a key of the tally, such
    // as "battles" or "damage".
    extra.update(tally_json(tally));
    return extra;
}

// Text that may stand between <script> and </script>: the escapes keep their meaning in JSON, and
// no sequence of the data can close the element or open a comment. Outside strings JSON has none
// of these characters, so each one met is inside a string.
std::string escaped_for_script(const std::string& text) {
    std::string out;
    // A sixteenth more room is a guess at the escapes' cost (1600 bytes reserve 1700); the string
    // still grows if there are more.
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '<') {
            out += "\\u003c";
        } else if (c == '>') {
            out += "\\u003e";
        } else if (c == '&') {
            out += "\\u0026";
        } else if (c == '\xE2' && i + 2 < text.size() && text[i + 1] == '\x80' &&
                   (text[i + 2] == '\xA8' || text[i + 2] == '\xA9')) {
            // The dump leaves non-ASCII text as raw UTF-8, so U+2028 and U+2029 arrive as the
            // bytes E2 80 A8 and E2 80 A9. Adding 2 here and 1 in the loop header skips the whole
            // character: a match at 10 goes on at 13. Other characters that begin with E2 are
            // copied byte by byte.
            out += text[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

TankNamer tank_namer(Publisher publisher) {
    // the built-in list, unless the loaded database (the host's, once it started) knows better
    auto builtin = std::make_shared<std::unordered_map<std::uint32_t, std::string>>();
    for (const BuiltinTank& tank : builtin_tanks(publisher_info(publisher).tank_list)) {
        (*builtin)[tank.id] = tank.short_name;
    }
    // The lambda shares ownership of the map, so the names live on after this function returns and
    // copies of the TankNamer do not copy the map.
    return [publisher, builtin](std::uint32_t id) -> std::string {
        // lookup_tank takes 16 bits. Without this test the cast would cut a larger id down, 65537
        // to 1, and could return another tank's name.
        if (id <= 0xFFFF) {
            if (auto found = lookup_tank(publisher, static_cast<std::uint16_t>(id))) {
                return found->short_name;
            }
        }
        const auto it = builtin->find(id);
        // The empty string tells history_page_data to show the id instead.
        return it != builtin->end() ? it->second : std::string();
    };
}

} // namespace

std::string history_page_data(const HistorySummary& summary, const Reliability& reliability,
                              Publisher publisher, const TankNamer& tank_name) {
    json days = json::array();
    for (const DayFigures& day : summary.days) {
        days.push_back(with_tally({{"day", day.day}}, day.tally));
    }
    json recent = json::array();
    for (const RecentFigures& figures : summary.recent) {
        recent.push_back(with_tally({{"window", figures.window}}, figures.tally));
    }
    json damage = json::array();
    for (const DamagePoint& point : summary.damage) {
        damage.push_back({{"battle", point.battle},
                          {"at", point.captured_at},
                          {"damage", point.damage},
                          {"average", point.moving_average ? json(*point.moving_average) : json(nullptr)}});
    }
    json tanks = json::array();
    for (const TankFigures& tank : summary.tanks) {
        // An unset TankNamer is allowed, since calling an empty std::function would throw. Without
        // a name, tank 1234 is listed as "#1234".
        std::string name = tank_name ? tank_name(tank.tank_id) : std::string();
        if (name.empty()) {
            name = "#" + std::to_string(tank.tank_id);
        }
        tanks.push_back(with_tally({{"tank_id", tank.tank_id}, {"name", std::move(name)}}, tank.tally));
    }
    json players = json::array();
    for (const MetPlayer& player : summary.players) {
        players.push_back({{"account_id", player.account_id},
                           {"nickname", optional_text(player.nickname)},
                           {"clan", optional_text(player.clan_tag)},
                           {"with", tally_json(player.with)},
                           {"against", tally_json(player.against)}});
    }
    json sessions = json::array();
    for (const PageSession& session : summary.sessions) {
        sessions.push_back(with_tally({{"start", session.start}}, session.tally));
    }
    json bins = json::array();
    // A bin's limits come from its position alone, so index 3 is written as 30 to 40; the bins
    // must stay in rising order and ten wide.
    for (std::size_t i = 0; i < reliability.bins.size(); ++i) {
        const ReliabilityBin& bin = reliability.bins[i];
        bins.push_back({{"from", i * 10},
                        {"to", i * 10 + 10},
                        {"predicted", bin.predicted},
                        {"observed", bin.observed},
                        {"battles", bin.battles}});
    }
    // nlohmann::json makes an object of these braces because each element is a pair that starts
    // with a string; one entry of another shape would turn the whole into an array.
    const json data = {
        {"publisher", std::string(publisher_info(publisher).name)},
        {"region", summary.region},
        {"nickname", optional_text(summary.nickname)},
        {"battles", summary.battles},
        {"with_outcome", summary.with_outcome},
        {"first_capture", summary.first_capture},
        {"last_capture", summary.last_capture},
        {"days", std::move(days)},
        {"recent", std::move(recent)},
        {"damage", std::move(damage)},
        {"tanks", std::move(tanks)},
        {"players", std::move(players)},
        {"sessions", std::move(sessions)},
        {"reliability",
         {{"battles", reliability.battles},
          {"k", reliability.fitted.k},
          {"fitted_on", reliability.fitted.battles},
          {"brier", reliability.model_brier},
          {"constant_brier", Reliability::constant_brier},
          {"bins", std::move(bins)}}},
    };
    // bytes of the history that are not UTF-8 become U+FFFD rather than failing the page
    return escaped_for_script(data.dump(-1, ' ', false, json::error_handler_t::replace));
}

std::string history_page_html(std::string_view data) {
    const PageAsset library = chart_library();
    const PageAsset script = history_script();
    const PageAsset style = history_style();
    // nothing may leave the machine: no connection, no frame, no form, only the two scripts inlined here
    const std::string policy = "default-src 'none'; script-src '" + std::string(library.csp_hash) + "' '" +
                               std::string(script.csp_hash) +
                               "'; style-src 'unsafe-inline'; img-src data:; connect-src 'none'; "
                               "base-uri 'none'; form-action 'none'";
    std::string page;
    page.reserve(library.text.size() + data.size() + 8192);
    page += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta http-equiv=\"Content-Security-Policy\" content=\"";
    // The policy stands ahead of the style and scripts because a policy in a meta element does not
    // cover what precedes it. Its keywords use single quotes, as a double quote would end the
    // attribute.
    page += policy;
    page += "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<title>Kestrova battle history</title>\n<style>";
    page += style.text;
    page += "</style>\n</head>\n<body>\n"
            "<h1>Battle history</h1>\n<dl class=\"facts\" id=\"facts\"></dl>\n"
            "<p class=\"empty\" id=\"empty\" hidden>The history holds no battle yet: play a battle with the "
            "history on, then write this page again.</p>\n"
            "<noscript><p class=\"empty\">This page draws its figures with JavaScript.</p></noscript>\n"
            "<section id=\"by-day\"><h2>Battles and win rate by day (UTC)</h2>"
            "<div class=\"chart\"><canvas id=\"chart-days\"></canvas></div>"
            "<h2>Recent battles with an outcome</h2><table id=\"recent\"></table></section>\n"
            "<section id=\"damage\"><h2>Damage per battle</h2>"
            "<div class=\"chart\"><canvas id=\"chart-damage\"></canvas></div>"
            "<p class=\"note\" id=\"damage-note\"></p></section>\n"
            "<section id=\"tank-figures\"><h2>Tanks</h2><p class=\"note\">Click a header to sort.</p>"
            "<table id=\"tanks\"></table></section>\n"
            "<section id=\"met\"><h2>Players met most often</h2><table id=\"players\"></table></section>\n"
            "<section id=\"session-list\"><h2>Sessions (battles less than 30 minutes apart)</h2>"
            "<div class=\"scroll\"><table id=\"sessions\"></table></div></section>\n"
            "<section id=\"reliability\"><h2>How well the win chance foretold the battles</h2>"
            "<p id=\"k-in-use\"></p><p id=\"brier\"></p>"
            "<div class=\"chart\"><canvas id=\"chart-reliability\"></canvas></div>"
            "<table id=\"bins\"></table></section>\n"
            "<script type=\"application/json\" id=\"data\">";
    // The data goes in unchanged, so it must already be escaped as history_page_data does it; raw
    // JSON could close the element early.
    page += data;
    // The data element comes before both scripts, so it is already in the document when they run.
    // Its JSON type keeps the browser from executing it, so it needs no hash in the policy.
    page += "</script>\n<script>";
    page += library.text;
    // The library precedes the script that draws with it. Nothing may be added between a script's
    // tags and its text, not even a newline: the policy's hash covers the exact content, and a
    // browser refuses a script that differs.
    page += "</script>\n<script>";
    page += script.text;
    page += "</script>\n</body>\n</html>\n";
    return page;
}

std::expected<std::size_t, PageError> write_history_page(const std::filesystem::path& history,
                                                         Publisher publisher,
                                                         const std::filesystem::path& page, int busy_ms) {
    // Serves the reads after opening, which fail with an sqlite::Error that still needs wording;
    // open_history_to_read returns an error that is passed on as the message itself.
    auto unreadable = [&](const sqlite::Error& error) {
        return std::unexpected(PageError{PageError::Kind::history, unreadable_history(history, error)});
    };
    auto opened = open_history_to_read(history, busy_ms);
    if (!opened) {
        return std::unexpected(PageError{PageError::Kind::history, std::move(opened.error())});
    }
    auto rows = read_history_rows(*opened, publisher);
    if (!rows) {
        return unreadable(rows.error());
    }
    auto stored = opened->battles_of(publisher);
    if (!stored) {
        return unreadable(stored.error());
    }
    const auto scored = scored_battles(*stored);
    const HistorySummary summary = summarize_history(*rows);
    // The page is built in memory before the target is touched. The number of battles is not
    // tested, so a publisher without any still gets a page.
    const std::string html = history_page_html(
        history_page_data(summary, reliability_of(scored), publisher, tank_namer(publisher)));
    if (auto written = write_file_whole(page, html, "history page"); !written) {
        return std::unexpected(PageError{PageError::Kind::page, std::move(written.error())});
    }
    return summary.battles;
}

} // namespace kestrova::core
