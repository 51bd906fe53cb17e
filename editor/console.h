// What Kalvex shows the user: the prompt, the paged listing, the banner and
// the help text. The prompt and the pauses belong to a person at the
// console: they appear only when standard input and standard output are both
// the console device, as askConsole found them.
#ifndef EDITOR_CONSOLE_H
#define EDITOR_CONSOLE_H

#include <stdint.h>

// Definitions listed between two pauses.
const uint16_t kPageLines = 20;

// Asks DOS whether handles 0 and 1 are both the console, and keeps the
// answer for the output below: once per run, before the first command.
void askConsole();
// The answer of the last askConsole; false before the first.
bool talkingToConsole();

// The prompt on standard output at the console, no line end; else nothing.
void showPrompt();
// Every definition of the list that begins at first, one per line on
// standard output; at the console a pause after every kPageLines of them:
// the text "more" on the error stream, one key, then "more-end".
void listEntries(const char* first);
// The two banner lines, on the error stream.
void showBanner();
// The help text on standard output, followed by an empty line.
void showHelp();

#endif
