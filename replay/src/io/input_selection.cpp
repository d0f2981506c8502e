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

// `read` gives the strict read of a source: nothing when it succeeded, else its error.
template <class Read>
bool read_plain(const std::filesystem::path& path, Read& read) {
    auto file = ReadOnlyFile::open(path);
    if (!file) {
        return false;
    }
    FileByteSource source(*file);
    return read(source).has_value();
}

// A local file header or the end record of an empty archive: what every ZIP archive begins with.
bool begins_as_archive(ReadOnlyFile& file) {
    std::array<std::uint8_t, 4> signature{};
    if (!file.read_at(0, signature)) {
        return false;
    }
    return signature[0] == 'P' && signature[1] == 'K' &&
           ((signature[2] == 3 && signature[3] == 4) || (signature[2] == 5 && signature[3] == 6));
}

template <class Read>
bool read_archive_entry(ReadOnlyFile& file, Read& read, ArchiveProblem& problem) {
    auto size = file.size();
    if (!size) {
        return false;
    }
    FileInput input(file, *size);
    auto entry = zip::find_entry(input, kArchiveEntry);
    if (!entry || !*entry) {
        // a file that is no archive at all is a plain stream under another name: nothing to tell
        if (begins_as_archive(file)) {
            problem.archive =
                entry ? "the archive holds no " + std::string(kArchiveEntry) : entry.error().message();
        }
        return false;
    }
    auto reader = zip::EntryReader::open(input, **entry);
    if (!reader) {
        problem.entry = reader.error().message();
        return false;
    }
    if (auto read_entry = read(*reader); !read_entry) {
        problem.entry = read_entry.error().message();
        return false;
    }
    return true;
}

// Picks plain stream or archive entry by the file name, and falls back on the plain stream.
template <class Read>
bool read_input(const std::filesystem::path& path, Read read, ArchiveProblem& problem) {
    problem = {};
    if (is_plain_stream_name(path)) {
        return read_plain(path, read);
    }
    {
        auto archive = ReadOnlyFile::open(path);
        if (!archive) {
            return false;
        }
        if (read_archive_entry(*archive, read, problem)) {
            return true;
        }
    } // the archive is closed before the file is opened again as a plain stream
    return read_plain(path, read);
}

} // namespace

std::optional<ReplayData> open_replay_input(const std::filesystem::path& path) {
    ArchiveProblem ignored;
    return open_replay_input(path, ignored);
}

std::optional<ReplayData> open_replay_input(const std::filesystem::path& path, ArchiveProblem& problem) {
    std::optional<ReplayData> out;
    read_input(
        path,
        [&](ByteSource& source) -> std::expected<void, ReplayError> {
            auto data = read_replay_data(source);
            if (!data) {
                return std::unexpected(std::move(data.error()));
            }
            out = std::move(*data);
            return {};
        },
        problem);
    return out;
}

bool open_replay_input(const std::filesystem::path& path, PacketSink& sink, ArchiveProblem& problem) {
    return read_input(
        path, [&](ByteSource& source) { return read_replay_data(source, sink); }, problem);
}

} // namespace kestrova::replay
