// Readable names for table-driven tests: each case struct has a `why`
// member, which names the case in ctest and in failure messages.
//
// ctest takes a case's name from what PrintTo writes for it when the
// gtest name is the bare index, so the index stays the gtest name and
// PrintTo writes the why in a short ASCII form: no bytes of a Shift-JIS
// text, no separators that ctest or a shell would take for their own.
#ifndef TESTS_CASENAME_H
#define TESTS_CASENAME_H

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <ostream>
#include <string>

// At most this many characters, cut at a word's end where there is one.
const size_t kCaseNameLength = 48;

// Letters, digits and the signs that tell options and commands apart
// ("-e -root", "-e /root", "PATH+="); apostrophes dropped; every other run
// of bytes as one '_'.
inline std::string shortCaseName(const char* why)
{
    static const char kKept[] = "-+=/.?!";
    std::string name;
    for (const char* p = why; *p; ++p) {
        unsigned char c = (unsigned char)*p;
        if (c == '\'')
            continue;
        if (c < 0x80 && (std::isalnum(c) || std::strchr(kKept, c)))
            name += (char)c;
        else if (!name.empty() && name.back() != '_')
            name += '_';
    }
    if (name.size() > kCaseNameLength) {
        size_t cut = name.rfind('_', kCaseNameLength);
        name.resize(cut != std::string::npos && cut > kCaseNameLength / 2 ? cut : kCaseNameLength);
    }
    while (!name.empty() && name.back() == '_')
        name.pop_back();
    return name.empty() ? "case" : name;
}

struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return std::to_string(info.index);
    }
};

// Failure messages and ctest show the case's short name instead of its bytes.
#define PRINT_CASE_AS_WHY(Case) \
    inline void PrintTo(const Case& c, std::ostream* os) { *os << shortCaseName(c.why); }

#endif
