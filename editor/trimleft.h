#ifndef EDITOR_TRIMLEFT_H
#define EDITOR_TRIMLEFT_H

// Removes the blanks and tabs at the start of s by moving the rest of the
// string, terminator included, to the front; returns s. Nothing else counts
// as blank (not even the double-byte blank), and the end stays as it is.
char* trimLeft(char* s);

#endif
