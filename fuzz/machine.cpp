#include "fuzz/machine.h"

SimDos& freshMachine()
{
    static SimDos dos;
    dos.reset();
    return dos;
}
