#include "editor/console.h"

#include "common/bytestrings.h"
#include "common/textio.h"
#include "envaccess/envblock.h"
#include "platform/dosplatform.h"
#include "texts/kalvex.h"

namespace text = texts::kalvex;

namespace {

// Handles 0 and 1 stay what they are for the whole run.
bool atConsole;

void pauseForKey()
{
    writeError(text::kMore, text::kMoreSlot);
    readKeyNoEcho();  // any key goes on
    writeError(text::kMoreEnd);
}

}  // namespace

void askConsole() { atConsole = isConsole(kStdIn) && isConsole(kStdOut); }

bool talkingToConsole() { return atConsole; }

void showPrompt()
{
    if (talkingToConsole())
        writeString(text::kPrompt);
}

void listEntries(const char* first)
{
    uint16_t shown = 0;  // definitions written at the console since the last pause
    for (const char* p = first; *p; p = nextDefinition(p)) {
        writeLine(p);
        if (talkingToConsole() && ++shown == kPageLines) {
            pauseForKey();
            shown = 0;
        }
    }
}

void showBanner() { writeError(text::kBanner, text::kBannerSlot); }

// The text ends with an empty line: line output adds its line feed.
void showHelp() { writeLine(text::kHelpWithoutLastLineFeed, text::kHelpSlot); }
