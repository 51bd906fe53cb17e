/*
 * Writes the notice in three pieces, so no joining buffer is needed.
 */
#include "pathedit/reportexisting.h"

#include "envaccess/textio.h"

void reportExisting(const char* pathname)
{
    writeString("[");
    writeString(pathname);
    writeString("] is already exist.\n");
}
