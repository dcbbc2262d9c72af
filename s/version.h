#pragma once

// The program's version: the number compared with the server's version file and uploaded with a score, and its text
// ("0.7") for the about box and the launcher title.
inline constexpr double kProgramVersion = 0.7;
inline constexpr const char* kProgramVersionText = "0.7";
