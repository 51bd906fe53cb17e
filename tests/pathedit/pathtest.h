// Helpers of the PATH editor's tests.
#ifndef TESTS_PATHEDIT_PATHTEST_H
#define TESTS_PATHEDIT_PATHTEST_H

#include <string>
#include <vector>

#include "envaccess/envblock.h"

// The definitions of the block's copy, in list order.
inline std::vector<std::string> definitionsOf(const EnvBlock& block)
{
    std::vector<std::string> defs;
    for (const char* p = block.entries(); *p; p += std::string(p).size() + 1)
        defs.push_back(p);
    return defs;
}

// The bytes a text stream carries for s: every line feed as CR LF.
inline std::string crlf(const std::string& s)
{
    std::string r;
    for (char c : s) {
        if (c == '\n')
            r += '\r';
        r += c;
    }
    return r;
}

// Messages as the programs write them, before the line-feed rule.
const char kNoPathMessage[] = "PATH環境変数がみつかりません。処理を中断します。\n";
const char kTooLongMessage[] = "PATHの長さが処理限界を越えます。処理を中断します。\n";
const char kNoRoomMessage[] = "環境変数領域が足りません。処理を中断します。\n";
const char kNoMemoryMessage[] = "メモリが足りません。処理を中断します。\n";
const char kNoEnvironmentMessage[] = "環境変数領域がみつかりません。処理を中断します。\n";

#endif
