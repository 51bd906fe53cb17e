// Byte-string helpers shared by both programs. Text is Shift-JIS; only the
// helpers that say so treat a double-byte character as one unit.
#ifndef COMMON_BYTESTRINGS_H
#define COMMON_BYTESTRINGS_H

#include <stdint.h>

inline uint16_t strLength(const char* s) { return (uint16_t)__builtin_strlen(s); }
inline void copyBytes(void* to, const void* from, uint16_t n) { __builtin_memcpy(to, from, n); }
inline void moveBytes(void* to, const void* from, uint16_t n) { __builtin_memmove(to, from, n); }
inline void fillBytes(void* to, uint8_t value, uint16_t n) { __builtin_memset(to, value, n); }

// The address of the last character of s; s itself for an empty string or
// a null pointer.
char* lastChar(char* s);
const char* lastChar(const char* s);

// The first "=" of s, or its terminator when s holds none: where the name
// of a definition NAME=value ends.
char* nameEnd(char* s);
const char* nameEnd(const char* s);

// Removes the blanks and tabs at the start of s by moving the rest of the
// string, terminator included, to the front; returns s. Nothing else counts
// as blank (not even the double-byte blank), and the end stays as it is.
char* trimLeft(char* s);

// a-z to A-Z; every other byte unchanged.
inline char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 0x20) : c; }

// Equal strings, the case of the ASCII letters ignored.
bool equalsIgnoreCase(const char* a, const char* b);
// Equal strings, byte for byte.
bool equals(const char* a, const char* b);

// 81h-9Fh and E0h-FCh open a Shift-JIS double-byte character.
inline bool isLeadByte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// An option begins with "-" or "/".
inline bool isSwitchChar(char c) { return c == '-' || c == '/'; }

// Bytes of a line buffer, terminator included: a line or a definition built
// in one holds at most 511 characters.
const uint16_t kLineBufferSize = 512;

#endif
