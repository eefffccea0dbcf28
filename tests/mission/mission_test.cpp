// The mission game driven as a player would drive it: whole walks through the
// state machine, the end of input at each kind of read, the pauses and the coin
// of the variants, and prompts that are visible before each wait.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <set>

#include "harness.h"

namespace {

using namespace std::chrono_literals;
using harness::Session;

// Expected output is built by joining these texts and comparing byte for byte, so the spaces
// before the line ends and the number of bells count. No text may be the beginning of another,
// because check_texts takes the first one that matches. The take-off text holds two lines;
// orvanta64 prints only the first of them and then its coin lines.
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

using harness::FakedOutcome;

// Runs one program to its end on fixed input through the harness function of the same name. The
// result carries the ordinary outcome and a log of calls such as "sleep 2", "srand N" and "rand",
// one per line, which the tests compare as a single string.
FakedOutcome run_faked(const std::string &program, const std::string &input, const char *fake_time = nullptr)
{
    harness::Options options;
    options.input = input;
    // A null fake_time leaves the variable out of the environment altogether;
    // SeedsFromTheClockOnce relies on that to see a seed from the real clock.
    if (fake_time != nullptr)
        options.env.emplace_back("ORVANTA_FAKE_TIME", fake_time);
    return harness::run_faked({harness::bin(program)}, options);
}

// A count of zero gives the empty string, which the tests use for "no pauses" and "no draws".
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
    // Selects three expectations together: the finale on standard output, an empty error stream
    // and exit code 0, or else no finale, the error line and exit code 1.
    bool accomplished;
    // Counts characters, not lines: the ready question takes a line end as one more no, so "n\ny"
    // is three reads. The end of input is not a character and adds nothing.
    int ready_reads;
};

// Only a lower-case y is a yes. The ready question takes every character, while the later ones
// skip white space. So "n\ny\ny\nn\ny\n" prints ready three times (at the start, after n, after
// the line end), the first y leads to taking off, the next to navigating, n to the completion
// question and the last y to the finale. The input with a leading NUL is built with an explicit
// length, since a plain literal would end at that byte.
const Walk walks[] = {
    {"yes_yes_no_yes", "y\ny\nn\ny\n", ready + takeoff + navigate + completed, true, 1},
    {"no_at_ready_prompts_twice_more", "n\ny\ny\nn\ny\n", repeat(ready, 3) + takeoff + navigate + completed, true, 3},
    {"upper_case_Y_is_no_everywhere", "Y\ny\nY\ny\nY\nn\ny\nY\ny\nY\ny\ny\nn\ny\n",
     repeat(ready, 3) + repeat(takeoff, 2) + navigate + completed + navigate + repeat(evade, 2) + attack + evade +
         attack + navigate + completed,
     true, 3},
    {"yes_at_taking_off_answers_three_questions", "y\nyes\nn\ny\n",
     ready + takeoff + navigate + completed + navigate + completed, true, 1},
    {"combat_path", "y\ny\ny\ny\ny\nn\ny\n", ready + takeoff + navigate + evade + attack + navigate + completed, true,
     1},
    {"no_in_attacking_leads_to_evading", "y\ny\ny\ny\nn\ny\ny\nn\ny\n",
     ready + takeoff + navigate + evade + attack + evade + attack + navigate + completed, true, 1},
    {"several_answers_on_one_line", "yyny", ready + takeoff + navigate + completed, true, 1},
    {"crlf_lines", "n\r\ny\r\ny\r\nn\r\ny\r\n", repeat(ready, 4) + takeoff + navigate + completed, true, 4},
    {"nul_and_high_bytes_are_no", std::string("\0\xffy\nyny", 8), repeat(ready, 3) + takeoff + navigate + completed,
     true, 3},
    {"end_at_ready", "", ready, false, 0},
    {"end_after_no_at_ready", "n", repeat(ready, 2), false, 1},
    {"end_at_taking_off", "y\n", ready + takeoff, false, 1},
    {"end_in_white_space_at_taking_off", "y\n  \t\r\n", ready + takeoff, false, 1},
    {"end_at_completion_question", "y\ny\nn\n", ready + takeoff + navigate + completed, false, 1},
    {"end_at_evading", "y\ny\ny\n", ready + takeoff + navigate + evade, false, 1},
    {"end_at_attacking", "y\ny\ny\ny\n", ready + takeoff + navigate + evade + attack, false, 1},
};

// GoogleTest finds this by argument type when it prints a parameter, so a failure shows the walk's
// name instead of a dump of its contents. It has to stay in the same namespace as Walk.
void PrintTo(const Walk &walk, std::ostream *os) { *os << walk.name; }

