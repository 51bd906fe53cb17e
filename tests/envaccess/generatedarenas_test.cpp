// The search for the primary shell on arenas drawn, with a fixed seed,
// from the fuzz target's model of who started whom: the primary's block
// or none where the model says memory cannot tell, never another block;
// bounded reads, no writes, the list of lists asked once.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "envaccess/locate.h"
#include "fuzz/fuzzinput.h"
#include "fuzz/machine.h"
#include "fuzz/shellmodel.h"

namespace {

const unsigned kSeed = 20270102;
const int kArenas = 20000;
const size_t kChoiceBytes = 200;

TEST(GeneratedArenas, RootIsThePrimaryOrNoneNeverAnotherBlock)
{
    std::mt19937 random(kSeed);
    int knowable = 0;
    int answered = 0;
    for (int i = 0; i < kArenas; ++i) {
        std::vector<uint8_t> choices(kChoiceBytes);
        for (uint8_t& c : choices)
            c = (uint8_t)random();
        FuzzInput in(choices.data(), choices.size());
        SimDos& dos = freshMachine();
        ModelArena model = buildModelArena(dos, in);
        Segment root = rootEnvSegment();
        knowable += model.knowable;
        answered += root == model.primaryEnv;
        if (model.knowable) {
            ASSERT_EQ(root, model.primaryEnv) << "arena " << i << ": " << model.story;
        } else {
            ASSERT_TRUE(root == model.primaryEnv || root == 0) << "arena " << i << ": " << model.story;
        }
        ASSERT_LE(dos.reads.size(), searchReadBound(model)) << "arena " << i << ": " << model.story;
        ASSERT_TRUE(dos.writes.empty());
        ASSERT_EQ(dos.dosCalls, (std::vector<uint16_t>{0x5200})) << "arena " << i;
        if (!model.damaged) {
            ASSERT_EQ(parentEnvSegment(), model.parentEnv) << "arena " << i << ": " << model.story;
        }
    }
    // The model reaches the cases that matter: most arenas tell their
    // primary, and the others are not all damage.
    EXPECT_GT(knowable, kArenas / 2);
    EXPECT_GE(answered, knowable);
}

}  // namespace
