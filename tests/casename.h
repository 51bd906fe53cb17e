// Readable names for table-driven tests: each case struct has a `why`
// member, which names the case in ctest and in failure messages.
#ifndef TESTS_CASENAME_H
#define TESTS_CASENAME_H

#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        std::string name;
        for (const char* p = info.param.why; *p; ++p)
            name += std::isalnum((unsigned char)*p) ? *p : '_';
        return std::to_string(info.index) + "_" + name;
    }
};

// Failure messages show the case's `why` instead of its bytes.
#define PRINT_CASE_AS_WHY(Case) \
    inline void PrintTo(const Case& c, std::ostream* os) { *os << c.why; }

#endif
