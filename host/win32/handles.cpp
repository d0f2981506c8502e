/*
 * Frees COM task memory here, so the header needs no objbase.h.
 */
#include "win32/handles.h"

#include <objbase.h>

namespace kestrova::win32 {

void traits::CoTaskMemString::close(Handle h) noexcept {
    ::CoTaskMemFree(h);
}

} // namespace kestrova::win32
