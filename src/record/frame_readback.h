#pragma once

#include <cstdint>
#include <vector>

// Reads the lower-left width x height pixels of the current GL frame into `buffer` as blue-green-red bytes, bottom
// row first. GL pads each row to 4 bytes, so the buffer holds height rows of the returned stride; pixels outside
// a window that has become smaller than the recording are black.
std::size_t readBackFrame(int width, int height, int windowWidth, int windowHeight, std::vector<std::uint8_t>& buffer);
