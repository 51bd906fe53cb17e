/*
 * Checks the program's working copy of an environment block on a simulated DOS machine. A test
 * builds an arena, then creates the block object, which finds the block and copies it at once;
 * find, set and remove work on that copy, and DOS memory changes when save writes it back. The
 * machine records reads, writes and allocations, so the tests also show what was left alone.
 * Blocks that are damaged, foreign or unterminated get tests of their own.
 */
#include "envaccess/envblock.h"

#include <gtest/gtest.h>

#include "tests/casename.h"

#include <string>
#include <vector>

#include "simdos/arena.h"
#include "simdos/simdos.h"
#include "tests/definitions.h"

namespace {

using Defs = std::vector<std::string>;

// The program's parent is the primary shell, whose block holds defs.
struct Loaded {
    SimDos dos;
    Arena arena;
    EnvBlock* block;
    Loaded(const Defs& defs, uint16_t size, uint8_t fill = 0)
    {
        arena = buildArena(dos, defs, size);
        // Lays the same definitions out again with the fill byte in the free space, which shows
        // later which bytes an edit touched.
        if (fill) {
            dos.envBlock(arena.rootEnv, size, defs, fill);
        }
        // Created last, because the constructor finds and copies the block from the machine as it
        // stands at that moment.
        block = new ParentEnvBlock;
    }
    ~Loaded() { delete block; }
    Defs list() const { return definitionsOf(*block); }
};

TEST(EnvBlockLoad, CopiesTheBlockAndWritesNothing)
{
    Loaded b({"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM"}, 64);
    ASSERT_TRUE(b.block->usable());
    EXPECT_EQ(b.block->segment, b.arena.rootEnv);
    EXPECT_EQ(b.block->size, 64);
    EXPECT_EQ(b.list(), (Defs{"PATH=C:\\DOS", "COMSPEC=C:\\COMMAND.COM"}));
    // Each definition counts with its zero: 11 + 1 and 22 + 1, which leaves 29. The zero that ends
    // the list is still counted as free, so a full block reports 1 and not 0.
    EXPECT_EQ(b.block->freeSpace(), 64 - 12 - 23);
    EXPECT_TRUE(b.dos.writes.empty());
    // Of the environment's MCB and block, exactly the signature, the owner
    // and size words and the block itself are read.
    uint32_t mcb = SimDos::linear((Segment)(b.arena.rootEnv - 1), 0);
    for (const MemoryAccess& r : b.dos.reads) {
        if (r.address >= mcb && r.address < mcb + 16 + 64) {
            EXPECT_TRUE(r.address == mcb || r.address == mcb + 1 || r.address == mcb + 3 ||
                        (r.address == mcb + 16 && r.length == 64))
                << std::hex << r.address;
        }
    }
}

TEST(EnvBlockSave, WritesExactlyTheBlockEvenWhenUnchanged)
{
    Loaded b({"PATH=C:\\DOS"}, 32);
    std::string before = b.dos.bytesAt(b.arena.rootEnv, 0, 32);
    b.block->save();
    // save does not depend on an edit: an untouched copy is still written, whole and in one
    // access.
    ASSERT_EQ(b.dos.writes.size(), 1u);
    EXPECT_EQ(b.dos.writes[0].address, SimDos::linear(b.arena.rootEnv, 0));
    EXPECT_EQ(b.dos.writes[0].length, 32u);
    EXPECT_EQ(b.dos.bytesAt(b.arena.rootEnv, 0, 32), before);

    b.block->set("A=1");
    b.block->save();
    EXPECT_TRUE(b.dos.wroteOnlyInside(b.arena.rootEnv, 32));
    EXPECT_EQ(b.dos.definitionsAt(b.arena.rootEnv, 32), (Defs{"PATH=C:\\DOS", "A=1"}));
}

TEST(EnvBlockSave, DestroyingWithoutSaveWritesNothing)
{
    SimDos dos;
    Arena a = buildArena(dos, {"PATH=C:\\DOS"}, 32);
    EnvBlock* block = new ParentEnvBlock;
    block->set("PATH=X");
    delete block;
    EXPECT_TRUE(dos.writes.empty());
    EXPECT_EQ(dos.definitionsAt(a.rootEnv, 32), (Defs{"PATH=C:\\DOS"}));
    EXPECT_EQ(dos.liveAllocations(), 0);
}

TEST(EnvBlockLoad, RootVariantTakesThePrimaryShell)
{
    SimDos dos;
    Arena a = buildSecondaryArena(dos, {"WHERE=root"}, {"WHERE=parent"});
    EnvBlock* root = new RootEnvBlock;
    EnvBlock* parent = new ParentEnvBlock;
    EXPECT_EQ(root->segment, a.rootEnv);
    EXPECT_STREQ(root->find("WHERE"), "WHERE=root");
    EXPECT_STREQ(parent->find("WHERE"), "WHERE=parent");
    delete root;
    delete parent;
}

// Memory that is not proven to be an environment block is never taken.
struct UnusableCase {
    const char* why;
    // Damages one detail of a sound arena, after it is built and before the block object is
    // created.
    void (*spoil)(SimDos&, const Arena&);
};
PRINT_CASE_AS_WHY(UnusableCase)

class EnvBlockUnusable : public testing::TestWithParam<UnusableCase> {};

TEST_P(EnvBlockUnusable, ReadsNothingBackAndWritesNothing)
{
    const UnusableCase& c = GetParam();
    SimDos dos;
    Arena a = buildArena(dos, {"PATH=C:\\DOS"}, 64);
    c.spoil(dos, a);
    EnvBlock* block = new ParentEnvBlock;
    // Null in the case without memory for the object; the checks behind this branch still apply
    // then. With one allocation allowed, the object exists but its copy does not.
    if (block) {
        EXPECT_FALSE(block->usable()) << c.why;
        EXPECT_EQ(block->find("PATH"), nullptr);
        EXPECT_STREQ(block->entries(), "");
        EXPECT_EQ(block->set("A=1"), 0);
        EXPECT_EQ(block->remove("PATH"), 0);
        EXPECT_EQ(block->freeSpace(), 0);
        block->save();
        delete block;
    }
    EXPECT_TRUE(dos.writes.empty()) << c.why;
    EXPECT_EQ(dos.liveAllocations(), 0) << c.why;
    // The table takes 256 vectors of 4 bytes, up to 3FFh. A parent or environment field of 0
    // followed as a segment would read there.
    for (const MemoryAccess& r : dos.reads)
        EXPECT_GE(r.address, 0x400u) << c.why;  // the interrupt table stays out of it
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EnvBlockUnusable,
    testing::Values(
        UnusableCase{"parent field 0",
                     [](SimDos& d, const Arena& a) { d.setPspParent(a.programPsp, 0); }},
        UnusableCase{"no environment and the parent's block is the last",
                     [](SimDos& d, const Arena& a) {
                         // With no environment recorded, the block behind the parent's own is the
                         // next candidate; the last-block signature says there is none.
                         d.setPspEnvironment(a.rootPsp, 0);
                         d.setMcbSignature((Segment)(a.rootPsp - 1), SimDos::kLast);
                     }},
        UnusableCase{"no MCB signature in front of the block",
                     [](SimDos& d, const Arena& a) { d.setMcbSignature((Segment)(a.rootEnv - 1), 'X'); }},
        UnusableCase{"the MCB records 0 paragraphs",
                     [](SimDos& d, const Arena& a) { d.setMcbParagraphs((Segment)(a.rootEnv - 1), 0); }},
        UnusableCase{"the MCB records 4096 paragraphs",
                     [](SimDos& d, const Arena& a) {
                         // 4096 paragraphs of 16 bytes are 65536, which a 16-bit size would hold
                         // as 0; 4095 give 65520 and still fit.
                         d.setMcbParagraphs((Segment)(a.rootEnv - 1), 4096);
                     }},
        UnusableCase{"the block is free memory",
                     [](SimDos& d, const Arena& a) { d.setMcbOwner((Segment)(a.rootEnv - 1), 0); }},
        UnusableCase{"the block belongs to another program",
                     [](SimDos& d, const Arena& a) {
                         d.setMcbOwner((Segment)(a.rootEnv - 1), a.programPsp);
                     }},
        UnusableCase{"no memory for the copy", [](SimDos& d, const Arena&) { d.failAllocationsAfter(1); }},
        UnusableCase{"no memory for the object", [](SimDos& d, const Arena&) { d.failAllocationsAfter(0); }}), CaseName());

TEST(EnvBlockLoad, TakesTheLargestSizeThatFits16Bits)
{
    SimDos dos;
    Arena a = buildArena(dos, {"PATH=C:\\DOS"}, 64);
    dos.setMcbParagraphs((Segment)(a.rootEnv - 1), 4095);
    EnvBlock* block = new ParentEnvBlock;
    EXPECT_TRUE(block->usable());
    EXPECT_EQ(block->size, 65520);
    delete block;
}

// --- the definition list ---

TEST(EnvBlockFind, MatchesWholeNamesWithoutCase)
{
    // The first match in list order wins, so PATH gives PATH=y and not Path=z. A query is compared
    // up to its equals sign, a leading blank belongs to the name, and an entry without an equals
    // sign is not found even by its full text.
    Loaded b({"PATHEXT=x", "PATH=y", "Path=z", " LEAD=1", "=empty", "NOEQUALS"}, 128);
    struct {
        const char* query;
        const char* found;
    } cases[] = {
        {"PATH", "PATH=y"},       {"path=anything", "PATH=y"}, {"PAT", nullptr},
        {"PATHEXT", "PATHEXT=x"}, {"LEAD", nullptr},           {" lead", " LEAD=1"},
        {"", "=empty"},           {"=x", "=empty"},            {"NOEQUALS", nullptr},
        {"MISSING", nullptr},
    };
    for (auto& c : cases) {
        const char* got = b.block->find(c.query);
        if (c.found)
            EXPECT_STREQ(got, c.found) << c.query;
        else
            EXPECT_EQ(got, nullptr) << c.query;
    }
}

struct ListCase {
    const char* why;
    Defs before;
    uint16_t size;
    bool isSet;  // set, else remove
    const char* arg;
    // The free space after the call, also when nothing had to change, or 0 when the definition was
    // not stored. In the exact fit, 25 + 1 and 4 + 1 bytes take 31 of 32 and the list's closing
    // zero the last, so the result is 1. One character more leaves no room for that zero, and the
    // result is 0.
    uint16_t result;
    Defs after;
};
PRINT_CASE_AS_WHY(ListCase)

class EnvBlockList : public testing::TestWithParam<ListCase> {};

TEST_P(EnvBlockList, EditsTheCopy)
{
    const ListCase& c = GetParam();
    Loaded b(c.before, c.size);
    std::string copyBefore(b.block->buffer, c.size);
    uint16_t freeBefore = b.block->freeSpace();
    uint16_t got = c.isSet ? b.block->set(c.arg) : b.block->remove(c.arg);
    EXPECT_EQ(got, c.result) << c.why;
    EXPECT_EQ(b.list(), c.after) << c.why;
    if (got) {
        EXPECT_EQ(b.block->freeSpace(), got) << c.why;
    } else {
        // Not stored: every byte of the copy as it was.
        EXPECT_EQ(b.block->freeSpace(), freeBefore) << c.why;
        EXPECT_EQ(std::string(b.block->buffer, c.size), copyBefore) << c.why;
    }
    EXPECT_TRUE(b.dos.writes.empty()) << c.why;
}

// Sizes are whole paragraphs. "A=1" and its zero take 4 bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, EnvBlockList,
    testing::Values(
        ListCase{"set replaces the first of the name and appends", {"Path=a", "X=1", "PATH=b"}, 32,
                 true, "PATH=c", 32 - 6 - 7 - 4 - 1, {"X=1", "PATH=b", "PATH=c"}},
        ListCase{"only the name is upper-cased", {}, 32, true, "foo=Bar=baz", 32 - 12, {"FOO=Bar=baz"}},
        ListCase{"exact fit leaves 1", {"ABCDEFGHIJK=1234567890123"}, 32, true, "B=12", 1,
                 {"ABCDEFGHIJK=1234567890123", "B=12"}},
        ListCase{"one byte short stores nothing", {"ABCDEFGHIJK=12345678901234"}, 32, true, "B=12", 0,
                 {"ABCDEFGHIJK=12345678901234"}},
        ListCase{"the replaced definition's room counts", {"A=1234", "ABCDEFGHIJK=1234567"}, 32, true,
                 "A=12345678", 1, {"ABCDEFGHIJK=1234567", "A=12345678"}},
        ListCase{"a new value that does not fit keeps the old one in place", {"A=1", "B=2"}, 16, true,
                 "a=123456789", 0, {"A=1", "B=2"}},
        ListCase{"an empty list takes up to size - 2 bytes", {}, 16, true, "A=345678901234", 1,
                 {"A=345678901234"}},
        ListCase{"an empty string changes nothing", {"A=1"}, 16, true, "", 12, {"A=1"}},
        ListCase{"same value, still moved to the end", {"path=c:\\dos", "X=1"}, 32, true,
                 "path=c:\\dos", 32 - 4 - 12, {"X=1", "PATH=c:\\dos"}},
        ListCase{"remove closes the gap", {"A=1", "B=2", "C=3"}, 16, false, "b", 16 - 8, {"A=1", "C=3"}},
        ListCase{"remove the last definition", {"A=1", "B=2"}, 16, false, "B=whatever", 12, {"A=1"}},
        ListCase{"remove an absent name", {"A=1"}, 16, false, "Z", 12, {"A=1"}},
        ListCase{"remove right after an exact fit", {"A=1", "BCDEFGHIJK"}, 16, false, "A", 5,
                 {"BCDEFGHIJK"}}), CaseName());

