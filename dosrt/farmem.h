// Reads and copies of other segments. FS points at the segment; the
// compiler never uses FS, so nothing has to be restored. A write goes
// through ES, which the compiler does rely on: it is saved and restored
// inside the same asm statement.
#ifndef DOSRT_FARMEM_H
#define DOSRT_FARMEM_H

#include <stdint.h>

inline void setFs(uint16_t segment) { asm volatile("movw %0, %%fs" : : "rm"(segment)); }

// The offset stands as a memory operand, so that the compiler picks the
// addressing: a 16-bit displacement where the offset is a constant (the
// field of an MCB or a PSP), four or five bytes of code in place of nine.
inline uint8_t fsByte(uint16_t offset)
{
    uint8_t v;
    asm volatile("movb %%fs:%1, %0" : "=q"(v) : "m"(*(const uint8_t*)(uintptr_t)offset));
    return v;
}

inline uint16_t fsWord(uint16_t offset)
{
    uint16_t v;
    asm volatile("movw %%fs:%1, %0" : "=r"(v) : "m"(*(const uint16_t*)(uintptr_t)offset));
    return v;
}

// n bytes from FS:0 to the local buffer.
inline void copyFromFs(void* buffer, uint16_t n)
{
    uint16_t from = 0;
    uint16_t to = (uint16_t)(uintptr_t)buffer;
    asm volatile("rep movsb %%fs:(%%si), %%es:(%%di)"
                 : "+S"(from), "+D"(to), "+c"(n)
                 :
                 : "memory");
}

// n bytes from the local buffer to segment:0.
inline void copyToFar(uint16_t segment, const void* buffer, uint16_t n)
{
    uint16_t from = (uint16_t)(uintptr_t)buffer;
    uint16_t to = 0;
    asm volatile("pushw %%es\n\t"
                 "movw %3, %%es\n\t"
                 "rep movsb\n\t"
                 "popw %%es"
                 : "+S"(from), "+D"(to), "+c"(n)
                 : "r"(segment)
                 : "memory");
}

#endif
