#ifndef PATHEDIT_FINDELEMENT_H
#define PATHEDIT_FINDELEMENT_H

#include <stdint.h>

// The offset of the leftmost occurrence of pathname in value that stands as
// a whole element (at the start or after a ";", and followed by a ";" or
// the end), compared as findIgnoreCase does; kNotFound otherwise. A
// pathname holding ";" matches a run of adjacent elements.
int16_t findElement(const char* value, const char* pathname);

#endif
