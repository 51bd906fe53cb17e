// The PATH elements qorin works on: finding a pathname as a whole element,
// cutting one out, putting one in front, and the notice of one already
// there.
#ifndef PATHEDIT_ELEMENTS_H
#define PATHEDIT_ELEMENTS_H

#include <stdint.h>

// Offsets into a string; texts handed to the searches are shorter than
// 32768 bytes, so every offset fits.
const int16_t kNotFound = -1;

// The offset of the first occurrence of pattern in text, both compared as
// sjisUpper gives them, or kNotFound. Changes neither.
int16_t findIgnoreCase(const char* text, const char* pattern);

// The offset of the leftmost occurrence of pathname in value that stands as
// a whole element (at the start or after a ";", and followed by a ";" or
// the end), compared as findIgnoreCase does; kNotFound otherwise. A
// pathname holding ";" matches a run of adjacent elements.
int16_t findElement(const char* value, const char* pathname);

// Removes in place the count characters at start (count is at most the
// length of start), then the ";" right after them and every ";" at the end
// of the string; separators in front of start stay. Returns start.
char* cutElement(char* start, uint16_t count);

// Replaces every ";" at the end of s by the terminator; returns s.
char* dropTrailingSeparators(char* s);

// Puts prefix in front of target, in place; returns target. target must
// have room for both strings and one terminator.
char* insertFront(char* target, const char* prefix);

// The notice that pathname is in PATH already, on standard output.
void reportExisting(const char* pathname);

#endif
