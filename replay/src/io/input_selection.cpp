#include <array>
#include <string_view>

#include <kestrova/replay/reader.h>

#include "io/byte_sources.h"
#include "io/read_only_file.h"
#include "zip/central_directory.h"
#include "zip/entry_reader.h"

namespace kestrova::replay {

namespace {

constexpr std::string_view kArchiveEntry = "data.wotreplay";

class FileInput final : public zip::RandomAccessInput {
public:
    FileInput(ReadOnlyFile& file, std::uint64_t size) : file_(file), size_(size) {}
    std::uint64_t size() const override { return size_; }
    std::expected<void, ReplayError> read_at(std::uint64_t offset, std::span<std::uint8_t> out) override {
        return file_.read_at(offset, out);
    }

private:
    ReadOnlyFile& file_;
    std::uint64_t size_;
};

// The live file names of both games, compared ignoring ASCII case. A name that is not valid
// text can never equal either of these ASCII names, so it needs no separate check.
bool is_plain_stream_name(const std::filesystem::path& path) {
    const auto name = path.filename().native();
    for (std::string_view wanted : {std::string_view("data.replay"), std::string_view("data.wotreplay")}) {
        if (name.size() != wanted.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t i = 0; i < name.size() && same; ++i) {
            auto c = name[i];
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<decltype(c)>(c - 'A' + 'a');
            }
            same = c == static_cast<decltype(c)>(wanted[i]);
        }
        if (same) {
            return true;
        }
    }
    return false;
}

std::optional<ReplayData> read_plain(const std::filesystem::path& path) {
    auto file = ReadOnlyFile::open(path);
    if (!file) {
        return std::nullopt;
    }
    FileByteSource source(*file);
    auto data = read_replay_data(source);
    return data ? std::optional(std::move(*data)) : std::nullopt;
}

std::optional<ReplayData> read_archive_entry(ReadOnlyFile& file, std::string& problem) {
    auto size = file.size();
    if (!size) {
        return std::nullopt;
    }
    FileInput input(file, *size);
    auto entry = zip::find_entry(input, kArchiveEntry);
    if (!entry || !*entry) {
        return std::nullopt;
    }
    auto reader = zip::EntryReader::open(input, **entry);
    if (!reader) {
        problem = reader.error().message();
        return std::nullopt;
    }
    auto data = read_replay_data(*reader);
    if (!data) {
        problem = data.error().message();
        return std::nullopt;
    }
    return std::move(*data);
}

} // namespace

std::optional<ReplayData> open_replay_input(const std::filesystem::path& path) {
    std::string ignored;
    return open_replay_input(path, ignored);
}

std::optional<ReplayData> open_replay_input(const std::filesystem::path& path, std::string& archive_problem) {
    archive_problem.clear();
    if (is_plain_stream_name(path)) {
        return read_plain(path);
    }
    {
        auto archive = ReadOnlyFile::open(path);
        if (!archive) {
            return std::nullopt;
        }
        if (auto data = read_archive_entry(*archive, archive_problem)) {
            return data;
        }
    } // the archive is closed before the file is opened again as a plain stream
    return read_plain(path);
}

} // namespace kestrova::replay
