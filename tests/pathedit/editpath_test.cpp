#include <gtest/gtest.h>

#include "tests/casename.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "pathedit/editpath.h"
#include "simdos/arena.h"
#include "tests/pathedit/pathtest.h"

namespace {

using Defs = std::vector<std::string>;

const std::string kComspec = "COMSPEC=C:\\COMMAND.COM";
const std::string kPrompt = "PROMPT=$P$G";

const JobMode Delete = JobMode::Delete;
const JobMode Insert = JobMode::Insert;
const JobMode Append = JobMode::Append;

// One edit of the PATH of a program started straight from the shell.
struct Edit {
    Edit(const Defs& defs, uint16_t bytes = 1088)
    {
        buildArena(dos, defs, bytes);
        block = new ParentEnvBlock;
    }
    ~Edit() { delete block; }
    EditResult run(JobMode mode, const std::string& pathname, bool force)
    {
        EditResult r = editPath(block, mode, pathname.c_str(), force);
        EXPECT_TRUE(dos.writes.empty());  // only the driver saves
        return r;
    }
    SimDos dos;
    EnvBlock* block;
};

struct Example {
    std::string stored;
    JobMode mode;
    std::string pathname;
    bool force;
    std::string after;
    std::string out;
    const char* why;
};
PRINT_CASE_AS_WHY(Example)

class EditPathExample : public testing::TestWithParam<Example> {};

// Every edit, changed or not, stores PATH again: last, name upper-cased.
TEST_P(EditPathExample, StoresTheEditedPath)
{
    const Example& e = GetParam();
    Edit edit({kComspec, e.stored, kPrompt});
    EXPECT_EQ(edit.run(e.mode, e.pathname, e.force), EditResult::Continue);
    EXPECT_EQ(definitionsOf(*edit.block), (Defs{kComspec, kPrompt, e.after}));
    EXPECT_EQ(edit.dos.out, crlf(e.out));
    EXPECT_EQ(edit.dos.err, "");
}

INSTANTIATE_TEST_SUITE_P(Examples, EditPathExample, testing::ValuesIn(std::vector<Example>{
    {"PATH=C:\\DOS;C:\\BIN", Insert, "C:\\UTIL", false,
     "PATH=C:\\UTIL;C:\\DOS;C:\\BIN", "", "insert in front"},
    {"PATH=C:\\DOS;C:\\BIN", Append, "C:\\UTIL", false,
     "PATH=C:\\DOS;C:\\BIN;C:\\UTIL", "", "append at the end"},
    {"PATH=C:\\DOS;C:\\BIN", Delete, "C:\\DOS", false,
     "PATH=C:\\BIN", "", "delete the first"},
    {"PATH=C:\\DOS;C:\\BIN", Delete, "C:\\BIN", false,
     "PATH=C:\\DOS", "", "delete the last"},
    {"PATH=C:\\DOS;C:\\BIN", Delete, "C:\\UTIL", false,
     "PATH=C:\\DOS;C:\\BIN", "", "delete an absent one"},
    {"PATH=C:\\DOS;C:\\BIN", Insert, "C:\\BIN", false,
     "PATH=C:\\DOS;C:\\BIN", texts::qorin::alreadyExists("C:\\BIN"), "a duplicate is reported"},
    {"PATH=C:\\DOS;C:\\BIN", Insert, "C:\\BIN", true,
     "PATH=C:\\BIN;C:\\DOS", "", "force moves to the front"},
    {"PATH=C:\\DOS;C:\\BIN", Append, "C:\\DOS", true,
     "PATH=C:\\BIN;C:\\DOS", "", "force moves to the end"},
    {"PATH=C:\\A;C:\\B;C:\\C", Append, "C:\\B", true,
     "PATH=C:\\A;C:\\C;C:\\B", "", "force moves from the middle"},
    {"PATH=", Insert, "C:\\BIN", false,
     "PATH=C:\\BIN;", "", "insert into an empty value"},
    {"PATH=", Append, "C:\\BIN", false,
     "PATH=;C:\\BIN", "", "append to an empty value"},
    {"PATH=C:\\BIN", Insert, "C:\\BIN", true,
     "PATH=C:\\BIN;", "", "force on the only element, insert"},
    {"PATH=C:\\BIN", Append, "C:\\BIN", true,
     "PATH=;C:\\BIN", "", "force on the only element, append"},
    {"PATH=C:\\DOS;", Append, "C:\\BIN", false,
     "PATH=C:\\DOS;C:\\BIN", "", "append after a trailing separator"},
    {"PATH=C:\\DOS", Insert, "C:\\BIN;", false,
     "PATH=C:\\BIN;C:\\DOS", "", "insert a pathname ending in a separator"},
    {"PATH=C:\\A;C:\\B;;;C:\\C", Delete, "C:\\B", false,
     "PATH=C:\\A;C:\\C", "", "delete with a run of separators behind"},
    {"PATH=C:\\A;;C:\\B;C:\\C", Delete, "C:\\B", false,
     "PATH=C:\\A;;C:\\C", "", "separators in front stay"},
    {"PATH=C:\\A;C:\\B;", Delete, "C:\\B", false,
     "PATH=C:\\A", "", "a trailing separator goes"},
    {"path=c:\\dos;c:\\bin", Delete, "C:\\DOS", false,
     "PATH=c:\\bin", "", "lower-case name and value"},
    {"PATH=C:\\TOOLS\\BIN;C:\\BIN", Delete, "\\BIN", false,
     "PATH=C:\\TOOLS\\BIN;C:\\BIN", "", "no match at the end of an element"},
    {"PATH=C:\\BIN\\X;C:\\BIN", Delete, "C:\\BIN", false,
     "PATH=C:\\BIN\\X", "", "no match at the start of an element"},
}), CaseName());

// A definition of `length` characters whose value ends in `last`.
std::string pathOfLength(size_t length, const std::string& last = "")
{
    return "PATH=" + std::string(length - 5 - last.size(), 'A') + last;
}

const std::string k12 = "C:\\ABCDEFGHI";   // 12 characters
const std::string k13 = "C:\\ABCDEFGHIJ";  // 13 characters

// Elements C:\D000 ... of a definition far longer than 514 characters.
std::string manyElements(int count, int skip = -1)
{
    std::string value;
    for (int i = 0; i < count; ++i) {
        if (i == skip)
            continue;
        char element[16];
        snprintf(element, sizeof element, "C:\\D%03d", i);
        value += (value.empty() ? "" : ";") + std::string(element);
    }
    return "PATH=" + value;
}

struct EdgeCase {
    Defs defs;
    uint16_t bytes;
    JobMode mode;
    std::string pathname;
    bool force;
    EditResult result;
    Defs after;  // empty: as before
    std::string out;
    std::string err;
    const char* why;
};

PRINT_CASE_AS_WHY(EdgeCase)

class EditPathEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(EditPathEdge, StoresOrAborts)
{
    const EdgeCase& c = GetParam();
    Edit edit(c.defs, c.bytes);
    EXPECT_EQ(edit.run(c.mode, c.pathname, c.force), c.result);
    EXPECT_EQ(definitionsOf(*edit.block), c.after.empty() ? c.defs : c.after);
    EXPECT_EQ(edit.dos.out, crlf(c.out));
    EXPECT_EQ(edit.dos.err, crlf(c.err));
    EXPECT_EQ(edit.dos.liveAllocations(), 2);  // the object and its copy
}

INSTANTIATE_TEST_SUITE_P(Cases, EditPathEdge, testing::ValuesIn(std::vector<EdgeCase>{
    {{kComspec}, 1088, Delete, "C:\\DOS", false, EditResult::Abort, {}, "", kNoPathMessage,
     "no PATH: Delete"},
    {{kComspec}, 1088, Insert, "C:\\DOS", false, EditResult::Abort, {}, "", kNoPathMessage,
     "no PATH: Insert"},
    {{kComspec}, 1088, Append, "C:\\DOS", true, EditResult::Abort, {}, "", kNoPathMessage,
     "no PATH: Append"},
    {{pathOfLength(500)}, 1088, Insert, k12, false, EditResult::Continue,
     {"PATH=" + k12 + ";" + pathOfLength(500).substr(5)}, "", "", "500 + 12 inserted"},
    {{pathOfLength(500)}, 1088, Append, k12, false, EditResult::Continue,
     {pathOfLength(500) + ";" + k12}, "", "", "500 + 12 appended"},
    {{pathOfLength(500), kComspec}, 1088, Insert, k13, false, EditResult::Abort, {}, "",
     kTooLongMessage, "500 + 13 refused for Insert"},
    {{pathOfLength(500)}, 1088, Append, k13, false, EditResult::Abort, {}, "", kTooLongMessage,
     "500 + 13 refused for Append"},
    {{pathOfLength(500, ";" + k13)}, 1088, Insert, k13, false, EditResult::Abort, {}, "",
     kTooLongMessage, "the limit comes before the duplicate test"},
    {{pathOfLength(500, ";" + k13)}, 1088, Delete, k13, false, EditResult::Continue,
     {pathOfLength(486)}, "", "", "Delete has no length limit"},
    {{manyElements(500)}, 8192, Delete, "C:\\D250", false, EditResult::Continue,
     {manyElements(500, 250)}, "", "", "Delete inside a definition of 4004 characters"},
    {{manyElements(500)}, 8192, Delete, "C:\\D499", false, EditResult::Continue,
     {manyElements(499)}, "", "", "Delete at the end of a definition of 4004 characters"},
    {{pathOfLength(33000)}, 40000, Delete, "C:\\X", false, EditResult::Abort, {}, "",
     kTooLongMessage, "a definition beyond 16-bit offsets is not edited"},
    {{"path=C:\\DOS", kComspec}, 1088, (JobMode)5, "C:\\DOS", false, EditResult::Continue,
     {kComspec, "PATH=C:\\DOS"}, "", "", "another mode stores PATH again unchanged"},
    {{"PATH=c:\\ｂｉｎ;c:\\dos"}, 1088, Delete, "C:\\ＢＩＮ", false, EditResult::Continue,
     {"PATH=c:\\dos"}, "", "", "full-width letters match; the rest keeps its case"},
    {{"PATH=c:\\ｂｉｎ;c:\\dos"}, 1088, Insert, "C:\\ＢＩＮ", false, EditResult::Continue, {},
     texts::qorin::alreadyExists("C:\\ＢＩＮ"), "", "a full-width duplicate is reported"},
    {{"PATH=C:\\ヂ;C:\\X"}, 1088, Delete, "C:\\ア", false, EditResult::Continue, {}, "", "",
     "the second byte of ヂ is not folded"},
    {{"PATH=C:\\TOOLS\\BIN;\\BIN"}, 1088, Delete, "\\BIN", false, EditResult::Continue,
     {"PATH=C:\\TOOLS\\BIN"}, "", "", "a whole element after a partial occurrence"},
    {{kComspec, "PATH=C:\\DOS"}, 64, Insert, std::string(28, 'X'), false, EditResult::Abort, {},
     "", kNoRoomMessage, "too big for the block: the old PATH stays in place"},
    {{kComspec, "PATH=C:\\DOS"}, 64, Insert, std::string(27, 'X'), false, EditResult::Continue,
     {kComspec, "PATH=" + std::string(27, 'X') + ";C:\\DOS"}, "", "",
     "an exact fit into the block"},
}), CaseName());

// Insert C:\UTIL allocates only the working buffer: the search and set
// take no memory of their own.
TEST(EditPathMemory, MissingMemoryAbortsAndStoresNothing)
{
    Edit edit({kComspec, "PATH=C:\\DOS;C:\\BIN", kPrompt});
    edit.dos.failAllocationsAfter(0);
    EXPECT_EQ(edit.run(Insert, "C:\\UTIL", false), EditResult::Abort);
    EXPECT_EQ(definitionsOf(*edit.block), (Defs{kComspec, "PATH=C:\\DOS;C:\\BIN", kPrompt}));
    EXPECT_EQ(edit.dos.err, crlf(kNoMemoryMessage));
    EXPECT_EQ(edit.dos.liveAllocations(), 2);
}

// A Delete whose search passes a partial occurrence first.
TEST(EditPathMemory, TheWorkingBufferIsTheOnlyAllocation)
{
    Edit edit({kComspec, "PATH=C:\\BIN\\X;C:\\DOS;c:\\bin", kPrompt});
    edit.dos.failAllocationsAfter(1);
    EXPECT_EQ(edit.run(Delete, "C:\\BIN", false), EditResult::Continue);
    EXPECT_EQ(definitionsOf(*edit.block), (Defs{kComspec, kPrompt, "PATH=C:\\BIN\\X;C:\\DOS"}));
    EXPECT_EQ(edit.dos.err, "");
    EXPECT_EQ(edit.dos.liveAllocations(), 2);
}

TEST(EditPathSequence, LaterEditsSeeEarlierOnes)
{
    Edit edit({"PATH=C:\\DOS"});
    EXPECT_EQ(edit.run(Insert, "C:\\UTIL", false), EditResult::Continue);
    EXPECT_EQ(edit.run(Delete, "C:\\UTIL", false), EditResult::Continue);
    EXPECT_EQ(definitionsOf(*edit.block), (Defs{"PATH=C:\\DOS"}));
}

// The abort messages as Shift-JIS bytes on the error stream.
TEST(EditPathMessages, MessagesAreShiftJisBytes)
{
    struct {
        Defs defs;
        uint16_t bytes;
        std::string pathname;
        std::string err;
    } cases[] = {
        {{kComspec}, 1088, "C:\\X", crlf(kNoPathMessage)},
        {{pathOfLength(500)}, 1088, k13, crlf(kTooLongMessage)},
        {{"PATH=C:\\DOS"}, 32, std::string(20, 'X'), crlf(kNoRoomMessage)},
    };
    for (auto& c : cases) {
        Edit edit(c.defs, c.bytes);
        EXPECT_EQ(edit.run(Insert, c.pathname, false), EditResult::Abort);
        EXPECT_EQ(edit.dos.err, c.err);
    }
}

}  // namespace
