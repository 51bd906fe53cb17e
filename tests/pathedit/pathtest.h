// Helpers of the PATH editor's tests.
#ifndef TESTS_PATHEDIT_PATHTEST_H
#define TESTS_PATHEDIT_PATHTEST_H

#include <string>
#include <vector>

#include "tests/definitions.h"
#include "texts/qorin.h"

// The bytes a text stream carries for s: every line feed as CR LF.
inline std::string crlf(const std::string& s)
{
    std::string r;
    for (char c : s) {
        if (c == '\n')
            r += '\r';
        r += c;
    }
    return r;
}

// Messages as the programs write them, before the line-feed rule; from
// harness/qorin.json.
constexpr const char* kNoPathMessage = texts::qorin::kNoPath;
constexpr const char* kTooLongMessage = texts::qorin::kTooLong;
constexpr const char* kNoRoomMessage = texts::qorin::kNoRoom;
constexpr const char* kNoMemoryMessage = texts::qorin::kNoMemory;
constexpr const char* kNoEnvironmentMessage = texts::qorin::kNoEnvironment;

#endif