class ConfirmedTakeoff : public testing::TestWithParam<Walk> {};

TEST_P(ConfirmedTakeoff, Orvanta62PlaysTheWalkWithoutPausesOrCoins)
{
    const Walk &walk = GetParam();
    FakedOutcome run = run_faked("orvanta62", walk.input);
    // A game that hangs stops the test here, before its partial output is compared and buries the
    // real cause.
    ASSERT_FALSE(run.outcome.timed_out);
    EXPECT_EQ(run.outcome.out, banner + walk.texts + (walk.accomplished ? finale : ""));
    EXPECT_EQ(run.outcome.err, walk.accomplished ? "" : ended("orvanta62"));
    EXPECT_EQ(run.outcome.exit_code, walk.accomplished ? 0 : 1);
    // An empty log means that this variant neither paused nor touched the random generator.
    EXPECT_EQ(run.calls, "");
}

TEST_P(ConfirmedTakeoff, Orvanta63PausesTwoSecondsAfterEachReadyCharacter)
{
    const Walk &walk = GetParam();
    FakedOutcome run = run_faked("orvanta63", walk.input);
    ASSERT_FALSE(run.outcome.timed_out);
    EXPECT_EQ(run.outcome.out, banner + walk.texts + (walk.accomplished ? finale : ""));
    EXPECT_EQ(run.outcome.err, walk.accomplished ? "" : ended("orvanta63"));
    EXPECT_EQ(run.outcome.exit_code, walk.accomplished ? 0 : 1);
    // Equality with the whole log also rules out pauses in later states and any use of the random
    // generator.
    EXPECT_EQ(run.calls, repeat("sleep 2\n", walk.ready_reads));
}

// The walk names become part of the test names, so they must be unique within the table and hold
// only letters, digits and underscores.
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
    // False when the input ends at the ready question; then no coin is drawn and the expected log
    // holds no rand.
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
    // The largest seed does not fit a signed 32-bit int, so a game that passed the time through
    // one would show up in the logged srand value.
    for (unsigned seed : {0U, 1U, 1700000000U, 1765890123U, 4000000000U}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        int draws = 0;
        // Must run before the log is checked, because it sets draws. Without a take-off draws
        // stays 0 and the expected rand lines vanish.
        std::string takeoff_lines = walk.takes_off ? coin_lines(seed, draws) : "";
        FakedOutcome run = run_faked("orvanta64", walk.input, std::to_string(seed).c_str());
        ASSERT_FALSE(run.outcome.timed_out);
        EXPECT_EQ(run.outcome.out, banner + walk.before_takeoff + takeoff_lines + walk.after_takeoff +
                                       (walk.accomplished ? finale : ""));
        EXPECT_EQ(run.outcome.err, walk.accomplished ? "" : ended("orvanta64"));
        EXPECT_EQ(run.outcome.exit_code, walk.accomplished ? 0 : 1);
        // The order matters: seeding comes before the first question, all pauses belong to the
        // ready state, and the coins are drawn only after it is left.
        EXPECT_EQ(run.calls, "srand " + std::to_string(seed) + "\n" + repeat("sleep 2\n", walk.ready_reads) +
                                 repeat("rand\n", draws));
    }
}

INSTANTIATE_TEST_SUITE_P(Walks, RandomTakeoff, testing::ValuesIn(random_walks),
                         [](const testing::TestParamInfo<RandomWalk> &info) { return std::string(info.param.name); });

// A plain TEST with the fixture's name takes no parameter. It runs as RandomTakeoff, while the
// table's cases run as Walks/RandomTakeoff.
TEST(RandomTakeoff, SeedsFromTheClockOnce)
{
    auto before = static_cast<unsigned>(time(nullptr));
    FakedOutcome run = run_faked("orvanta64", "y\nn\ny\n");
    auto after = static_cast<unsigned>(time(nullptr));
    ASSERT_EQ(run.outcome.exit_code, 0);
    unsigned seed = 0;
    ASSERT_EQ(sscanf(run.calls.c_str(), "srand %u\n", &seed), 1) << run.calls;
    // The clock was read before and after the run, so the seed must lie between the two values
    // even if a second passes meanwhile.
    EXPECT_GE(seed, before);
    EXPECT_LE(seed, after);
    // The search starts at 1 to step over the srand that opens the log.
    EXPECT_EQ(run.calls.find("srand", 1), std::string::npos) << "seeded more than once";
}

