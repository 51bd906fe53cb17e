#include "common/textio.h"

#include "common/bytestrings.h"
#include "platform/dosplatform.h"

namespace {

const char kEndOfFile = 0x1A;

// Writes s to handle, turning every line feed that does not follow a CR
// into CR LF. writeHandle writes nothing for an empty run.
void writeText(int handle, const char* s)
{
    const char* run = s;
    for (const char* p = s;; ++p) {
        if (!*p) {
            writeHandle(handle, run, (uint16_t)(p - run));
            return;
        }
        if (*p == '\n' && (p == s || p[-1] != '\r')) {
            writeHandle(handle, run, (uint16_t)(p - run));
            writeHandle(handle, "\r\n", 2);
            run = p + 1;
        }
    }
}

}  // namespace

void writeString(const char* s) { writeText(kStdOut, s); }

void writeLine(const char* s)
{
    if (!s)
        return;
    writeText(kStdOut, s);
    writeText(kStdOut, "\n");
}

void writeError(const char* s) { writeText(kStdErr, s); }

int LineReader::nextByte()
{
    if (ended)
        return -1;
    if (pos == len) {
        len = readStdin(chunk, kChunkSize);
        pos = 0;
        if (len == 0) {
            ended = true;
            return -1;
        }
    }
    char c = chunk[pos++];
    if (c == kEndOfFile) {
        ended = true;
        return -1;
    }
    return (uint8_t)c;
}

LineStatus LineReader::readLine(char* buffer, uint16_t size)
{
    uint16_t n = 0;
    bool tooLong = false;
    bool any = false;
    for (;;) {
        int c = nextByte();
        if (c < 0) {
            if (!any)
                return kEndOfInput;
            break;
        }
        any = true;
        if (c == '\n')
            break;
        if (c == '\r')
            continue;
        if (n + 1 < size)
            buffer[n++] = (char)c;
        else
            tooLong = true;
    }
    buffer[n] = 0;
    return tooLong ? kLineTooLong : kLineRead;
}
