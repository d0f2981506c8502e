#include "overlay/toggle_overlay.h"

namespace kestrova::overlay {

// Interim: the overlay windows do not exist yet, so there is nothing to show or hide and F2 does
// nothing. Missing: the visibility toggle of a running overlay and the start on the newest players
// file of the work folder.
void toggle_overlay(const std::wstring& /*work_folder*/, const std::wstring& /*monitored_folder*/) {}

} // namespace kestrova::overlay
