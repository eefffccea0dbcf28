// The score driver linked with Counters written without it: one int of data, and
// 1 KiB that it checks on every call. Either way the lines print what the
// Counter returned, and the calls come once each, in order. A Counter larger
// than the driver's room is stopped, and the contract check in the header turns
// each broken rule into a compile error that names it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "harness.h"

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

// A Counter larger than the room, built without the contract check, is stopped
// by the first call that writes past the room, and the driver names it: the
// constructor of one that fills all of its data, or the one call in which
// another reaches its far end (what was printed before that call stays).
struct Overrun {
    const char *program;
    const char *call;
    const char *out;
};

void PrintTo(const Overrun &overrun, std::ostream *os) { *os << overrun.program; }

class CounterOutgrowingItsRoom : public testing::TestWithParam<Overrun> {};

TEST_P(CounterOutgrowingItsRoom, IsStoppedAfterTheCallThatWrotePastIt)
{
    harness::Outcome run = harness::run({harness::support(GetParam().program)});
    EXPECT_EQ(run.signal, 0);
    EXPECT_EQ(run.out, GetParam().out);
    EXPECT_EQ(run.err, std::string("scoreprobe: ") + GetParam().call +
                           ": wrote past the 4096 bytes set aside for the Counter\n");
    EXPECT_EQ(run.exit_code, 1);
}

INSTANTIATE_TEST_SUITE_P(Counters, CounterOutgrowingItsRoom,
                         testing::Values(Overrun{"scoreprobe-huge", "Counter(0)", ""},
                                         Overrun{"scoreprobe-overrun-put", "put(78)", ""},
                                         Overrun{"scoreprobe-overrun-get", "get()", " Score is 78\n"},
                                         Overrun{"scoreprobe-overrun-increment", "increment()", " Score is 78\n"}),
                         [](const auto &info) {
                             std::string name = std::string(info.param.program).substr(11);
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// A Counter class as its author might write it, and the one rule of the contract
// it breaks (empty for a Counter that keeps them all).
struct Draft {
    const char *name;
    const char *members;
    const char *broken_rule;
};

void PrintTo(const Draft &draft, std::ostream *os) { *os << draft.name; }

const Draft drafts[] = {
    {"keeps_the_contract", "explicit Counter(int); int put(int); int get(); int increment(); private: int score_;", ""},
    {"fluent_put", "explicit Counter(int); Counter &put(int); int get(); int increment();", ""},
    {"too_large", "explicit Counter(int); void put(int); int get(); int increment(); private: char data_[4097];",
     "the object is larger than the counter_max_size bytes the driver sets aside"},
    {"over_aligned", "explicit Counter(int); void put(int); int get(); int increment(); private: alignas(32) int s_;",
     "the object is more strictly aligned than counter_max_align"},
    {"constructor_from_long", "explicit Counter(long); void put(int); int get(); int increment();",
     "no constructor Counter(int)"},
    {"no_constructor_from_int", "Counter(); void put(int); int get(); int increment();", "no constructor Counter(int)"},
    {"put_takes_a_reference", "explicit Counter(int); void put(const int &); int get(); int increment();",
     "put cannot be called as a plain non-const member taking an int"},
    {"put_without_argument", "explicit Counter(int); void put(); int get(); int increment();",
     "put cannot be called as a plain non-const member taking an int"},
    {"put_returns_a_struct",
     "explicit Counter(int); struct Scores { long all[4]; }; Scores put(int); int get(); int increment();",
     "put must return void, a scalar or a reference"},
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
     "a virtual member; the driver calls its members directly"},
};

class CounterContract : public testing::TestWithParam<Draft> {};

TEST_P(CounterContract, NamesTheOneRuleItBreaks)
{
    const Draft &draft = GetParam();
    harness::ScratchDir dir;
    std::string source = dir.path() + "/counter.cpp";
    {
        std::ofstream file(source);
        file << "#include \"scoreprobe.h\"\n\nclass Counter {\npublic:\n    " << draft.members
             << "\n};\n\nstatic_assert(counter_contract<Counter>());\n";
    }
    harness::Outcome compile = harness::run({ORVANTA_CXX_COMPILER, "-std=c++20", "-Wall", "-Wextra", "-Wpedantic",
                                             "-fsyntax-only", "-I" + harness::source("linkage"), source});
    ASSERT_FALSE(compile.timed_out);
    if (*draft.broken_rule == '\0') {
        EXPECT_EQ(compile.exit_code, 0);
        EXPECT_EQ(compile.err, "");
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
    harness::Outcome compile = harness::run({ORVANTA_CXX_COMPILER, "-O0", "-c", source, "-o", dir.path() + "/unit.o"});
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
        harness::Outcome compile = harness::run({ORVANTA_CXX_COMPILER, "-O2", flag, "-c", source, "-o", object});
        ASSERT_EQ(compile.exit_code, 0) << compile.err;
        std::string found = harness::position_dependent_relocations(object);
        EXPECT_EQ(found == "", flag == "-fPIE") << found;
        harness::Outcome link =
            harness::run({ORVANTA_CXX_COMPILER, "-pie", "-Wl,-z,text", object, "-o", dir.path() + "/unit"});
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
    harness::Outcome compiled = harness::run(compile);
    ASSERT_EQ(compiled.exit_code, 0) << compiled.err;
    link.insert(link.end(), {harness::bin("scoreprobe.o"), dir.path() + "/counter.o", "-o", dir.path() + "/probe"});
    harness::Outcome linked = harness::run(link);
    ASSERT_EQ(linked.exit_code, 0) << linked.err;
    harness::Outcome run = harness::run({dir.path() + "/probe"});
    EXPECT_EQ(run.out, " Score is 78\n Score is 79\n");
    EXPECT_EQ(run.err, calls);
    EXPECT_EQ(run.exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Drivers, ScoreProbeDriver, testing::ValuesIn(harness::drivers()),
                         [](const auto &info) { return info.param.name; });

} // namespace
