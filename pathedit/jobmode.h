// What qorin does with one pathname, and how one edit of PATH ended.
#ifndef PATHEDIT_JOBMODE_H
#define PATHEDIT_JOBMODE_H

#include <stdint.h>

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

#endif
