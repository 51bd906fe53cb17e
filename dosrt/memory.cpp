// The memory and string routines that the compiler emits calls to, and
// that the logic reaches through the builtins of common/bytestrings.h.
// Everything lies in the one segment: DS = ES throughout.
#include <stddef.h>
#include <stdint.h>

namespace {

uint16_t offsetOf(const void* p) { return (uint16_t)(uintptr_t)p; }

void copyUp(void* to, const void* from, uint16_t n)
{
    uint16_t di = offsetOf(to);
    uint16_t si = offsetOf(from);
    asm volatile("rep movsb" : "+D"(di), "+S"(si), "+c"(n) : : "memory");
}

// From the last byte down, for a copy to a higher address that overlaps.
void copyDown(void* to, const void* from, uint16_t n)
{
    uint16_t di = (uint16_t)(offsetOf(to) + n - 1);
    uint16_t si = (uint16_t)(offsetOf(from) + n - 1);
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(di), "+S"(si), "+c"(n) : : "memory");
}

}  // namespace

extern "C" {

void* memcpy(void* to, const void* from, size_t n)
{
    copyUp(to, from, (uint16_t)n);
    return to;
}

void* memmove(void* to, const void* from, size_t n)
{
    if (offsetOf(to) > offsetOf(from) && (size_t)(offsetOf(to) - offsetOf(from)) < n)
        copyDown(to, from, (uint16_t)n);
    else
        copyUp(to, from, (uint16_t)n);
    return to;
}

void* memset(void* to, int value, size_t n)
{
    uint16_t di = offsetOf(to);
    uint16_t count = (uint16_t)n;
    asm volatile("rep stosb" : "+D"(di), "+c"(count) : "a"((uint8_t)value) : "memory");
    return to;
}

int memcmp(const void* a, const void* b, size_t n)
{
    const uint8_t* p = static_cast<const uint8_t*>(a);
    const uint8_t* q = static_cast<const uint8_t*>(b);
    for (; n; --n, ++p, ++q)
        if (*p != *q)
            return *p - *q;
    return 0;
}

size_t strlen(const char* s)
{
    const char* p = s;
    while (*p)
        ++p;
    return (size_t)(p - s);
}

}  // extern "C"
