#include "fuzz/machine.h"

#include <string.h>

SimDos& freshMachine()
{
    static SimDos dos;
    // The image is one array from linear address 0 on.
    memset(&dos.byteAt(0, 0), 0, SimDos::kMemorySize);
    dos.clearLog();
    dos.out.clear();
    dos.err.clear();
    dos.setConsole(false);
    while (dos.keysLeft())
        dos.readKeyNoEcho();
    dos.setInput("");
    dos.setReadLimit(0xFFFF);
    dos.failAllocationsAfter(-1);
    return dos;
}
