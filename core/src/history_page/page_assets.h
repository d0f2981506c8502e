#pragma once

// The files the history page inlines, built into the core from the source tree and the pinned chart
// library (generated at build time by core/tools/embed_page_assets.py).

#include <string_view>

namespace kestrova::core {

struct PageAsset {
    std::string_view text;
    std::string_view csp_hash; // "sha256-<base64>" of `text`, as a Content-Security-Policy source
};

PageAsset chart_library() noexcept;  // the chart library, as its package publishes it
PageAsset history_script() noexcept; // history_page.js: draws the page from its embedded data
PageAsset history_style() noexcept;  // history_page.css

} // namespace kestrova::core
