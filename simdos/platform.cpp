// The platform seam on the simulated machine: every call goes to the
// current SimDos.
#include "platform/dosplatform.h"
#include "simdos/simdos.h"

uint8_t peekByte(Segment segment, uint16_t offset) { return SimDos::current().peekByte(segment, offset); }
uint16_t peekWord(Segment segment, uint16_t offset) { return SimDos::current().peekWord(segment, offset); }
void copyFromSegment(Segment segment, void* buffer, uint16_t n) { SimDos::current().copyFromSegment(segment, buffer, n); }
void copyToSegment(Segment segment, const void* buffer, uint16_t n) { SimDos::current().copyToSegment(segment, buffer, n); }
Segment firstArenaSegment(Segment* upperLinkMcb) { return SimDos::current().firstArenaSegment(upperLinkMcb); }
Segment currentPsp() { return SimDos::current().currentPsp(); }
bool isConsole(int handle) { return SimDos::current().isConsole(handle); }
char readKeyNoEcho() { return SimDos::current().readKeyNoEcho(); }
uint16_t readStdin(void* buffer, uint16_t n) { return SimDos::current().readStdin(buffer, n); }
void writeHandle(int handle, const void* bytes, uint16_t n) { SimDos::current().writeHandle(handle, bytes, n); }
int openFile(const char* name) { return SimDos::current().openFile(name); }
uint16_t readHandle(int handle, void* buffer, uint16_t n) { return SimDos::current().readHandle(handle, buffer, n); }
void closeHandle(int handle) { SimDos::current().closeHandle(handle); }
void* allocBytes(size_t n) { return SimDos::current().allocBytes(n); }
void freeBytes(void* p) { SimDos::current().freeBytes(p); }