TEST(RandomTakeoff, TheCoinRunDependsOnTheSecond)
{
    // Different seconds generally give take-offs of different lengths; over a
    // handful of seconds at least two must differ.
    std::set<std::string> takeoffs;
    for (unsigned seed = 1765890000; seed < 1765890010; ++seed) {
        int draws = 0;
        FakedOutcome run = run_faked("orvanta64", "y\nn\ny\n", std::to_string(seed).c_str());
        EXPECT_EQ(run.outcome.out, banner + ready + coin_lines(seed, draws) + navigate + completed + finale);
        // All else in the output is the same for each seed, so two different strings mean two coin
        // runs of different length.
        takeoffs.insert(run.outcome.out);
    }
    EXPECT_GT(takeoffs.size(), 1U);
}

// Random answer streams: whatever the input, the game ends promptly and cleanly,
// prints only its own texts in an order the state machine allows, succeeds
// exactly when it prints the finale, and pauses once per character that the
// ready question took.
enum Text { start, ready_text, takeoff_text, navigate_text, completed_text, evade_text, attack_text, finale_text };
// Indexed by Text, so the order must follow the enumerators; start stands for the banner.
const char *const text_names[] = {"the banner",        "ready",   "taking off", "navigating",
                                  "mission completed", "evading", "attacking",  "the finale"};

// The texts a state may print next, after the one it printed last.
bool may_follow(Text last, Text next, bool random_takeoff)
{
    switch (last) {
    case start: return next == ready_text;
    case ready_text: return next == ready_text || next == takeoff_text;
    // A no at the take-off question prints that text again. With the coin there is no question,
    // and repeated draws add coin lines instead of a second take-off text.
    case takeoff_text: return next == navigate_text || (!random_takeoff && next == takeoff_text);
    case navigate_text: return next == evade_text || next == completed_text;
    case completed_text: return next == navigate_text || next == finale_text;
    case evade_text: return next == evade_text || next == attack_text;
    case attack_text: return next == navigate_text || next == evade_text;
    case finale_text: return false;
    }
    return false;
}

// Splits the output into the game's texts, checking each step; returns the last
// text and counts the ready prompts and the coin lines.
Text check_texts(const std::string &out, bool random_takeoff, int &ready_prompts, int &coins)
{
    const std::pair<Text, std::string> texts[] = {
        {ready_text, ready},
        {navigate_text, navigate},
        {completed_text, completed},
        {evade_text, evade},
        {attack_text, attack},
        {finale_text, finale},
        {takeoff_text, random_takeoff ? " Taking off \n" : takeoff},
    };
    Text last = start;
    ready_prompts = coins = 0;
    std::size_t at = banner.size();
    EXPECT_EQ(out.substr(0, at), banner);
    while (at < out.size()) {
        bool found = false;
        for (const auto &[text, words] : texts) {
            // Near the end of the output compare sees fewer characters than words has, so a text
            // that was cut off counts as no match.
            if (out.compare(at, words.size(), words) != 0)
                continue;
            EXPECT_TRUE(may_follow(last, text, random_takeoff))
                << text_names[text] << " came after " << text_names[last];
            at += words.size();
            // Moves on even after a forbidden step, so one wrong transition is reported once and
            // does not make the following ones look wrong.
            last = text;
            ready_prompts += text == ready_text;
            found = true;
            break;
        }
        // Coin lines count only straight after the take-off text or another 0. Leaving last
        // unchanged is what lets the next coin follow.
        if (!found && random_takeoff && last == takeoff_text && out.compare(at, 13, " randIn is 0\n") == 0) {
            at += 13;
            ++coins;
            found = true;
        }
        if (!found && random_takeoff && last == takeoff_text && out.compare(at, 13, " randIn is 1\n") == 0) {
            at += 13;
            ++coins;
            last = navigate_text; // the coin of 1 is followed by the navigating texts
            EXPECT_EQ(out.compare(at, navigate.size(), navigate), 0) << "no navigating after the coin";
            // Navigating is consumed here because last already says so, and may_follow would
            // reject navigating after navigating. If the output ended at the coin, at now lies
            // past its end and the loop stops.
            at += navigate.size();
            found = true;
        }
        // Nothing matched, so at has not moved; without this return the loop would never end.
        if (!found) {
            ADD_FAILURE() << "not a text of the game at byte " << at << ": " << harness::escaped(out.substr(at, 40));
            return last;
        }
    }
    return last;
}

class RandomInput : public testing::TestWithParam<const char *> {};

