#pragma once
// Gives memory the program has freed back to the system. The allocator keeps
// what is freed for later allocations, in an arena per thread; the bursts of
// a playback's opening (the engine probing the file and filling its buffers,
// the thumbnail reader opening it beside) would otherwise stay resident for
// as long as the program runs.
//
// Threads: any.

namespace platform {

// Returns what can be returned now (a few milliseconds), and logs how much.
void releaseFreedMemory();

}  // namespace platform
