// The images the grid and its header draw from: equal-sized pictures
// addressed by index (the grid does not own the list).
#pragma once

#include <vector>

#include <QPixmap>

namespace tabulo {

class CImageList {
 public:
  CImageList() = default;
  explicit CImageList(std::vector<QPixmap> images) : images_(std::move(images)) {}
  int Add(const QPixmap& image) {
    images_.push_back(image);
    return static_cast<int>(images_.size()) - 1;
  }
  int GetImageCount() const { return static_cast<int>(images_.size()); }
  // The size of image 0; false without images.
  bool GetImageSize(int& width, int& height) const {
    if (images_.empty()) return false;
    width = images_[0].width();
    height = images_[0].height();
    return true;
  }
  const QPixmap* Get(int index) const {
    return index >= 0 && index < GetImageCount() ? &images_[static_cast<size_t>(index)] : nullptr;
  }

 private:
  std::vector<QPixmap> images_;
};

}  // namespace tabulo
