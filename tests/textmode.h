// Output as the programs' text-mode streams write it, for the tests and the
// fuzz targets to compare with what a run wrote.
#ifndef TESTS_TEXTMODE_H
#define TESTS_TEXTMODE_H

#include <string>

// Every line feed that does not follow a carriage return becomes CR LF.
inline std::string asWritten(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\n' && (i == 0 || s[i - 1] != '\r'))
            out += '\r';
        out += s[i];
    }
    return out;
}

// A text written with line output: the text and a line feed.
inline std::string asWrittenLine(const std::string& s) { return asWritten(s) + "\r\n"; }

#endif