TEST(EnvBlockRemove, ClearsTheFreedTailButTheLastTwoBytes)
{
    // The two definitions with their zeros take offsets 0 to 7, the list end is at 8, and EEh
    // fills 9 to 15. Removing A shifts the rest down by 4, so the EEh bytes from 9 to 11 land at 5
    // to 7. Offsets 8 to 13 are then cleared, and 14 and 15 are not touched.
    Loaded b({"A=1", "B=2"}, 16, 0xEE);  // free space filled with EEh
    b.block->remove("A");
    // B=2, its zero, the list end; then the old bytes up to the old end,
    // zeros up to the last two bytes, which stay as they were.
    std::string expect("B=2\0\0", 5);
    expect += std::string("\xEE\xEE\xEE", 3);  // moved free-space bytes
    expect += std::string(6, '\0');
    expect += "\xEE\xEE";
    EXPECT_EQ(std::string(b.block->entries(), 16), expect);
}

TEST(EnvBlockRemove, AfterAnExactFitSetsNoByteToZero)
{
    Loaded b({"A=1", "BCDEFGHIJK"}, 16);  // list end on the last byte
    ASSERT_EQ(b.block->freeSpace(), 1);
    b.block->remove("A");
    // Clearing would start at the old list end, offset 15, and stop before the last two bytes, at
    // 13, so its range is empty. Offsets 12 to 15 therefore still show what the longer list had
    // there: J, K and two zeros.
    EXPECT_EQ(std::string(b.block->entries(), 16), std::string("BCDEFGHIJK\0\0JK\0\0", 16));
}

