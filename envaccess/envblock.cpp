#include "envaccess/envblock.h"

#include "common/bytestrings.h"
#include "envaccess/locate.h"

namespace {

// Zero bytes behind the copy, so that every walk ends inside the buffer.
const uint16_t kGuardBytes = 2;

// True when stored begins with the n bytes of name and an "=", the case
// of a-z ignored.
bool nameMatches(const char* stored, const char* name, uint16_t n)
{
    for (uint16_t i = 0; i < n; ++i)
        if (asciiUpper(stored[i]) != asciiUpper(name[i]))
            return false;
    return stored[n] == '=';
}

}  // namespace

const char* endOfList(const char* p)
{
    while (*p)
        p = nextDefinition(p);
    return p;
}

void* EnvBlock::operator new(size_t n) noexcept { return allocBytes(n); }
void EnvBlock::operator delete(void* p) noexcept { freeBytes(p); }

EnvBlock::~EnvBlock() { freeBytes(buffer); }

void EnvBlock::load(Segment located)
{
    if (!located)
        return;
    Segment mcb = (Segment)(located - 1);
    if (!mcbValid(mcb))
        return;
    uint16_t bytes = (uint16_t)(peekWord(mcb, kMcbSize) * 16);
    char* copy = static_cast<char*>(allocBytes((size_t)bytes + kGuardBytes));
    if (!copy)
        return;
    copyFromSegment(located, copy, bytes);
    copy[bytes] = 0;
    copy[bytes + 1] = 0;
    segment = located;
    size = bytes;
    buffer = copy;
}

void EnvBlock::save()
{
    if (buffer)
        copyToSegment(segment, buffer, size);
}

char* EnvBlock::listEnd() const { return const_cast<char*>(endOfList(buffer)); }

uint16_t EnvBlock::freeSpace() const
{
    if (!buffer)
        return 0;
    const char* end = listEnd();
    const char* limit = buffer + size;
    return end < limit ? (uint16_t)(limit - end) : 0;
}

const char* EnvBlock::find(const char* s) const
{
    if (!buffer || !s)
        return 0;
    uint16_t n = (uint16_t)(nameEnd(s) - s);
    for (const char* p = buffer; *p; p = nextDefinition(p))
        if (nameMatches(p, s, n))
            return p;
    return 0;
}

void EnvBlock::removeAt(char* q)
{
    char* oldEnd = listEnd();
    char* limit = buffer + size;
    uint16_t gap = (uint16_t)(strLength(q) + 1);
    moveBytes(q, q + gap, (uint16_t)(limit - (q + gap)));
    // Clear the freed tail, all but the block's last two bytes.
    if (oldEnd < limit - 2)
        fillBytes(oldEnd, 0, (uint16_t)(limit - 2 - oldEnd));
}

uint16_t EnvBlock::remove(const char* s)
{
    uint16_t free = freeSpace();
    if (!free)
        return 0;  // no list end inside the block: nothing is safe to move
    const char* q = find(s);
    if (!q)
        return free;
    removeAt(const_cast<char*>(q));
    return freeSpace();
}

uint32_t EnvBlock::roomReplacing(const char* old) const
{
    uint16_t free = freeSpace();
    return free ? (uint32_t)free + (old ? strLength(old) + 1 : 0) : 0;
}

uint16_t EnvBlock::set(const char* s)
{
    if (!s || !*s)
        return freeSpace();
    const char* old = find(s);
    uint32_t room = roomReplacing(old);
    uint32_t need = (uint32_t)__builtin_strlen(s) + 1;
    // Room for the definition, its zero byte and the list's new end; the
    // old definition stays as it is when the new one does not fit.
    if (need >= room)
        return 0;
    if (old)
        removeAt(const_cast<char*>(old));
    // s lies outside the copy, so the move above left it whole.
    char* end = listEnd();
    copyBytes(end, s, (uint16_t)need);
    end[need] = 0;
    // The name up to its "=" in the same pass that finds the "=": nameEnd
    // and a second loop made QORIN.COM 12 bytes larger.
    for (char* p = end; *p && *p != '='; ++p)
        *p = asciiUpper(*p);
    return (uint16_t)(room - need);
}

ParentEnvBlock::ParentEnvBlock() { load(parentEnvSegment()); }
ParentEnvBlock::~ParentEnvBlock() {}

RootEnvBlock::RootEnvBlock() { load(rootEnvSegment()); }
RootEnvBlock::~RootEnvBlock() {}

OpenedEnvBlock::OpenedEnvBlock(bool root)
    : block_(root ? static_cast<EnvBlock*>(new RootEnvBlock) : new ParentEnvBlock)
{
    if (block_ && !block_->usable()) {
        delete block_;
        block_ = 0;
    }
}

OpenedEnvBlock::~OpenedEnvBlock() { delete block_; }
