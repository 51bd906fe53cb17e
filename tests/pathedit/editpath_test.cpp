#include <gtest/gtest.h>

#include "tests/casename.h"

#include <stdio.h>

#include <string>
#include <vector>

#include "pathedit/editpath.h"
#include "simdos/arena.h"
#include "tests/pathedit/pathtest.h"
#include "tests/shiftjis.h"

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

// The builders that both tables share: each returns the case with one part
// changed.
template <typename Case>
struct EditBuilders {
    Case forced() const { return with(&Case::force, true); }
    // Standard output, before the line-feed rule.
    Case shows(const std::string& out) const { return with(&Case::out, out); }

protected:
    template <typename T>
    Case with(T Case::*field, const T& value) const
    {
        Case c = static_cast<const Case&>(*this);
        c.*field = value;
        return c;
    }
};

struct Example : EditBuilders<Example> {
    const char* why;
    std::string stored;
    JobMode mode;
    std::string pathname;
    bool force;
    std::string after;
    std::string out;

    Example gives(const std::string& definition) const { return with(&Example::after, definition); }
};
PRINT_CASE_AS_WHY(Example)

// An edit of the PATH definition stored between two others, without force
// and with nothing on standard output, until the builders say otherwise.
Example example(const char* why, const std::string& stored, JobMode mode,
                const std::string& pathname)
{
    Example e;
    e.why = why;
    e.stored = stored;
    e.mode = mode;
    e.pathname = pathname;
    e.force = false;
    return e;
}

class EditPathExample : public testing::TestWithParam<Example> {};

// Every edit, changed or not, stores PATH again: last, name upper-cased.
TEST_P(EditPathExample, StoresTheEditedPath)
{
    const Example& e = GetParam();
    Edit edit({kComspec, e.stored, kPrompt});
    EXPECT_EQ(edit.run(e.mode, e.pathname, e.force), EditResult::Continue);
    EXPECT_EQ(definitionsOf(*edit.block), (Defs{kComspec, kPrompt, e.after}));
    EXPECT_EQ(edit.dos.out, asWritten(e.out));
    EXPECT_EQ(edit.dos.err, "");
}

