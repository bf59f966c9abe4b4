#pragma once
// A break into the debugger for failed assertions and "cannot happen" paths.

namespace engine::log {

// True while a debugger (or any tracer) is attached to this process.
bool DebuggerAttached();

// Stops in the attached debugger; without one it does nothing, since the trap
// it raises would otherwise end the game.
void DebugBreak();

}  // namespace engine::log
