#pragma once

// Marks a function that runs at every tick. The compiler keeps all of them
// together, in a few pages of code, instead of each in the page of the code
// around it: after its 10 ms sleep a tick finds the processor's address
// translations cold, and each page of code it enters then costs a walk of the
// page tables, several memory reads on a virtual machine. (bench/footprint
// counts the pages a tick touches.) Such a function searches with plain loops:
// the standard library's searches are unrolled four times over, code that a
// tick would read from a cold cache.
#define KALUPA_HOT [[gnu::hot]]

// Marks the rare part of such a function, moved out of it so that the tick's
// pages hold only what a tick runs: what is learnt or worked out once, or
// what no tick's reading asks for.
#define KALUPA_COLD [[gnu::cold]]
