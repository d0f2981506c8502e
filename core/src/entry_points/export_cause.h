#pragma once

#include <kestrova/core.h>

#include "failure.h"

namespace kestrova::core {

// What the host learns of a failure: its kind and the refused ids, never the message.
core_export_cause cause_of(const Failure& failure);

} // namespace kestrova::core
