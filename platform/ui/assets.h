#pragma once

#include <QString>

namespace ui {

// Asset paths such as "assets/svg/PNGTOJPG.svg" are relative to one assets folder: the engine's
// (AppHost::assetsPath) in the program, the source tree in tests. Set it before the first asset
// is drawn. UI thread only.
void setAssetsRoot(const QString& folder);
QString assetsRoot();
// The absolute path of a relative asset path (an absolute path is returned unchanged).
QString resolveAsset(const QString& assetPath);

// Registers every .ttf and .otf file of `folder` with the application's font database; returns how
// many were taken. Missing folders register nothing.
int registerFonts(const QString& folder);

}  // namespace ui
