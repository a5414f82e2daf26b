#pragma once

#include <QColor>
#include <QRgb>

// Colour roles of the program's one theme: the Material 3 light scheme (tonal-spot variant,
// standard contrast) derived from the brand seed. The values are what the Material colour
// utilities compute for `seed`; a test recomputes them from this file, so change the seed or a
// role only together with that computation.
namespace AppColors {

inline constexpr QRgb seed = 0xff1565c0;

inline constexpr QRgb background = 0xfff9f9ff;
inline constexpr QRgb onBackground = 0xff191c20;
inline constexpr QRgb surface = 0xfff9f9ff;
inline constexpr QRgb surfaceDim = 0xffd9d9e0;
inline constexpr QRgb surfaceBright = 0xfff9f9ff;
inline constexpr QRgb surfaceContainerLowest = 0xffffffff;
inline constexpr QRgb surfaceContainerLow = 0xfff3f3fa;
inline constexpr QRgb surfaceContainer = 0xffededf4;
inline constexpr QRgb surfaceContainerHigh = 0xffe7e8ee;
inline constexpr QRgb surfaceContainerHighest = 0xffe2e2e9;
inline constexpr QRgb onSurface = 0xff191c20;
inline constexpr QRgb surfaceVariant = 0xffe0e2ec;
inline constexpr QRgb onSurfaceVariant = 0xff44474e;
inline constexpr QRgb inverseSurface = 0xff2e3036;
inline constexpr QRgb inverseOnSurface = 0xfff0f0f7;
inline constexpr QRgb outline = 0xff74777f;
inline constexpr QRgb outlineVariant = 0xffc4c6cf;
inline constexpr QRgb shadow = 0xff000000;
inline constexpr QRgb scrim = 0xff000000;
inline constexpr QRgb surfaceTint = 0xff405f90;
inline constexpr QRgb primary = 0xff405f90;
inline constexpr QRgb onPrimary = 0xffffffff;
inline constexpr QRgb primaryContainer = 0xffd6e3ff;
inline constexpr QRgb onPrimaryContainer = 0xff274777;
inline constexpr QRgb inversePrimary = 0xffa9c7ff;
inline constexpr QRgb secondary = 0xff555f71;
inline constexpr QRgb onSecondary = 0xffffffff;
inline constexpr QRgb secondaryContainer = 0xffdae2f9;
inline constexpr QRgb onSecondaryContainer = 0xff3e4758;
inline constexpr QRgb tertiary = 0xff6f5575;
inline constexpr QRgb onTertiary = 0xffffffff;
inline constexpr QRgb tertiaryContainer = 0xfff9d8fd;
inline constexpr QRgb onTertiaryContainer = 0xff563e5c;
inline constexpr QRgb error = 0xffba1a1a;
inline constexpr QRgb onError = 0xffffffff;
inline constexpr QRgb errorContainer = 0xffffdad6;
inline constexpr QRgb onErrorContainer = 0xff93000a;
inline constexpr QRgb primaryFixed = 0xffd6e3ff;
inline constexpr QRgb primaryFixedDim = 0xffa9c7ff;
inline constexpr QRgb onPrimaryFixed = 0xff001b3d;
inline constexpr QRgb onPrimaryFixedVariant = 0xff274777;
inline constexpr QRgb secondaryFixed = 0xffdae2f9;
inline constexpr QRgb secondaryFixedDim = 0xffbdc7dc;
inline constexpr QRgb onSecondaryFixed = 0xff121c2b;
inline constexpr QRgb onSecondaryFixedVariant = 0xff3e4758;
inline constexpr QRgb tertiaryFixed = 0xfff9d8fd;
inline constexpr QRgb tertiaryFixedDim = 0xffdcbce1;
inline constexpr QRgb onTertiaryFixed = 0xff28132f;
inline constexpr QRgb onTertiaryFixedVariant = 0xff563e5c;

// A role at a fraction of full opacity, as state layers and disabled colours use it.
inline QColor withAlpha(QRgb rgb, qreal alpha)
{
    QColor color(rgb);
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

} // namespace AppColors
