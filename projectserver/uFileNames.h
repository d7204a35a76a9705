#pragma once

#include "platform/rpc/Stream.h"

#include <string>

namespace zd {

// The numbered files a project is exchanged as, in four sets. Each lookup gives the local file
// name of a number, or the empty text for a number outside its set.
std::string GetProjectFileName(int index);    // 0..33
std::string GetMobielFileName(int index);     // 0..5
std::string GetTouchFileName(int index);      // 0..15
std::string GetServerDataFileName(int index); // 0..1

inline constexpr int kLastProjectFileNr = 33;
inline constexpr int kLastMobielFileNr = 5;
inline constexpr int kLastTouchFileNr = 15;
inline constexpr int kLastServerDataFileNr = 1;

// Copies a stream received from the server to `destination` at its current position. The
// source is read to its end (a read that delivers nothing), in reads of 32768 bytes, and held
// in memory; then it is written in one piece. When a read fails, the bytes read before it are
// still written and the error is then passed on. Neither stream is closed.
void CopyServerStream(rpc::Stream& source, rpc::Stream& destination);

} // namespace zd
