// Text that a test writes in UTF-8, as the Shift-JIS bytes (code page 932)
// that a Japanese DOS holds: the test shows the characters it means, and
// every compiler makes the same bytes of them, whatever its execution
// character set.
#ifndef TESTS_SHIFTJIS_H
#define TESTS_SHIFTJIS_H

#include <iconv.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>

inline std::string sjis(const std::string& utf8)
{
    iconv_t convert = iconv_open("CP932", "UTF-8");
    if (convert == (iconv_t)-1) {
        perror("iconv_open CP932");
        abort();
    }
    std::string in = utf8;
    std::string out(in.size() * 2, '\0');
    char* from = &in[0];
    size_t left = in.size();
    char* to = &out[0];
    size_t room = out.size();
    if (iconv(convert, &from, &left, &to, &room) == (size_t)-1) {
        fprintf(stderr, "no Shift-JIS for \"%s\"\n", utf8.c_str());
        abort();
    }
    iconv_close(convert);
    out.resize(out.size() - room);
    return out;
}

#endif
