// Evidence that the programs run under an emulator, which alone lets a case skip
// when its probe finds the platform unable to run it: a binfmt_misc handler that
// takes the program, or another executable running in its place. Where neither
// is found, as on a machine that runs the programs natively, a probe that wrongly
// says "skip" fails its case.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "harness.h"

namespace {

// The first bytes of an arm64 ELF program, and how qemu-user-static's handler
// for arm64 and for IBM Z are shown in /proc/sys/fs/binfmt_misc (IBM Z's is
// big-endian, and names another machine).
const std::string arm64_program("\x7f"
                                "ELF\x02\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\xb7\x00\x01\x00\x00\x00",
                                24);
const std::string arm64_handler = "enabled\ninterpreter /usr/bin/qemu-aarch64-static\nflags: F\noffset 0\n"
                                  "magic 7f454c460201010000000000000000000200b700\n"
                                  "mask ffffffffffffff00fffffffffffffffffeffffff\n";
const std::string s390x_handler = "enabled\ninterpreter /usr/bin/qemu-s390x-static\nflags: F\noffset 0\n"
                                  "magic 7f454c4602020100000000000000000000020016\n"
                                  "mask ffffffffffffff00fffffffffffffffffffeffff\n";

std::string disabled(std::string handler) { return handler.replace(0, 7, "disabled"); }

struct Folder {
    const char *name;
    std::vector<std::pair<std::string, std::string>> files; // none at all: the folder is missing
    const char *found;                                      // the handler that takes the program, or ""
};

void PrintTo(const Folder &folder, std::ostream *os) { *os << folder.name; }

const Folder folders[] = {
    {"missing", {}, ""},
    {"no_handler", {{"status", "enabled\n"}, {"register", ""}}, ""},
    {"disabled_handler", {{"status", "enabled\n"}, {"qemu-aarch64", disabled(arm64_handler)}}, ""},
    {"another_machine", {{"status", "enabled\n"}, {"qemu-s390x", s390x_handler}}, ""},
    {"by_file_name",
     {{"status", "enabled\n"}, {"exe", "enabled\ninterpreter /usr/bin/x\nflags: \nextension .exe\n"}},
     ""},
    {"switched_off", {{"status", "disabled\n"}, {"qemu-aarch64", arm64_handler}}, ""},
    {"matching",
     {{"status", "enabled\n"}, {"qemu-s390x", s390x_handler}, {"qemu-aarch64", arm64_handler}},
     "qemu-aarch64"},
    // The program's byte 7 (its ABI) is 0, the magic's 3, under a mask of 0.
    {"matching_under_the_mask",
     {{"status", "enabled\n"},
      {"masked", "enabled\ninterpreter /usr/bin/qemu-aarch64-static\nflags: F\noffset 0\n"
                 "magic 7f454c460201010300000000000000000200b700\n"
                 "mask ffffffffffffff00fffffffffffffffffeffffff\n"}},
     "masked"},
    {"unmasked_bit_differs",
     {{"status", "enabled\n"},
      {"close", "enabled\ninterpreter /usr/bin/qemu-aarch64-static\nflags: F\noffset 0\n"
                "magic 7f454c460201010000000000000000000200b600\n"
                "mask ffffffffffffff00fffffffffffffffffeffffff\n"}},
     ""},
    // No mask line: every bit counts.
    {"at_an_offset",
     {{"status", "enabled\n"},
      {"elf", "enabled\ninterpreter /usr/bin/elf-runner\nflags: \noffset 1\nmagic 454c4602\n"}},
     "elf"},
    {"beyond_the_program_end",
     {{"status", "enabled\n"}, {"far", "enabled\ninterpreter /usr/bin/far\nflags: \noffset 30\nmagic 454c4602\n"}},
     ""},
};

class BinfmtFolder : public testing::TestWithParam<Folder> {};

TEST_P(BinfmtFolder, NamesOnlyAnEnabledHandlerThatTakesTheProgram)
{
    harness::ScratchDir scratch;
    std::string program = scratch.path() + "/program";
    std::ofstream(program, std::ios::binary) << arm64_program;
    std::string folder = scratch.path() + "/binfmt_misc";
    if (!GetParam().files.empty())
        std::filesystem::create_directory(folder);
    for (const auto &[name, text] : GetParam().files)
        std::ofstream(folder + "/" + name) << text;

    std::string found = harness::binfmt_handler_for(folder, program);
    if (std::string(GetParam().found).empty()) {
        EXPECT_EQ(found, "");
    } else {
        EXPECT_NE(found.find(folder + "/" + GetParam().found + " "), std::string::npos) << found;
        EXPECT_NE(found.find(program), std::string::npos) << found;
    }
}

INSTANTIATE_TEST_SUITE_P(Handlers, BinfmtFolder, testing::ValuesIn(folders),
                         [](const auto &info) { return std::string(info.param.name); });

// A script is run by the interpreter of its #! line, which /proc/PID/exe then
// names instead of the script: the same substitution a binfmt_misc handler makes.
TEST(ExecutableRunFor, IsTheInterpreterOfAScript)
{
    harness::ScratchDir scratch;
    std::string script = scratch.path() + "/script";
    std::ofstream(script) << "#!/bin/sh\necho held\n";
    ASSERT_EQ(chmod(script.c_str(), 0700), 0);
    std::string run = harness::executable_run_for(script);
    EXPECT_NE(run, "");
    EXPECT_NE(run, script);
}

TEST(ExecutableRunFor, IsEmptyForWhatCannotStart)
{
    harness::ScratchDir scratch;
    EXPECT_EQ(harness::executable_run_for(scratch.path() + "/missing"), "");
}

// On this machine: a program that no handler takes runs as itself, and nothing
// is evidence of an emulator; one that a handler takes runs as its interpreter.
// Where binfmt_misc cannot be read (a chroot that binds /proc alone), what the
// program runs as is the evidence, and it is found exactly when the program runs
// as another.
TEST(EmulationEvidence, IsFoundExactlyWhereAHandlerTakesTheProgram)
{
    const std::string folder = "/proc/sys/fs/binfmt_misc";
    std::string program = harness::support("descriptor_probe");
    std::string runs_as = harness::executable_run_for(program);
    std::string evidence = harness::emulation_evidence(program);
    if (!std::filesystem::exists(folder + "/status")) {
        EXPECT_EQ(evidence.empty(), runs_as == program)
            << program << " runs as " << runs_as << "; evidence: " << evidence;
    } else if (harness::binfmt_handler_for(folder, program).empty()) {
        EXPECT_EQ(runs_as, program);
        EXPECT_EQ(evidence, "");
    } else {
        EXPECT_NE(runs_as, program);
        EXPECT_NE(evidence, "");
    }
}

} // namespace
