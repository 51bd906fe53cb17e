#include "pathedit/qorin.h"

#include "common/bytestrings.h"
#include "common/catalogue.h"
#include "common/exitcodes.h"
#include "common/options.h"
#include "common/textio.h"
#include "envaccess/envblock.h"
#include "pathedit/editpath.h"
#include "pathedit/sjis.h"
#include "texts/qorin.h"

namespace text = texts::qorin;

namespace {

bool isSwitch(const char* arg) { return isSwitchChar(arg[0]); }

// Ends a run whose block cannot be used: nothing has been written.
int refuseBlock()
{
    writeError(text::kNoEnvironment, text::kNoEnvironmentSlot);
    return kExitNoEnvironment;
}

// A call without arguments: the hint and the parent's PATH, nothing saved.
int showParentPath()
{
    writeLine(text::kHintWithoutLastLineFeed, text::kHintSlot);
    OpenedEnvBlock block(false);
    if (!block)
        return refuseBlock();
    writeLine(block->find(kPathName));
    return kExitUsage;
}

}  // namespace

int qorinMain(char** args, uint16_t count)
{
    loadCatalogue(text::kCatalogueName, text::kCatalogueSets, text::kCatalogueSetCount);
    writeLine(text::kVersionWithoutLastLineFeed);
    if (count == 0)
        return showParentPath();

    bool root = false;
    bool force = false;
    for (uint16_t i = 0; i < count; ++i) {
        char* arg = args[i];
        if (!isSwitch(arg))
            continue;
        if (isHelpSwitch(arg)) {
            writeLine(text::kHelpWithoutLastLineFeed, text::kHelpSlot);
            return kExitUsage;
        }
        // Case counts here, unlike for the job modes.
        if (isOption(arg, "root")) {
            root = true;
            arg[0] = 0;
        } else if (isOption(arg, "force")) {
            force = true;
            arg[0] = 0;
        }
    }

    OpenedEnvBlock block(root);
    if (!block)
        return refuseBlock();

    JobMode mode = JobMode::Insert;
    EditResult last = EditResult::Continue;
    bool edited = false;
    for (uint16_t i = 0; i < count && last == EditResult::Continue; ++i) {
        char* arg = args[i];
        if (!arg[0])
            continue;
        if (isSwitch(arg)) {
            if (equalsIgnoreCase(arg + 1, "d"))
                mode = JobMode::Delete;
            else if (equalsIgnoreCase(arg + 1, "a"))
                mode = JobMode::Append;
            else if (equalsIgnoreCase(arg + 1, "i"))
                mode = JobMode::Insert;
            continue;
        }
        last = editPath(block.get(), mode, sjisUpper(arg), force);
        edited = true;
    }

    // An aborted run leaves DOS memory as it was, earlier edits included.
    // A run of switches alone shows PATH but has nothing to write back.
    if (last != EditResult::Abort) {
        writeLine(block->find(kPathName));
        if (edited)
            block->save();
    }
    return kExitDone;
}
