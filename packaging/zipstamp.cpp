// zipstamp ZIP...: makes a zip written by `cmake -E tar --format=zip` the
// same from build to build. CMake sets each entry's modification time from
// --mtime, but its "UT" extra field also carries the file's access and
// change times, its "ux" field the builder's user and group, and the
// central directory each file's mode, which the builder's umask shaped.
// zipstamp sets every time of a "UT" field to the entry's modification
// time and the user and group of a "ux" field to 0, in the local headers
// and in the central directory, and every entry's mode to a plain file,
// rw-r--r-- (DOS keeps no mode). The lengths stay as they are; nothing
// else changes.
//
// Exit code 0, or 1 with one line on the error stream when a file cannot
// be read or written or is no zip of that form.
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

constexpr std::uint32_t kLocalHeader = 0x04034b50;    // "PK\3\4"
constexpr std::uint32_t kCentralHeader = 0x02014b50;  // "PK\1\2"
constexpr std::uint32_t kEndOfCentral = 0x06054b50;   // "PK\5\6"
constexpr std::size_t kEndOfCentralSize = 22;
constexpr unsigned kTimestampField = 0x5455;  // "UT": flags, then 4-byte times
constexpr unsigned kUnixOwnerField = 0x7875;  // "ux": version, size, uid, size, gid
// External attributes: the Unix mode in the upper half, no DOS attribute.
constexpr std::uint32_t kPlainFile = 0100644u << 16;

unsigned word(const Bytes& zip, std::size_t at) { return zip[at] | zip[at + 1] << 8; }

std::uint32_t dword(const Bytes& zip, std::size_t at) {
    return word(zip, at) | static_cast<std::uint32_t>(word(zip, at + 2)) << 16;
}

// Rewrites the extra fields in zip[at, at + size); false when they run past
// their end.
bool stampExtra(Bytes& zip, std::size_t at, std::size_t size) {
    const std::size_t end = at + size;
    while (at + 4 <= end) {
        const unsigned id = word(zip, at);
        const std::size_t length = word(zip, at + 2);
        const std::size_t data = at + 4;
        if (data + length > end) return false;
        if (id == kTimestampField && length >= 5) {
            // The first time after the flags is the modification time.
            for (std::size_t t = data + 5; t + 4 <= data + length; t += 4)
                for (std::size_t i = 0; i < 4; ++i) zip[t + i] = zip[data + 1 + i];
        } else if (id == kUnixOwnerField && length >= 2) {
            std::size_t p = data + 1;
            for (int ids = 0; ids < 2 && p < data + length; ++ids) {
                const std::size_t n = zip[p++];
                for (std::size_t i = 0; i < n && p < data + length; ++i) zip[p++] = 0;
            }
        }
        at = data + length;
    }
    return true;
}

// The offset of the end-of-central-directory record, or 0 when none.
std::size_t findEndOfCentral(const Bytes& zip) {
    if (zip.size() < kEndOfCentralSize) return 0;
    for (std::size_t at = zip.size() - kEndOfCentralSize + 1; at-- > 0;)
        if (dword(zip, at) == kEndOfCentral) return at;
    return 0;
}

// Stamps every entry; returns why it could not, or nullptr.
const char* stamp(Bytes& zip) {
    const std::size_t eocd = findEndOfCentral(zip);
    if (eocd == 0 && (zip.size() < 4 || dword(zip, 0) != kEndOfCentral))
        return "no end of the central directory";
    const unsigned entries = word(zip, eocd + 10);
    std::size_t central = dword(zip, eocd + 16);
    for (unsigned e = 0; e < entries; ++e) {
        if (central + 46 > eocd || dword(zip, central) != kCentralHeader)
            return "a damaged central directory";
        const std::size_t name = word(zip, central + 28);
        const std::size_t extra = word(zip, central + 30);
        const std::size_t comment = word(zip, central + 32);
        if (!stampExtra(zip, central + 46 + name, extra)) return "a damaged extra field";
        for (std::size_t i = 0; i < 4; ++i) zip[central + 38 + i] = (kPlainFile >> (8 * i)) & 0xFF;

        const std::size_t local = dword(zip, central + 42);
        if (local + 30 > zip.size() || dword(zip, local) != kLocalHeader)
            return "a damaged local header";
        const std::size_t localName = word(zip, local + 26);
        const std::size_t localExtra = word(zip, local + 28);
        if (local + 30 + localName + localExtra > zip.size() ||
            !stampExtra(zip, local + 30 + localName, localExtra))
            return "a damaged extra field";
        central += 46 + name + extra + comment;
    }
    return nullptr;
}

bool readFile(const char* path, Bytes& data) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    unsigned char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0)
        data.insert(data.end(), buffer, buffer + n);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool writeFile(const char* path, const Bytes& data) {
    std::FILE* f = std::fopen(path, "wb");
    if (!f) return false;
    const bool written = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return std::fclose(f) == 0 && written;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: zipstamp ZIP...\n");
        return 1;
    }
    for (int i = 1; i < argc; ++i) {
        Bytes zip;
        if (!readFile(argv[i], zip)) {
            std::fprintf(stderr, "zipstamp: %s: cannot be read\n", argv[i]);
            return 1;
        }
        if (const char* why = stamp(zip)) {
            std::fprintf(stderr, "zipstamp: %s: %s\n", argv[i], why);
            return 1;
        }
        if (!writeFile(argv[i], zip)) {
            std::fprintf(stderr, "zipstamp: %s: cannot be written\n", argv[i]);
            return 1;
        }
    }
    return 0;
}
