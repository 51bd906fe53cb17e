#ifndef PATHEDIT_SJISSEARCH_H
#define PATHEDIT_SJISSEARCH_H

// The first occurrence of pattern in text, bytes compared exactly, or null.
// A match never starts on the second byte of a double-byte character. An
// empty pattern is found at the start of text.
const char* sjisSearch(const char* text, const char* pattern);

#endif
