// Degree and radian helpers shared by everything that turns or projects.
// Rounds to single precision at each step so results match float arithmetic.
#pragma once

#include <cmath>

constexpr double kPi = 3.1415926;  // the value used for every conversion

inline float radians(float degrees) { return static_cast<float>(degrees * kPi / 180.0); }

inline float degrees(double radiansValue) { return static_cast<float>(radiansValue * 180.0 / kPi); }

inline float sinf32(float radiansValue) { return static_cast<float>(std::sin(radiansValue)); }

inline float cosf32(float radiansValue) { return static_cast<float>(std::cos(radiansValue)); }
