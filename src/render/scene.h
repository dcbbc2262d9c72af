#pragma once

struct Options;

// The GL state every frame of the scene relies on: projection (60 degrees, 0.1 .. 300), light 0 and the materials
// from the options, culling, depth test, blending, textures tinted by GL_BLEND, the sky-blue clear colour.
void apply_scene_defaults(const Options& options, int width, int height);
// Clears for a new frame: the depth buffer, and the colours unless the sky box will be drawn. The sky covers every
// pixel the scene leaves uncovered, so a colour clear under it would be a full-window pass nobody sees.
void clear_frame(bool skyDrawn);
#define CUBELUNE_HAS_CLEAR_FRAME 1  // render_fixture's source also builds against older trees
// Light 0 as a directional light from the upper right front, fixed relative to the viewer.
void set_light_position();
