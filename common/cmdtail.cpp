#include "common/cmdtail.h"

#include "common/bytestrings.h"

uint16_t splitCommandTail(const char* tail, uint16_t length, char* storage, char** args,
                          uint16_t maxArgs)
{
    uint16_t count = 0;
    char* out = storage;
    char* start = 0;       // the argument in progress, or null
    bool quoted = false;
    bool afterLead = false;  // the previous byte opened a double-byte character

    for (uint16_t i = 0; i < length; ++i) {
        uint8_t c = (uint8_t)tail[i];
        bool secondByte = afterLead;
        afterLead = !secondByte && isLeadByte(c);

        if (c == '\\' && !secondByte && i + 1 < length && tail[i + 1] == '"') {
            if (!start)
                start = out;
            *out++ = '"';
            ++i;
            continue;
        }
        bool ends = c == '"' || (!quoted && (c == ' ' || c == '\t'));
        if (ends) {
            if (start) {
                *out++ = 0;
                if (count < maxArgs)
                    args[count++] = start;
                start = 0;
            }
            if (c == '"')
                quoted = !quoted;
            continue;
        }
        if (!start)
            start = out;
        *out++ = (char)c;
    }
    if (start) {
        *out = 0;
        if (count < maxArgs)
            args[count++] = start;
    }
    return count;
}
