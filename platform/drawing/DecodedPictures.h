// Decoded bitmaps kept by their files' bytes, for a process that starts many windows from the same pictures.
#pragma once

#include <cstddef>

// While kept, TBitmap::LoadFromMemory (and so LoadFromFile) copies the picture of bytes it has decoded before
// instead of decoding them again: a decode depends on the bytes alone, so the picture is the same. The bytes
// are still read and compared whole, so a changed file is decoded anew; bytes that hold no valid bitmap are
// never kept and fail every time. Off by default: the program reads its pictures once. The headless game for
// learning agents turns it on, as it starts a window for each episode.
// Turning it off lets every kept picture go.
void KeepDecodedPictures(bool keep);
// How many decoded pictures are kept now, and the bytes they hold (files and pixels): at most
// kMaxKeptPictureBytes, past which the oldest are let go.
std::size_t KeptPictureCount();
std::size_t KeptPictureBytes();
inline constexpr std::size_t kMaxKeptPictureBytes = std::size_t{64} << 20;
