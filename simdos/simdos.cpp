#include "simdos/simdos.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

SimDos* gCurrent = nullptr;

// The layout DOS documents, stated here in the fixture's own words so that
// the tests check the code against DOS, not against its own constants.
const uint16_t kMcbSignatureAt = 0;
const uint16_t kMcbOwnerAt = 1;
const uint16_t kMcbParagraphsAt = 3;
const uint16_t kPspBreakAt = 0x0E;
const uint16_t kPspErrorAt = 0x12;
const uint16_t kPspParentAt = 0x16;
const uint16_t kPspEnvironmentAt = 0x2C;

// Where the list of lists lies; the word in front of it names the first
// MCB, the word at 66h the MCB that leads into upper memory.
const Segment kListOfListsSegment = 0x0070;
const uint16_t kListOfListsOffset = 0x0026;
const uint16_t kFirstMcbField = (uint16_t)-2;
const uint16_t kUpperLinkMcbField = 0x66;

// The INT 21h functions behind the platform calls, AH << 8 | AL.
const uint16_t kGetListOfLists = 0x5200;
const uint16_t kGetDeviceInfo = 0x4400;
const uint16_t kReadKeyNoEcho = 0x0700;
const uint16_t kOpenReadOnly = 0x3D00;
const uint16_t kCloseHandle = 0x3E00;
const uint16_t kReadHandle = 0x3F00;
const uint16_t kWriteHandle = 0x4000;

// DOS's error codes of the file functions.
const uint16_t kFileNotFound = 2;
const uint16_t kPathNotFound = 3;
const uint16_t kNoHandleLeft = 4;
const uint16_t kAccessDenied = 5;
const uint16_t kInvalidHandle = 6;
// The first handle for a file: 0-4 are the standard ones.
const int kFirstFileHandle = 5;
const int kHandlesForFiles = 15;

// A path as DOS compares it: a-z upper-cased.
std::string dosCase(const std::string& path)
{
    std::string s = path;
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 0x20);
    return s;
}

// The folder part of a path: everything before its last "\".
std::string folderOf(const std::string& path)
{
    size_t at = path.rfind('\\');
    return at == std::string::npos ? std::string() : path.substr(0, at);
}

bool inside(const MemoryAccess& a, uint32_t start, uint32_t n)
{
    return a.address >= start && a.address + a.length <= start + n;
}

}  // namespace

SimDos::SimDos()
    : memory_(kMemorySize, 0),
      previous_(gCurrent),
      listOfListsSegment_(kListOfListsSegment),
      listOfListsOffset_(kListOfListsOffset),
      currentPsp_(0),
      console_{false, false, false},
      consoleQueries_{0, 0, 0},
      keyWaits_(0),
      keysMissing_(0),
      inputPos_(0),
      readLimit_(0xFFFF),
      allocationsLeft_(-1),
      liveAllocations_(0),
      freeHandles_(kHandlesForFiles)
{
    gCurrent = this;
}

SimDos::~SimDos() { gCurrent = previous_; }

void SimDos::reset()
{
    memset(memory_.data(), 0, memory_.size());
    currentPsp_ = 0;
    console_[0] = console_[1] = console_[2] = false;
    consoleQueries_[0] = consoleQueries_[1] = consoleQueries_[2] = 0;
    keys_.clear();
    keyWaits_ = keysMissing_ = 0;
    input_.clear();
    inputPos_ = 0;
    readLimit_ = 0xFFFF;
    allocationsLeft_ = -1;
    files_.clear();
    folders_.clear();
    handles_.clear();
    freeHandles_ = kHandlesForFiles;
    fileCalls.clear();
    out.clear();
    err.clear();
    clearLog();
}

SimDos& SimDos::current()
{
    if (!gCurrent)
        abort();  // a platform call outside of any test machine
    return *gCurrent;
}

