// The mission game driven as a player would drive it: whole walks through the
// state machine, the end of input at each kind of read, the pauses and the coin
// of the variants, and prompts that are visible before each wait.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

#include "harness.h"

namespace {

using namespace std::chrono_literals;
using harness::Session;

const std::string banner = " Orvanta 6 \a\a\a\a\a\a\n";
const std::string ready = "Ready for the mission (y or n)? \n";
const std::string takeoff = " Taking off \n Mission assigned (y or n)? \n";
const std::string navigate = " Navigating \n Target detected (y or n)? \n";
const std::string completed = " Mission Completed (y or n)?\n";
const std::string evade = " Navigating and Evading \n Locked In (y or n)? \n";
const std::string attack = " Navigating and Attacking \n Enemy Destroyed (y or n)? \n";
const std::string finale = " Mission Accomplished \a\a\a\a\a\a\a\a\n";

std::string ended(const std::string &program)
{
    return program + ": reading an answer: input ended before the mission was accomplished\n";
}

// A run with sleep, time, srand and rand replaced by the preloaded fake; returns
// the outcome and the calls it logged.
struct FakedRun {
    harness::Outcome outcome;
    std::string calls;
};

FakedRun run_faked(const std::string &program, const std::string &input, const char *fake_time = nullptr)
{
    char log_path[] = "/tmp/orvanta-calls-XXXXXX";
    int fd = mkstemp(log_path);
    close(fd);
    harness::Options options;
    options.input = input;
    options.env = harness::preload_fakes();
    options.env.emplace_back("ORVANTA_CALL_LOG", log_path);
    if (fake_time != nullptr)
        options.env.emplace_back("ORVANTA_FAKE_TIME", fake_time);
    FakedRun result{harness::run({harness::bin(program)}, options), {}};
    std::ifstream log(log_path);
    std::stringstream text;
    text << log.rdbuf();
    result.calls = text.str();
    unlink(log_path);
    return result;
}

std::string repeat(const std::string &line, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

// A walk of the game with confirmed take-off: input, the texts between the
// banner and the end, and the characters the ready state took (one pause each
// in orvanta63). Walks that run out of input end with the error line instead of
// the finale.
struct Walk {
    const char *name;
    std::string input;
    std::string texts;
    bool accomplished;
    int ready_reads;
};

const Walk walks[] = {
    {"yes_yes_no_yes", "y\ny\nn\ny\n", ready + takeoff + navigate + completed, true, 1},
    {"no_at_ready_prompts_twice_more", "n\ny\ny\nn\ny\n",
     repeat(ready, 3) + takeoff + navigate + completed, true, 3},
    {"upper_case_Y_is_no_everywhere", "Y\ny\nY\ny\nY\nn\ny\nY\ny\nY\ny\ny\nn\ny\n",
     repeat(ready, 3) + repeat(takeoff, 2) + navigate + completed + navigate + repeat(evade, 2) + attack +
         evade + attack + navigate + completed,
     true, 3},
    {"yes_at_taking_off_answers_three_questions", "y\nyes\nn\ny\n",
     ready + takeoff + navigate + completed + navigate + completed, true, 1},
    {"combat_path", "y\ny\ny\ny\ny\nn\ny\n",
     ready + takeoff + navigate + evade + attack + navigate + completed, true, 1},
    {"no_in_attacking_leads_to_evading", "y\ny\ny\ny\nn\ny\ny\nn\ny\n",
     ready + takeoff + navigate + evade + attack + evade + attack + navigate + completed, true, 1},
    {"several_answers_on_one_line", "yyny", ready + takeoff + navigate + completed, true, 1},
    {"crlf_lines", "n\r\ny\r\ny\r\nn\r\ny\r\n", repeat(ready, 4) + takeoff + navigate + completed, true, 4},
    {"nul_and_high_bytes_are_no", std::string("\0\xffy\nyny", 8),
     repeat(ready, 3) + takeoff + navigate + completed, true, 3},
    {"end_at_ready", "", ready, false, 0},
    {"end_after_no_at_ready", "n", repeat(ready, 2), false, 1},
    {"end_at_taking_off", "y\n", ready + takeoff, false, 1},
    {"end_in_white_space_at_taking_off", "y\n  \t\r\n", ready + takeoff, false, 1},
    {"end_at_completion_question", "y\ny\nn\n", ready + takeoff + navigate + completed, false, 1},
    {"end_at_evading", "y\ny\ny\n", ready + takeoff + navigate + evade, false, 1},
    {"end_at_attacking", "y\ny\ny\ny\n", ready + takeoff + navigate + evade + attack, false, 1},
};

void PrintTo(const Walk &walk, std::ostream *os) { *os << walk.name; }

class ConfirmedTakeoff : public testing::TestWithParam<Walk> {};

TEST_P(ConfirmedTakeoff, Orvanta62PlaysTheWalkWithoutPausesOrCoins)
{
    const Walk &walk = GetParam();
    FakedRun run = run_faked("orvanta62", walk.input);
    ASSERT_FALSE(run.outcome.timed_out);
    EXPECT_EQ(run.outcome.out, banner + walk.texts + (walk.accomplished ? finale : ""));
    EXPECT_EQ(run.outcome.err, walk.accomplished ? "" : ended("orvanta62"));
    EXPECT_EQ(run.outcome.exit_code, walk.accomplished ? 0 : 1);
    EXPECT_EQ(run.calls, "");
}

TEST_P(ConfirmedTakeoff, Orvanta63PausesTwoSecondsAfterEachReadyCharacter)
{
    const Walk &walk = GetParam();
    FakedRun run = run_faked("orvanta63", walk.input);
    ASSERT_FALSE(run.outcome.timed_out);
    EXPECT_EQ(run.outcome.out, banner + walk.texts + (walk.accomplished ? finale : ""));
    EXPECT_EQ(run.outcome.err, walk.accomplished ? "" : ended("orvanta63"));
    EXPECT_EQ(run.outcome.exit_code, walk.accomplished ? 0 : 1);
    EXPECT_EQ(run.calls, repeat("sleep 2\n", walk.ready_reads));
}

INSTANTIATE_TEST_SUITE_P(Walks, ConfirmedTakeoff, testing::ValuesIn(walks),
                         [](const testing::TestParamInfo<Walk> &info) { return std::string(info.param.name); });

// The take-off lines orvanta64 must print for a seed: the platform generator's
// values modulo 2, up to and including the first 1. Returns the lines and counts
// the draws.
std::string coin_lines(unsigned seed, int &draws)
{
    srand(seed);
    std::string lines = " Taking off \n";
    draws = 0;
    for (;;) {
        int coin = rand() % 2;
        ++draws;
        lines += " randIn is " + std::to_string(coin) + "\n";
        if (coin == 1)
            return lines;
    }
}

struct RandomWalk {
    const char *name;
    std::string input;
    std::string before_takeoff;
    bool takes_off;
    std::string after_takeoff;
    bool accomplished;
    int ready_reads;
};

void PrintTo(const RandomWalk &walk, std::ostream *os) { *os << walk.name; }

const RandomWalk random_walks[] = {
    {"yes_no_yes_is_enough", "y\nn\ny\n", ready, true, navigate + completed, true, 1},
    {"no_at_ready", "n\ny\nn\ny\n", repeat(ready, 3), true, navigate + completed, true, 3},
    {"combat_path", "y\ny\ny\ny\nn\ny\n", ready, true, navigate + evade + attack + navigate + completed, true, 1},
    {"end_at_navigating", "y\n", ready, true, navigate, false, 1},
    {"end_at_ready", "n\n", repeat(ready, 3), false, "", false, 2},
};

class RandomTakeoff : public testing::TestWithParam<RandomWalk> {};

TEST_P(RandomTakeoff, Orvanta64DrawsTheSeededCoinWithoutAsking)
{
    const RandomWalk &walk = GetParam();
    for (unsigned seed : {0U, 1U, 1700000000U, 1765890123U, 4000000000U}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        int draws = 0;
        std::string takeoff_lines = walk.takes_off ? coin_lines(seed, draws) : "";
        FakedRun run = run_faked("orvanta64", walk.input, std::to_string(seed).c_str());
        ASSERT_FALSE(run.outcome.timed_out);
        EXPECT_EQ(run.outcome.out, banner + walk.before_takeoff + takeoff_lines + walk.after_takeoff +
                                       (walk.accomplished ? finale : ""));
        EXPECT_EQ(run.outcome.err, walk.accomplished ? "" : ended("orvanta64"));
        EXPECT_EQ(run.outcome.exit_code, walk.accomplished ? 0 : 1);
        EXPECT_EQ(run.calls, "srand " + std::to_string(seed) + "\n" + repeat("sleep 2\n", walk.ready_reads) +
                                 repeat("rand\n", draws));
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, RandomTakeoff, testing::ValuesIn(random_walks),
                         [](const testing::TestParamInfo<RandomWalk> &info) { return std::string(info.param.name); });

TEST(RandomTakeoff, SeedsFromTheClockOnce)
{
    auto before = static_cast<unsigned>(time(nullptr));
    FakedRun run = run_faked("orvanta64", "y\nn\ny\n");
    auto after = static_cast<unsigned>(time(nullptr));
    ASSERT_EQ(run.outcome.exit_code, 0);
    unsigned seed = 0;
    ASSERT_EQ(sscanf(run.calls.c_str(), "srand %u\n", &seed), 1) << run.calls;
    EXPECT_GE(seed, before);
    EXPECT_LE(seed, after);
    EXPECT_EQ(run.calls.find("srand", 1), std::string::npos) << "seeded more than once";
}

TEST(RandomTakeoff, TheCoinRunDependsOnTheSecond)
{
    // Different seconds generally give take-offs of different lengths; over a
    // handful of seconds at least two must differ.
    std::set<std::string> takeoffs;
    for (unsigned seed = 1765890000; seed < 1765890010; ++seed) {
        int draws = 0;
        FakedRun run = run_faked("orvanta64", "y\nn\ny\n", std::to_string(seed).c_str());
        EXPECT_EQ(run.outcome.out, banner + ready + coin_lines(seed, draws) + navigate + completed + finale);
        takeoffs.insert(run.outcome.out);
    }
    EXPECT_GT(takeoffs.size(), 1U);
}

// Every prompt must be readable before the game waits for its answer: the
// conversation only answers once it has seen the question.
class Conversation : public testing::TestWithParam<Session::Mode> {};

}  // namespace

namespace harness {
void PrintTo(Session::Mode mode, std::ostream *os) { *os << (mode == Session::Mode::pipe ? "pipe" : "terminal"); }
}  // namespace harness

namespace {

TEST_P(Conversation, EveryPromptIsVisibleBeforeItsAnswer)
{
    Session game({harness::bin("orvanta62")}, GetParam());
    ASSERT_TRUE(game.expect(banner + ready)) << game.output();
    game.send("y\n");
    ASSERT_TRUE(game.expect(takeoff)) << game.output();
    game.send("y\n");
    ASSERT_TRUE(game.expect(navigate)) << game.output();
    game.send("n\n");
    ASSERT_TRUE(game.expect(completed)) << game.output();
    game.send("y\n");
    ASSERT_TRUE(game.expect(finale)) << game.output();
    harness::Outcome end = game.finish();
    EXPECT_EQ(end.exit_code, 0);
    EXPECT_EQ(end.out, banner + ready + takeoff + navigate + completed + finale);
}

TEST_P(Conversation, ALineOfThreeLettersIsUsedUpBeforeTheGameWaitsAgain)
{
    Session game({harness::bin("orvanta62")}, GetParam());
    ASSERT_TRUE(game.expect(ready));
    game.send("y\n");
    ASSERT_TRUE(game.expect(takeoff));
    game.send("yes\n");
    ASSERT_TRUE(game.expect(navigate + completed + navigate)) << game.output();
    EXPECT_FALSE(game.expect(completed, 300ms)) << "answered a question nobody typed";
    game.send("n\ny\n");
    ASSERT_TRUE(game.expect(completed + finale)) << game.output();
    EXPECT_EQ(game.finish().exit_code, 0);
}

INSTANTIATE_TEST_SUITE_P(Through, Conversation, testing::Values(Session::Mode::pipe, Session::Mode::terminal),
                         [](const testing::TestParamInfo<Session::Mode> &info) {
                             return info.param == Session::Mode::pipe ? "pipe" : "terminal";
                         });

// The one test that really waits: the readiness pause of orvanta63 lies between
// the answer and the take-off.
TEST(ReadinessPause, RealTwoSecondsBetweenAnswerAndTakeoff)
{
    Session game({harness::bin("orvanta63")});
    ASSERT_TRUE(game.expect(ready));
    auto answered = std::chrono::steady_clock::now();
    game.send("y\n");
    ASSERT_TRUE(game.expect(" Taking off \n", 10s));
    EXPECT_GE(std::chrono::steady_clock::now() - answered, 1900ms);
}

} // namespace
