#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <kestrova/replay/error.h>
#include <kestrova/replay/payload.h>
#include <kestrova/replay/payload_bytes.h>

namespace kestrova::replay {

inline constexpr std::uint32_t kReplayMagic = 0x12345678;

struct Packet {
    PayloadBytes payload_bytes;
    Payload payload;
    float clock = 0;
};

struct ReplayData {
    std::string header_text;
    std::vector<Packet> packets;
};

struct WalkEntry {
    float clock = 0;
    Payload payload;
};

// A sequential byte source for the strict reader: an open file or an inflating archive entry.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Reads up to out.size() bytes; returns the count (0 at end of data) or an I/O error.
    virtual std::expected<std::size_t, ReplayError> read(std::span<std::uint8_t> out) = 0;
    // How many more bytes the source can deliver, when it knows a bound that the data cannot exceed
    // (a live file may still grow past it); used to size lists and payloads ahead.
    virtual std::optional<std::uint64_t> size_hint() const { return std::nullopt; }
};

// Takes the packets of a strict read one at a time, as they are read, for a caller that keeps
// little of them: the read then holds about one packet at a time instead of the whole stream.
class PacketSink {
public:
    virtual ~PacketSink() = default;
    // A read of a stream with this header starts: what an earlier read handed out is void.
    virtual void start(std::string header_text) = 0;
    virtual void add(Packet&& packet) = 0;
};

// The same for the tolerant walk.
class WalkSink {
public:
    virtual ~WalkSink() = default;
    virtual void add(WalkEntry&& entry) = 0;
};

std::expected<Payload, ReplayError> parse_payload(std::uint32_t packet_type,
                                                  std::span<const std::uint8_t> bytes);

std::expected<ReplayData, ReplayError> read_replay_data(ByteSource& source);
std::expected<void, ReplayError> read_replay_data(ByteSource& source, PacketSink& sink);
// Convenience for tests and fuzzers: the strict read over bytes in memory.
std::expected<ReplayData, ReplayError> read_replay_data(std::span<const std::uint8_t> bytes);

// Picks plain stream or archive entry by the file name and reads strictly; nothing on any failure.
std::optional<ReplayData> open_replay_input(const std::filesystem::path& path);
// Why a file that begins as a ZIP archive gave no stream from its entry: the plain read that follows
// can only fail on the archive's own first bytes, so these are the causes worth telling.
struct ArchiveProblem {
    std::string archive; // the archive itself: cut short, no entry data.wotreplay, a bad directory
    std::string entry;   // the entry was found and its read failed
};
// The same; says in `problem` why an archive gave no stream.
std::optional<ReplayData> open_replay_input(const std::filesystem::path& path, ArchiveProblem& problem);
// The same read handing its packets to `sink`; true when a read succeeded, and then the packets
// since the last start() are the stream's.
bool open_replay_input(const std::filesystem::path& path, PacketSink& sink, ArchiveProblem& problem);

// The tolerant walk over the whole file; fails only on the header, with a message.
std::expected<std::vector<WalkEntry>, std::string> walk_packets(const std::filesystem::path& path);
// The same walk handing its entries to `sink`, which then sees each packet once, in order.
std::expected<void, std::string> walk_packets(const std::filesystem::path& path, WalkSink& sink);
// The same walk over bytes already in memory.
std::expected<std::vector<WalkEntry>, std::string> walk_packets(std::span<const std::uint8_t> bytes);

} // namespace kestrova::replay
