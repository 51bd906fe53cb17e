#ifndef PATHEDIT_INSERTFRONT_H
#define PATHEDIT_INSERTFRONT_H

// Puts prefix in front of target, in place; returns target. target must
// have room for both strings and one terminator.
char* insertFront(char* target, const char* prefix);

#endif
