// Draws the scene with OpenGL 1.1's fixed-function calls into the context
// current on the calling thread: the control's widget and a print page's
// off-screen context use it alike, each with its own texture table.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "CStereonLog.h"
#include "CBmpReader.h"
#include "Scene.h"

class QSurfaceFormat;

namespace stereon {

// What one rendering context holds of the scene: a texture handle per
// texture id (0 = not made in this context).
struct RenderTarget {
  std::array<unsigned, kTextureCount> textures{};
  // Deletes every texture of this context (which must be current).
  void DeleteTextures();
};

// The settings every new context gets (also print pages); the four trace
// lines at level 6.
void SetupOpenGLProperties(const DisplayProperties& props, const CStereonLog& log);
// BackColor as the clear colour (red in the lowest byte, alpha 0).
void ApplyBackColor(unsigned long color);
// Viewport and perspective for a surface of width x height pixels.
void SetProjection(int width, int height);
// The camera (its angles, then its position) and the model transform (its
// translation, then its rotation), each multiplied onto the current
// matrix; a frame draws the global axes between the two.
void ApplyCamera(const ViewState& view);
void ApplyModelTransform(const ViewState& view);
// One frame: the boxes of the tables, the camera, the model transform,
// the axes, each box textured (loading its texture on first use).
void DrawScene(const StereonScene& scene, RenderTarget& target, const CStereonLog& log);
// Texture files read so far in this process (benchmarks: a texture is read
// once per context).
long TextureFileReads();
// Reads a texture file; logs and gives nothing when it cannot.
std::optional<RgbImage> LoadBMP(const std::string& fileName, const CStereonLog& log);

// The twelve trace lines of a surface format (the shape of a pixel-format
// dump: what the format does not know is written as 0).
void DumpFormat(const QSurfaceFormat& format, bool window, const CStereonLog& log);

}  // namespace stereon
