#ifndef PATHEDIT_FINDIGNORECASE_H
#define PATHEDIT_FINDIGNORECASE_H

#include <stdint.h>

// Offsets into a string; texts handed to the searches are shorter than
// 32768 bytes, so every offset fits.
const int16_t kNotFound = -1;

// The offset of the first occurrence of pattern in text, both compared as
// sjisUpper gives them, or kNotFound. Changes neither.
int16_t findIgnoreCase(const char* text, const char* pattern);

#endif
