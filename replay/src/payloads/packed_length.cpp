/*
 * Reads a length stored in one byte or, behind a 0xFF marker, in four bytes; on success the cursor
 * ends just past the form that was read.
 */
#include "payloads/packed_length.h"

namespace kestrova::replay {

std::expected<std::uint16_t, ReplayError> read_packed_length(ByteCursor& in) {
    auto first = in.u8();
    if (!first) {
        return std::unexpected(first.error());
    }
    if (*first != 0xFF) {
        return *first;
    }
    // Lengths from 255 up need this form: 0xFF, 300 as 16 bits, then 0 gives 300.
    auto length = in.u16();
    if (!length) {
        return std::unexpected(length.error());
    }
    auto zero = in.u8();
    if (!zero) {
        return std::unexpected(zero.error());
    }
    if (*zero != 0) {
        return std::unexpected(ReplayError{UnexpectedValueError{0, *zero}});
    }
    return *length;
}

} // namespace kestrova::replay
