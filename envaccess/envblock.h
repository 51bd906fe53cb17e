// The working copy of another program's DOS environment block.
//
// The block holds a definition list at its start: definitions NAME=value,
// each ended by a zero byte, and after the last one an empty string (one
// more zero byte). The name is everything before the first "=", the whole
// text when there is none. Everything from that terminating zero byte to the
// end of the block is free space. Names compare with the case of a-z
// ignored, byte by byte; set stores names upper-cased.
//
// Construction locates the block and copies it, whole, into a local buffer;
// every edit changes only that copy, and save writes all `size` bytes back in
// place. The block never grows: a definition of length L is stored only when
// L + 2 bytes are free, counting the room of the definition it replaces.
//
// Memory that nothing proves is an environment block is never taken: no
// segment found (the locators also refuse a block whose MCB does not name
// the PSP it was found through), no MCB signature ('M' or 'Z') in front of
// it, an MCB that records 0 paragraphs or 4096 and more, or no memory for
// the copy all leave an object that is not usable() and whose save writes
// nothing.
//
// A copy without an empty string inside the block is kept but treated as
// full: find and entries still work (two zero bytes guard the end of the
// copy, so no walk leaves it), set stores nothing and remove deletes
// nothing, and save writes back the bytes as they were found.
#ifndef ENVACCESS_ENVBLOCK_H
#define ENVACCESS_ENVBLOCK_H

#include "common/bytestrings.h"
#include "platform/dosplatform.h"

class EnvBlock {
public:
    virtual ~EnvBlock();
    // Writes the whole copy back over the block; nothing when not usable.
    virtual void save();

    // True when the copy was loaded from a block that can be written back.
    bool usable() const { return buffer != 0; }

    // The stored definition of the name of s (its part before the first
    // "="), or null. Points into the copy until the next set or remove.
    const char* find(const char* s) const;
    // Stores s at the end of the list, its name upper-cased (a-z, byte by
    // byte), in place of a definition of the same name. Returns the free
    // space left, or 0 when s did not fit (see above); then the list is
    // exactly as before. A null or empty s changes nothing and returns the
    // free space. s must not lie inside the copy.
    uint16_t set(const char* s);
    // Deletes the definition of the name of s; returns the free space.
    uint16_t remove(const char* s);
    // Bytes from the list's terminating zero byte to the end of the block;
    // 0 for a copy without one.
    uint16_t freeSpace() const;
    // The first definition of the copy.
    const char* entries() const { return buffer ? buffer : ""; }

    // Objects live on the program's heap; new yields null without memory.
    static void* operator new(size_t n) noexcept;
    static void operator delete(void* p) noexcept;

    Segment segment;  // where the block's bytes begin; 0 until located
    uint16_t size;    // bytes, the MCB's paragraphs * 16; 0 until located
    char* buffer;     // the copy, size bytes and two guard zeros; owned

protected:
    EnvBlock() : segment(0), size(0), buffer(0) {}
    // Takes the block at located after checking its MCB, and copies it.
    void load(Segment located);

private:
    EnvBlock(const EnvBlock&);
    EnvBlock& operator=(const EnvBlock&);
    char* listEnd() const;
    // The free space plus that of old, the definition a new one replaces
    // (or null); 0 for a copy without a list end.
    uint32_t roomReplacing(const char* old) const;
    // Closes the gap of the definition at q inside the list.
    void removeAt(char* q);
};

// The environment of the program that started this one.
class ParentEnvBlock : public EnvBlock {
public:
    ParentEnvBlock();
    ~ParentEnvBlock();
};

// The environment of the root command interpreter.
class RootEnvBlock : public EnvBlock {
public:
    RootEnvBlock();
    ~RootEnvBlock();
};

// The target of a run, opened and owned for the run's whole length: the
// root shell's block with root, the parent's otherwise. False when there
// is no memory for the object or no block could be taken; nothing has been
// read into a copy or written then. Deletes the block on every way out.
class OpenedEnvBlock {
public:
    explicit OpenedEnvBlock(bool root);
    ~OpenedEnvBlock();
    explicit operator bool() const { return block_ != 0; }
    EnvBlock* operator->() const { return block_; }
    EnvBlock* get() const { return block_; }

private:
    OpenedEnvBlock(const OpenedEnvBlock&);
    OpenedEnvBlock& operator=(const OpenedEnvBlock&);
    EnvBlock* block_;
};

// The definition behind the one at p: past p's zero byte, the next one or
// the empty string that ends the list.
inline const char* nextDefinition(const char* p) { return p + strLength(p) + 1; }

// Internal to the definition list, exposed for the tests.
// The terminating zero byte of the list that begins at p.
const char* endOfList(const char* p);

#endif
