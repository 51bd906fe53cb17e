// The runs of the tests on measured arenas: every layout of
// simdos/layouts, with the program started from the primary shell and from
// a secondary one, each named after its layout.
#ifndef TESTS_LAYOUTRUNS_H
#define TESTS_LAYOUTRUNS_H

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "simdos/layouts.h"

// The layout's index, and whether a secondary shell starts the program.
using LayoutRun = std::tuple<size_t, bool>;

inline const Layout& layoutOf(const LayoutRun& run) { return measuredLayouts()[std::get<0>(run)]; }
// The run's -root finds no block: nothing in memory tells the primary from
// the secondary shell that starts the program.
inline bool rootHidden(const LayoutRun& run)
{
    return std::get<1>(run) && layoutOf(run).secondaryHidesRoot;
}

// What a -root run on the layout run `a` was built from left: where the root
// is hidden, exit code 2, `noEnvironment` on the error stream and no write;
// elsewhere exit code 0, no message and one write, of the primary's whole
// block, which then holds `primary`. Of DOS the run asked the list of lists,
// the device information of its standard handles and the writes of its
// output: nothing that changes DOS.
inline void expectRootRun(const LayoutRun& run, const SimDos& dos, const Arena& a, int exitCode,
                          const std::string& noEnvironment, const std::vector<std::string>& primary)
{
    bool hidden = rootHidden(run);
    EXPECT_EQ(exitCode, hidden ? 2 : 0);
    for (uint16_t call : dos.dosCalls)
        EXPECT_TRUE(call == 0x5200 || call == 0x4400 || call == 0x4000) << std::hex << call;
    if (hidden) {
        EXPECT_EQ(dos.err, noEnvironment);
        EXPECT_TRUE(dos.writes.empty());
        return;
    }
    EXPECT_EQ(dos.err, "");
    ASSERT_EQ(dos.writes.size(), 1u);
    EXPECT_EQ(dos.writes[0].address, SimDos::linear(a.rootEnv, 0));
    EXPECT_EQ(dos.writes[0].length, a.rootBytes);
    EXPECT_EQ(dos.definitionsAt(a.rootEnv, a.rootBytes), primary);
}

// Instantiates suite on every layout run, each run named after its layout.
#define INSTANTIATE_LAYOUT_RUNS(suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(                                                                \
        Dos, suite,                                                                          \
        testing::Combine(testing::Range<size_t>(0, measuredLayouts().size()), testing::Bool()), \
        [](const testing::TestParamInfo<LayoutRun>& info) {                                  \
            return layoutCaseName(std::get<0>(info.param), std::get<1>(info.param));         \
        })

#endif
