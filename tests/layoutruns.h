// The runs of the tests on measured arenas: every layout of
// simdos/layouts, with the program started from the primary shell and from
// a secondary one, each named after its layout.
#ifndef TESTS_LAYOUTRUNS_H
#define TESTS_LAYOUTRUNS_H

#include <gtest/gtest.h>

#include <string>
#include <tuple>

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

// Instantiates suite on every layout run, each run named after its layout.
#define INSTANTIATE_LAYOUT_RUNS(suite)                                                       \
    INSTANTIATE_TEST_SUITE_P(                                                                \
        Dos, suite,                                                                          \
        testing::Combine(testing::Range<size_t>(0, measuredLayouts().size()), testing::Bool()), \
        [](const testing::TestParamInfo<LayoutRun>& info) {                                  \
            return layoutCaseName(std::get<0>(info.param), std::get<1>(info.param));         \
        })

#endif
