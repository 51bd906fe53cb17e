// The lines of the helpers that report memory: hex words and words of text,
// built in a small buffer and written to standard output with CR LF.
#ifndef HARNESS_HELPERS_HEXLINE_H
#define HARNESS_HELPERS_HEXLINE_H

#include "platform/dosplatform.h"

class HexLine {
public:
    HexLine& hex(uint16_t value)
    {
        for (int shift = 12; shift >= 0; shift -= 4)
            *end_++ = "0123456789ABCDEF"[(value >> shift) & 0xF];
        return *this;
    }
    HexLine& text(const char* s)
    {
        while (*s)
            *end_++ = *s++;
        return *this;
    }
    HexLine& put(char c)
    {
        *end_++ = c;
        return *this;
    }
    // Ends the line with CR LF and writes it.
    void write()
    {
        text("\r\n");
        writeHandle(kStdOut, line_, (uint16_t)(end_ - line_));
    }

private:
    char line_[128];
    char* end_ = line_;
};

#endif
