// The start positions of a file of openings for quorlin-datagen: one position a line, as FEN (four
// fields, or six with the clocks) or EPD (four fields and operations, which are passed over); empty
// lines and lines starting with '#' are passed over.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "tools/datagen/self_play.h"

namespace datagen {

// The position of one line; false with the reason when it is no position of chess with a legal move.
bool ParseOpening(std::string_view line, TStartPosition& start, std::string& error);
// Every position of the file, in order. Raises tools::EBadInput "FILE:LINE: reason" for the first
// bad line, and for a file that cannot be read or holds no position.
std::vector<TStartPosition> ReadOpenings(const std::string& path);

}  // namespace datagen
