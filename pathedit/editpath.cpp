#include "pathedit/editpath.h"

#include "common/bytestrings.h"
#include "common/textio.h"
#include "pathedit/elements.h"
#include "texts/qorin.h"

namespace text = texts::qorin;

namespace {

// The largest definition an insertion or an append can build is
// kLineBufferSize + 1 characters; a Delete of a longer stored definition
// gets a buffer of the definition's own size.
const uint16_t kWorkBufferSize = kLineBufferSize + 2;
// Offsets into the value are 16-bit signed.
const uint16_t kMaxEditableLength = 0x7FFF;

EditResult abortWith(const char* message, uint8_t slot)
{
    writeError(message, slot);
    return EditResult::Abort;
}

// Takes the element found at offset out of value.
void cutFound(char* value, int16_t offset, uint16_t length)
{
    cutElement(value + offset, length);
    dropTrailingSeparators(value);
}

void addPathname(char* value, JobMode mode, const char* pathname)
{
    if (mode == JobMode::Insert) {
        insertFront(value, pathname);
        if (*lastChar(pathname) != ';')
            insertFront(value + strLength(pathname), ";");
        return;
    }
    char* end = value + strLength(value);
    if (*lastChar(value) != ';')  // an empty value gets the ";" too
        *end++ = ';';
    copyBytes(end, pathname, (uint16_t)(strLength(pathname) + 1));
}

// Edits the value in place.
void editValue(char* value, JobMode mode, const char* pathname, bool force)
{
    bool adds = mode == JobMode::Insert || mode == JobMode::Append;
    if (mode != JobMode::Delete && !adds)
        return;
    int16_t found = findElement(value, pathname);
    uint16_t length = strLength(pathname);
    if (!adds) {
        if (found != kNotFound)
            cutFound(value, found, length);
        return;
    }
    if (found != kNotFound) {
        if (!force) {
            reportExisting(pathname);
            return;
        }
        cutFound(value, found, length);  // and added again: moved
    }
    addPathname(value, mode, pathname);
}

}  // namespace

EditResult editPath(EnvBlock* block, JobMode mode, const char* pathname, bool force)
{
    const char* stored = block->find(kPathName);
    if (!stored)
        return abortWith(text::kNoPath, text::kNoPathSlot);
    uint16_t storedLength = strLength(stored);
    bool adds = mode == JobMode::Insert || mode == JobMode::Append;
    // Checked before the duplicate test: a present pathname is refused too.
    if (adds && (uint32_t)storedLength + strLength(pathname) > kLineBufferSize)
        return abortWith(text::kTooLong, text::kTooLongSlot);
    if (storedLength > kMaxEditableLength)
        return abortWith(text::kTooLong, text::kTooLongSlot);

    uint16_t bufferSize = storedLength + 1u > kWorkBufferSize ? (uint16_t)(storedLength + 1)
                                                               : kWorkBufferSize;
    char* work = static_cast<char*>(allocBytes(bufferSize));
    if (!work)
        return abortWith(text::kNoMemory, text::kNoMemorySlot);
    copyBytes(work, stored, (uint16_t)(storedLength + 1));

    // find matched the name and its "=": the value begins right behind.
    char* value = work + sizeof kPathName;

    editValue(value, mode, pathname, force);
    // A set that does not fit leaves the old definition as it was.
    bool fitted = block->set(work) != 0;
    freeBytes(work);
    return fitted ? EditResult::Continue : abortWith(text::kNoRoom, text::kNoRoomSlot);
}
