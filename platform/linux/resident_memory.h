#pragma once

namespace kalupa {

// Gives back to the system the program's own memory that the start or a
// closed menu left free: the heap's free pages (malloc_trim), and, called on
// the main thread, the pages of its stack below the frames in use, which the
// deepest calls (the font set-up, a menu's layout) touched once. Both count as
// the program's private memory until they are returned. The pages of the
// files it maps (the libraries' code, the fonts) are left alone: they are
// shared, clean and stay in the page cache whatever this process does, so
// dropping them would lower only its resident figure, and the next menu would
// fault them back in.
void ReleaseUnusedMemory();

}  // namespace kalupa
