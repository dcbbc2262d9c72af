#pragma once

// The program's version, printed as a number ("0.7"), and its title, which names the launcher entry.
inline constexpr double kProgramVersion = 0.7;
inline constexpr const char* kProgramVersionText = "0.7";
inline constexpr const char* kProgramTitle = "Cubelune - 3D Stackrun v.0.7";
