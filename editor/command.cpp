#include "editor/command.h"

#include "common/bytestrings.h"
#include "common/textio.h"
#include "editor/console.h"
#include "envaccess/envblock.h"

namespace {

// The working buffer holds this many bytes besides its terminator.
const uint16_t kMaxDefinition = kLineBufferSize - 1;

// A new definition, built from parts that are cut to the buffer's limit.
class WorkingBuffer {
public:
    WorkingBuffer() : length(0) { bytes[0] = 0; }
    // Adds as much of the n bytes at s as fits; a double-byte character on
    // the limit loses its second byte.
    void add(const char* s, uint16_t n)
    {
        uint16_t room = (uint16_t)(kMaxDefinition - length);
        if (n > room)
            n = room;
        copyBytes(bytes + length, s, n);
        length = (uint16_t)(length + n);
        bytes[length] = 0;
    }
    void add(const char* s) { add(s, strLength(s)); }
    const char* text() const { return bytes; }

private:
    uint16_t length;  // in front of the bytes: its offset stays small
    char bytes[kLineBufferSize];
};

// The stored definition with text put in behind its first headBytes bytes.
// A head longer than the buffer holds changes nothing.
void insertBehindHead(EnvBlock* block, const char* stored, uint16_t headBytes, const char* text)
{
    if (headBytes > kMaxDefinition)
        return;
    WorkingBuffer w;
    w.add(stored, headBytes);
    w.add(text);
    w.add(stored + headBytes);
    block->set(w.text());
}

// +NAME=text: the stored name, "=", the text, the old value. An undefined
// name, or a stored name too long to leave room for its "=", changes
// nothing.
void prepend(EnvBlock* block, const char* nameAndText, const char* text)
{
    const char* stored = block->find(nameAndText);
    if (stored)
        insertBehindHead(block, stored, (uint16_t)(nameEnd(stored) + 1 - stored), text);
}

// NAME+=text: the stored definition followed by the text. plus is the "+"
// in front of the line's first "=". An undefined name, or a stored
// definition longer than the buffer holds, changes nothing.
void append(EnvBlock* block, char* line, char* plus)
{
    // The lookup needs NAME followed by "=": the "+" becomes that "=".
    *plus = '=';
    const char* stored = block->find(line);
    if (stored)
        insertBehindHead(block, stored, strLength(stored), plus + 2);
}

}  // namespace

CommandResult interpretCommand(EnvBlock* block, char* line)
{
    trimLeft(line);
    char* last = lastChar(line);
    char* eqSign = nameEnd(line);  // the terminator when there is no "="

    if (line[0] == '#')
        return CommandResult::Continue;
    if (equalsIgnoreCase(line, "bye"))
        return CommandResult::QuitSave;
    if (equalsIgnoreCase(line, "q!"))
        return CommandResult::QuitDiscard;
    if (equals(line, "?")) {
        showHelp();
        return CommandResult::Continue;
    }
    if (equalsIgnoreCase(line, "save")) {
        block->save();
        return CommandResult::Continue;
    }
    if (equals(line, "??")) {
        listEntries(block->entries());
        return CommandResult::Continue;
    }
    if (line[0] && line[1] && *last == '?') {
        *last = 0;
        writeLine(block->find(line));
        return CommandResult::Continue;
    }
    if (!*eqSign)
        return CommandResult::Continue;
    if (eqSign == last) {
        block->remove(line);
        return CommandResult::Continue;
    }
    if (line[0] == '+') {
        prepend(block, line + 1, eqSign + 1);
        return CommandResult::Continue;
    }
    if (eqSign != line && eqSign[-1] == '+') {
        append(block, line, eqSign - 1);
        return CommandResult::Continue;
    }
    block->set(line);
    writeLine(block->find(line));
    return CommandResult::Continue;
}
