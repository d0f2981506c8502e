#pragma once

#include <string>

namespace kestrova::overlay {

// The F2 hotkey: shows or hides a running overlay, or starts one on the newest players file.
void toggle_overlay(const std::wstring& work_folder, const std::wstring& monitored_folder);

} // namespace kestrova::overlay
