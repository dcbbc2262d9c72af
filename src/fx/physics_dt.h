#pragma once

// Length in seconds of the current physics step. The main loop sets it before each step (0.02 with the fixed time
// step); every rate in the game is per second and multiplied by it. The simulator and the tests leave it at 0.02.
extern float physics_dt;
