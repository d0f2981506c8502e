// One pickle, then the BasePlayerCreate record read from it.
#include <cstddef>
#include <cstdint>

#include "payloads/base_player_create.h"
#include "pickle/decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto doc = kestrova::replay::pickle::decode_pickle({data, size});
    if (doc) {
        (void)kestrova::replay::to_base_player_create(*doc);
    }
    return 0;
}
