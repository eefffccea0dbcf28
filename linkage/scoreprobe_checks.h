// The checks behind the contract that scoreprobe.h states, which includes
// this header: the concepts and assertions that turn each rule a compiler can
// see into one error that names it, and counter_link, which the line
//     template struct counter_link<Counter>;
// names. A student writing a Counter reads scoreprobe.h and need not read
// this. scoreprobe.h names it in quotes, so the copy beside that scoreprobe.h
// is the one found first; a guard, as there, makes any other copy included
// after it (a stale one beside a Counter's file) the same header.
#ifndef SCOREPROBE_CHECKS_H_INCLUDED
#define SCOREPROBE_CHECKS_H_INCLUDED

// Before C++20 the checks below cannot even be read, and a compiler would bury
// the reason under dozens of errors about them; this one says it, and the line
// after the class still compiles, so that it is the only error.
#if __cplusplus <= 201703L
#error "scoreprobe.h needs C++20: compile with -std=c++20"
template <class Counter>
struct counter_link {
};
template <class Counter>
struct counter_link_again {
};
#else

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

constexpr std::size_t counter_max_size = 4096;
constexpr std::size_t counter_max_align = 16;

namespace counter_rules {

// Where emit builds the Counter, and where a check below pretends to: an
// allocation function with no matching deallocation function, so that a
// constructor that throws leaves nothing to undo, and emit needs none of the
// C++ library's support for exceptions.
struct place {
    void *at;
};

} // namespace counter_rules

inline void *operator new(std::size_t /*size*/, counter_rules::place place) { return place.at; }

