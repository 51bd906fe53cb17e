// Kalvex's command language on random blocks and random lines (overlong,
// binary, lone lead bytes, runs of "=" and "+"), one line after another on
// the same block. Each line's effect on the definition list, its result and
// its output are held against what the model of the list says the command
// does; DOS memory is written by "save" alone, and only over the block.
#include <stdlib.h>
#include <string.h>

#include <string>

#include "editor/command.h"
#include "editor/console.h"
#include "envaccess/envblock.h"
#include "fuzz/check.h"
#include "fuzz/fuzzarena.h"
#include "fuzz/listmodel.h"
#include "fuzz/machine.h"
#include "tests/textmode.h"

namespace {

const size_t kMaxDefinition = 511;  // the working buffer of prepend and append

bool equalsFolded(const std::string& a, const char* word)
{
    return a.size() == strlen(word) && sameName(a + "=", std::string(word) + "=");
}

std::string shown(const ListModel& m, const std::string& name)
{
    int i = m.find(name);
    return i < 0 ? "" : asWrittenLine(m.defs[i]);
}

struct Expected {
    CommandResult result = CommandResult::Continue;
    bool saves = false;
    bool checkOutput = true;  // false for the help text and the listing
    std::string out;
};

// What the trimmed line t does to the list in m, and what it shows.
Expected apply(ListModel& m, const std::string& t)
{
    Expected e;
    size_t eq = t.find('=');
    if (t[0] == '#')
        return e;
    if (equalsFolded(t, "bye"))
        e.result = CommandResult::QuitSave;
    else if (equalsFolded(t, "q!"))
        e.result = CommandResult::QuitDiscard;
    else if (equalsFolded(t, "save"))
        e.saves = true;
    else if (t == "?" || t == "??")
        e.checkOutput = false;
    else if (t.size() > 1 && t.back() == '?')
        e.out = shown(m, t.substr(0, t.size() - 1));
    else if (eq == std::string::npos)
        ;  // ignored
    else if (eq == t.size() - 1)
        m.remove(t);
    else if (t[0] == '+') {
        int i = m.find(t.substr(1));
        if (i < 0)
            return e;
        const std::string& old = m.defs[i];
        size_t oldEq = old.find('=');
        if (oldEq + 1 > kMaxDefinition)
            return e;
        std::string def = old.substr(0, oldEq + 1) + t.substr(eq + 1) + old.substr(oldEq + 1);
        m.set(def.substr(0, kMaxDefinition));
    } else if (eq > 0 && t[eq - 1] == '+') {
        int i = m.find(t.substr(0, eq - 1));
        if (i < 0 || m.defs[i].size() > kMaxDefinition)
            return e;
        m.set((m.defs[i] + t.substr(eq + 1)).substr(0, kMaxDefinition));
    } else {
        m.set(t);
        e.out = shown(m, t);
    }
    return e;
}

ListModel copyOf(const EnvBlock& block)
{
    return block.usable() ? ListModel::parse(block.buffer, block.size) : ListModel();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    SimDos& dos = freshMachine();
    randomArena(dos, in);
    dos.setConsole(in.flag());
    askConsole();
    EnvBlock* block = new ParentEnvBlock;
    ListModel model = copyOf(*block);

    while (!in.empty()) {
        std::string line = in.longText(700);
        std::string trimmed = line.substr(std::min(line.find_first_not_of(" \t"), line.size()));
        Expected e = apply(model, trimmed);

        // Exactly the line's bytes, so that a read or write past it is caught.
        char* bytes = static_cast<char*>(malloc(line.size() + 1));
        memcpy(bytes, line.c_str(), line.size() + 1);
        // Each line's streams on their own: a paused listing leaves its
        // prompt on the error stream.
        dos.out.clear();
        dos.err.clear();
        dos.writes.clear();
        CHECK(interpretCommand(block, bytes) == e.result);
        free(bytes);

        CHECK(copyOf(*block) == model);
        if (e.checkOutput)
            CHECK(dos.out == e.out);
        if (e.saves && block->usable()) {
            CHECK(dos.writes.size() == 1 && dos.writes[0].length == block->size);
            CHECK(dos.wroteOnlyInside(block->segment, block->size));
            CHECK(dos.bytesAt(block->segment, 0, block->size) == std::string(block->buffer, block->size));
        } else {
            CHECK(dos.writes.empty());
        }
        if (!dos.isConsole(kStdIn) || trimmed != "??")
            CHECK(dos.err.empty());
    }
    delete block;
    CHECK(dos.liveAllocations() == 0);
    return 0;
}