TEST(EnvBlockUnterminated, IsReadOnlyAndNeverWalksPastTheEnd)
{
    SimDos dos;
    Arena a = buildArena(dos, {"PATH=C:\\DOS"}, 16);
    dos.pokeBytes(a.rootEnv, 0, "PATH=C:\\DOS;C:\\B");  // 16 bytes, no zero at all
    std::string before = dos.bytesAt(a.rootEnv, 0, 16);
    EnvBlock* block = new ParentEnvBlock;
    ASSERT_TRUE(block->usable());
    // The copy needs zeros of its own behind the block's size, or this string would run on past
    // the buffer.
    EXPECT_STREQ(block->find("PATH"), "PATH=C:\\DOS;C:\\B");
    EXPECT_EQ(block->freeSpace(), 0);
    // The text fills offsets 0 to 15, the zero that ends it is at 16 and the one that ends the
    // list at 17. As 17 is past the size of 16, no free space is reported and both edits are
    // refused.
    EXPECT_EQ(endOfList(block->entries()), block->entries() + 17);
    EXPECT_EQ(block->set("A=1"), 0);
    EXPECT_EQ(block->remove("PATH"), 0);
    block->save();
    EXPECT_EQ(dos.bytesAt(a.rootEnv, 0, 16), before);
    delete block;
}

