#include "common/textio.h"

#include "common/bytestrings.h"
#include "common/catalogue.h"
#include "platform/dosplatform.h"

namespace {

const char kEndOfFile = 0x1A;

// Writes s to handle, turning every line feed that does not follow a CR
// into CR LF. writeHandle writes nothing for an empty run. From slot on,
// each line of s is the catalogue's text of its slot where it has one.
void writeText(int handle, const char* s, uint8_t slot)
{
    const char* run = s;
    for (const char* p = s;; ++p) {
        if (*p && (*p != '\n' || (p != s && p[-1] == '\r')))
            continue;
        const char* own = catalogueText(slot);
        if (own)
            writeText(handle, own, 0);
        else
            writeHandle(handle, run, (uint16_t)(p - run));
        if (!*p)
            return;
        writeHandle(handle, "\r\n", 2);
        run = p + 1;
        if (slot)
            ++slot;
    }
}

}  // namespace

void writeString(const char* s, uint8_t slot) { writeText(kStdOut, s, slot); }

void writeLine(const char* s, uint8_t slot)
{
    if (!s)
        return;
    writeText(kStdOut, s, slot);
    writeText(kStdOut, "\n", 0);
}

void writeError(const char* s, uint8_t slot) { writeText(kStdErr, s, slot); }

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
