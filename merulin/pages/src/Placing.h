// Making the controls of the pages and dialogs: a control takes its
// control id as object name (the pages find their controls by id) and
// its rectangle; the picture buttons their picture, tooltip and look.
#pragma once

#include <QRect>
#include <QString>

#include "guikit/CStateImageButton.h"
#include "guikit/Pictures.h"

namespace merulin {

template <class T>
T* Place(T* widget, int id, const QRect& rect) {
  widget->setObjectName(QString::number(id));
  widget->setGeometry(rect);
  return widget;
}

// A picture button; icon and tooltip 0 leave them out.
inline guikit::CStateImageButton* ImageButton(QWidget* parent, int id, const QRect& rect, const QString& text, int icon,
                                      int tooltip, bool flat) {
  auto* b = Place(new guikit::CStateImageButton(text, parent), id, rect);
  if (icon) b->SetImages(guikit::LoadPicture(icon));
  if (tooltip) b->SetTooltipText(tooltip);
  b->SetFlat(flat);
  return b;
}

}  // namespace merulin
