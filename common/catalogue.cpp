#include "common/catalogue.h"

#include "common/bytestrings.h"
#include "platform/dosplatform.h"

namespace {

const uint16_t kPspEnvironment = 0x2C;
// DOS's environments hold at most 32 KiB: the walk of one stops there.
const uint16_t kEnvironmentLimit = 0x8000;
// A DOS path, its zero byte included.
const uint16_t kPathSize = 128;
// The catalogue's name: the program's, eight letters at most, ".", LL and
// the zero byte; in a path also a "\" in front.
const uint16_t kFileSize = 12;
const uint16_t kFileRoom = kFileSize + 1;

// The last slot is no program's: the lines passed over land there.
const uint8_t kNoSlot = kCatalogueSlots - 1;
const char* texts[kCatalogueSlots];
char* held;  // the catalogue's bytes, or null

// The string at env:at into to, cut to kPathSize - 1 bytes; the offset
// behind its zero byte.
uint16_t farString(Segment env, uint16_t at, char* to)
{
    uint16_t n = 0;
    for (char c; (c = (char)peekByte(env, at++)) != 0;)
        if (n < kPathSize - 1)
            to[n++] = c;
    to[n] = 0;
    return at;
}

// Behind prefix when s begins with it, else null.
const char* behind(const char* s, const char* prefix)
{
    for (; *prefix; ++s, ++prefix)
        if (*s != *prefix)
            return 0;
    return s;
}

// The decimal number at p, which moves past its digits; a number of 1000
// and more comes back as one of at least 1000, which no set holds.
uint16_t decimal(char*& p)
{
    uint16_t n = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (n < 1000)
            n = (uint16_t)(n * 10 + (*p - '0'));
    return n;
}

}  // namespace

void takeCatalogueLines(char* bytes, uint16_t n, const uint8_t* sets, uint8_t setCount)
{
    char* end = bytes + n;
    *end = 0;
    for (char* p = bytes; p < end; ++p) {
        // set.number: first, then the text up to the line's end.
        uint16_t set = decimal(p);
        uint16_t number = *p == '.' ? decimal(++p) : 0;
        uint8_t slot = kNoSlot;
        if (*p == ':') {
            ++p;
            if ((uint16_t)(set - 1) < setCount && number && number < sets[set] - sets[set - 1])
                slot = (uint8_t)(sets[set - 1] + number - 1);
        }
        texts[slot] = p;
        char* out = p;
        for (char c; (c = *p) == '\t' || (uint8_t)c >= ' '; ++p) {
            if (c == '\\') {
                char next = p[1];
                c = next == 'n' ? '\n' : next == 't' ? '\t' : next;
                if (c != next || c == '\\')
                    ++p;
                else
                    c = '\\';
            }
            *out++ = c;
        }
        // At the latest over the byte that ended the line.
        *out = 0;
    }
    texts[kNoSlot] = 0;
}

void loadCatalogue(const char* program, const uint8_t* sets, uint8_t setCount)
{
    Segment env = peekWord(currentPsp(), kPspEnvironment);
    if (!env)
        return;
    // The offsets of NLSPATH's value and of the program's path, the
    // catalogue's name, NAME.LL, and each definition in turn.
    uint16_t folders[2] = {0, 0};
    char file[kFileSize] = {0};
    char path[kPathSize];
    uint16_t at = 0;
    for (;;) {
        uint16_t next = farString(env, at, path);
        if (!path[0])
            break;
        if (const char* value = behind(path, "LANG=")) {
            uint16_t length = strLength(program);
            copyBytes(file, program, length);
            char* ll = file + length;
            *ll = '.';
            for (int i = 1; i < 3; ++i) {
                // An upper or lower case letter, upper-cased.
                char c = (char)(value[i - 1] & ~0x20);
                ll[i] = c;
                if ((uint8_t)(c - 'A') >= 26)
                    file[0] = 0;
            }
        }
        if (behind(path, "NLSPATH="))
            folders[0] = (uint16_t)(at + 8);
        at = next;
        if (at >= kEnvironmentLimit)
            return;
    }
    // DOS 3 and later put one more string behind the list's end, after a
    // count of 1 (the bytes 01h 00h): the program's own path.
    if (farString(env, (uint16_t)(at + 1), path) == at + 3 && path[0] == 1)
        folders[1] = (uint16_t)(at + 3);
    if (!file[0])
        return;

    held = static_cast<char*>(allocBytes(kCatalogueLimit + 1));
    for (uint16_t which = 0; held && which < 2; ++which) {
        if (!folders[which])
            continue;
        // An empty name, or one too long for a path, names no folder. One
        // with wildcards DOS refuses, as it names no folder either.
        farString(env, folders[which], path);
        char* end = path;
        char* folder = path;  // past its last "\" or ":"
        for (; *end; ++end) {
            if (end == path + kPathSize - kFileRoom)
                path[0] = 0;
            if (*end == '\\' || *end == ':')
                folder = end + 1;
        }
        if (!path[0])
            continue;
        if (which)
            end = folder;
        else if (folder != end)
            *end++ = '\\';
        copyBytes(end, file, kFileSize);

        int handle = openFile(path);
        if (handle < 0)
            continue;
        uint16_t got = readHandle(handle, held, kCatalogueLimit + 1);
        closeHandle(handle);
        if (got && got <= kCatalogueLimit) {
            takeCatalogueLines(held, got, sets, setCount);
            return;
        }
    }
    freeBytes(held);
    held = 0;
}

const char* catalogueText(uint8_t slot) { return texts[slot]; }

void releaseCatalogue()
{
    fillBytes(texts, 0, sizeof texts);
    freeBytes(held);
    held = 0;
}
