// Runs one operation once on an environment block of a given size, filled
// with definitions, so that callgrind can count the instructions of that
// operation alone (it collects inside measuredOperation only).
//
//   opcost find|set|remove|list|insert|delete KIB
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "editor/console.h"
#include "envaccess/envblock.h"
#include "pathedit/editpath.h"
#include "simdos/arena.h"
#include "simdos/simdos.h"

namespace {

// Every block is filled to the same share, leaving an eighth of it free:
// room for the edits measured, and the same number of definitions per KiB.
uint32_t spareOf(uint32_t bytes) { return bytes / 8; }

// PATH first, so that storing it again moves every other definition; the
// name looked up last, so that the lookup walks them all.
std::vector<std::string> fill(uint32_t bytes)
{
    std::vector<std::string> defs{"PATH=C:\\DOS;C:\\BIN;C:\\UTIL"};
    uint32_t used = (uint32_t)defs[0].size() + 2;
    char def[40];
    for (int i = 0;; ++i) {
        snprintf(def, sizeof def, "VAR%05d=some value of a variable", i);
        if (used + strlen(def) + 1 + spareOf(bytes) > bytes)
            break;
        defs.push_back(def);
        used += (uint32_t)strlen(def) + 1;
    }
    defs.push_back("LAST=1");
    return defs;
}

__attribute__((noinline)) void measuredOperation(const char* op, EnvBlock* block)
{
    if (!strcmp(op, "find"))
        block->find("LAST");
    else if (!strcmp(op, "set"))
        block->set("PATH=C:\\DOS;C:\\BIN;C:\\UTIL;C:\\NEW");
    else if (!strcmp(op, "remove"))
        block->remove("PATH");
    else if (!strcmp(op, "list"))
        listEntries(block->entries());
    else if (!strcmp(op, "insert"))
        editPath(block, JobMode::Insert, "C:\\NEW", false);
    else if (!strcmp(op, "delete"))
        editPath(block, JobMode::Delete, "C:\\BIN", false);
    else
        abort();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: opcost find|set|remove|list|insert|delete KIB\n");
        return 2;
    }
    uint32_t bytes = (uint32_t)atoi(argv[2]) * 1024;
    SimDos dos;
    dos.out.reserve(bytes * 2);  // the listing measures the listing, not string growth
    buildArena(dos, fill(bytes), (uint16_t)bytes);
    EnvBlock* block = new ParentEnvBlock;
    if (!block || !block->usable())
        return 1;
    measuredOperation(argv[1], block);
    delete block;
    return 0;
}
