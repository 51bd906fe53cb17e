// Shift-JIS helpers of qorin: upper-casing with the full-width letters, and
// a search that folds case as it compares. A double-byte character is a
// unit: its second byte is never taken for a character of its own.
#ifndef PATHEDIT_SJIS_H
#define PATHEDIT_SJIS_H

#include <stdint.h>

// Upper-cases text in place and returns it: a-z and the full-width letters
// (82h 81h-9Ah become 82h 60h-79h). A double-byte character is stepped over
// whole, so its second byte is never taken for a letter; a lead byte right
// before the terminator stays as it is.
char* sjisUpper(char* text);

// The second byte of the double-byte character that lead opens, as
// sjisUpper leaves it.
char upperSecondByte(uint8_t lead, char second);

// The first occurrence of pattern in text, both compared as sjisUpper
// gives them, or null; neither is changed. A match never starts on the
// second byte of a double-byte character. An empty pattern is found at the
// start of text.
const char* sjisSearch(const char* text, const char* pattern);

#endif
