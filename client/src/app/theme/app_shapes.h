#pragma once

// Corner radii and fixed heights of the Material 3 components, in logical pixels.
namespace AppShapes {

inline constexpr int buttonHeight = 40;
inline constexpr int buttonRadius = 20;
inline constexpr int fieldHeight = 56;
inline constexpr int denseFieldHeight = 40;
inline constexpr int fieldRadius = 4;
inline constexpr int cardRadius = 12;
inline constexpr int chipHeight = 32;
inline constexpr int chipRadius = 8;
inline constexpr int dialogRadius = 28;
inline constexpr int sheetRadius = 28;
inline constexpr int snackBarRadius = 4;
inline constexpr int appBarHeight = 64;

} // namespace AppShapes
