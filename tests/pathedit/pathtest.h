// Helpers of the PATH editor's tests.
#ifndef TESTS_PATHEDIT_PATHTEST_H
#define TESTS_PATHEDIT_PATHTEST_H

#include <string>
#include <vector>

#include "tests/definitions.h"
#include "tests/textmode.h"
#include "texts/qorin.h"

// Messages as the programs write them, before the line-feed rule; from
// harness/qorin.json.
constexpr const char* kNoPathMessage = texts::qorin::kNoPath;
constexpr const char* kTooLongMessage = texts::qorin::kTooLong;
constexpr const char* kNoRoomMessage = texts::qorin::kNoRoom;
constexpr const char* kNoMemoryMessage = texts::qorin::kNoMemory;
constexpr const char* kNoEnvironmentMessage = texts::qorin::kNoEnvironment;
// The notice that a pathname is an element of PATH already.
inline std::string alreadyExists(const std::string& pathname)
{
    return texts::qorin::kAlreadyExistsHead + pathname + texts::qorin::kAlreadyExistsTail;
}

#endif
