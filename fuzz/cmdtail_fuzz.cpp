// The argument splitter on random command tails: every argument lies inside
// the storage with its terminator, the arguments follow each other without
// overlap, no more than maxArgs are stored, and a smaller maxArgs gives the
// first arguments of the same split.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "common/cmdtail.h"
#include "fuzz/check.h"
#include "fuzz/fuzzinput.h"

namespace {

// The split with room for maxArgs pointers and exactly length + 1 bytes of
// storage, both on the heap so that any overrun is caught.
std::vector<std::string> split(const std::string& tail, uint16_t maxArgs)
{
    uint16_t length = (uint16_t)tail.size();
    char* storage = static_cast<char*>(malloc(length + 1));
    char** args = static_cast<char**>(malloc(maxArgs * sizeof(char*) + 1));
    uint16_t count = splitCommandTail(tail.data(), length, storage, args, maxArgs);
    CHECK(count <= maxArgs);

    std::vector<std::string> result;
    const char* limit = storage + length + 1;
    const char* earliest = storage;
    for (uint16_t i = 0; i < count; ++i) {
        CHECK(args[i] >= earliest && args[i] < limit);
        const char* end = static_cast<const char*>(memchr(args[i], 0, limit - args[i]));
        CHECK(end != 0);
        if (memchr(tail.data(), 0, length) == 0)
            CHECK(end > args[i]);  // no empty argument from a real tail
        result.push_back(std::string(args[i], end - args[i]));
        earliest = end + 1;
    }
    free(storage);
    free(args);
    return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    uint16_t maxArgs = in.number(0, 40);
    std::string tail = in.rest().substr(0, 0xFFFF);

    std::vector<std::string> all = split(tail, (uint16_t)(tail.size() + 1));
    std::vector<std::string> first = split(tail, maxArgs);
    CHECK(first.size() == (all.size() < maxArgs ? all.size() : maxArgs));
    CHECK(std::equal(first.begin(), first.end(), all.begin()));
    return 0;
}
