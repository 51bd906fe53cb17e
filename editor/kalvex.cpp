#include "editor/kalvex.h"

#include "common/bytestrings.h"
#include "common/catalogue.h"
#include "common/options.h"
#include "common/textio.h"
#include "editor/command.h"
#include "editor/console.h"
#include "envaccess/envblock.h"
#include "texts/kalvex.h"

namespace text = texts::kalvex;

namespace {

// Pass 2: takes -root and -quiet out of the arguments; true after -root.
bool takeTargetOptions(char** args, uint16_t count)
{
    bool root = false;
    for (uint16_t i = 0; i < count; ++i) {
        char* a = args[i];
        if (isOption(a, "root")) {
            root = true;
            a[0] = 0;
        } else if (isOption(a, "quiet")) {
            a[0] = 0;
        }
    }
    return root;
}

void reportUnknownOption(const char* a)
{
    writeError(text::kUnknownOptionHead);
    writeError(a);
    writeError(text::kUnknownOptionTail);
}

// Commands typed or redirected, one per line, until one quits or input
// ends. Returns the result of the last command; Continue when none quit.
CommandResult readCommands(EnvBlock* block)
{
    if (talkingToConsole())
        writeLine(text::kHintWithoutLastLineFeed, text::kHintSlot);
    LineReader reader;
    char line[kLineBufferSize];
    for (;;) {
        showPrompt();
        LineStatus status = reader.readLine(line, kLineBufferSize);
        if (status == kEndOfInput)
            return CommandResult::Continue;
        if (status == kLineTooLong) {
            // Only a part of it is in the buffer; a cut assignment would
            // store a wrong value.
            writeError(text::kLineTooLong, text::kLineTooLongSlot);
            continue;
        }
        CommandResult result = interpretCommand(block, line);
        if (result != CommandResult::Continue)
            return result;
    }
}

}  // namespace

int kalvexMain(char** args, uint16_t count)
{
    loadCatalogue(text::kCatalogueName, text::kCatalogueSets, text::kCatalogueSetCount);
    // A help switch anywhere wins over everything else.
    for (uint16_t i = 0; i < count; ++i) {
        if (isHelpSwitch(args[i])) {
            showBanner();
            showHelp();
            return kExitUsage;
        }
    }

    // Without a usable copy nothing may be edited or written back.
    OpenedEnvBlock block(takeTargetOptions(args, count));
    if (!block) {
        writeError(text::kNoEnvironment, text::kNoEnvironmentSlot);
        return kExitNoEnvironment;
    }

    askConsole();
    // The commands after -e; every other argument left is reported.
    bool commandLineMode = false;
    bool commandDue = false;
    bool saveAtEnd = true;
    bool stopped = false;
    for (uint16_t i = 0; i < count && !stopped; ++i) {
        char* a = args[i];
        if (!a[0])
            continue;
        if (commandDue) {
            commandDue = false;
            CommandResult result = interpretCommand(block.get(), a);
            saveAtEnd = result != CommandResult::QuitDiscard;
            stopped = result != CommandResult::Continue;
        } else if (isOption(a, "e")) {
            commandLineMode = true;
            commandDue = true;
        } else {
            reportUnknownOption(a);
        }
    }

    if (commandDue) {
        writeError(text::kTrailingCommandMissing, text::kTrailingCommandMissingSlot);
        return kExitUsage;
    }
    if (!commandLineMode)
        saveAtEnd = readCommands(block.get()) != CommandResult::QuitDiscard;

    if (saveAtEnd)
        block->save();
    return kExitDone;
}
