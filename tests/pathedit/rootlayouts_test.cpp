// qorin -root on every measured arena, run from the primary shell and from
// a secondary one: the primary's PATH changes, and DOS memory receives that
// block and nothing else; where nothing tells the primary, a message, exit
// code 2 and no write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pathedit/qorin.h"
#include "tests/layoutruns.h"
#include "tests/pathedit/pathtest.h"

namespace {

class QorinRootLayouts : public testing::TestWithParam<LayoutRun> {};

TEST_P(QorinRootLayouts, EditsThePrimaryShellsPath)
{
    SimDos dos;
    Arena a = buildLayout(dos, layoutOf(GetParam()), std::get<1>(GetParam()));
    std::string root = "-root", append = "-a", path = "C:\\X";
    char* args[] = {&root[0], &append[0], &path[0]};
    bool hidden = rootHidden(GetParam());
    EXPECT_EQ(qorinMain(args, 3), hidden ? 2 : 0);
    if (hidden) {
        EXPECT_EQ(dos.err, asWritten(kNoEnvironmentMessage));
        EXPECT_TRUE(dos.writes.empty());
    } else {
        EXPECT_EQ(dos.err, "");
        ASSERT_EQ(dos.writes.size(), 1u);
        EXPECT_EQ(dos.writes[0].address, SimDos::linear(a.rootEnv, 0));
        EXPECT_EQ(dos.writes[0].length, a.rootBytes);
        EXPECT_EQ(dos.definitionsAt(a.rootEnv, a.rootBytes),
                  (std::vector<std::string>{"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\FIRST;C:\\X"}));
    }
    // Of DOS the run asked the list of lists, the device information of
    // its standard handles and the writes of its output: nothing that
    // changes DOS.
    for (uint16_t call : dos.dosCalls)
        EXPECT_TRUE(call == 0x5200 || call == 0x4400 || call == 0x4000) << std::hex << call;
}

INSTANTIATE_LAYOUT_RUNS(QorinRootLayouts);

}  // namespace
