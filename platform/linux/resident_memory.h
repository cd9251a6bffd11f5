#pragma once

namespace kalupa {

// Gives back what a passing window (a menu, a message box) left resident
// once it has gone: the heap's free memory, returned to the system, and this
// process's pages of the font files it drew with, which the ticks never read
// (only the value texts' font draws, from glyphs drawn before). Pages a
// later drawing needs are read again from the system's file cache.
void ReleaseUnusedMemory();

}  // namespace kalupa
