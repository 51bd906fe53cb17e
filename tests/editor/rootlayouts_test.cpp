// Kalvex -root on every measured arena, run from the primary shell and from
// a secondary one: the definition lands in the primary's block, and DOS
// memory receives that block and nothing else; where nothing tells the
// primary, a message, exit code 2 and no write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/layoutruns.h"
#include "tests/editor/run.h"
#include "tests/editor/texts.h"

namespace {

class KalvexRootLayouts : public testing::TestWithParam<LayoutRun> {};

TEST_P(KalvexRootLayouts, SetsInThePrimaryShellsBlock)
{
    SimDos dos;
    Arena a = buildLayout(dos, layoutOf(GetParam()), std::get<1>(GetParam()));
    int exitCode = runKalvex({"-e", "-root", "BAR=2"});
    expectRootRun(GetParam(), dos, a, exitCode, kNoEnvironmentBytes,
                  {"PATH=C:\\FIRST", "COMSPEC=C:\\COMMAND.COM", "BAR=2"});
}

INSTANTIATE_LAYOUT_RUNS(KalvexRootLayouts);

}  // namespace