TEST(EnvBlockUnterminated, LastDefinitionEndsOnTheLastByte)
{
    SimDos dos;
    Arena a = buildArena(dos, {"A=1"}, 16);
    // The length of 16 cuts off the literal's last zero: A=1 with its zero takes 4 bytes, and the
    // 12 characters of B reach the end of the block.
    dos.pokeBytes(a.rootEnv, 0, std::string("A=1\0B=2345678901\0", 16));
    EnvBlock* block = new ParentEnvBlock;
    EXPECT_STREQ(block->find("b"), "B=2345678901");
    EXPECT_EQ(block->freeSpace(), 0);
    EXPECT_EQ(block->set("C=1"), 0);
    EXPECT_STREQ(block->find("A"), "A=1");
    delete block;
}

TEST(EnvBlockSet, UpperCasesTheNameBytewise)
{
    struct {
        const char* in;
        const char* stored;
    } cases[] = {
        {"foo=Bar=baz", "FOO=Bar=baz"},
        {"noequals", "NOEQUALS"},
        {"=abc", "=abc"},
        {"\x83\x61x=v", "\x83\x41X=v"},  // bytewise: a second byte in a-z changes too
        {"\x82\x81=a", "\x82\x81=a"},
    };
    for (auto& c : cases) {
        Loaded b({"A=1"}, 32);
        std::string arg = c.in;
        EXPECT_NE(b.block->set(arg.c_str()), 0) << c.in;
        EXPECT_EQ(b.list(), (Defs{"A=1", c.stored})) << c.in;
        EXPECT_EQ(arg, c.in) << "the argument stays as it was";
    }
}

TEST(EnvBlockSet, NeedsNoMemory)
{
    Loaded b({"A=1", "B=2"}, 32);
    // Set after the block was loaded, so the failure would hit the edit and not the object or its
    // copy.
    b.dos.failAllocationsAfter(0);
    // B=2 keeps 4 bytes and A=22 takes 5, which leaves 23.
    EXPECT_EQ(b.block->set("a=22"), 32 - 4 - 5);
    EXPECT_EQ(b.list(), (Defs{"B=2", "A=22"}));
}

}  // namespace
