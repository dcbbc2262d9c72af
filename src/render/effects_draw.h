#pragma once

#include "fx/effects.h"
#include "render/gl.h"

struct BillboardList;
struct Options;

// The arena's block effects whose delay has run out, each particle a block through draw_block in the current
// `blockRenderMode`: class 1 at the particles' places, class 2 shrunk about each block's centre, class 3 turned
// about it. The caller has the depth test off (the effects fly in front of everything).
void draw_effects(const Options& options, const EffectList& effects);

// The star sprites facing the viewer (their right and up vectors come from the model-view matrix): the billboard
// texture, additive blending, no depth writes, one batch. Draws nothing when no billboard exists.
void billboards_draw(const BillboardList& billboards, GLuint starTexture);