INSTANTIATE_TEST_SUITE_P(Examples, EditPathExample, testing::ValuesIn(std::vector<Example>{
    example("insert in front", "PATH=C:\\DOS;C:\\BIN", Insert, "C:\\UTIL")
        .gives("PATH=C:\\UTIL;C:\\DOS;C:\\BIN"),
    example("append at the end", "PATH=C:\\DOS;C:\\BIN", Append, "C:\\UTIL")
        .gives("PATH=C:\\DOS;C:\\BIN;C:\\UTIL"),
    example("delete the first", "PATH=C:\\DOS;C:\\BIN", Delete, "C:\\DOS").gives("PATH=C:\\BIN"),
    example("delete the last", "PATH=C:\\DOS;C:\\BIN", Delete, "C:\\BIN").gives("PATH=C:\\DOS"),
    example("delete an absent one", "PATH=C:\\DOS;C:\\BIN", Delete, "C:\\UTIL")
        .gives("PATH=C:\\DOS;C:\\BIN"),
    example("a duplicate is reported", "PATH=C:\\DOS;C:\\BIN", Insert, "C:\\BIN")
        .gives("PATH=C:\\DOS;C:\\BIN")
        .shows(alreadyExists("C:\\BIN")),
    example("force moves to the front", "PATH=C:\\DOS;C:\\BIN", Insert, "C:\\BIN")
        .forced()
        .gives("PATH=C:\\BIN;C:\\DOS"),
    example("force moves to the end", "PATH=C:\\DOS;C:\\BIN", Append, "C:\\DOS")
        .forced()
        .gives("PATH=C:\\BIN;C:\\DOS"),
    example("force moves from the middle", "PATH=C:\\A;C:\\B;C:\\C", Append, "C:\\B")
        .forced()
        .gives("PATH=C:\\A;C:\\C;C:\\B"),
    example("insert into an empty value", "PATH=", Insert, "C:\\BIN").gives("PATH=C:\\BIN;"),
    example("append to an empty value", "PATH=", Append, "C:\\BIN").gives("PATH=;C:\\BIN"),
    example("force on the only element, insert", "PATH=C:\\BIN", Insert, "C:\\BIN")
        .forced()
        .gives("PATH=C:\\BIN;"),
    example("force on the only element, append", "PATH=C:\\BIN", Append, "C:\\BIN")
        .forced()
        .gives("PATH=;C:\\BIN"),
    example("append after a trailing separator", "PATH=C:\\DOS;", Append, "C:\\BIN")
        .gives("PATH=C:\\DOS;C:\\BIN"),
    example("insert a pathname ending in a separator", "PATH=C:\\DOS", Insert, "C:\\BIN;")
        .gives("PATH=C:\\BIN;C:\\DOS"),
    example("delete with a run of separators behind", "PATH=C:\\A;C:\\B;;;C:\\C", Delete, "C:\\B")
        .gives("PATH=C:\\A;C:\\C"),
    example("separators in front stay", "PATH=C:\\A;;C:\\B;C:\\C", Delete, "C:\\B")
        .gives("PATH=C:\\A;;C:\\C"),
    example("a trailing separator goes", "PATH=C:\\A;C:\\B;", Delete, "C:\\B").gives("PATH=C:\\A"),
    example("lower-case name and value", "path=c:\\dos;c:\\bin", Delete, "C:\\DOS")
        .gives("PATH=c:\\bin"),
    example("no match at the end of an element", "PATH=C:\\TOOLS\\BIN;C:\\BIN", Delete, "\\BIN")
        .gives("PATH=C:\\TOOLS\\BIN;C:\\BIN"),
    example("no match at the start of an element", "PATH=C:\\BIN\\X;C:\\BIN", Delete, "C:\\BIN")
        .gives("PATH=C:\\BIN\\X"),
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

struct EdgeCase : EditBuilders<EdgeCase> {
    const char* why;
    Defs defs;
    uint16_t bytes;
    JobMode mode;
    std::string pathname;
    bool force;
    EditResult result;
    Defs after;  // empty: as before
    std::string out;
    std::string err;

    EdgeCase inBlockOf(uint16_t n) const { return with(&EdgeCase::bytes, n); }
    EdgeCase gives(const Defs& definitions) const { return with(&EdgeCase::after, definitions); }
    // Abort with this message, before the line-feed rule; nothing stored.
    EdgeCase aborts(const std::string& message) const
    {
        return with(&EdgeCase::result, EditResult::Abort).with(&EdgeCase::err, message);
    }
};

// One edit of a block of 1088 bytes that holds defs, without force: done,
// the definitions as before, nothing on either stream, until the builders
// say otherwise.
EdgeCase edge(const char* why, const Defs& defs, JobMode mode, const std::string& pathname)
{
    EdgeCase c;
    c.why = why;
    c.defs = defs;
    c.bytes = 1088;
    c.mode = mode;
    c.pathname = pathname;
    c.force = false;
    c.result = EditResult::Continue;
    return c;
}

PRINT_CASE_AS_WHY(EdgeCase)

class EditPathEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(EditPathEdge, StoresOrAborts)
{
    const EdgeCase& c = GetParam();
    Edit edit(c.defs, c.bytes);
    EXPECT_EQ(edit.run(c.mode, c.pathname, c.force), c.result);
    EXPECT_EQ(definitionsOf(*edit.block), c.after.empty() ? c.defs : c.after);
    EXPECT_EQ(edit.dos.out, asWritten(c.out));
    EXPECT_EQ(edit.dos.err, asWritten(c.err));
    EXPECT_EQ(edit.dos.liveAllocations(), 2);  // the object and its copy
}

INSTANTIATE_TEST_SUITE_P(Cases, EditPathEdge, testing::ValuesIn(std::vector<EdgeCase>{
    edge("no PATH: Delete", {kComspec}, Delete, "C:\\DOS").aborts(kNoPathMessage),
    edge("no PATH: Insert", {kComspec}, Insert, "C:\\DOS").aborts(kNoPathMessage),
    edge("no PATH: Append", {kComspec}, Append, "C:\\DOS").forced().aborts(kNoPathMessage),
    edge("500 + 12 inserted", {pathOfLength(500)}, Insert, k12)
        .gives({"PATH=" + k12 + ";" + pathOfLength(500).substr(5)}),
    edge("500 + 12 appended", {pathOfLength(500)}, Append, k12)
        .gives({pathOfLength(500) + ";" + k12}),
    edge("500 + 13 refused for Insert", {pathOfLength(500), kComspec}, Insert, k13)
        .aborts(kTooLongMessage),
    edge("500 + 13 refused for Append", {pathOfLength(500)}, Append, k13).aborts(kTooLongMessage),
    edge("the limit comes before the duplicate test", {pathOfLength(500, ";" + k13)}, Insert, k13)
        .aborts(kTooLongMessage),
    edge("Delete has no length limit", {pathOfLength(500, ";" + k13)}, Delete, k13)
        .gives({pathOfLength(486)}),
    edge("Delete inside a definition of 4004 characters", {manyElements(500)}, Delete, "C:\\D250")
        .inBlockOf(8192)
        .gives({manyElements(500, 250)}),
    edge("Delete at the end of a definition of 4004 characters",
         {manyElements(500)}, Delete, "C:\\D499")
        .inBlockOf(8192)
        .gives({manyElements(499)}),
    edge("a definition beyond 16-bit offsets is not edited", {pathOfLength(33000)}, Delete, "C:\\X")
        .inBlockOf(40000)
        .aborts(kTooLongMessage),
    edge("another mode stores PATH again unchanged",
         {"path=C:\\DOS", kComspec}, (JobMode)5, "C:\\DOS")
        .gives({kComspec, "PATH=C:\\DOS"}),
    edge("full-width letters match; the rest keeps its case",
         {sjis("PATH=c:\\ｂｉｎ;c:\\dos")}, Delete, sjis("C:\\ＢＩＮ"))
        .gives({"PATH=c:\\dos"}),
    edge("a full-width duplicate is reported",
         {sjis("PATH=c:\\ｂｉｎ;c:\\dos")}, Insert, sjis("C:\\ＢＩＮ"))
        .shows(alreadyExists(sjis("C:\\ＢＩＮ"))),
    edge("the second byte of ヂ is not folded", {sjis("PATH=C:\\ヂ;C:\\X")}, Delete,
         sjis("C:\\ア")),
    edge("a whole element after a partial occurrence",
         {"PATH=C:\\TOOLS\\BIN;\\BIN"}, Delete, "\\BIN")
        .gives({"PATH=C:\\TOOLS\\BIN"}),
    edge("too big for the block: the old PATH stays in place",
         {kComspec, "PATH=C:\\DOS"}, Insert, std::string(28, 'X'))
        .inBlockOf(64)
        .aborts(kNoRoomMessage),
    edge("an exact fit into the block", {kComspec, "PATH=C:\\DOS"}, Insert, std::string(27, 'X'))
        .inBlockOf(64)
        .gives({kComspec, "PATH=" + std::string(27, 'X') + ";C:\\DOS"}),
}), CaseName());

// Insert C:\UTIL allocates only the working buffer: the search and set
// take no memory of their own.
TEST(EditPathMemory, MissingMemoryAbortsAndStoresNothing)
{
    Edit edit({kComspec, "PATH=C:\\DOS;C:\\BIN", kPrompt});
    edit.dos.failAllocationsAfter(0);
    EXPECT_EQ(edit.run(Insert, "C:\\UTIL", false), EditResult::Abort);
    EXPECT_EQ(definitionsOf(*edit.block), (Defs{kComspec, "PATH=C:\\DOS;C:\\BIN", kPrompt}));
    EXPECT_EQ(edit.dos.err, asWritten(kNoMemoryMessage));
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
        {{kComspec}, 1088, "C:\\X", asWritten(kNoPathMessage)},
        {{pathOfLength(500)}, 1088, k13, asWritten(kTooLongMessage)},
        {{"PATH=C:\\DOS"}, 32, std::string(20, 'X'), asWritten(kNoRoomMessage)},
    };
    for (auto& c : cases) {
        Edit edit(c.defs, c.bytes);
        EXPECT_EQ(edit.run(Insert, c.pathname, false), EditResult::Abort);
        EXPECT_EQ(edit.dos.err, c.err);
    }
}

}  // namespace
