#ifndef PATHEDIT_SJISSEARCH_H
#define PATHEDIT_SJISSEARCH_H

// The first occurrence of pattern in text, both compared as sjisUpper
// gives them, or null; neither is changed. A match never starts on the
// second byte of a double-byte character. An empty pattern is found at the
// start of text.
const char* sjisSearch(const char* text, const char* pattern);

#endif
