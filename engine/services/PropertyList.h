#pragma once
// Apple-style XML property lists: <plist> holding one <array> or <dict> of
// <key>, <string>, <integer>, <real>, <true/>, <false/>, <array>, <dict>
// (<date> and <data> read as strings).
//
// A missing, unreadable or malformed file, one whose root is of the other
// kind, or one over kPlistMaxBytes, gives an empty result and exactly one log
// line naming it.

#include <cstddef>
#include <string>

#include "engine/services/Value.h"

namespace engine {

// Containers nested deeper than this make the document malformed.
inline constexpr int kPlistMaxDepth = 256;
// Larger documents are refused unread: the largest of the game's own is
// 12 KB (a story event).
inline constexpr std::size_t kPlistMaxBytes = 1024 * 1024;

// Paths are relative to the asset root (see FileUtils) or absolute.
ValueVector readPlistArray(const std::string& relativeOrFullPath);
ValueMap readPlistMap(const std::string& relativeOrFullPath);

// The same from bytes in memory; nameForLog names them in the log line.
ValueVector parsePlistArray(const char* data, std::size_t size, const std::string& nameForLog);
ValueMap parsePlistMap(const char* data, std::size_t size, const std::string& nameForLog);

// Parses any root; false (and `error` set, nothing logged) when malformed.
bool parsePlist(const char* data, std::size_t size, Value& out, std::string& error);

}  // namespace engine
