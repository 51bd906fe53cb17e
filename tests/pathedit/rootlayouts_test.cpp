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
    int exitCode = qorinMain(args, 3);
    expectRootRun(GetParam(), dos, a, exitCode, asWritten(kNoEnvironmentMessage),
                  {"COMSPEC=C:\\COMMAND.COM", "PATH=C:\\FIRST;C:\\X"});
}

INSTANTIATE_LAYOUT_RUNS(QorinRootLayouts);

}  // namespace
