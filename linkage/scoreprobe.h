// What the driver scoreprobe.o asks of the Counter it is linked with. This is
// the whole contract; the README, the manual page and the kit's README point
// here rather than repeat it.
//
// On one Counter that it holds by value, the driver calls
//     Counter(int)        with 0
//     put(int)            with 78; its result is ignored
//     int get()           its result is printed
//     int increment()     its result is stored and printed
// in that order, each once, and never destroys the object. The class is named
// Counter, in no namespace, and declares that constructor itself; it has no
// virtual base, nor does any base of it. All four must be ordinary public
// members declared in Counter itself (the linker looks for Counter::put, and a
// put inherited from a base is Base::put): not virtual, not const, not static,
// not templates, and taking exactly one int, by value, where they take one. A
// const get is the commonest slip; const int get() is another thing, and fine,
// since the const of an int result means nothing.
//
// put may return nothing, a reference (Counter &put(int), a fluent setter), or
// an integer, enum or pointer of at most 8 bytes. Not a float or double: 32-bit
// x86 returns those on its floating-point stack, where the driver, which
// expects nothing back, would leave them. Some machines return anything else
// (a long double, a pointer to a member function, std::nullptr_t, a struct)
// through memory that the caller provides, and the driver provides none.
//
// The driver cannot see the data an implementation declares, so it sets aside
// room of its own: a Counter may take up to counter_max_size (4096) bytes with
// an alignment of up to counter_max_align (16). The room starts filled with the
// byte 0xa5, as an object on the stack starts with whatever was there: a member
// the constructor leaves unset is not 0 but garbage (an int is -1515870811),
// and the scores show it. What lies around the room is guarded in whole pages
// of memory:
//   - the 64 KiB after the room: any read or write there faults;
//   - where a page is 4 KiB, the 64 KiB before the room the same way;
//   - where a page is larger (16 or 64 KiB, as on some arm64 machines), the
//     room ends its page, and the rest of that page before it cannot be
//     protected apart from the room. The driver fills those bytes with the
//     same pattern and checks them after each call, so a write there is found
//     when the call returns; a read there, or a write of the pattern's own
//     value, goes unnoticed. The 64 KiB before those bytes fault on any access.
// Memory further out is not watched, and a driver on pages above 64 KiB
// refuses to run. A Counter caught outside its room, crashing in a call (a
// stack overflow included), or calling exit in one, whatever the status, ends
// the driver with status 1 and one line on stderr that names the call and,
// where it can, the byte, counted from the start of the object:
//     scoreprobe: put(78): reached byte 8200 of the Counter, outside the 4096 bytes set aside for it (bytes 0 to 4095)
//     scoreprobe: put(78): wrote byte -1 of the Counter, outside the 4096 bytes set aside for it (bytes 0 to 4095)
//     scoreprobe: get(): crashed: Segmentation fault
//     scoreprobe: put(78): called exit instead of returning
// IBM Z reports only the page of a fault, so there the line names the page's
// bytes (reached bytes 8192 to 12287). A call that does not return, stopped
// by Ctrl-C (SIGINT) or a time limit (SIGTERM), is named in a line too, and
// the driver then ends by that signal:
//     scoreprobe: get(): did not return: Interrupt
// After the last call only the Counter's static objects are left to end, and
// what goes wrong then is named as such:
//     scoreprobe: after the last call: crashed: Segmentation fault
//
// The driver's stdout is shared with the Counter, so what it shows cannot say
// how far the driver got: a Counter's own text may run into a score line, or
// print both lines and end the process before the driver does. Whoever starts
// the driver and wants to know can open a descriptor for it and put its number
// in the environment variable SCOREPROBE_RECORD (SCOREPROBE_RECORD=3 with
// 3>file, say). The driver then writes its record there, one line per event,
// each in one write(2) call, in this order:
//     start          before any other static initialisation of the program
//                    (the Counter's global objects included) has run
//     get N          get() returned N
//     increment N    increment() returned N
//     end            main printed both lines, flushed stdout without an
//                    error, and is about to return 0
//     exit           the process went through exit (after returning from
//                    main, or from a call of exit before main, say) and every
//                    other exit handler and static destructor has run; not
//                    after _exit, quick_exit or a signal
// A run that passes has all five. A call that ends the process with exit is
// stopped by the driver itself, at once, so its record has no exit line. The
// driver removes the variable from its environment before any code of the
// Counter runs, and marks the descriptor close-on-exec; a number that is not
// plain decimal digits, or names no open descriptor, is ignored, and the
// driver then keeps no record. Without the variable it behaves exactly as
// described above.
// The record stops honest mistakes and naive forgeries, not a Counter bent
// on passing: it runs in the driver's own process, so it can find the
// descriptor (it is open, and its number is in the driver's memory) and write
// lines of its own there, or call the driver's own code, or run code of its own
// before the record starts (a constructor with a priority of 100 or less).
//
// Compile in C++20 (-std=c++20), and put this line after the class:
//     template struct counter_link<Counter>;
// Every rule above that the compiler can check becomes one compile error that
// names it, as
//     error: static assertion failed: Counter contract: get must be a plain non-const member int get()
// and each member the driver calls is compiled into this unit even when it is
// defined inside the class (a member defined there is otherwise compiled only
// where it is used, and the driver's unit cannot use it). What the line
// compiles needs nothing of the C++ library.
//     static_assert(counter_contract<Counter>());
// makes the same checks alone, and
//     template struct counter_link_again<::Counter>;
// does all that the line does, in a unit whose Counter may have the line too.
//
// One rule only the linker sees: Counter(int) has no second parameter, not even
// one with a default value. The linker finds a member by its parameter types,
// so Counter(int start, int step = 1) is another member, and the link ends with
//     undefined reference to `Counter::Counter(int)'
// So do members defined inside the class when the line above is left out. The
// kit's ./try names each such rule before the link. Declare Counter(int start)
// on its own, and a second constructor for two ints if one is wanted.
//
// A program is made by linking the driver with the implementation; in the
// kit's folder, with folder set as its README says,
//     c++ -std=c++20 -I. -c counter.cpp && c++ $folder/scoreprobe.o counter.o -o scoreprobe
// (c++ adds the C++ library, which an implementation needs when it uses new or
// delete, throws, or uses std::vector, say; cc links one that needs none of it).
//
// The checks the line makes are in scoreprobe_checks.h, which this header
// includes; nothing there needs reading to write a Counter. Both have a guard
// rather than #pragma once: a copy of either left beside a Counter's file is
// then the same header, and the first one included wins.
#ifndef SCOREPROBE_H_INCLUDED
#define SCOREPROBE_H_INCLUDED

#include "scoreprobe_checks.h"

#endif
