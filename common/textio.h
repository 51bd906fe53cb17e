// Text-mode streams of both programs, on top of the raw streams of the
// platform. On output a line feed goes out as CR LF (a CR LF already in the
// text stays as it is); on input CR is dropped, a line ends at LF, and the
// byte 1Ah ends input.
#ifndef COMMON_TEXTIO_H
#define COMMON_TEXTIO_H

#include <stdint.h>

// A slot other than 0 is that of the text's first line in the catalogue
// (common/catalogue.h), the next line's the next: a line the catalogue
// holds goes out as the catalogue has it, line ends as above.
//
// Standard output: the text, nothing added.
void writeString(const char* s, uint8_t slot = 0);
// Standard output: the text and a line feed; a null pointer writes nothing,
// not even the line feed.
void writeLine(const char* s, uint8_t slot = 0);
// Error stream: the text, nothing added.
void writeError(const char* s, uint8_t slot = 0);

enum LineStatus {
    kLineRead,     // a line is in the buffer, without its line feed
    kLineTooLong,  // the line did not fit and was consumed up to its line feed
    kEndOfInput    // no line is left
};

// Reads standard input line by line. The console hands over one typed line
// per read, a file as much as is asked for; both go through one buffer.
class LineReader {
public:
    LineReader() : pos(0), len(0), ended(false) {}
    // Fills buffer (size bytes, terminator included) with the next line.
    // A last line without a line feed is still a line.
    LineStatus readLine(char* buffer, uint16_t size);

private:
    // Next raw byte, or -1 at end of input.
    int nextByte();

    enum { kChunkSize = 128 };
    // The counters before the chunk: their offsets stay small.
    uint16_t pos;
    uint16_t len;
    bool ended;
    char chunk[kChunkSize];
};

#endif
