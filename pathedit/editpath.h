// One edit of PATH by qorin, for one pathname.
#ifndef PATHEDIT_EDITPATH_H
#define PATHEDIT_EDITPATH_H

#include <stdint.h>

#include "envaccess/envblock.h"

// What qorin does with one pathname, and how one edit of PATH ended.
// Any other value is accepted and leaves PATH as it is.
enum class JobMode : int16_t {
    Delete = 0,
    Insert = 1,  // the default
    Append = 2,
};

enum class EditResult : int16_t {
    Abort = 0,     // refused, nothing stored: the run stops without saving
    Continue = 2,  // done (or nothing to do) and PATH stored again
};

// The one variable qorin edits; one copy of the name for the whole program.
inline constexpr char kPathName[] = "PATH";

// Applies one pathname (non-empty, upper-cased by the caller) to the PATH
// definition of block: Insert puts it in front, Append at the end, Delete
// removes it as a whole element. An element already present is reported and
// kept, or with force moved to the front or end. The result, changed or not,
// is stored again with set, so PATH ends up last in the block.
//
// Abort, with a message on the error stream and nothing stored: no PATH, a
// definition plus pathname longer than kLineBufferSize (Insert and Append),
// a definition too long to edit, a new PATH that does not fit into the
// block, or no memory for the working copy of the definition.
EditResult editPath(EnvBlock* block, JobMode mode, const char* pathname, bool force);

#endif
