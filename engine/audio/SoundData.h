#pragma once
// What a sound file's own container says about it, read before the mixer
// decodes it (the mixer plays a cut file as far as it goes, silently).
//
// WAV: the RIFF header and every chunk up to the end, the data chunk whole.
// MP3: an ID3v2 tag, then MPEG audio frames up to the end (an ID3v1 tag, an
// APE or Lyrics tag or zero bytes may follow), the last frame whole. Other
// kinds are not checked.

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// The largest sound file read (the game's are below 100 KB).
inline constexpr std::size_t kMaxSoundFileBytes = 32 * 1024 * 1024;

// Empty when the file is whole or of a kind not checked; otherwise what is
// wrong ("cut short: its data chunk holds 4000 of 8820 bytes").
std::string soundDataProblem(std::string_view bytes);

}  // namespace engine
