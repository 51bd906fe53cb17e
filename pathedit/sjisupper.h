#ifndef PATHEDIT_SJISUPPER_H
#define PATHEDIT_SJISUPPER_H

#include <stdint.h>

// Upper-cases text in place and returns it: a-z and the full-width letters
// (82h 81h-9Ah become 82h 60h-79h). A double-byte character is stepped over
// whole, so its second byte is never taken for a letter; a lead byte right
// before the terminator stays as it is.
char* sjisUpper(char* text);

// The second byte of the double-byte character that lead opens, as
// sjisUpper leaves it.
char upperSecondByte(uint8_t lead, char second);

#endif