namespace counter_rules {

// Converts to an int and to nothing else, so a constructor that would take it
// must take an int: Counter(long) would not link against the driver.
struct exactly_int {
    template <class T>
    requires std::is_same_v<T, int>
    operator T() const;
};

// A type nobody else knows, which only a template accepts.
struct stranger {};

// As a concept, a failed check is explained in notes: a compiler that explains
// a failed type trait may report its explanation as a second error.
template <class C>
concept constructs_from_int = requires
{
    C(std::declval<exactly_int>());
};
// A volatile int binds to an int taken by value, never to a reference to one:
// Counter(const int &) is another member than Counter(int).
template <class C>
concept constructs_from_int_value = requires
{
    C(std::declval<volatile int &>());
};
// A constructor template makes Counter<int>(int), which is not the member the
// driver calls.
template <class C>
concept constructs_from_anything = std::is_constructible_v<C, stranger>;
// A constructor that an int would choose but the driver cannot call, because it
// is private or protected (in a class with no public: at all, say). Access is
// checked only once overload resolution has chosen, so a class that inherits
// the constructors, beside one of its own that takes anything and loses to
// any other, picks that constructor and then fails to build.
template <class C>
struct heir : C {
    using C::C;
    heir(...);
};
template <class C>
concept constructor_private = std::is_class_v<C> && !std::is_final_v<C> && !std::is_aggregate_v<C> &&
                              !constructs_from_int<C> && !constructs_from_anything<C> && !requires
{
    new (place{nullptr}) heir<C>(std::declval<int>());
};

// The class's own name, as the compiler spells it in the name of a function
// made for it: Counter in no namespace is the one the driver links with.
template <class C>
constexpr const char *spelt()
{
    return __PRETTY_FUNCTION__;
}
constexpr bool named_counter(const char *spelling)
{
    const char *at = spelling;
    while (*at != '\0' && !(at[0] == 'C' && at[1] == ' ' && at[2] == '=' && at[3] == ' '))
        ++at;
    // A compiler that spells it otherwise (g++ -fno-pretty-templates) is not
    // second-guessed.
    if (*at == '\0')
        return true;
    for (const char *expected = "C = Counter"; *expected != '\0'; ++at, ++expected) {
        if (*at != *expected)
            return false;
    }
    return *at == ']' || *at == ';';
}

// A member declared in a base class B is B::put to the linker, not the
// Counter::put the driver links with. The class a member belongs to is the
// class of a pointer to it.
template <class Member>
struct member_of {
};
template <class Type, class Class>
struct member_of<Type Class::*> {
    using type = Class;
};

// Found by name, whatever its access: a class that has a member of that name
// and inherits another makes the name ambiguous, before access is considered.
// So a member that exists but cannot be called from outside is private.
struct named_put {
    int put;
};
struct named_get {
    int get;
};
struct named_increment {
    int increment;
};
template <class C, class Named>
struct looked_up : C, Named {
};
template <class C>
concept put_callable = requires(C &counter)
{
    counter.put(0);
};
template <class C>
using put_result = decltype(std::declval<C &>().put(0));
template <class C>
concept put_static = requires
{
    static_cast<put_result<C> (*)(int)>(&C::put);
};
template <class C>
concept put_member = requires
{
    static_cast<put_result<C> (C::*)(int)>(&C::put);
};
template <class C, class R>
void by_reference(R (C::*)(const int &));
template <class C, class R>
void by_reference(R (C::*)(int &));
template <class C, class R>
void by_reference(R (C::*)(int &&));
template <class C>
concept put_by_reference = requires
{
    by_reference<C>(&C::put);
};
template <class C>
concept put_template = requires
{
    &C::template put<int>;
};
template <class C>
concept put_unambiguous = requires
{
    &looked_up<C, named_put>::put;
};
template <class C>
concept put_addressable = requires
{
    &C::put;
};
template <class C>
concept put_callable_from_outside = requires(C &counter)
{
    counter.put(0);
};
template <class C>
concept put_private = std::is_class_v<C> && !std::is_final_v<C> && !put_unambiguous<C> && !put_addressable<C> &&
                      !put_callable_from_outside<C>;
template <class C>
concept put_inherited = requires
{
    requires !std::is_same_v<typename member_of<decltype(&C::put)>::type, C>;
};
// What comes back in an integer register, or nowhere, on every machine the
// driver is built for. A floating-point result comes back in a floating-point
// register, and on 32-bit x86 that is the top of the x87 stack, which a caller
// expecting nothing leaves there: eight such calls and the stack is full.
template <class R>
concept in_a_register = std::is_void_v<R> || std::is_reference_v<R> ||
    ((std::is_integral_v<R> || std::is_enum_v<R> || std::is_pointer_v<R> ||
      std::is_member_object_pointer_v<R>)&&sizeof(R) <= 8);
// Built by a template, since the same type written out draws a warning that
// the const means nothing.
template <class C, class Result>
using returning = Result (C::*)();
template <class C>
concept put_result_fits = !put_callable<C> || in_a_register<put_result<C>>;

template <class C>
concept get_static = requires
{
    static_cast<int (*)()>(&C::get);
};
// const int get() is the member int get() to the linker, since the const of a
// result that is no class means nothing and a result is not part of a
// member's name; but it is another type to the compiler.
template <class C>
concept get_plain = requires
{
    static_cast<int (C::*)()>(&C::get);
};
template <class C>
concept get_member = get_plain<C> || requires
{
    static_cast<returning<C, const int>>(&C::get);
};
template <class C>
concept get_template = requires
{
    &C::template get<int>;
};
template <class C>
concept get_unambiguous = requires
{
    &looked_up<C, named_get>::get;
};
template <class C>
concept get_addressable = requires
{
    &C::get;
};
template <class C>
concept get_callable_from_outside = requires(C &counter)
{
    counter.get();
};
template <class C>
concept get_private = std::is_class_v<C> && !std::is_final_v<C> && !get_unambiguous<C> && !get_addressable<C> &&
                      !get_callable_from_outside<C>;
template <class C>
concept get_inherited = requires
{
    requires !std::is_same_v<typename member_of<decltype(&C::get)>::type, C>;
};

template <class C>
concept increment_static = requires
{
    static_cast<int (*)()>(&C::increment);
};
template <class C>
concept increment_plain = requires
{
    static_cast<int (C::*)()>(&C::increment);
};
template <class C>
concept increment_member = increment_plain<C> || requires
{
    static_cast<returning<C, const int>>(&C::increment);
};
template <class C>
concept increment_template = requires
{
    &C::template increment<int>;
};
template <class C>
concept increment_unambiguous = requires
{
    &looked_up<C, named_increment>::increment;
};
template <class C>
concept increment_addressable = requires
{
    &C::increment;
};
template <class C>
concept increment_callable_from_outside = requires(C &counter)
{
    counter.increment();
};
template <class C>
concept increment_private = std::is_class_v<C> && !std::is_final_v<C> && !increment_unambiguous<C> &&
                            !increment_addressable<C> && !increment_callable_from_outside<C>;
template <class C>
concept increment_inherited = requires
{
    requires !std::is_same_v<typename member_of<decltype(&C::increment)>::type, C>;
};

// The type of a pointer to get or increment as the class declares it.
template <class C, bool plain>
using int_member = returning<C, std::conditional_t<plain, int, const int>>;

// A virtual base makes the constructor the driver calls, the one for a base
// part, take a hidden argument that the driver does not pass; a virtual base
// of a base does too. Only g++ lists a class's bases, all of them, at any depth.
// A virtual one is a base that a pointer cannot be cast back from: a C-style
// cast, which ignores access so that a private base is seen too, then falls
// back to a reinterpret_cast, which no constant expression may hold.
template <class C, class Base>
concept cast_back = requires
{
    typename std::integral_constant<bool, ((C *)(Base *)nullptr, true)>;
};
template <class... Bases>
struct base_list {
};
template <class C, class... Bases>
constexpr bool any_virtual(base_list<Bases...> /*bases*/)
{
    return (!cast_back<C, Bases> || ...);
}
template <class C>
constexpr bool has_virtual_base()
{
#if defined(__GNUC__) && !defined(__clang__)
    return any_virtual<C>(base_list<__bases(C)...>{});
#else
    return false;
#endif
}

// What emit below needs to compile. The other rules it leaves to their own
// assertions, so that a broken rule is reported once, by its own message.
template <class C>
concept emittable = constructs_from_int<C> && put_member<C> && get_member<C> && increment_member<C>;

} // namespace counter_rules

