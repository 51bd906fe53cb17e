// SCREEN.COM: writes the 80x25 text screen to standard output, row by row,
// trailing blanks dropped, each row ended by CR LF; blank rows at the
// bottom are left out. The characters come as they stand in video memory.
#include "dosrt/program.h"
#include "platform/dosplatform.h"

namespace {

const Segment kTextScreen = 0xB800;
const uint16_t kColumns = 80;
const uint16_t kRows = 25;

uint8_t cells[kColumns * kRows * 2];  // character, attribute
char row[kColumns + 2];

// The length of row r without its trailing blanks.
uint16_t rowLength(uint16_t r)
{
    uint16_t n = kColumns;
    while (n && cells[(r * kColumns + n - 1) * 2] == ' ')
        --n;
    return n;
}

}  // namespace

int programMain(char**, uint16_t)
{
    copyFromSegment(kTextScreen, cells, sizeof cells);
    uint16_t rows = kRows;
    while (rows && rowLength((uint16_t)(rows - 1)) == 0)
        --rows;
    for (uint16_t r = 0; r < rows; ++r) {
        uint16_t n = rowLength(r);
        for (uint16_t c = 0; c < n; ++c)
            row[c] = (char)cells[(r * kColumns + c) * 2];
        row[n] = '\r';
        row[n + 1] = '\n';
        writeHandle(kStdOut, row, (uint16_t)(n + 2));
    }
    return 0;
}
