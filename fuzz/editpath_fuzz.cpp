// qorin's PATH edits on random blocks: random PATH values, pathnames, job
// modes (also values that are none), force and a heap that runs out, one
// edit after another on the same block, each held against a model of the
// element rules. An abort says why on the error stream and leaves the list
// as it was; DOS memory is never written.
#include <string>

#include "envaccess/envblock.h"
#include "fuzz/check.h"
#include "fuzz/fuzzarena.h"
#include "fuzz/listmodel.h"
#include "fuzz/machine.h"
#include "tests/textmode.h"
#include "pathedit/editpath.h"
#include "texts/qorin.h"

namespace {

bool isLead(char c) { return ((uint8_t)c >= 0x81 && (uint8_t)c <= 0x9F) || ((uint8_t)c >= 0xE0 && (uint8_t)c <= 0xFC); }

// a-z, and the full-width small letters 82h 81h-9Ah, upper-cased; a
// double-byte character is one unit, a lone lead byte at the end stays.
std::string folded(std::string s)
{
    for (size_t i = 0; i < s.size(); ++i) {
        if (!isLead(s[i])) {
            if (s[i] >= 'a' && s[i] <= 'z')
                s[i] = (char)(s[i] - 0x20);
        } else if (i + 1 < s.size()) {
            uint8_t second = (uint8_t)s[i + 1];
            if ((uint8_t)s[i] == 0x82 && second >= 0x81 && second <= 0x9A)
                s[i + 1] = (char)(second - 0x21);
            ++i;
        } else {
            break;
        }
    }
    return s;
}

// Where pathname stands as a whole element of value: at the start of a
// character, at the start or behind a ";", and followed by ";" or the end.
size_t findWholeElement(const std::string& value, const std::string& pathname)
{
    std::string v = folded(value), p = folded(pathname);
    for (size_t o = 0; o + p.size() <= v.size();
         o += (isLead(value[o]) && o + 1 < value.size()) ? 2 : 1) {
        bool starts = o == 0 || value[o - 1] == ';';
        size_t after = o + p.size();
        if (v.compare(o, p.size(), p) == 0 && starts && (after == v.size() || value[after] == ';'))
            return o;
    }
    return std::string::npos;
}

std::string withoutTrailingSeparators(std::string s)
{
    while (!s.empty() && s.back() == ';')
        s.pop_back();
    return s;
}

// The element at o taken out with the separators right behind it, and the
// separators at the end of the value.
std::string cut(const std::string& value, size_t o, size_t n)
{
    std::string rest = value.substr(o + n);
    rest.erase(0, rest.find_first_not_of(';') == std::string::npos ? rest.size() : rest.find_first_not_of(';'));
    return withoutTrailingSeparators(value.substr(0, o) + rest);
}

struct Outcome {
    EditResult result = EditResult::Continue;
    std::string out;
};

Outcome edit(ListModel& m, JobMode mode, const std::string& pathname, bool force)
{
    Outcome e;
    int i = m.find("PATH");
    if (i < 0) {
        e.result = EditResult::Abort;
        return e;
    }
    std::string def = m.defs[i];
    bool adds = mode == JobMode::Insert || mode == JobMode::Append;
    if (adds && def.size() + pathname.size() > 512) {
        e.result = EditResult::Abort;
        return e;
    }
    std::string value = def.substr(5);
    size_t o = findWholeElement(value, pathname);
    if (mode == JobMode::Delete && o != std::string::npos) {
        value = cut(value, o, pathname.size());
    } else if (adds && o != std::string::npos && !force) {
        e.out = asWritten(texts::qorin::kAlreadyExistsHead + pathname +
                          texts::qorin::kAlreadyExistsTail);
    } else if (adds) {
        if (o != std::string::npos)
            value = cut(value, o, pathname.size());
        if (mode == JobMode::Insert)
            value = pathname + (pathname.back() == ';' ? "" : ";") + value;
        else
            value = value + (!value.empty() && value.back() == ';' ? "" : ";") + pathname;
    }
    if (!m.set(def.substr(0, 5) + value))
        e.result = EditResult::Abort;
    return e;
}

ListModel copyOf(const EnvBlock& block) { return ListModel::parse(block.buffer, block.size); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    SimDos& dos = freshMachine();
    randomArena(dos, in);
    EnvBlock* block = new ParentEnvBlock;
    if (!block->usable()) {
        delete block;
        return 0;  // qorin edits no block that cannot be used
    }
    ListModel model = copyOf(*block);
    while (!in.empty()) {
        JobMode mode = (JobMode)(int16_t)(in.number(0, 4) - 1);
        bool force = in.flag();
        int allocations = in.number(0, 15) == 0 ? in.number(0, 3) : -1;
        std::string pathname = in.longText(520);
        if (pathname.empty())
            continue;  // qorin hands over no empty pathname
        dos.out.clear();
        dos.err.clear();
        ListModel prior = model;
        Outcome e = edit(model, mode, pathname, force);
        dos.failAllocationsAfter(allocations);
        EditResult result = editPath(block, mode, pathname.c_str(), force);
        dos.failAllocationsAfter(-1);
        if (allocations == 0 && result == EditResult::Abort) {
            // The working buffer is the edit's only allocation: without it
            // any edit may be refused, but with a message and nothing
            // stored.
            model = prior;
            CHECK(copyOf(*block) == model && !dos.err.empty());
            continue;
        }
        CHECK(result == e.result);
        CHECK(copyOf(*block) == model);
        CHECK(dos.out == e.out);
        CHECK(dos.err.empty() == (e.result == EditResult::Continue));
    }
    CHECK(dos.writes.empty());
    delete block;
    CHECK(dos.liveAllocations() == 0);
    return 0;
}
