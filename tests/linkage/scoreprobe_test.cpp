// The score driver linked with Counters written without it: one int of data, and
// 1 KiB that it checks on every call. Either way the lines print what the
// Counter returned, and the calls come once each, in order. A Counter larger
// than the driver's room is stopped, and the contract check in the header turns
// each broken rule into a compile error that names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <sstream>

#include "harness.h"
#include "object_files.h"

namespace {

const std::string calls = "Counter(0)\nput(78)\nget()\nincrement()\n";

struct Probe {
    const char *program;
    std::string out;
};

void PrintTo(const Probe &probe, std::ostream *os) { *os << probe.program; }

class ScoreProbe : public testing::TestWithParam<Probe> {};

TEST_P(ScoreProbe, PrintsWhatTheCounterReturnsAfterCallsInOrder)
{
    harness::Outcome run = harness::run({harness::support(GetParam().program)});
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, calls);
    EXPECT_EQ(run.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Counters, ScoreProbe,
                         testing::Values(Probe{"scoreprobe-small", " Score is 78\n Score is 79\n"},
                                         Probe{"scoreprobe-large", " Score is 78\n Score is 88\n"}),
                         [](const testing::TestParamInfo<Probe> &info) {
                             return std::string(info.param.program).substr(11);
                         });

// The room starts as no fresh object does: filled with 0xa5, not zeroed. A
// Counter that adds to a total its constructor never set then shows garbage
// in both lines, as it would on a student's own stack, and does not pass.
TEST(CounterWithAMemberLeftUnset, ScoresFromTheRoomsPattern)
{
    harness::Outcome run = harness::run({harness::support("scoreprobe-unset")});
    EXPECT_EQ(run.out, " Score is -1515870733\n Score is -1515870732\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
}

// Counters built without the contract check that reach outside the room: one
// larger than the room that fills all of its data when it is built, and ones
// that write one byte in one call, just outside the room and 64 KiB away, before
// and after it. Each is stopped at that write, and the driver names the call and
// the byte; what was printed before that call stays. The driver's own copies
// built for 16 KiB and 64 KiB pages check the bytes of the room's pages before
// the room after each call, and the protection begins where they end.
struct Overrun {
    const char *program;
    const char *call;
    long byte;
    const char *out;
    const char *verb = "reached";
};

void PrintTo(const Overrun &overrun, std::ostream *os) { *os << overrun.program; }

class CounterOutsideItsRoom : public testing::TestWithParam<Overrun> {};

TEST_P(CounterOutsideItsRoom, IsStoppedAtThatWrite)
{
    harness::Outcome run = harness::run({harness::support(GetParam().program)});
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.out, GetParam().out);
    // IBM Z reports the page of a fault, not its byte.
    std::string bytes = "byte " + std::to_string(GetParam().byte);
    if (std::string(ORVANTA_TARGET).starts_with("s390x") && GetParam().verb == std::string("reached")) {
        long page = GetParam().byte >= 0 ? GetParam().byte / 4096 : -((4095 - GetParam().byte) / 4096);
        bytes = "bytes " + std::to_string(page * 4096) + " to " + std::to_string(page * 4096 + 4095);
    }
    EXPECT_EQ(run.err, "scoreprobe: " + std::string(GetParam().call) + ": " + GetParam().verb + " " + bytes +
                           " of the Counter, outside the 4096 bytes set aside for it (bytes 0 to 4095)\n");
    EXPECT_EQ(run.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Counters, CounterOutsideItsRoom,
    testing::Values(Overrun{"scoreprobe-huge", "Counter(0)", 4096, ""},
                    Overrun{"scoreprobe-reach-put--1", "put(78)", -1, ""},
                    Overrun{"scoreprobe-reach-get--65536", "get()", -65536, ""},
                    Overrun{"scoreprobe-reach-increment-4096", "increment()", 4096, " Score is 78\n"},
                    Overrun{"scoreprobe-reach-Counter-69631", "Counter(0)", 69631, ""},
                    Overrun{"scoreprobe-reach-put-8200", "put(78)", 8200, ""},
                    Overrun{"scoreprobe-pages16k-reach-put--1", "put(78)", -1, "", "wrote"},
                    Overrun{"scoreprobe-pages16k-reach-put--12289", "put(78)", -12289, ""},
                    Overrun{"scoreprobe-pages16k-reach-put-4096", "put(78)", 4096, ""},
                    Overrun{"scoreprobe-pages16k-reach-Counter--1", "Counter(0)", -1, "", "wrote"},
                    Overrun{"scoreprobe-pages16k-reach-increment--1", "increment()", -1, " Score is 78\n", "wrote"},
                    Overrun{"scoreprobe-pages64k-reach-put--1", "put(78)", -1, "", "wrote"},
                    Overrun{"scoreprobe-pages64k-reach-put--61441", "put(78)", -61441, ""},
                    Overrun{"scoreprobe-pages64k-reach-increment-4096", "increment()", 4096, " Score is 78\n"}),
    [](const auto &info) {
        std::string name = std::string(info.param.program).substr(11);
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The whole room is the Counter's, to its first and last byte.
TEST(CounterInsideItsRoom, RunsToTheEnd)
{
    for (const char *program : {"scoreprobe-reach-Counter-0", "scoreprobe-reach-increment-4095"}) {
        SCOPED_TRACE(program);
        harness::Outcome run = harness::run({harness::support(program)});
        EXPECT_EQ(run.out, " Score is 78\n Score is 79\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exit_code, 0);
    }
}

// Any other crash inside a Counter call is named by the call, even one that
// leaves no stack to report it from.
TEST(CounterThatCrashes, IsNamedByItsCall)
{
    const struct {
        const char *program, *out, *err;
    } crashes[] = {
        {"scoreprobe-crash-1", "", "scoreprobe: put(78): crashed: Segmentation fault\n"},
        {"scoreprobe-crash-2", "", "scoreprobe: get(): crashed: Segmentation fault\n"},
        {"scoreprobe-crash-3", " Score is 78\n", "scoreprobe: increment(): crashed: Aborted\n"},
        {"scoreprobe-crash-4", "", "scoreprobe: Counter(0): crashed: Bus error\n"},
    };
    for (const auto &crash : crashes) {
        SCOPED_TRACE(crash.program);
        harness::Outcome run = harness::run({harness::support(crash.program)});
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.out, crash.out);
        EXPECT_EQ(run.err, crash.err);
        EXPECT_EQ(run.exit_code, 1);
    }
}

// Every other way a Counter can end the program is named too: a call that
// would never return, stopped by Ctrl-C or a time limit, then ends the driver by
// that very signal; a call that exits leaves status 1 whatever status it gave;
// what goes wrong after the last call is not blamed on it; and a SIGSEGV sent
// with an address outside the room is not taken for a reach there.
TEST(CounterThatEndsTheProgram, IsNamedByItsCallAndNeverPasses)
{
    const std::string both = " Score is 78\n Score is 79\n";
    const struct {
        const char *program;
        std::string out;
        const char *err;
        int exit_code, signal;
    } endings[] = {
        {"scoreprobe-ends-1", "", "scoreprobe: get(): did not return: Interrupt\n", -1, SIGINT},
        {"scoreprobe-ends-2", " Score is 78\n", "scoreprobe: increment(): did not return: Terminated\n", -1, SIGTERM},
        {"scoreprobe-ends-3", "", "scoreprobe: put(78): called exit instead of returning\n", 1, 0},
        {"scoreprobe-ends-4", "", "scoreprobe: Counter(0): called exit instead of returning\n", 1, 0},
        {"scoreprobe-ends-5", both, "scoreprobe: after the last call: crashed: Segmentation fault\n", 1, 0},
        {"scoreprobe-ends-6", both, "scoreprobe: after the last call: did not end: Terminated\n", -1, SIGTERM},
        {"scoreprobe-ends-7", "", "scoreprobe: get(): crashed: Segmentation fault\n", 1, 0},
        // What the Counter printed before it exited comes out, before the
        // driver's line (stderr is stdout here).
        {"scoreprobe-ends-11", "put(78) printed this\nscoreprobe: put(78): called exit instead of returning\n", "", 1,
         0},
    };
    for (const auto &ending : endings) {
        SCOPED_TRACE(ending.program);
        harness::Outcome run = harness::run({harness::support(ending.program)});
        EXPECT_FALSE(run.timed_out);
        EXPECT_EQ(run.out, ending.out);
        EXPECT_EQ(run.err, ending.err);
        EXPECT_EQ(run.exit_code, ending.exit_code);
        EXPECT_EQ(run.signal, ending.signal);
    }
}

// A driver started with Ctrl-C ignored, as a background job of a shell is,
// keeps it ignored: a SIGINT meant for the foreground job does not end it.
TEST(CounterThatEndsTheProgram, CannotByCtrlCWhereItIsIgnored)
{
    harness::Options options;
    options.ignored_signals = {SIGINT};
    harness::Outcome run = harness::run({harness::support("scoreprobe-ends-10")}, options);
    EXPECT_EQ(run.out, " Score is 78\n Score is 79\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.signal, 0);
}

// The record the driver keeps where SCOREPROBE_RECORD names a descriptor: how
// far the run got, in lines that nothing the Counter prints can move or make,
// short of writing to the descriptor itself. A Counter that prints the two
// lines and ends with _exit(0) passes by its output and status, and its record
// has no end; one that exits before main has a record of the exit alone; a
// crash, or an exit handled by the driver's own, leaves no exit line; a
// crash after the last call leaves the end without the exit.
TEST(ScoreProbeRecord, SaysHowFarTheRunGot)
{
    const std::string both = " Score is 78\n Score is 79\n";
    const struct {
        const char *program;
        std::string out, err, record;
        int exit_code;
    } runs[] = {
        {"scoreprobe-small", both, calls, "start\nget 78\nincrement 79\nend\nexit\n", 0},
        {"scoreprobe-ends-8", both, "", "start\n", 0},
        {"scoreprobe-ends-9", "", "", "start\nexit\n", 255},
        {"scoreprobe-crash-3", " Score is 78\n", "scoreprobe: increment(): crashed: Aborted\n", "start\nget 78\n", 1},
        {"scoreprobe-ends-3", "", "scoreprobe: put(78): called exit instead of returning\n", "start\n", 1},
        {"scoreprobe-ends-5", both, "scoreprobe: after the last call: crashed: Segmentation fault\n",
         "start\nget 78\nincrement 79\nend\n", 1},
    };
    for (const auto &expected : runs) {
        SCOPED_TRACE(expected.program);
        harness::Options options;
        options.pipe_on_3 = true;
        options.env = {{"SCOREPROBE_RECORD", "3"}};
        harness::Outcome run = harness::run({harness::support(expected.program)}, options);
        EXPECT_EQ(run.out, expected.out);
        EXPECT_EQ(run.err, expected.err);
        EXPECT_EQ(run.on_3, expected.record);
        EXPECT_EQ(run.exit_code, expected.exit_code);
        EXPECT_EQ(run.signal, 0);
    }
}

// The record is the driver's alone: the Counter's first code finds the variable
// gone and the descriptor closed on any exec.
TEST(ScoreProbeRecord, IsHiddenFromTheCounter)
{
    harness::Options options;
    options.pipe_on_3 = true;
    options.env = {{"SCOREPROBE_RECORD", "3"}};
    harness::Outcome run = harness::run({harness::support("scoreprobe-record")}, options);
    EXPECT_EQ(run.err, "SCOREPROBE_RECORD unset\ndescriptor 3 close-on-exec\n");
    EXPECT_EQ(run.on_3, "start\nget 78\nincrement 79\nend\nexit\n");
    EXPECT_EQ(run.exit_code, 0);
}

// Without a descriptor it can write to, named as a plain decimal number, the
// driver keeps no record and runs exactly as it always does: a descriptor 3
// that it was not told of stays untouched, and so does one named by a number
// that overflows an int into 3.
TEST(ScoreProbeRecord, IsKeptOnlyOnADescriptorNamedAndWritable)
{
    const std::vector<std::pair<std::string, std::string>> settings[] = {
        {},
        {{"SCOREPROBE_RECORD", ""}},
        {{"SCOREPROBE_RECORD", "x"}},
        {{"SCOREPROBE_RECORD", "3x"}},
        {{"SCOREPROBE_RECORD", "-3"}},
        {{"SCOREPROBE_RECORD", " 3"}},
        {{"SCOREPROBE_RECORD", "4294967299"}},
        {{"SCOREPROBE_RECORD", "4"}}, // closed
        {{"SCOREPROBE_RECORD", "0"}}, // stdin, open for reading only
    };
    for (const auto &env : settings) {
        SCOPED_TRACE(env.empty() ? "unset" : "\"" + env[0].second + "\"");
        harness::Options options;
        options.pipe_on_3 = true;
        options.env = env;
        harness::Outcome run = harness::run({harness::support("scoreprobe-small")}, options);
        EXPECT_EQ(run.out, " Score is 78\n Score is 79\n");
        EXPECT_EQ(run.err, calls);
        EXPECT_EQ(run.on_3, "");
        EXPECT_EQ(run.exit_code, 0);
    }
}

// A Counter class as its author might write it, and the one rule of the contract
// it breaks (empty for a Counter that keeps them all): its head, its members
// and the access label before them, what comes before and after it, the name
// the header's line gives, and the warning that a Counter which keeps the
// rules may still draw from the compiler for its own code.
struct Draft {
    const char *name;
    const char *members;
    const char *broken_rule;
    const char *head = "class Counter";
    const char *before = "";
    const char *after = "";
    const char *named = "Counter";
    const char *access = "public:";
    const char *warning = "";
};

void PrintTo(const Draft &draft, std::ostream *os) { *os << draft.name; }

const std::string put_result_rule =
    "put must return void, a reference, or an integer, enum or pointer of at most 8 bytes; not a float or double";

const Draft drafts[] = {
    {"keeps_the_contract", "explicit Counter(int); int put(int); int get(); int increment(); private: int score_;", ""},
    {"fluent_put", "explicit Counter(int); Counter &put(int); int get(); int increment();", ""},
    {"too_large", "explicit Counter(int); void put(int); int get(); int increment(); private: char data_[4097];",
     "the object is larger than the 4096 bytes the driver sets aside for it"},
    {"over_aligned", "explicit Counter(int); void put(int); int get(); int increment(); private: alignas(32) int s_;",
     "the object is more strictly aligned than counter_max_align"},
    {"constructor_from_long", "explicit Counter(long); void put(int); int get(); int increment();",
     "no constructor Counter(int)"},
    {"no_constructor_from_int", "Counter(); void put(int); int get(); int increment();", "no constructor Counter(int)"},
    {"constructor_takes_a_reference", "explicit Counter(const int &); void put(int); int get(); int increment();",
     "the constructor must take its int by value, as Counter(int)"},
    {"put_takes_a_reference", "explicit Counter(int); void put(const int &); int get(); int increment();",
     "put must take its int by value, as put(int)"},
    {"put_takes_a_modifiable_reference", "explicit Counter(int); void put(int &); int get(); int increment();",
     "put must take its int by value, as put(int)"},
    {"put_without_argument", "explicit Counter(int); void put(); int get(); int increment();",
     "put cannot be called as a plain non-const member taking an int"},
    {"put_returns_a_struct",
     "explicit Counter(int); struct Scores { long all[4]; }; Scores put(int); int get(); int increment();",
     put_result_rule.c_str()},
    {"static_put", "explicit Counter(int); static void put(int); int get(); int increment();",
     "put is static; it must be a member of the object"},
    {"const_get", "explicit Counter(int); void put(int); int get() const; int increment();",
     "get must be a plain non-const member int get()"},
    {"get_returns_long", "explicit Counter(int); void put(int); long get(); int increment();",
     "get must be a plain non-const member int get()"},
    {"static_get", "explicit Counter(int); void put(int); static int get(); int increment();",
     "get is static; it must be a member of the object"},
    {"const_increment", "explicit Counter(int); void put(int); int get(); int increment() const;",
     "increment must be a plain non-const member int increment()"},
    {"static_increment", "explicit Counter(int); void put(int); int get(); static int increment();",
     "increment is static; it must be a member of the object"},
    {"virtual_member", "explicit Counter(int); void put(int); virtual int get(); int increment();",
     "a virtual member (a destructor too); the driver calls its members directly"},
    {"put_returns_a_double", "explicit Counter(int); double put(int); int get(); int increment();",
     put_result_rule.c_str()},
    {"no_constructor_at_all", "int score; void put(int); int get(); int increment();",
     "no constructor is declared; declare explicit Counter(int) and define it", "struct Counter"},
    {"no_constructor_nor_data", "void put(int); int get(); int increment();",
     "no constructor is declared; declare explicit Counter(int) and define it", "struct Counter"},
    {"constructor_template", "template <class T> explicit Counter(T); void put(int); int get(); int increment();",
     "the constructor is a template; declare it as Counter(int)"},
    {"put_template", "explicit Counter(int); template <class T> void put(T); int get(); int increment();",
     "put is a template; declare it as put(int)"},
    {"put_of_auto", "explicit Counter(int); void put(auto); int get(); int increment();",
     "put is a template; declare it as put(int)"},
    {"get_template", "explicit Counter(int); void put(int); template <class T = int> T get(); int increment();",
     "get is a template; declare it as int get()"},
    {"increment_template", "explicit Counter(int); void put(int); int get(); template <class T = int> T increment();",
     "increment is a template; declare it as int increment()"},
    {"private_put", "explicit Counter(int); int get(); int increment(); private: void put(int);",
     "put is not public; the driver calls it, so it must be public"},
    {"private_get", "explicit Counter(int); void put(int); int increment(); private: int get();",
     "get is not public; the driver calls it, so it must be public"},
    {"protected_increment", "explicit Counter(int); void put(int); int get(); protected: int increment();",
     "increment is not public; the driver calls it, so it must be public"},
    {"missing_get", "explicit Counter(int); void put(int); int increment();",
     "get must be a plain non-const member int get()"},
    {"in_a_namespace", "explicit Counter(int); void put(int); int get(); int increment();",
     "the class must be named Counter, and be declared in no namespace", "class Counter", "namespace game {", "}",
     "game::Counter"},
    {"named_in_lower_case", "explicit counter(int); void put(int); int get(); int increment();",
     "the class must be named Counter, and be declared in no namespace", "class counter", "", "", "counter"},
    {"final", "explicit Counter(int); void put(int); int get(); int increment();", "", "class Counter final"},
    {"private_base", "explicit Counter(int); void put(int); int get(); int increment();", "", "class Counter : Base",
     "struct Base { int step; };"},
    // The const of an int result means nothing, and the linker never sees it.
    {"const_int_results", "explicit Counter(int); void put(int); const int get(); const int increment();", "",
     "class Counter", "", "", "Counter", "public:", "[-Wignored-qualifiers]"},
    {"put_takes_an_rvalue_reference", "explicit Counter(int); void put(int &&); int get(); int increment();",
     "put must take its int by value, as put(int)"},
    {"private_constructor", "void put(int); int get(); int increment(); private: explicit Counter(int);",
     "the constructor is not public; the driver calls it, so it must be public"},
    {"protected_constructor", "void put(int); int get(); int increment(); protected: Counter(int);",
     "the constructor is not public; the driver calls it, so it must be public"},
    {"nothing_public", "explicit Counter(int); void put(int); int get(); int increment();",
     "the constructor is not public; the driver calls it, so it must be public", "class Counter", "", "", "Counter",
     ""},
    {"put_inherited", "explicit Counter(int); int get(); int increment();",
     "put is inherited from a base class; the driver links with Counter::put, so declare it in Counter itself",
     "class Counter : public Base", "struct Base { void put(int); };"},
    {"get_inherited", "explicit Counter(int); void put(int); int increment();",
     "get is inherited from a base class; the driver links with Counter::get, so declare it in Counter itself",
     "class Counter : public Base", "struct Base { int get(); };"},
    {"increment_inherited", "explicit Counter(int); void put(int); int get();",
     "increment is inherited from a base class; the driver links with Counter::increment, so declare it in Counter "
     "itself",
     "class Counter : public Base", "struct Base { int increment(); };"},
#if !defined(__clang__)
    // Only g++ lists a class's bases; clang++ links such a Counter and it
    // crashes in Counter(0).
    {"virtual_base", "explicit Counter(int); void put(int); int get(); int increment();",
     "a virtual base; the driver builds the object without one", "class Counter : public virtual Base",
     "struct Base { int step; };"},
    {"private_virtual_base", "explicit Counter(int); void put(int); int get(); int increment();",
     "a virtual base; the driver builds the object without one", "class Counter : virtual Base",
     "struct Base { int step; };"},
    {"virtual_base_of_a_base", "explicit Counter(int); void put(int); int get(); int increment();",
     "a virtual base; the driver builds the object without one", "class Counter : Middle",
     "struct Base { int step; }; struct Middle : virtual Base {};"},
#endif
};

class CounterContract : public testing::TestWithParam<Draft> {};

TEST_P(CounterContract, NamesTheOneRuleItBreaks)
{
    const Draft &draft = GetParam();
    harness::ScratchDir dir;
    std::string source = dir.path() + "/counter.cpp";
    {
        std::ofstream file(source);
        file << "#include \"scoreprobe.h\"\n\n"
             << draft.before << "\n"
             << draft.head << " {\n"
             << draft.access << "\n    " << draft.members << "\n};\n"
             << draft.after << "\ntemplate struct counter_link<" << draft.named << ">;\n";
    }
    harness::Outcome compile = harness::run({ORVANTA_CXX_COMPILER, "-std=c++20", "-Wall", "-Wextra", "-Wpedantic",
                                             "-fsyntax-only", "-I" + harness::source("linkage"), source},
                                            harness::tool);
    ASSERT_FALSE(compile.timed_out);
    if (*draft.broken_rule == '\0') {
        EXPECT_EQ(compile.exit_code, 0);
        if (*draft.warning == '\0') {
            EXPECT_EQ(compile.err, "");
        } else {
            EXPECT_NE(compile.err.find(draft.warning), std::string::npos) << compile.err;
            EXPECT_EQ(compile.err.find("Counter contract"), std::string::npos) << compile.err;
        }
        return;
    }
    EXPECT_NE(compile.exit_code, 0);
    const std::string rule = std::string("Counter contract: ") + draft.broken_rule;
    // The rule's own message is the one error of its own. A compiler may explain
    // a failed assertion, even with lines that say "error:", but only nested
    // under it or at its very place; every other error is a failure, and so is
    // any other rule's message anywhere.
    std::string place;
    int contract_errors = 0;
    std::istringstream lines(compile.err);
    for (std::string line; std::getline(lines, line);) {
        for (auto at = line.find("Counter contract: "); at != std::string::npos;
             at = line.find("Counter contract: ", at + 1))
            EXPECT_EQ(line.compare(at, rule.size(), rule), 0) << line;
        auto error = line.find(": error: ");
        if (line.empty() || line[0] == ' ' || error == std::string::npos)
            continue;
        if (line.find(rule) != std::string::npos) {
            ++contract_errors;
            place = line.substr(0, error);
        } else {
            EXPECT_EQ(line.substr(0, error), place) << "an error that is not the rule's own:\n" << compile.err;
        }
    }
    EXPECT_EQ(contract_errors, 1) << compile.err;
}

INSTANTIATE_TEST_SUITE_P(Drafts, CounterContract, testing::ValuesIn(drafts),
                         [](const testing::TestParamInfo<Draft> &info) { return std::string(info.param.name); });

// Compiles a Counter's unit for the build's architecture, as the build's own
// units are (sanitizers included, whose runtime the driver needs), and links it
// with the driver by the C driver; returns the failed step, or the program.
struct Built {
    harness::Outcome step;
    std::string program;
};

Built build_counter(const harness::ScratchDir &dir, const std::string &source, std::vector<std::string> flags = {})
{
    std::string path = dir.path() + "/counter.cpp", object = dir.path() + "/counter.o";
    std::ofstream(path) << source;
    std::vector<std::string> sanitize;
    if (std::string given = ORVANTA_SANITIZE_FLAGS; !given.empty())
        sanitize.push_back(given);
    std::vector<std::string> compile = {ORVANTA_CXX_COMPILER, "-std=c++20", "-I" + harness::source("linkage")};
    compile.insert(compile.end(), sanitize.begin(), sanitize.end());
    compile.insert(compile.end(), flags.begin(), flags.end());
    compile.insert(compile.end(), {"-c", path, "-o", object});
    harness::Outcome compiled = harness::run(compile, harness::tool);
    if (compiled.exit_code != 0)
        return {compiled, ""};
    std::vector<std::string> link = {ORVANTA_C_COMPILER};
    link.insert(link.end(), sanitize.begin(), sanitize.end());
    link.insert(link.end(), {harness::bin("scoreprobe.o"), object, "-o", dir.path() + "/probe"});
    harness::Outcome linked = harness::run(link, harness::tool);
    return {linked, linked.exit_code == 0 ? dir.path() + "/probe" : ""};
}

// Every result put may have, on the architecture the build targets (each
// architecture's build runs this under its emulator): the contract admits
// exactly those that come back where the driver ignores them, and each it
// admits runs. Those it refuses go wrong on at least one of them: a long double
// crashes on IBM Z, a pointer to a member function on i386, 32-bit ARM and IBM
// Z, std::nullptr_t on IBM Z; a float or double stays on i386's x87 stack,
// which get checks there, since eight of them fill it.
struct PutResult {
    const char *name;
    const char *type;
    const char *value;
    bool admitted;
};

void PrintTo(const PutResult &result, std::ostream *os) { *os << result.name; }

const PutResult put_results[] = {
    {"void", "void", "", true},
    {"bool", "bool", "true", true},
    {"int", "int", "1", true},
    {"long_long", "long long", "1", true},
    {"pointer", "int *", "&score_", true},
    {"reference", "int &", "score_", true},
    {"the_counter", "Counter &", "*this", true},
    {"enum", "Colour", "Colour::red", true},
    {"float", "float", "1.5f", false},
    {"double", "double", "2.5", false},
    {"long_double", "long double", "3.5L", false},
    {"pointer_to_data_member", "int Counter::*", "&Counter::score_", true},
    {"pointer_to_member_function", "int (Counter::*)()", "&Counter::get", false},
    {"pointer_to_function", "int (*)()", "nullptr", true},
    {"nullptr_t", "std::nullptr_t", "nullptr", false},
};

class PutResultType : public testing::TestWithParam<PutResult> {};

TEST_P(PutResultType, IsAdmittedOnlyWhereTheDriverCanIgnoreIt)
{
    const PutResult &result = GetParam();
    harness::ScratchDir dir;
    std::ostringstream source;
    source << "#include <cstddef>\n#include \"scoreprobe.h\"\nenum class Colour { red };\n"
           << "class Counter {\npublic:\n    using Result = " << result.type << ";\n"
           << "    explicit Counter(int start);\n    Result put(int score);\n    int get();\n    int increment();\n"
           << "    int score_;\n};\ntemplate struct counter_link<Counter>;\n"
           << "Counter::Counter(int start) : score_(start) {}\n"
           << "Counter::Result Counter::put(int score)\n{\n    score_ = score;\n    return " << result.value
           << ";\n}\nint Counter::get()\n{\n"
           << "#if defined(__i386__)\n    unsigned short status;\n    asm volatile(\"fnstsw %0\" : \"=m\"(status));\n"
           << "    if ((status >> 11 & 7) != 0)\n        __builtin_trap();\n#endif\n"
           << "    return score_;\n}\nint Counter::increment() { return ++score_; }\n";
    Built built = build_counter(dir, source.str());
    if (!result.admitted) {
        EXPECT_NE(built.step.exit_code, 0);
        EXPECT_NE(built.step.err.find("Counter contract: " + put_result_rule), std::string::npos) << built.step.err;
        return;
    }
    ASSERT_EQ(built.step.exit_code, 0) << built.step.err;
    harness::Outcome run = harness::run({built.program});
    EXPECT_EQ(run.out, " Score is 78\n Score is 79\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Types, PutResultType, testing::ValuesIn(put_results),
                         [](const auto &info) { return std::string(info.param.name); });

// Counters in the shapes students write first. Members defined inside the class
// link once the header's line names the class, however the unit is optimised.
// Where C++ leaves no way to help, the linker's message is the one the manual
// page quotes, and it names the driver's source as the project spells it.
TEST(CounterAsStudentsWriteIt, LinksWithMembersDefinedInTheClass)
{
    const std::string members_inside = "#include \"scoreprobe.h\"\n"
                                       "class Counter {\npublic:\n"
                                       "    explicit Counter(int start) : score_(start) {}\n"
                                       "    void put(int score) { score_ = score; }\n"
                                       "    int get() { return score_; }\n"
                                       "    int increment() { return ++score_; }\n"
                                       "private:\n    int score_;\n};\n";
    for (std::string level : {"-O0", "-O2"}) {
        SCOPED_TRACE(level);
        harness::ScratchDir dir;
        Built built = build_counter(dir, members_inside + "template struct counter_link<Counter>;\n", {level});
        ASSERT_EQ(built.step.exit_code, 0) << built.step.err;
        harness::Outcome run = harness::run({built.program});
        EXPECT_EQ(run.out, " Score is 78\n Score is 79\n");
        EXPECT_EQ(run.exit_code, 0);

        harness::ScratchDir without;
        Built unlinked = build_counter(without, members_inside, {level});
        EXPECT_NE(unlinked.step.exit_code, 0);
        EXPECT_NE(unlinked.step.err.find("undefined reference to `Counter::Counter(int)'"), std::string::npos)
            << unlinked.step.err;
    }
}

// The line's own code needs nothing of the C++ library, so the C driver links
// a Counter that needs nothing of it either, at any optimisation level: one
// whose constructor, defined in the class, prints and calls a put defined
// outside it, and so might throw. The line's twin, counter_link_again, applied
// to ::Counter by a unit that compiles the file inside it, does the same work
// with the line in the file or without.
TEST(CounterAsStudentsWriteIt, LinksWithTheCDriverWhateverItCalls)
{
    const std::string counter = "#include <cstdio>\n#include \"scoreprobe.h\"\n"
                                "class Counter {\npublic:\n"
                                "    explicit Counter(int start) { put(start); printf(\"Counter(%d)\\n\", start); }\n"
                                "    void put(int score);\n"
                                "    int get() { return score_; }\n"
                                "    int increment() { return ++score_; }\n"
                                "private:\n    int score_;\n};\n"
                                "void Counter::put(int score) { score_ = score; }\n";
    const std::string line = "template struct counter_link<Counter>;\n",
                      again = "template struct counter_link_again<::Counter>;\n";
    for (std::string level : {"-O0", "-O2"}) {
        for (const std::string &lines : {line, again, line + again}) {
            SCOPED_TRACE(level + " " + lines);
            harness::ScratchDir dir;
            Built built = build_counter(dir, counter + lines, {level});
            ASSERT_EQ(built.step.exit_code, 0) << built.step.err;
            harness::Outcome run = harness::run({built.program});
            EXPECT_EQ(run.out, "Counter(0)\n Score is 78\n Score is 79\n");
            EXPECT_EQ(run.exit_code, 0);
        }
    }
}

// Before C++20 the header says so in its first error, and in its only one when
// the file holds nothing else of C++20.
TEST(CounterAsStudentsWriteIt, InAnOlderLanguageIsToldToUseCpp20)
{
    harness::ScratchDir dir;
    std::string source = dir.path() + "/counter.cpp";
    std::ofstream(source) << "#include \"scoreprobe.h\"\nclass Counter {\npublic:\n    explicit Counter(int);\n"
                             "    void put(int);\n    int get();\n    int increment();\n};\n"
                             "template struct counter_link<Counter>;\n";
    for (std::string standard : {"-std=c++14", "-std=gnu++17"}) {
        SCOPED_TRACE(standard);
        harness::Outcome compile =
            harness::run({ORVANTA_CXX_COMPILER, standard, "-fsyntax-only", "-I" + harness::source("linkage"), source},
                         harness::tool);
        EXPECT_NE(compile.exit_code, 0);
        std::istringstream lines(compile.err);
        std::vector<std::string> errors;
        for (std::string said; std::getline(lines, said);) {
            if (said.find("error:") != std::string::npos)
                errors.push_back(said);
        }
        ASSERT_EQ(errors.size(), 1u) << compile.err;
        EXPECT_NE(errors[0].find("compile with -std=c++20"), std::string::npos) << compile.err;
    }
}

// const int get() and const int increment() are the members the driver calls:
// the const is in no name the linker sees, and the header's line compiles them.
TEST(CounterAsStudentsWriteIt, WithConstIntResultsLinksAndScores)
{
    harness::ScratchDir dir;
    Built built = build_counter(dir, "#include \"scoreprobe.h\"\n"
                                     "class Counter {\npublic:\n"
                                     "    explicit Counter(int start) : score_(start) {}\n"
                                     "    void put(int score) { score_ = score; }\n"
                                     "    const int get() { return score_; }\n"
                                     "    const int increment() { return ++score_; }\n"
                                     "private:\n    int score_;\n};\n"
                                     "template struct counter_link<Counter>;\n");
    ASSERT_EQ(built.step.exit_code, 0) << built.step.err;
    harness::Outcome run = harness::run({built.program});
    EXPECT_EQ(run.out, " Score is 78\n Score is 79\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0);
}

TEST(CounterAsStudentsWriteIt, WithASecondParameterIsNamedByTheLinker)
{
    harness::ScratchDir dir;
    Built built = build_counter(dir, "#include \"scoreprobe.h\"\n"
                                     "class Counter {\npublic:\n"
                                     "    explicit Counter(int start, int step = 1);\n"
                                     "    void put(int score);\n    int get();\n    int increment();\n"
                                     "private:\n    int score_, step_;\n};\n"
                                     "template struct counter_link<Counter>;\n"
                                     "Counter::Counter(int start, int step) : score_(start), step_(step) {}\n"
                                     "void Counter::put(int score) { score_ = score; }\n"
                                     "int Counter::get() { return score_; }\n"
                                     "int Counter::increment() { return score_ += step_; }\n");
    EXPECT_NE(built.step.exit_code, 0);
    const std::string &said = built.step.err;
    EXPECT_NE(said.find("undefined reference to `Counter::Counter(int)'"), std::string::npos) << said;
    // With its debug information, the unit names its source and line as the
    // project spells them; a build without it has no line to name.
    bool lines = harness::file_text(harness::bin("scoreprobe.o")).find(".debug_line") != std::string::npos;
    if (lines && !harness::sanitized()) {
        EXPECT_NE(said.find("\nlinkage/scoreprobe.cpp:"), std::string::npos) << said;
    }
    EXPECT_EQ(said.find("./linkage"), std::string::npos) << said;
}

// What counts as a name another unit could bind to: every global or weak
// definition but a compiler's own helper, which is hidden, has a reserved name
// and is defined in a COMDAT group (as i386's __x86.get_pc_thunk.bx is).
struct Definitions {
    const char *name;
    std::string source;
    std::map<std::string, char> linkable;
};

void PrintTo(const Definitions &unit, std::ostream *os) { *os << unit.name; }

// A hidden function in a COMDAT group of its own, written as a compiler emits
// one.
std::string comdat_hidden(const std::string &name)
{
    return "asm(\".section .text." + name + ",\\\"axG\\\",%progbits," + name + ",comdat\\n.globl " + name +
           "\\n.hidden " + name + "\\n.type " + name + ",%function\\n" + name + ":\\n.byte 0\\n.previous\");\n";
}

const Definitions units[] = {
    {"compiler_helper", comdat_hidden("__orvanta_helper"), {{"main", 'T'}}},
    {"hidden_without_a_group",
     "extern \"C\" __attribute__((visibility(\"hidden\"))) int __helper() { return 1; }",
     {{"main", 'T'}, {"__helper", 'T'}}},
    {"helper_name_not_reserved", comdat_hidden("helper"), {{"main", 'T'}, {"helper", 'T'}}},
    {"weak_in_a_group",
     "inline int shared() { return 2; } int (*use)() = shared;",
     {{"main", 'T'}, {"_Z6sharedv", 'W'}, {"use", 'D'}}},
};

class ObjectUnitSymbols : public testing::TestWithParam<Definitions> {};

TEST_P(ObjectUnitSymbols, AreTheNamesALinkerCanBindTo)
{
    harness::ScratchDir dir;
    std::string source = dir.path() + "/unit.cpp";
    {
        std::ofstream file(source);
        file << "int main() { return 0; }\n" << GetParam().source << "\n";
    }
    harness::Outcome compile =
        harness::run({ORVANTA_CXX_COMPILER, "-O0", "-c", source, "-o", dir.path() + "/unit.o"}, harness::tool);
    ASSERT_EQ(compile.exit_code, 0) << compile.err;
    EXPECT_EQ(harness::defined_symbols(dir.path() + "/unit.o"), GetParam().linkable);
}

INSTANTIATE_TEST_SUITE_P(Units, ObjectUnitSymbols, testing::ValuesIn(units),
                         [](const auto &info) { return std::string(info.param.name); });

// The check for code tied to fixed addresses agrees with the linker, on a unit
// that prints a literal to stdout, built with and without position independence
// for the architecture the build targets: it refuses exactly the code that
// cannot go into a position-independent executable without relocating the code
// itself (-z text), which is the code built without.
TEST(PositionIndependence, IsCheckedAsTheLinkerChecksIt)
{
    harness::ScratchDir dir;
    std::string source = dir.path() + "/unit.cpp";
    {
        std::ofstream file(source);
        file << "#include <cstdio>\nint main() { return fputs(\"unit\", stdout) < 0; }\n";
    }
    for (std::string flag : {"-fno-pie", "-fPIE"}) {
        SCOPED_TRACE(flag);
        std::string object = dir.path() + "/unit" + flag + ".o";
        harness::Outcome compile =
            harness::run({ORVANTA_CXX_COMPILER, "-O2", flag, "-c", source, "-o", object}, harness::tool);
        ASSERT_EQ(compile.exit_code, 0) << compile.err;
        std::string found = harness::position_dependent_relocations(object);
        EXPECT_EQ(found == "", flag == "-fPIE") << found;
        harness::Outcome link = harness::run(
            {ORVANTA_CXX_COMPILER, "-pie", "-Wl,-z,text", object, "-o", dir.path() + "/unit"}, harness::tool);
        EXPECT_EQ(found == "", link.exit_code == 0) << "the check found:\n"
                                                    << found << "the linker said:\n"
                                                    << link.err;
    }
}

TEST(ScoreProbeUnit, IsMachineCodeDefiningOnlyMain)
{
    EXPECT_EQ(harness::bytecode_sections(harness::bin("scoreprobe.o")), "");
    EXPECT_EQ(harness::position_dependent_relocations(harness::bin("scoreprobe.o")), "");
    EXPECT_EQ(harness::defined_symbols(harness::bin("scoreprobe.o")), (std::map<std::string, char>{{"main", 'T'}}));
    // It is handed to others: its debug information names no folder of this machine.
    // (A sanitizer's checks carry their source file's name as it was compiled,
    // but a sanitized unit is not one to hand out.)
    if (!harness::sanitized()) {
        EXPECT_EQ(harness::build_folders_named(harness::bin("scoreprobe.o")), std::vector<std::string>{});
    }
}

// A Counter author may use another compiler than the one that built the driver,
// and no flags beyond the language level: the C driver links the two.
class ScoreProbeDriver : public testing::TestWithParam<harness::Driver> {};

TEST_P(ScoreProbeDriver, LinksTheUnitWithACounterOfItsOwn)
{
    if (harness::sanitized())
        GTEST_SKIP() << "a sanitized unit needs the runtime of the compiler that built it";
    std::vector<std::string> compile = GetParam().cxx, link = GetParam().c;
    if (compile.empty() || link.empty())
        GTEST_SKIP() << "the " << GetParam().name << " C or C++ driver is not installed";
    harness::ScratchDir dir;
    compile.insert(compile.end(),
                   {"-std=c++20", "-I" + harness::source("linkage"), "-c",
                    harness::source("tests/linkage/counter_small.cpp"), "-o", dir.path() + "/counter.o"});
    harness::Outcome compiled = harness::run(compile, harness::tool);
    ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
    link.insert(link.end(), {harness::bin("scoreprobe.o"), dir.path() + "/counter.o", "-o", dir.path() + "/probe"});
    harness::Outcome linked = harness::run(link, harness::tool);
    ASSERT_EQ(linked.exit_code, 0) << linked.err;
    harness::Outcome run = harness::run({dir.path() + "/probe"});
    EXPECT_EQ(run.out, " Score is 78\n Score is 79\n");
    EXPECT_EQ(run.err, calls);
    EXPECT_EQ(run.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ScoreProbeDriver, testing::ValuesIn(harness::drivers()),
                         [](const auto &info) { return info.param.name; });

} // namespace
