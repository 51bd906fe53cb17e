// Kalvex's fixed texts as they reach the streams: Shift-JIS bytes, every
// line feed as CR LF. They come from harness/kalvex.json.
#ifndef TESTS_EDITOR_TEXTS_H
#define TESTS_EDITOR_TEXTS_H

#include "texts/kalvex.h"

constexpr const char* kBannerBytes = texts::kalvex::kBannerCrLf;
// 19 lines and the empty line that line output adds.
constexpr const char* kHelpBytes = texts::kalvex::kHelpCrLf;

#endif
