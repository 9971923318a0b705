// SPDX-License-Identifier: MIT
// The window's pictures and the program's icon, compiled in with Qt's resource system, so they open
// from any working folder. Each JPEG has a "@2x" file beside it, the same picture drawn at twice
// the resolution, for screens with two device pixels to the pixel. These paths are the only list of
// them: the window loads them from here and the asset tests check them from here.
#pragma once

namespace zentrax::assets {

inline constexpr char Icon[] = ":/assets/zentrax.ico";          // 16 colours, 32 x 32 and 16 x 16
// The icon as PNG files, one for each size here in pixels, for platforms and desktops that take PNG; the
// same files are installed into the desktop's icon theme. This line is the sizes' one definition: the
// build reads it (assets/CMakeLists.txt) to compile and install the files, so it stays on one line.
inline constexpr int IconSizes[] = {16, 32, 48, 64, 128, 256};
inline constexpr char IconPngPattern[] = ":/assets/zentrax-%1.png"; // %1: one of IconSizes
inline constexpr char AboutFace[] = ":/assets/about.jpg";       // 100 x 20
inline constexpr char ExitFace[] = ":/assets/exit.jpg";         // 100 x 20
inline constexpr char DecryptFace[] = ":/assets/decrypt.jpg";   // 100 x 20
inline constexpr char EncryptFace[] = ":/assets/encrypt.jpg";   // 100 x 20
inline constexpr char TitleBanner[] = ":/assets/title.jpg";     // 355 x 15
inline constexpr char NameBanner[] = ":/assets/name.jpg";       // 75 x 200
inline constexpr char CreditsBanner[] = ":/assets/credits.jpg"; // 300 x 20

// Every picture above (not the icon), for whoever goes through them all.
inline constexpr const char* Pictures[] = {AboutFace,   ExitFace,   DecryptFace,  EncryptFace,
                                           TitleBanner, NameBanner, CreditsBanner};

} // namespace zentrax::assets
