#pragma once

struct Options;

// The GL state every frame of the scene relies on: projection (60 degrees, 0.1 .. 300), light 0 and the materials
// from the options, culling, depth test, blending, textures tinted by GL_BLEND, the sky-blue clear colour.
void apply_scene_defaults(const Options& options, int width, int height);
// Light 0 as a directional light from the upper right front, fixed relative to the viewer.
void set_light_position();
