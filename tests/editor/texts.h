// Kalvex's fixed texts as they reach the streams, every line feed as CR LF.
// They come from harness/kalvex.json.
#ifndef TESTS_EDITOR_TEXTS_H
#define TESTS_EDITOR_TEXTS_H

#include <string>

#include "tests/textmode.h"
#include "texts/kalvex.h"

const std::string kBannerBytes = asWritten(texts::kalvex::kBanner);
// 19 lines and the empty line that line output adds.
const std::string kHelpBytes = asWritten(texts::kalvex::kHelp);
// The messages of the error stream, and the hint line.
const std::string kHintBytes = asWritten(texts::kalvex::kHint);
// A pause of the listing: the text, then the line end after the key.
const std::string kPauseBytes = asWritten(std::string(texts::kalvex::kMore) + texts::kalvex::kMoreEnd);
const std::string kTrailingCommandMissingBytes = asWritten(texts::kalvex::kTrailingCommandMissing);
const std::string kLineTooLongBytes = asWritten(texts::kalvex::kLineTooLong);
const std::string kNoEnvironmentBytes = asWritten(texts::kalvex::kNoEnvironment);
inline std::string unknownOptionBytes(const std::string& a)
{
    return asWritten(texts::kalvex::kUnknownOptionHead + a + texts::kalvex::kUnknownOptionTail);
}

#endif
