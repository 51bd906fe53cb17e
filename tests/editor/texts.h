// Kalvex's fixed texts as they reach the streams: Shift-JIS bytes, every
// line feed as CR LF. They come from harness/kalvex.json.
#ifndef TESTS_EDITOR_TEXTS_H
#define TESTS_EDITOR_TEXTS_H

#include <string>

#include "texts/kalvex.h"

constexpr const char* kBannerBytes = texts::kalvex::kBannerCrLf;
// 19 lines and the empty line that line output adds.
constexpr const char* kHelpBytes = texts::kalvex::kHelpCrLf;
// The messages of the error stream, and the hint line.
constexpr const char* kHintBytes = texts::kalvex::kHintCrLf;
// A pause of the listing: the text, then the line end after the key.
const std::string kPauseBytes = std::string(texts::kalvex::kMoreCrLf) + texts::kalvex::kMoreEndCrLf;
constexpr const char* kMissingBytes = texts::kalvex::kTrailingCommandMissingCrLf;
constexpr const char* kLineTooLongBytes = texts::kalvex::kLineTooLongCrLf;
constexpr const char* kNoEnvironmentBytes = texts::kalvex::kNoEnvironmentCrLf;
inline std::string unknownOptionBytes(const std::string& a) { return texts::kalvex::unknownOptionCrLf(a); }

#endif
