/*
 * Checks the session page's HTML and the writer that puts it on disk. The HTML is built straight
 * from figures and fixed texts and searched by element id. The writer is driven first through a
 * write function that the test holds at a gate, then through the real `write_page_file` in a
 * temporary folder. What was written or reported is read only after `flush()` or the writer's
 * destruction.
 */
#include <windows.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <mutex>
#include <vector>

#include "l10n/localization.h"
#include "pipeline/session_page.h"
#include "pipeline/session_page_writer.h"
#include "temp_folder.h"

namespace kestrova {
namespace {

namespace fs = std::filesystem;
using pipeline::SessionPageWriter;
using test::TempFolder;

// The label with `<`, `>` and `&` is there so that the page test can see it escaped.
pipeline::SessionPageTexts texts() {
    return {"en", L"Session", L"Battles", L"<Wins & co>", L"Win rate", L"Avg damage"};
}

std::string read_all(const fs::path& path) {
    // Binary mode keeps line ends as they are, so the page can be compared byte for byte. A file
    // that can't be opened reads as empty.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The text of the element with this id, as the page writes it.
std::string value_of(const std::string& page, const std::string& id) {
    // Matches only where the id is the tag's last attribute: `id="battles">3<` gives "3".
    const std::string open = "id=\"" + id + "\">";
    const auto at = page.find(open);
    if (at == std::string::npos) {
        return "(none)";
    }
    const auto from = at + open.size();
    return page.substr(from, page.find('<', from) - from);
}

TEST(SessionPage, ShowsTheFiguresOrNoBattleYet) {
    struct Case {
        std::optional<core_session> figures;
        std::vector<std::string> shown; // battles, wins, win rate, average damage
    };
    // No battle yet shows a dash for both averages, while a lost battle without damage shows real
    // zeros. 200.0 / 3 checks rounding to one decimal, 1333.5 to a whole number.
    const Case cases[] = {
        {std::nullopt, {"0", "0", "\xE2\x80\x93", "\xE2\x80\x93"}},
        {core_session{3, 2, 200.0 / 3, 1333.5}, {"3", "2", "66.7 %", "1334"}},
        {core_session{1, 0, 0.0, 0.0}, {"1", "0", "0.0 %", "0"}},
    };
    for (const Case& c : cases) {
        const std::string page = pipeline::session_page_html(c.figures, texts());
        EXPECT_EQ((std::vector<std::string>{value_of(page, "battles"), value_of(page, "wins"),
                                            value_of(page, "win-rate"), value_of(page, "avg-damage")}),
                  c.shown);
        EXPECT_NE(page.find("&lt;Wins &amp; co&gt;"), std::string::npos);
        EXPECT_NE(page.find("<meta http-equiv=\"refresh\" content=\"5\">"), std::string::npos);
        EXPECT_EQ(page.find("<script"), std::string::npos);
    }
}

// A write that waits at a gate, so the test decides when the disk "answers".
class GatedWrites {
public:
    // The text is recorded before the wait, so `wait_started` can see a write that is still held.
    // Waiting releases the mutex, which lets `open` in.
    DWORD write(const std::string& text) {
        std::unique_lock lock(mutex_);
        started_.push_back(text);
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
        return result_;
    }
    void wait_started(std::size_t n) {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return started_.size() >= n; });
    }
    void open(DWORD result = 0) {
        const std::lock_guard lock(mutex_);
        // Never reset: later writes pass without waiting.
        open_ = true;
        result_ = result;
        changed_.notify_all();
    }
    std::vector<std::string> started() {
        const std::lock_guard lock(mutex_);
        return started_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> started_;
    bool open_ = false;
    DWORD result_ = 0;
};

TEST(SessionPageWriter, CallersNeverWaitForTheDiskAndOnlyTheLatestTextIsWritten) {
    GatedWrites gate;
    // Declared after the gate, so the writer is destroyed first and its writes never reach a dead
    // gate.
    SessionPageWriter writer(
        L"unused", [&](const std::wstring&, const std::string& text) { return gate.write(text); },
        [](const std::wstring&, DWORD) {});
    writer.show(core_session{1, 1, 100, 1000});
    // Without this wait the first text could be replaced before its write began, and one write
    // would be seen instead of two.
    gate.wait_started(1);
    // the first write is held at the gate: these return at once, the second replaced by the third
    writer.show(core_session{2, 1, 50, 1000});
    writer.show(core_session{3, 2, 66.7, 1000});
    writer.show_start(); // figures were shown: nothing more
    gate.open();
    // Must follow `open()`, as the held write can't finish before it.
    writer.flush();
    const auto written = gate.started();
    ASSERT_EQ(written.size(), 2u);
    EXPECT_EQ(value_of(written[0], "battles"), "1");
    EXPECT_EQ(value_of(written[1], "battles"), "3");
}

TEST(SessionPageWriter, AFailureIsToldOnceAndTheWriterGoesOn) {
    const TempFolder folder("session_page_failure");
    std::vector<DWORD> told;
    SessionPageWriter writer((folder / "missing folder" / "session.html").wstring(),
                             SessionPageWriter::write_page_file,
                             [&](const std::wstring&, DWORD error) { told.push_back(error); });
    // Flushing in each round makes three separate failing writes; otherwise waiting texts could
    // merge and one report would prove nothing.
    for (std::uint64_t n = 1; n <= 3; ++n) {
        writer.show(core_session{n, n, 100, 1000});
        writer.flush();
    }
    EXPECT_EQ(told, std::vector<DWORD>{ERROR_PATH_NOT_FOUND});
}

TEST(SessionPageWriter, ThePageIsReplacedWholeAndNothingIsLeftBeside) {
    const TempFolder folder("session_page_replace");
    const fs::path page = folder / "session.html";
    std::vector<DWORD> told;
    {
        SessionPageWriter writer(page.wstring(), SessionPageWriter::write_page_file,
                                 [&](const std::wstring&, DWORD error) { told.push_back(error); });
        writer.show_start();
        writer.flush();
        EXPECT_EQ(value_of(read_all(page), "battles"), "0");
        writer.show(core_session{4, 3, 75, 1500});
    } // the destructor writes what waits
    // The expected page uses the program's own texts, as the writer does, not those of `texts()`.
    EXPECT_EQ(read_all(page),
              pipeline::session_page_html(core_session{4, 3, 75, 1500}, pipeline::session_page_texts()));
    EXPECT_TRUE(told.empty());
    // Listing the whole folder would show a temporary file left by either write.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"session.html"});
}

} // namespace
} // namespace kestrova
