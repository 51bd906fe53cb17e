// The C library's memory and string routines, one byte per step as the DOS
// runtime does them (dosrt/memory.cpp), in place of the host's for opcost.
// The host's change method with the length (vector loops up to a size, a
// string instruction that callgrind counts once per byte above it), which
// shows as a jump in the counts that the programs on DOS do not have.
//
// Built without builtins and loop idioms, so that these loops stay loops
// and are not turned back into calls to themselves.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* to, const void* from, size_t n)
{
    uint8_t* d = static_cast<uint8_t*>(to);
    const uint8_t* s = static_cast<const uint8_t*>(from);
    while (n--)
        *d++ = *s++;
    return to;
}

void* memmove(void* to, const void* from, size_t n)
{
    uint8_t* d = static_cast<uint8_t*>(to);
    const uint8_t* s = static_cast<const uint8_t*>(from);
    // Down from the end when the target overlaps the source from above.
    if ((uintptr_t)d > (uintptr_t)s && (uintptr_t)d - (uintptr_t)s < n) {
        d += n;
        s += n;
        while (n--)
            *--d = *--s;
    } else {
        while (n--)
            *d++ = *s++;
    }
    return to;
}

void* memset(void* to, int value, size_t n)
{
    uint8_t* d = static_cast<uint8_t*>(to);
    while (n--)
        *d++ = (uint8_t)value;
    return to;
}

size_t strlen(const char* s)
{
    const char* p = s;
    while (*p)
        ++p;
    return (size_t)(p - s);
}

}  // extern "C"
