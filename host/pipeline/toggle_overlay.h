#pragma once

#include <string>

#include "pipeline/run_state.h"

namespace kestrova::pipeline {

// The F2 hotkey: shows or hides a running overlay, or starts one on the last players file of the
// Run, else on the newest one in the work folder.
void toggle_overlay(RunState& state, const std::wstring& work_folder, const std::wstring& monitored_folder);

} // namespace kestrova::pipeline