uint32_t SimDos::linear(Segment segment, uint16_t offset)
{
    return ((uint32_t)segment * 16 + offset) & (kMemorySize - 1);
}

uint8_t& SimDos::byteAt(Segment segment, uint16_t offset) { return memory_[linear(segment, offset)]; }

void SimDos::pokeWord(Segment segment, uint16_t offset, uint16_t value)
{
    byteAt(segment, offset) = (uint8_t)value;
    byteAt(segment, (uint16_t)(offset + 1)) = (uint8_t)(value >> 8);
}

void SimDos::pokeBytes(Segment segment, uint16_t offset, const std::string& bytes)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        byteAt(segment, (uint16_t)(offset + i)) = (uint8_t)bytes[i];
}

std::string SimDos::bytesAt(Segment segment, uint16_t offset, uint32_t n) const
{
    std::string s;
    for (uint32_t i = 0; i < n; ++i)
        s += (char)memory_[(linear(segment, offset) + i) & (kMemorySize - 1)];
    return s;
}

void SimDos::mcb(Segment at, uint8_t signature, Segment owner, uint16_t paragraphs)
{
    byteAt(at, kMcbSignatureAt) = signature;
    pokeWord(at, kMcbOwnerAt, owner);
    pokeWord(at, kMcbParagraphsAt, paragraphs);
}

void SimDos::psp(Segment at, Segment parent, Segment environment)
{
    byteAt(at, 0) = 0xCD;  // INT 20h, as DOS puts it there
    byteAt(at, 1) = 0x20;
    pokeWord(at, kPspParentAt, parent);
    pokeWord(at, kPspEnvironmentAt, environment);
}

void SimDos::pspHandlers(Segment at, FarPointer onBreak, FarPointer onError)
{
    pokeWord(at, kPspBreakAt, onBreak.offset);
    pokeWord(at, (uint16_t)(kPspBreakAt + 2), onBreak.segment);
    pokeWord(at, kPspErrorAt, onError.offset);
    pokeWord(at, (uint16_t)(kPspErrorAt + 2), onError.segment);
}

void SimDos::setMcbSignature(Segment at, uint8_t signature) { byteAt(at, kMcbSignatureAt) = signature; }
void SimDos::setMcbOwner(Segment at, Segment owner) { pokeWord(at, kMcbOwnerAt, owner); }
void SimDos::setMcbParagraphs(Segment at, uint16_t paragraphs) { pokeWord(at, kMcbParagraphsAt, paragraphs); }
void SimDos::setPspParent(Segment at, Segment parent) { pokeWord(at, kPspParentAt, parent); }
void SimDos::setPspEnvironment(Segment at, Segment environment)
{
    pokeWord(at, kPspEnvironmentAt, environment);
}

void SimDos::envBlock(Segment segment, uint16_t bytes, std::initializer_list<std::string> definitions,
                      uint8_t fill)
{
    envBlock(segment, bytes, std::vector<std::string>(definitions), fill);
}

void SimDos::envBlock(Segment segment, uint16_t bytes, const std::vector<std::string>& definitions,
                      uint8_t fill)
{
    std::string list;
    for (const std::string& d : definitions)
        list += d + '\0';
    list += '\0';
    if (list.size() > bytes)
        abort();  // the fixture asks for more than the block holds
    list.append(bytes - list.size(), (char)fill);
    pokeBytes(segment, 0, list);
}

std::vector<std::string> SimDos::definitionsAt(Segment segment, uint16_t bytes) const
{
    std::vector<std::string> defs;
    std::string block = bytesAt(segment, 0, bytes);
    size_t p = 0;
    while (p < block.size() && block[p]) {
        size_t end = block.find('\0', p);
        if (end == std::string::npos)
            end = block.size();
        defs.push_back(block.substr(p, end - p));
        p = end + 1;
    }
    return defs;
}

void SimDos::setFirstArena(Segment first)
{
    pokeWord(listOfListsSegment_, (uint16_t)(listOfListsOffset_ + kFirstMcbField), first);
}

