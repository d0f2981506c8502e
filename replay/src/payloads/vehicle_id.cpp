/*
 * Reads a player's vehicle id from the first two bytes of serialized_veh_data, little-endian, so
 * 0x11 0x02 gives 0x0211 (529); absent or shorter data gives nullopt.
 */
#include <kestrova/replay/payload.h>

#include "bytes/byte_cursor.h"

namespace kestrova::replay {

std::optional<std::uint16_t> vehicle_id(const Player& player) {
    if (!player.serialized_veh_data || player.serialized_veh_data->size() < 2) {
        return std::nullopt;
    }
    return load_le<std::uint16_t>(player.serialized_veh_data->data());
}

} // namespace kestrova::replay
