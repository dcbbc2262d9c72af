#pragma once

#include "render/gl.h"

struct TrailEntries;

// The motion-blur trail's texture: the previous frame, laid over the next one by the newest trail entry.
struct TrailTexture {
  int size = 512;  // always a power of two
  GLuint name = 0;
};

// The size the trail texture needs for a window: unchanged while it covers the window, otherwise the power of two
// above the larger side (a side that is already a power of two still doubles).
int trailTextureSize(int current, int width, int height);

// Whenever the GL context is new: a bigger texture if the window outgrew it, and a zero-filled one if none exists.
void trail_resize(TrailTexture& trail, int width, int height);
// Before the arena: the newest started entry lays the captured frame over the window, zoomed and turned by its type.
// `dt` is the length of the last physics step.
void trail_draw(const TrailTexture& trail, const TrailEntries& entries, int width, int height, float dt);
// After the arena: the window into the middle of the texture (no read-back to main memory).
void trail_capture(const TrailTexture& trail, int width, int height);
void trail_release(TrailTexture& trail);
