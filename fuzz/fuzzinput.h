// Reads a fuzz input as a stream of choices. Texts are the bytes up to the
// next zero byte, so an input reads as a row of NUL-separated strings and
// every text is a valid C string. Past the end every read yields 0 or "".
#ifndef FUZZ_FUZZINPUT_H
#define FUZZ_FUZZINPUT_H

#include <stddef.h>
#include <stdint.h>

#include <string>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}

    bool empty() const { return p_ == end_; }

    uint8_t byte() { return p_ < end_ ? *p_++ : 0; }

    bool flag() { return byte() & 1; }

    // A number in [lo, hi], from one byte or, for wide ranges, two.
    uint16_t number(uint16_t lo, uint16_t hi)
    {
        uint32_t span = (uint32_t)hi - lo + 1;
        uint32_t raw = byte();
        if (span > 256)
            raw = raw << 8 | byte();
        return (uint16_t)(lo + raw % span);
    }

    // Bytes up to the next zero byte (consumed) or the end, at most max.
    std::string text(size_t max = SIZE_MAX)
    {
        std::string s;
        while (p_ < end_ && s.size() < max) {
            uint8_t c = *p_++;
            if (!c)
                break;
            s += (char)c;
        }
        return s;
    }

    // A text, then its last byte repeated as often as the input says, up to
    // maxRepeat times: a long line costs the input a few bytes.
    std::string longText(uint16_t maxRepeat)
    {
        uint16_t repeat = number(0, maxRepeat);
        std::string s = text();
        if (!s.empty())
            s.append(repeat, s.back());
        return s;
    }

    // Whatever is left, zero bytes included.
    std::string rest()
    {
        std::string s(reinterpret_cast<const char*>(p_), end_ - p_);
        p_ = end_;
        return s;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
};

#endif
