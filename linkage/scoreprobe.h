// What the driver scoreprobe.o asks of the Counter it is linked with.
//
// On one Counter that it holds by value, the driver calls
//     Counter(int)        with 0
//     put(int)            with 78; put returns nothing, a scalar or a reference
//                         (Counter &put(int), a fluent setter), which is ignored
//     int get()           its result is printed
//     int increment()     its result is stored and printed
// in that order, each once, and never destroys the object. All four must be
// ordinary members defined in a unit that is linked in: not virtual, not const,
// not static, not inline (an inline member is compiled only where it is used,
// and the driver's unit cannot use it), and taking exactly an int where they
// take one (the linker finds a member by its parameter types).
//
// The driver cannot see the data an implementation declares, so it sets aside
// room of its own: a Counter may take up to counter_max_size bytes with an
// alignment of up to counter_max_align. A Counter that outgrows the room is
// caught when it writes past it, and the driver stops with status 1.
//
// Put this line after the class, and every rule above that the compiler can
// check becomes one compile error that names it:
//     static_assert(counter_contract<Counter>());
//
// A program is made by linking the driver with the implementation, for example
//     c++ -std=c++20 -c counter.cpp && cc scoreprobe.o counter.o -o scoreprobe
// (cc is enough when the implementation needs nothing of the C++ library).
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

constexpr std::size_t counter_max_size = 4096;
constexpr std::size_t counter_max_align = 16;

namespace counter_rules {

// Converts to an int and to nothing else, so a constructor that would take it
// must take an int: Counter(long) would not link against the driver.
struct exactly_int {
    template <class T>
    requires std::is_same_v<T, int>
    operator T() const;
};

// As a concept, a failed check is explained in notes: a compiler that explains
// a failed type trait may report its explanation as a second error.
template <class C>
concept constructs_from_int = requires
{
    C(std::declval<exactly_int>());
};

template <class C>
concept put_callable = requires(C &counter)
{
    counter.put(0);
};
template <class C>
concept put_static = requires
{
    static_cast<decltype(std::declval<C &>().put(0)) (*)(int)>(&C::put);
};
template <class C>
concept put_member = requires
{
    static_cast<decltype(std::declval<C &>().put(0)) (C::*)(int)>(&C::put);
};
// A result in memory rather than in a register would not match the driver's
// call; a reference comes back in a register, as a pointer does.
template <class C>
concept put_result_fits =
    !put_callable<C> || std::is_void_v<decltype(std::declval<C &>().put(0))> ||
    std::is_scalar_v<decltype(std::declval<C &>().put(0))> || std::is_reference_v<decltype(std::declval<C &>().put(0))>;

template <class C>
concept get_static = requires
{
    static_cast<int (*)()>(&C::get);
};
template <class C>
concept get_member = requires
{
    static_cast<int (C::*)()>(&C::get);
};

template <class C>
concept increment_static = requires
{
    static_cast<int (*)()>(&C::increment);
};
template <class C>
concept increment_member = requires
{
    static_cast<int (C::*)()>(&C::increment);
};

} // namespace counter_rules

// True when Counter keeps every rule the compiler can check; otherwise each
// broken rule is a compile error of its own.
template <class Counter>
constexpr bool counter_contract()
{
    using namespace counter_rules;
    static_assert(sizeof(Counter) <= counter_max_size,
                  "Counter contract: the object is larger than the counter_max_size bytes the driver sets aside");
    static_assert(alignof(Counter) <= counter_max_align,
                  "Counter contract: the object is more strictly aligned than counter_max_align");
    static_assert(constructs_from_int<Counter>, "Counter contract: no constructor Counter(int)");
    static_assert(!std::is_polymorphic_v<Counter>,
                  "Counter contract: a virtual member; the driver calls its members directly");
    static_assert(!put_static<Counter>, "Counter contract: put is static; it must be a member of the object");
    static_assert(put_static<Counter> || put_member<Counter>,
                  "Counter contract: put cannot be called as a plain non-const member taking an int");
    static_assert(put_result_fits<Counter>, "Counter contract: put must return void, a scalar or a reference");
    static_assert(!get_static<Counter>, "Counter contract: get is static; it must be a member of the object");
    static_assert(get_static<Counter> || get_member<Counter>,
                  "Counter contract: get must be a plain non-const member int get()");
    static_assert(!increment_static<Counter>,
                  "Counter contract: increment is static; it must be a member of the object");
    static_assert(increment_static<Counter> || increment_member<Counter>,
                  "Counter contract: increment must be a plain non-const member int increment()");
    return true;
}
