#pragma once

#include <cstdint>
#include <expected>
#include <span>

#include <kestrova/replay/error.h>

#include "pickle/document.h"

namespace kestrova::replay::pickle {

struct Limits {
    // values and container slots together; the input length bounds them too, this bounds the total
    std::size_t max_values = 1u << 20;
};

// Decodes one pickle (protocols 0 to 5, data opcodes only) that must end exactly at the end of
// `bytes`. Opcodes that import or call anything are rejected, so no input can run code. Every
// failure is a Pickle error that names the offset.
std::expected<Document, ReplayError> decode_pickle(std::span<const std::uint8_t> bytes, Limits limits = {});

} // namespace kestrova::replay::pickle
