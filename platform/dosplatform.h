// The machine as the rest of the code sees it: reads and block copies of
// real-mode memory, the few DOS services used, the raw standard streams and
// the heap. Implemented twice and chosen at link time: on real DOS by
// dosrt/, and as a simulated machine for the host tests by simdos/.
#ifndef PLATFORM_DOSPLATFORM_H
#define PLATFORM_DOSPLATFORM_H

#include <stddef.h>
#include <stdint.h>

// A real-mode paragraph number; the byte address is segment * 16 + offset.
// Arithmetic on segments is 16-bit and wraps, as on the machine.
typedef uint16_t Segment;

enum StdHandle { kStdIn = 0, kStdOut = 1, kStdErr = 2 };

// Memory of other programs. Only copyToSegment ever writes.
uint8_t peekByte(Segment segment, uint16_t offset);
uint16_t peekWord(Segment segment, uint16_t offset);  // little-endian
void copyFromSegment(Segment segment, void* buffer, uint16_t n);
void copyToSegment(Segment segment, const void* buffer, uint16_t n);

// INT 21h 52h, asked once: the word in front of the list of lists, the
// first memory control block of the arena. *upperLinkMcb gets the word at
// 66h of the list: DOS versions with upper memory keep there the MCB at
// the end of conventional memory that leads into it (FFFFh when there is
// none); older versions keep other data there, so the caller proves what
// it names before it follows it.
Segment firstArenaSegment(Segment* upperLinkMcb);
// The PSP this program was started with.
Segment currentPsp();
// INT 21h 4400h: true for a console device on standard input or output;
// false for a file, another device, or when DOS refuses the query.
bool isConsole(int handle);
// INT 21h 07h: waits for one key and consumes it without echo.
char readKeyNoEcho();

// Raw standard streams: bytes as they come and go, no text-mode rules.
// readStdin returns the number of bytes read, 0 at end of input.
uint16_t readStdin(void* buffer, uint16_t n);
void writeHandle(int handle, const void* bytes, uint16_t n);

// Files, read only. INT 21h 3D00h: the handle of the file `name` (a DOS
// path, at most 127 bytes), opened read-only; -1 when DOS refuses (no such
// file or folder, a folder, no handle left). INT 21h 3Fh: up to n bytes into
// buffer; the count read, 0 at the end or when DOS refuses. INT 21h 3Eh
// gives the handle back.
int openFile(const char* name);
uint16_t readHandle(int handle, void* buffer, uint16_t n);
void closeHandle(int handle);

// Heap of the program: null when there is no memory left.
void* allocBytes(size_t n);
void freeBytes(void* p);

#endif
