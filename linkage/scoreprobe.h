// What the driver scoreprobe.o asks of the Counter it is linked with.
//
// On one Counter that it holds by value in main's frame, the driver calls
//     Counter(int)        with 0
//     put(int)            with 78; put returns nothing or a scalar, which is ignored
//     int get()           its result is printed
//     int increment()     its result is stored and printed
// in that order, each once, and never destroys the object. All four must be
// ordinary members defined in a unit that is linked in: not virtual, not const,
// not static, not inline.
//
// The driver cannot see the data an implementation declares, so it sets aside
// room of its own: a Counter may take up to counter_max_size bytes with an
// alignment of up to counter_max_align. An implementation can check that with
//     static_assert(sizeof(Counter) <= counter_max_size);
//     static_assert(alignof(Counter) <= counter_max_align);
//
// A program is made by linking the driver with the implementation, for example
//     c++ -c counter.cpp && cc scoreprobe.o counter.o -o scoreprobe
// (cc is enough when the implementation needs nothing of the C++ library).
#pragma once

#include <cstddef>

constexpr std::size_t counter_max_size = 4096;
constexpr std::size_t counter_max_align = 16;
