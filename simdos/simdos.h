// A simulated DOS machine for the host tests: a 1 MiB real-mode memory
// image, the list of lists, the current PSP, console flags per handle, a key
// queue, standard input bytes, captured output streams and a heap that can
// be told to fail. Every memory access of the platform functions is logged,
// so a test can tell exactly which bytes a run read and wrote.
//
// One SimDos at a time is the machine the platform functions act on: the
// newest one constructed.
#ifndef SIMDOS_SIMDOS_H
#define SIMDOS_SIMDOS_H

#include <stdint.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/dosplatform.h"

struct FarPointer {
    Segment segment;
    uint16_t offset;
};

struct MemoryAccess {
    uint32_t address;  // linear, segment * 16 + offset, wrapped at 1 MiB
    uint32_t length;
};

class SimDos {
public:
    static const uint32_t kMemorySize = 1u << 20;

    SimDos();
    ~SimDos();
    static SimDos& current();
    // Back to the state of a new machine, keeping the memory image (cheaper
    // than a new one where a test runs thousands of machines). The count of
    // live allocations stays: the heap is not reset.
    void reset();

    // --- building the machine (not logged) ---
    static uint32_t linear(Segment segment, uint16_t offset);
    uint8_t& byteAt(Segment segment, uint16_t offset);
    void pokeWord(Segment segment, uint16_t offset, uint16_t value);
    void pokeBytes(Segment segment, uint16_t offset, const std::string& bytes);
    std::string bytesAt(Segment segment, uint16_t offset, uint32_t n) const;

    // MCB signatures as DOS writes them: another block follows, or the last.
    static const uint8_t kMore = 'M';
    static const uint8_t kLast = 'Z';
    // An MCB at mcb: signature, owner, size in paragraphs.
    void mcb(Segment mcb, uint8_t signature, Segment owner, uint16_t paragraphs);
    // A PSP at psp with its parent and environment fields.
    void psp(Segment psp, Segment parent, Segment environment);
    // The Ctrl-Break and critical error handlers that DOS records in a PSP
    // when it starts the program.
    void pspHandlers(Segment psp, FarPointer onBreak, FarPointer onError);
    // One field of an MCB or a PSP already built, for a fixture that spoils it.
    void setMcbSignature(Segment mcb, uint8_t signature);
    void setMcbOwner(Segment mcb, Segment owner);
    void setMcbParagraphs(Segment mcb, uint16_t paragraphs);
    void setPspParent(Segment psp, Segment parent);
    void setPspEnvironment(Segment psp, Segment environment);
    // Definitions at segment:0 followed by the empty string; the rest of
    // `bytes` bytes is filled with `fill`.
    void envBlock(Segment segment, uint16_t bytes, std::initializer_list<std::string> definitions,
                  uint8_t fill = 0);
    void envBlock(Segment segment, uint16_t bytes, const std::vector<std::string>& definitions,
                  uint8_t fill = 0);
    // The definitions of the list at segment:0 (stops at `bytes`).
    std::vector<std::string> definitionsAt(Segment segment, uint16_t bytes) const;

    void setFirstArena(Segment mcb);
    // The word at 66h of the list of lists: on DOS versions with upper
    // memory, the MCB at the end of conventional memory that leads into it.
    // A new machine holds 0 there, as MS-DOS 4.00 does.
    void setUpperLinkMcb(Segment mcb);
    void setCurrentPsp(Segment psp) { currentPsp_ = psp; }
    void setConsole(int handle, bool console) { console_[handle] = console; }
    void setConsole(bool console) { console_[0] = console_[1] = console_[2] = console; }
    void queueKeys(const std::string& keys) { keys_ += keys; }
    void setInput(const std::string& bytes) { input_ = bytes; inputPos_ = 0; }
    // Standard input hands out at most this many bytes per read (a console
    // hands over one line at a time; a file as much as is asked for).
    void setReadLimit(uint16_t bytes) { readLimit_ = bytes; }
    // The next `count` allocations succeed, the ones after fail; -1: never fail.
    void failAllocationsAfter(int count) { allocationsLeft_ = count; }