void SimDos::setUpperLinkMcb(Segment mcb)
{
    pokeWord(listOfListsSegment_, (uint16_t)(listOfListsOffset_ + kUpperLinkMcbField), mcb);
}

bool SimDos::wroteOnlyInside(Segment segment, uint32_t n) const
{
    uint32_t start = linear(segment, 0);
    for (const MemoryAccess& w : writes)
        if (!inside(w, start, n))
            return false;
    return true;
}

bool SimDos::readOnlyInside(std::initializer_list<MemoryAccess> ranges) const
{
    for (const MemoryAccess& r : reads) {
        bool ok = false;
        for (const MemoryAccess& range : ranges)
            ok = ok || inside(r, range.address, range.length);
        if (!ok)
            return false;
    }
    return true;
}

void SimDos::logRead(uint32_t address, uint32_t length)
{
    if (reads.size() >= kMaxReads) {
        fprintf(stderr, "SimDos: over %zu reads of memory, the run walks in a circle\n", kMaxReads);
        abort();
    }
    reads.push_back({address, length});
}

uint8_t SimDos::peekByte(Segment segment, uint16_t offset)
{
    logRead(linear(segment, offset), 1);
    return byteAt(segment, offset);
}

uint16_t SimDos::peekWord(Segment segment, uint16_t offset)
{
    // A word at offset FFFFh takes its high byte from offset 0 of the same
    // segment, as the processor does within one segment.
    logRead(linear(segment, offset), 2);
    return (uint16_t)(byteAt(segment, offset) | byteAt(segment, (uint16_t)(offset + 1)) << 8);
}

void SimDos::copyFromSegment(Segment segment, void* buffer, uint16_t n)
{
    if (n)
        logRead(linear(segment, 0), n);
    uint8_t* to = static_cast<uint8_t*>(buffer);
    for (uint16_t i = 0; i < n; ++i)
        to[i] = byteAt(segment, i);
}

void SimDos::copyToSegment(Segment segment, const void* buffer, uint16_t n)
{
    if (n)
        writes.push_back({linear(segment, 0), n});
    const uint8_t* from = static_cast<const uint8_t*>(buffer);
    for (uint16_t i = 0; i < n; ++i)
        byteAt(segment, i) = from[i];
}

Segment SimDos::firstArenaSegment(Segment* upperLinkMcb)
{
    dosCalls.push_back(kGetListOfLists);
    *upperLinkMcb = peekWord(listOfListsSegment_, (uint16_t)(listOfListsOffset_ + kUpperLinkMcbField));
    return peekWord(listOfListsSegment_, (uint16_t)(listOfListsOffset_ + kFirstMcbField));
}

bool SimDos::isConsole(int handle)
{
    dosCalls.push_back(kGetDeviceInfo);
    if (handle < 0 || handle >= 3)
        return false;
    ++consoleQueries_[handle];
    return console_[handle];
}

char SimDos::readKeyNoEcho()
{
    dosCalls.push_back(kReadKeyNoEcho);
    ++keyWaits_;
    if (keys_.empty()) {
        ++keysMissing_;  // a real console would wait here
        return 0;
    }
    char c = keys_[0];
    keys_.erase(0, 1);
    return c;
}

uint16_t SimDos::readStdin(void* buffer, uint16_t n)
{
    dosCalls.push_back(kReadHandle);
    size_t left = input_.size() - inputPos_;
    size_t take = left < n ? left : n;
    if (take > readLimit_)
        take = readLimit_;
    memcpy(buffer, input_.data() + inputPos_, take);
    inputPos_ += take;
    return (uint16_t)take;
}

void SimDos::writeHandle(int handle, const void* bytes, uint16_t n)
{
    dosCalls.push_back(kWriteHandle);
    const char* p = static_cast<const char*>(bytes);
    if (handle == kStdOut)
        out.append(p, n);
    else if (handle == kStdErr)
        err.append(p, n);
}

