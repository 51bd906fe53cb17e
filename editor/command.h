// One command of Kalvex's line language, carried out on the run's block.
//
// Told apart in this order, on the line without its leading blanks and tabs:
//   #...          comment
//   bye           quit, writing the block back (any case)
//   q!            quit without writing it back (any case)
//   ?             help text
//   save          write the block back now and go on (any case)
//   ??            list every definition
//   NAME?         show the definition of NAME
//   NAME=         remove NAME
//   (no "=")      ignored
//   +NAME=text    put text in front of NAME's value
//   NAME+=text    add text at the end of NAME's value
//   NAME=text     store NAME=text and show what was stored
// Nothing is reported: a line that is no command, or a change that does not
// fit, just has no effect.
#ifndef EDITOR_COMMAND_H
#define EDITOR_COMMAND_H

#include <stdint.h>

class EnvBlock;

enum class CommandResult : uint16_t {
    QuitDiscard = 0,  // stop; the block is not written back
    QuitSave = 1,     // stop; the block is written back
    Continue = 2,     // go on with the next command
};

// line is edited in place (trimmed; a query loses its "?") and of no
// further use to the caller.
CommandResult interpretCommand(EnvBlock* block, char* line);

#endif