// True when Counter keeps every rule the compiler can check; otherwise each
// broken rule is a compile error of its own.
template <class Counter>
constexpr bool counter_contract()
{
    using namespace counter_rules;
    static_assert(named_counter(spelt<Counter>()),
                  "Counter contract: the class must be named Counter, and be declared in no namespace");
    static_assert(sizeof(Counter) <= counter_max_size,
                  "Counter contract: the object is larger than the 4096 bytes the driver sets aside for it");
    static_assert(alignof(Counter) <= counter_max_align,
                  "Counter contract: the object is more strictly aligned than counter_max_align");
    static_assert(!std::is_aggregate_v<Counter>,
                  "Counter contract: no constructor is declared; declare explicit Counter(int) and define it");
    static_assert(!constructor_private<Counter>,
                  "Counter contract: the constructor is not public; the driver calls it, so it must be public");
    static_assert(std::is_aggregate_v<Counter> || constructs_from_anything<Counter> || constructs_from_int<Counter> ||
                      constructor_private<Counter>,
                  "Counter contract: no constructor Counter(int)");
    static_assert(!constructs_from_anything<Counter>,
                  "Counter contract: the constructor is a template; declare it as Counter(int)");
    static_assert(!constructs_from_int<Counter> || constructs_from_int_value<Counter>,
                  "Counter contract: the constructor must take its int by value, as Counter(int)");
    static_assert(!std::is_polymorphic_v<Counter>,
                  "Counter contract: a virtual member (a destructor too); the driver calls its members directly");
    static_assert(!has_virtual_base<Counter>(),
                  "Counter contract: a virtual base; the driver builds the object without one");
    // A class whose constructor is private most often has nothing public at
    // all, and is told that once.
    static_assert(!put_private<Counter> || constructor_private<Counter>,
                  "Counter contract: put is not public; the driver calls it, so it must be public");
    static_assert(!put_inherited<Counter>,
                  "Counter contract: put is inherited from a base class; the driver links with Counter::put, so "
                  "declare it in Counter itself");
    static_assert(!put_template<Counter>, "Counter contract: put is a template; declare it as put(int)");
    static_assert(!put_static<Counter>, "Counter contract: put is static; it must be a member of the object");
    static_assert(!put_by_reference<Counter>, "Counter contract: put must take its int by value, as put(int)");
    static_assert(put_private<Counter> || put_by_reference<Counter> || put_static<Counter> || put_member<Counter>,
                  "Counter contract: put cannot be called as a plain non-const member taking an int");
    static_assert(put_result_fits<Counter>,
                  "Counter contract: put must return void, a reference, or an integer, enum or pointer of at most 8 "
                  "bytes; not a float or double");
    static_assert(!get_private<Counter> || constructor_private<Counter>,
                  "Counter contract: get is not public; the driver calls it, so it must be public");
    static_assert(!get_inherited<Counter>,
                  "Counter contract: get is inherited from a base class; the driver links with Counter::get, so "
                  "declare it in Counter itself");
    static_assert(!get_template<Counter>, "Counter contract: get is a template; declare it as int get()");
    static_assert(!get_static<Counter>, "Counter contract: get is static; it must be a member of the object");
    static_assert(get_private<Counter> || get_template<Counter> || get_static<Counter> || get_member<Counter>,
                  "Counter contract: get must be a plain non-const member int get()");
    static_assert(!increment_private<Counter> || constructor_private<Counter>,
                  "Counter contract: increment is not public; the driver calls it, so it must be public");
    static_assert(!increment_inherited<Counter>,
                  "Counter contract: increment is inherited from a base class; the driver links with "
                  "Counter::increment, so declare it in Counter itself");
    static_assert(!increment_template<Counter>,
                  "Counter contract: increment is a template; declare it as int increment()");
    static_assert(!increment_static<Counter>,
                  "Counter contract: increment is static; it must be a member of the object");
    static_assert(increment_private<Counter> || increment_template<Counter> || increment_static<Counter> ||
                      increment_member<Counter>,
                  "Counter contract: increment must be a plain non-const member int increment()");
    return true;
}

