#include "common/cmdtail.h"

#include "common/bytestrings.h"

uint16_t splitCommandTail(const char* tail, uint16_t length, char* storage, char** args,
                          uint16_t maxArgs)
{
    uint16_t count = 0;
    char* out = storage;
    char* start = 0;  // the argument in progress, or null
    bool quoted = false;
    bool afterLead = false;  // the previous byte opened a double-byte character

    // One step past the end, where a quote stands in for the end: it ends
    // the last argument like any quote does. The tail also ends at its CR,
    // which a launcher may have counted in the length.
    for (uint16_t i = 0; i <= length; ++i) {
        uint8_t c = i < length ? (uint8_t)tail[i] : '\r';
        if (c == '\r') {
            length = i;
            c = '"';
        }
        bool secondByte = afterLead;
        afterLead = !secondByte && isLeadByte(c);

        if (c == '\\' && !secondByte && i + 1 < length && tail[i + 1] == '"') {
            c = '"';  // a literal quote, part of the argument
            ++i;
        } else if (c == '"' || (!quoted && (c == ' ' || c == '\t'))) {
            if (c == '"')
                quoted = !quoted;
            if (start) {
                *out++ = 0;
                if (count < maxArgs)
                    args[count++] = start;
                start = 0;
            }
            continue;
        }
        if (!start)
            start = out;
        *out++ = (char)c;
    }
    return count;
}
