// The card trick, played through the linked program and through a program that
// the C compiler driver alone makes from the delivered object unit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <unistd.h>

#include "harness.h"
#include "object_files.h"

namespace {

const std::string intro = " Think of a number between 1 and 31\n";
const std::string question = " Is your number in this list\n";
const std::string ended = "binary: reading an answer: input ended before every card was answered\n";

// Card k as printed: every number from 1 to 31 with bit k set, each followed by
// a space, then a newline and the question.
std::string card(int k)
{
    std::string line;
    for (int n = 1; n <= 31; ++n)
        if ((n & (1 << k)) != 0)
            line += std::to_string(n) + " ";
    return line + "\n" + question;
}

struct Play {
    const char *name;
    std::string input;
    int cards_shown;
    int number; // -1: input ends before the last card is answered
};

void PrintTo(const Play &play, std::ostream *os) { *os << play.name; }

const Play plays[] = {
    {"yes_no_yes_yes_no_names_13", "y\nn\ny\ny\nn\n", 5, 13},
    {"five_no_name_0", "n\nn\nn\nn\nn\n", 5, 0},
    {"five_yes_name_31", "y\ny\ny\ny\ny\n", 5, 31},
    // y answers, e is discarded, s answers the next card and its newline is discarded.
    {"yes_on_one_line_answers_two_cards", "yes\nn\ny\ny\ny\n", 5, 1 + 8 + 16},
    // The newline answers no and pairs with the y, which shifts every later pair.
    {"blank_line_answers_no_and_shifts_the_pairs", "\nyy\ny\ny\ny\n", 5, 2 + 4 + 8 + 16},
    {"upper_case_Y_is_no", "Y\ny\nY\ny\nY\n", 5, 2 + 8},
    {"nul_and_high_bytes_are_no", std::string("\0\ny\n\xff\ny\n\r\n", 10), 5, 2 + 8},
    {"last_answer_without_its_newline", "y\nn\ny\ny\nn", 5, 13},
    {"last_yes_without_its_newline", "y\nn\ny\ny\ny", 5, 29},
    {"end_before_the_fifth_card", "y\nn\ny\ny\n", 5, -1},
    {"end_before_the_first_card", "", 1, -1},
};

class CardTrick : public testing::TestWithParam<Play> {};

// The delivered unit linked by the C compiler driver alone, with no C++ runtime
// (the build links it once for all the cases).
const std::string linked_by_cc = harness::support("binary-by-cc");

void expect_play(const std::string &program, const Play &play)
{
    harness::Options options;
    options.input = play.input;
    harness::Outcome run = harness::run({program}, options);
    ASSERT_FALSE(run.timed_out);
    std::string shown = intro;
    for (int k = 0; k < play.cards_shown; ++k)
        shown += card(k);
    if (play.number >= 0) {
        EXPECT_EQ(run.out, shown + "Your number is " + std::to_string(play.number) + "\n");
        EXPECT_EQ(run.err, "");
        EXPECT_EQ(run.exit_code, 0);
    } else {
        EXPECT_EQ(run.out, shown);
        EXPECT_EQ(run.err, ended);
        EXPECT_EQ(run.exit_code, 1);
    }
}

TEST_P(CardTrick, TheProgramNamesTheNumber) { expect_play(harness::bin("binary"), GetParam()); }

TEST_P(CardTrick, TheObjectUnitLinkedByTheCDriverDoesTheSame) { expect_play(linked_by_cc, GetParam()); }

INSTANTIATE_TEST_SUITE_P(Plays, CardTrick, testing::ValuesIn(plays),
                         [](const testing::TestParamInfo<Play> &info) { return std::string(info.param.name); });

// Random answer streams. Card k takes bytes 2k and 2k + 1 and is yes exactly
// when the first is y; whatever the bytes, the trick shows one more card than it
// has answered (up to five) and names the number only when all five are answered.
TEST(CardTrickRandomInput, AnyAnswersNameTheNumberOfTheirFirstCharacters)
{
    harness::RandomAnswers answers;
    for (int round = 0; round < 1000 && !HasFailure(); ++round) {
        std::string input = answers.next();
        SCOPED_TRACE(answers.replay());
        harness::Options options;
        options.input = input;
        harness::Outcome run = harness::run({harness::bin("binary")}, options);
        ASSERT_FALSE(run.timed_out);
        ASSERT_EQ(run.signal, 0);

        int answered = std::min(5, static_cast<int>(input.size() + 1) / 2);
        int number = 0;
        for (int k = 0; k < answered; ++k)
            number += input[2 * static_cast<std::size_t>(k)] == 'y' ? 1 << k : 0;
        std::string shown = intro;
        for (int k = 0; k < std::min(5, answered + 1); ++k)
            shown += card(k);
        bool named = answered == 5;
        EXPECT_EQ(run.out, named ? shown + "Your number is " + std::to_string(number) + "\n" : shown);
        EXPECT_EQ(run.err, named ? "" : ended);
        EXPECT_EQ(run.exit_code, named ? 0 : 1);
    }
}

TEST(CardTrickUnit, IsMachineCodeDefiningOnlyMain)
{
    EXPECT_EQ(harness::bytecode_sections(harness::bin("binary.o")), "");
    EXPECT_EQ(harness::position_dependent_relocations(harness::bin("binary.o")), "");
    EXPECT_EQ(harness::defined_symbols(harness::bin("binary.o")), (std::map<std::string, char>{{"main", 'T'}}));
    // It is handed to others: its debug information names no folder of this machine.
    // (A sanitizer's checks carry their source file's name as it was compiled,
    // but a sanitized unit is not one to hand out.)
    if (!harness::sanitized()) {
        EXPECT_EQ(harness::build_folders_named(harness::bin("binary.o")), std::vector<std::string>{});
    }
}

// Whoever links the unit may use another compiler than the one that built it,
// and no flags at all.
class CardTrickDriver : public testing::TestWithParam<harness::Driver> {};

TEST_P(CardTrickDriver, LinksTheUnitIntoTheTrick)
{
    if (harness::sanitized())
        GTEST_SKIP() << "a sanitized unit needs the runtime of the compiler that built it";
    std::vector<std::string> link = GetParam().c;
    if (link.empty())
        GTEST_SKIP() << "the " << GetParam().name << " C driver is not installed";
    harness::ScratchDir dir;
    link.insert(link.end(), {harness::bin("binary.o"), "-o", dir.path() + "/binary"});
    harness::Outcome linked = harness::run(link, harness::tool);
    ASSERT_EQ(linked.exit_code, 0) << linked.err;
    expect_play(dir.path() + "/binary", plays[0]);
}

INSTANTIATE_TEST_SUITE_P(Drivers, CardTrickDriver, testing::ValuesIn(harness::drivers()),
                         [](const auto &info) { return info.param.name; });

class CardTrickConversation : public testing::TestWithParam<harness::Session::Mode> {};

TEST_P(CardTrickConversation, EachCardIsVisibleBeforeItsAnswer)
{
    harness::Session trick({harness::bin("binary")}, GetParam());
    std::string answers = "ynyyn";
    for (int k = 0; k < 5; ++k) {
        ASSERT_TRUE(trick.expect(card(k))) << trick.output();
        trick.send(std::string(1, answers[static_cast<std::size_t>(k)]) + "\n");
    }
    ASSERT_TRUE(trick.expect("Your number is 13\n")) << trick.output();
    EXPECT_EQ(trick.finish().exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Through, CardTrickConversation,
                         testing::Values(harness::Session::Mode::pipe, harness::Session::Mode::terminal),
                         [](const auto &info) { return std::string(harness::mode_name(info.param)); });

} // namespace