void* SimDos::allocBytes(size_t n)
{
    if (allocationsLeft_ == 0)
        return nullptr;
    if (allocationsLeft_ > 0)
        --allocationsLeft_;
    void* p = malloc(n ? n : 1);
    if (p)
        ++liveAllocations_;
    return p;
}

void SimDos::freeBytes(void* p)
{
    if (!p)
        return;
    --liveAllocations_;
    free(p);
}

void SimDos::addFolder(const std::string& path)
{
    std::string folder = dosCase(path);
    while (!folder.empty() && folder.back() == '\\')
        folder.pop_back();
    for (; !folder.empty(); folder = folderOf(folder))
        folders_.push_back(folder);
}

void SimDos::addFile(const std::string& path, const std::string& bytes, bool readable)
{
    files_.push_back(File{dosCase(path), bytes, readable});
    addFolder(folderOf(path));
}

std::vector<std::string> SimDos::opened() const
{
    std::vector<std::string> names;
    for (const FileCall& c : fileCalls)
        if (c.function == kOpenReadOnly)
            names.push_back(c.name);
    return names;
}

SimDos::OpenFile* SimDos::openFileOf(int handle)
{
    for (OpenFile& h : handles_)
        if (h.handle == handle)
            return &h;
    return nullptr;
}

int SimDos::openFile(const char* name)
{
    dosCalls.push_back(kOpenReadOnly);
    std::string path = dosCase(name);
    size_t file = files_.size();
    for (size_t i = 0; i < files_.size(); ++i)
        if (files_[i].path == path)
            file = i;  // the last one added
    std::string folder = folderOf(path);
    bool isFolder = false;
    bool folderThere = folder.empty() || (folder.size() == 2 && folder[1] == ':');
    for (const std::string& f : folders_) {
        isFolder = isFolder || f == path;
        folderThere = folderThere || f == folder;
    }
    // DOS takes no wildcards in a name to open: in a folder's name they
    // name no folder, in the file's no file.
    uint16_t error = 0;
    if (folder.find_first_of("*?") != std::string::npos)
        error = kPathNotFound;
    else if (path.find_first_of("*?") != std::string::npos)
        error = kFileNotFound;
    else if (isFolder)
        error = kAccessDenied;
    else if (file == files_.size())
        error = folderThere ? kFileNotFound : kPathNotFound;
    else if (freeHandles_ == 0)
        error = kNoHandleLeft;
    int handle = -1;
    if (!error) {
        handle = kFirstFileHandle;
        while (openFileOf(handle))
            ++handle;
        handles_.push_back(OpenFile{handle, file, 0});
        --freeHandles_;
    }
    fileCalls.push_back({kOpenReadOnly, name, handle, error});
    return handle;
}

uint16_t SimDos::readHandle(int handle, void* buffer, uint16_t n)
{
    dosCalls.push_back(kReadHandle);
    OpenFile* h = openFileOf(handle);
    uint16_t error = !h ? kInvalidHandle : !files_[h->file].readable ? kAccessDenied : 0;
    fileCalls.push_back({kReadHandle, "", handle, error});
    if (error)
        return 0;
    const std::string& bytes = files_[h->file].bytes;
    size_t take = bytes.size() - h->pos;
    if (take > n)
        take = n;
    memcpy(buffer, bytes.data() + h->pos, take);
    h->pos += take;
    return (uint16_t)take;
}

void SimDos::closeHandle(int handle)
{
    dosCalls.push_back(kCloseHandle);
    OpenFile* h = openFileOf(handle);
    fileCalls.push_back({kCloseHandle, "", handle, h ? (uint16_t)0 : kInvalidHandle});
    if (!h)
        return;
    handles_.erase(handles_.begin() + (h - handles_.data()));
    ++freeHandles_;
}
