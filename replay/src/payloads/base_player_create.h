#pragma once

#include <expected>

#include <kestrova/replay/error.h>
#include <kestrova/replay/payload.h>

#include "pickle/document.h"

namespace kestrova::replay {

// Reads the unpickled record: a dictionary keyed by field name (byte string or text keys) or a
// sequence of the ten values in field order. A missing required field, a key given twice or a
// value of the wrong type or range is a Pickle error.
std::expected<BasePlayerCreate, ReplayError> to_base_player_create(const pickle::Document& doc);

} // namespace kestrova::replay