// Named once by the Counter's unit in an explicit instantiation, which checks
// the contract and compiles emit, and so every member emit names, into that unit.
template <class Counter>
struct counter_link {
    static_assert(counter_contract<Counter>());
    static void emit(void *place);
};

// The same, for a unit that applies the line to ::Counter whether or not the
// file it compiles has the line too: a second explicit instantiation of
// counter_link would be an error, while this one only names counter_link's.
template <class Counter>
struct counter_link_again {
    static constexpr void (*emit)(void *) = &counter_link<Counter>::emit;
};

// emit is never called. Left unoptimised, it keeps its calls and addresses, so
// the compiler cannot inline a member away and leave the driver without it.
// It builds the Counter as a whole object, which some compilers do with the
// constructor for a base part, the one the driver calls: the driver builds its
// Counter as the base part of a class of its own.
template <class Counter>
#if defined(__clang__)
[[clang::optnone]]
#elif defined(__GNUC__)
[[gnu::optimize(0)]]
#endif
void counter_link<Counter>::emit(void *place)
{
    using namespace counter_rules;
    if constexpr (emittable<Counter>) {
        // The members first: a constructor that never returns (one that
        // calls exit) would make whatever follows it dead code.
        [[maybe_unused]] put_result<Counter> (Counter::*put)(int) = &Counter::put;
        [[maybe_unused]] int_member<Counter, get_plain<Counter>> get = &Counter::get;
        [[maybe_unused]] int_member<Counter, increment_plain<Counter>> increment = &Counter::increment;
        new (counter_rules::place{place}) Counter(0);
    }
}

#endif

#endif
