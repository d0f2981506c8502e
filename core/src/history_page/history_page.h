#pragma once

// history.html: one file that opens from disk with no network, its figures embedded as JSON and
// drawn by the inlined chart library.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "history_page/history_summary.h"
#include "publisher.h"
#include "win_chance/history_report.h"

namespace kestrova::core {

// A tank's name for the page; empty when it is not known.
using TankNamer = std::function<std::string(std::uint32_t tank_id)>;

// The page's data as JSON text that can stand inside a <script> element: '<', '>', '&', U+2028 and
// U+2029 are written as \u escapes, so no text of the history can end the element or start markup.
std::string history_page_data(const HistorySummary& summary, const Reliability& reliability,
                              Publisher publisher, const TankNamer& tank_name);

// The whole page around `data` (as history_page_data gives it).
std::string history_page_html(std::string_view data);

// Reads the history at `history` (for reading only: it is never created or changed) and writes the
// page to `page` whole, replacing it in one step. Returns the number of the publisher's battles. The
// error is one line: the history cannot be read (missing, damaged, locked past `busy_ms`, of a newer
// layout) and no page is written, or the page cannot be written.
struct PageError {
    enum class Kind { history, page } kind;
    std::string message;
};
std::expected<std::size_t, PageError> write_history_page(const std::filesystem::path& history,
                                                         Publisher publisher,
                                                         const std::filesystem::path& page, int busy_ms);

} // namespace kestrova::core