TEST_P(RandomInput, AnyAnswersPlayByTheRules)
{
    // Held as a std::string so that the comparisons below look at the characters and not at
    // pointers.
    const std::string program = GetParam();
    const bool paced = program != "orvanta62";
    const bool random_takeoff = program == "orvanta64";
    harness::RandomAnswers answers;
    // Stops at the first round with a failure, so the replay trace belongs to the input that
    // caused it.
    for (int round = 0; round < 700 && !HasFailure(); ++round) {
        std::string input = answers.next();
        SCOPED_TRACE(answers.replay());
        FakedOutcome run = run_faked(program, input, "1765890000");
        ASSERT_FALSE(run.outcome.timed_out);
        ASSERT_EQ(run.outcome.signal, 0);

        int ready_prompts = 0, coins = 0;
        Text last = check_texts(run.outcome.out, random_takeoff, ready_prompts, coins);
        bool accomplished = last == finale_text;
        EXPECT_EQ(run.outcome.exit_code, accomplished ? 0 : 1);
        EXPECT_EQ(run.outcome.err, accomplished ? "" : ended(program));

        // The ready question takes every character up to and including the first y.
        std::size_t first_yes = input.find('y');
        int taken = first_yes == std::string::npos ? static_cast<int>(input.size()) : static_cast<int>(first_yes) + 1;
        // Each no prints the question again and the first y does not. "n\ny" is three characters
        // taken and three prompts; "n\n" is two taken but three prompts, the last one meeting the
        // end of input.
        EXPECT_EQ(ready_prompts, first_yes == std::string::npos ? taken + 1 : taken);
        std::string calls = random_takeoff ? "srand 1765890000\n" : "";
        // For orvanta62 all three parts are empty, so its log must be empty too.
        calls += repeat("sleep 2\n", paced ? taken : 0) + repeat("rand\n", coins);
        EXPECT_EQ(run.calls, calls);
    }
}

// No name function is given, so the cases are numbered 0 to 2 in this order. The test compares
// these strings to decide which program pauses and which tosses the coin.
INSTANTIATE_TEST_SUITE_P(Programs, RandomInput, testing::Values("orvanta62", "orvanta63", "orvanta64"));

// Every prompt must be readable before the game waits for its answer: the
// conversation only answers once it has seen the question.
class Conversation : public testing::TestWithParam<Session::Mode> {};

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
    // The single waits show that each text arrived; this shows that nothing else was printed
    // between them.
    EXPECT_EQ(end.out, banner + ready + takeoff + navigate + completed + finale);
}

TEST_P(Conversation, ALineOfThreeLettersIsUsedUpBeforeTheGameWaitsAgain)
{
    Session game({harness::bin("orvanta62")}, GetParam());
    ASSERT_TRUE(game.expect(ready));
    game.send("y\n");
    ASSERT_TRUE(game.expect(takeoff));
    game.send("yes\n");
    // The y of "yes" answers the take-off question, e is a no to the target and s a no to
    // completion, which leads back to navigating. The line end left over is skipped and answers
    // nothing.
    ASSERT_TRUE(game.expect(navigate + completed + navigate)) << game.output();
    // The completion question has already appeared once, so this relies on expect looking only
    // past the output matched before. A passing run waits the full 300 ms.
    EXPECT_FALSE(game.expect(completed, 300ms)) << "answered a question nobody typed";
    game.send("n\ny\n");
    ASSERT_TRUE(game.expect(completed + finale)) << game.output();
    EXPECT_EQ(game.finish().exit_code, 0);
}

// Output to a pipe is commonly buffered in blocks and output to a terminal by lines, so a missing
// flush can go unnoticed in one mode and stall the other.
INSTANTIATE_TEST_SUITE_P(Through, Conversation, testing::Values(Session::Mode::pipe, Session::Mode::terminal),
                         [](const auto &info) { return std::string(harness::mode_name(info.param)); });

// The one test that really waits: the readiness pause of orvanta63 lies between
// the answer and the take-off.
TEST(ReadinessPause, RealTwoSecondsBetweenAnswerAndTakeoff)
{
    // Started as a Session and not through run_faked, because here the pause itself has to take
    // place.
    Session game({harness::bin("orvanta63")});
    ASSERT_TRUE(game.expect(ready));
    // Read before the answer is sent, so the whole pause falls inside the measured time.
    auto answered = std::chrono::steady_clock::now();
    game.send("y\n");
    ASSERT_TRUE(game.expect(" Taking off \n", 10s));
    // Allows 100 ms less than the nominal two seconds. Only the lower bound is checked here; the
    // wait above sets the upper one.
    EXPECT_GE(std::chrono::steady_clock::now() - answered, 1900ms);
}

} // namespace
