// The lock rules: who is granted, who may release, and what a dead holder means.
#include <gtest/gtest.h>

#include "port_lock.h"

namespace {

using portlock::Caller;
using portlock::Holder;
using portlock::Mode;
using portlock::Settings;

const Caller kA{100, 5000}, kB{200, 6000};

struct Step {
  const char* op;  // "acquire" or "release"
  Caller who;
  int client;
  int answer;
  int holderPid;  // after the step
  int count;
};

struct Scenario {
  const char* name;
  Settings settings;
  bool holderAlive;  // what the process check says of the recorded holder
  std::vector<Step> steps;
};
// Listed by its name, not as bytes.
void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

class PortLockRules : public ::testing::TestWithParam<Scenario> {};

TEST_P(PortLockRules, Scenario) {
  Holder h;
  for (const Step& s : GetParam().steps) {
    bool alive = h.pid == 0 || GetParam().holderAlive;
    int answer = std::string(s.op) == "acquire" ? portlock::Acquire(h, GetParam().settings, s.who, s.client, alive)
                                                : portlock::Release(h, GetParam().settings, s.who, s.client, alive);
    EXPECT_EQ(answer, s.answer) << s.op << " by " << s.who.pid << " client " << s.client;
    EXPECT_EQ(h.pid, s.holderPid) << s.op << " by " << s.who.pid;
    EXPECT_EQ(h.count, s.count) << s.op << " by " << s.who.pid;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortLockRules,
    ::testing::Values(
        Scenario{"grant_then_refuse_other_process",
                 {},
                 true,
                 {{"acquire", kA, 2, 1, 100, 1}, {"acquire", kB, 8, 0, 100, 1}}},
        // A refused client releases too; that must not free the holder's lock.
        Scenario{"release_by_other_process_changes_nothing",
                 {},
                 true,
                 {{"acquire", kA, 2, 1, 100, 1},
                  {"acquire", kB, 1, 0, 100, 1},
                  {"release", kB, 1, 0, 100, 1},
                  {"acquire", kB, 1, 0, 100, 1}}},
        // The plug-in acquires with 1 and releases with 16 on a USB port.
        Scenario{"holder_releases_with_another_number",
                 {},
                 true,
                 {{"acquire", kA, 1, 1, 100, 1}, {"release", kA, 16, 1, 0, 0}, {"acquire", kB, 8, 1, 200, 1}}},
        // The nested watermark job acquires again inside the outer job.
        Scenario{"same_process_nests",
                 {},
                 true,
                 {{"acquire", kA, 1, 1, 100, 1},
                  {"acquire", kA, 1, 1, 100, 2},
                  {"release", kA, 1, 1, 100, 1},
                  {"acquire", kB, 2, 0, 100, 1},
                  {"release", kA, 1, 1, 0, 0},
                  {"release", kA, 1, 0, 0, 0}}},
        Scenario{"release_when_free", {}, true, {{"release", kA, 2, 0, 0, 0}}},
        Scenario{
            "dead_holder_counts_as_free", {}, false, {{"acquire", kA, 2, 1, 100, 1}, {"acquire", kB, 8, 1, 200, 1}}},
        Scenario{
            "release_against_dead_holder", {}, false, {{"acquire", kA, 2, 1, 100, 1}, {"release", kB, 8, 0, 0, 0}}},
        // A process id used again by a new process is not the holder.
        Scenario{"reused_process_id_is_not_the_holder",
                 {},
                 true,
                 {{"acquire", kA, 2, 1, 100, 1},
                  {"acquire", Caller{100, 9999}, 8, 0, 100, 1},
                  {"release", Caller{100, 9999}, 8, 0, 100, 1}}},
        Scenario{"mode_grant_leaves_the_lock_alone",
                 {Mode::Grant, false},
                 true,
                 {{"acquire", kA, 2, 1, 0, 0}, {"acquire", kB, 8, 1, 0, 0}, {"release", kB, 8, 1, 0, 0}}},
        Scenario{
            "mode_refuse", {Mode::Refuse, false}, true, {{"acquire", kA, 2, 0, 0, 0}, {"release", kA, 2, 0, 0, 0}}},
        Scenario{
            "external_holder", {Mode::Normal, true}, true, {{"acquire", kA, 2, 0, 0, 0}, {"release", kA, 2, 0, 0, 0}}}),
    [](const ::testing::TestParamInfo<Scenario>& i) { return std::string(i.param.name); });

TEST(PortLockState, FormatsAndParsesAndRejectsBadText) {
  Holder h{4242, 123456789012ULL, 16, 3}, back;
  ASSERT_TRUE(portlock::Parse(portlock::Format(h), back));
  EXPECT_EQ(back.pid, 4242);
  EXPECT_EQ(back.start, 123456789012ULL);
  EXPECT_EQ(back.client, 16);
  EXPECT_EQ(back.count, 3);
  for (const char* bad : {"", "garbage", "12 34", "-5 1 2 1", "7 1 2 0", "0 0 0 2", "7 1 2 -1"}) {
    Holder untouched{1, 2, 3, 4};
    EXPECT_FALSE(portlock::Parse(bad, untouched)) << bad;
    EXPECT_EQ(untouched.pid, 1) << bad;
  }
}

}  // namespace
