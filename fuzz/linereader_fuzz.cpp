// The line reader on random input bytes, buffer sizes and read sizes,
// against the text-mode rules: a line ends at LF, CR is dropped, 1Ah ends
// input, a last line without LF still counts; a line that does not fit is
// cut to the buffer and reported as too long. The buffer is never overrun.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "common/textio.h"
#include "fuzz/check.h"
#include "fuzz/fuzzinput.h"
#include "fuzz/machine.h"

namespace {

std::vector<std::string> expectedLines(const std::string& input)
{
    std::string text = input.substr(0, input.find('\x1A'));
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;
    for (char c : text) {
        pending = c != '\n';
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
        } else if (c != '\r') {
            line += c;
        }
    }
    if (pending)
        lines.push_back(line);
    return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    uint16_t bufferSize = in.number(1, 600);
    uint16_t readLimit = in.number(1, 300);
    std::string input = in.rest();

    SimDos& dos = freshMachine();
    dos.setInput(input);
    dos.setReadLimit(readLimit);
    char* buffer = static_cast<char*>(malloc(bufferSize));
    LineReader reader;
    for (const std::string& line : expectedLines(input)) {
        LineStatus status = reader.readLine(buffer, bufferSize);
        size_t kept = line.size() < bufferSize ? line.size() : bufferSize - 1u;
        CHECK(status == (line.size() < bufferSize ? kLineRead : kLineTooLong));
        CHECK(memcmp(buffer, line.data(), kept) == 0 && buffer[kept] == 0);
    }
    CHECK(reader.readLine(buffer, bufferSize) == kEndOfInput);
    CHECK(reader.readLine(buffer, bufferSize) == kEndOfInput);
    free(buffer);
    return 0;
}