    // Files that the program may open, by their full path as DOS names them
    // (compared without regard to the case of a-z). A file's folders exist;
    // a folder names no file. With `readable` false, a read of the file
    // fails (DOS error 5).
    void addFile(const std::string& path, const std::string& bytes, bool readable = true);
    void addFolder(const std::string& path);
    // Handles DOS still has for files: an open beyond them fails (error 4).
    void setFreeHandles(int count) { freeHandles_ = count; }

    // --- what a run did ---
    std::string out;  // standard output, raw bytes
    std::string err;  // error stream, raw bytes
    std::vector<MemoryAccess> writes;
    std::vector<MemoryAccess> reads;
    // A run that reads more than this, hundreds of times what any arena
    // asks for, walks in a circle: the machine stops the test there.
    static const size_t kMaxReads = 1000000;
    // The DOS functions asked for, in order: INT 21h AH << 8 | AL (5200h
    // for each read of the list of lists, 4400h, 0700h, 3F00h, 4000h, and
    // 3D00h and 3E00h for a file). None of those the platform offers changes
    // the state of DOS beyond the run: a file is opened to read it, and
    // closed again.
    std::vector<uint16_t> dosCalls;
    void clearLog() { writes.clear(); reads.clear(); dosCalls.clear(); fileCalls.clear(); }
    // True when every logged write lies inside [segment:0, segment:0 + n).
    bool wroteOnlyInside(Segment segment, uint32_t n) const;
    // True when every logged read lies inside one of the given ranges.
    bool readOnlyInside(std::initializer_list<MemoryAccess> ranges) const;
    size_t keysLeft() const { return keys_.size(); }
    int keyWaits() const { return keyWaits_; }      // readKeyNoEcho calls
    // isConsole calls for a standard handle (INT 21h 4400h queries).
    int consoleQueries(int handle) const { return consoleQueries_[handle]; }
    int keysMissing() const { return keysMissing_; }  // calls with no key queued
    int liveAllocations() const { return liveAllocations_; }
    size_t inputLeft() const { return input_.size() - inputPos_; }
    // Each file call, in order: INT 21h 3D00h (open read-only, with the
    // name asked for), 3F00h (read), 3E00h (close), the handle, and DOS's
    // error code (0 when the call did not fail).
    struct FileCall {
        uint16_t function;
        std::string name;
        int handle;
        uint16_t error;
    };
    std::vector<FileCall> fileCalls;
    // The names asked to open, in order.
    std::vector<std::string> opened() const;
    int openHandles() const { return (int)handles_.size(); }

    // --- the platform functions land here ---
    uint8_t peekByte(Segment segment, uint16_t offset);
    uint16_t peekWord(Segment segment, uint16_t offset);
    void copyFromSegment(Segment segment, void* buffer, uint16_t n);
    void copyToSegment(Segment segment, const void* buffer, uint16_t n);
    Segment firstArenaSegment(Segment* upperLinkMcb);
    Segment currentPsp() const { return currentPsp_; }
    bool isConsole(int handle);
    char readKeyNoEcho();
    uint16_t readStdin(void* buffer, uint16_t n);
    void writeHandle(int handle, const void* bytes, uint16_t n);
    int openFile(const char* name);
    uint16_t readHandle(int handle, void* buffer, uint16_t n);
    void closeHandle(int handle);
    void* allocBytes(size_t n);
    void freeBytes(void* p);

private:
    SimDos(const SimDos&) = delete;
    void logRead(uint32_t address, uint32_t length);
    SimDos& operator=(const SimDos&) = delete;

    std::vector<uint8_t> memory_;
    SimDos* previous_;
    Segment listOfListsSegment_;
    uint16_t listOfListsOffset_;
    Segment currentPsp_;
    bool console_[3];
    std::string keys_;
    int consoleQueries_[3];
    int keyWaits_;
    int keysMissing_;
    std::string input_;
    size_t inputPos_;
    uint16_t readLimit_;
    int allocationsLeft_;
    int liveAllocations_;

    struct File {
        std::string path;  // upper-cased
        std::string bytes;
        bool readable;
    };
    struct OpenFile {
        int handle;
        size_t file;  // in files_
        size_t pos;
    };
    OpenFile* openFileOf(int handle);
    std::vector<File> files_;
    std::vector<std::string> folders_;  // upper-cased, without a final backslash
    std::vector<OpenFile> handles_;
    int freeHandles_;
};

#endif
