#include "record/frame_readback.h"

#include <GL/gl.h>

#include <algorithm>

std::size_t readBackFrame(int width, int height, int windowWidth, int windowHeight, std::vector<std::uint8_t>& buffer) {
  // GL's default pack alignment: each row starts on a 4-byte boundary, the same padding an AVI frame row has.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) / 4 * 4;
  const std::size_t bytes = stride * static_cast<std::size_t>(height);
  const int w = std::min(width, windowWidth), h = std::min(height, windowHeight);
  if (buffer.size() != bytes || w < width || h < height) buffer.assign(bytes, 0);
  if (w <= 0 || h <= 0) return stride;
  GLint alignment = 4, rowLength = 0;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glGetIntegerv(GL_PACK_ROW_LENGTH, &rowLength);
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glPixelStorei(GL_PACK_ROW_LENGTH, width);
  glReadPixels(0, 0, w, h, GL_BGR, GL_UNSIGNED_BYTE, buffer.data());
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glPixelStorei(GL_PACK_ROW_LENGTH, rowLength);
  return stride;
}
