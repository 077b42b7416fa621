// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/app/icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace quiltwin {
namespace {

// Paints the program's pictures at run time, so that no image files are needed. Every drawing
// starts from the same transparent square: tool_icon paints the one asked for at 24 pixels, and
// app_icon paints one design at four sizes and puts them all into a single icon, from which Qt
// takes the size that suits. Nothing is kept between calls, so each call draws afresh.
QPixmap canvas(int size = 24) {
  QPixmap pm(size, size);
  // A new pixmap's pixels are undefined until filled.
  pm.fill(Qt::transparent);
  return pm;
}

}  // namespace

QIcon tool_icon(ToolIcon which) {
  QPixmap pm = canvas();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor ink(40, 40, 40);
  p.setPen(QPen(ink, 1.5));
  switch (which) {
    case ToolIcon::Open: {
      p.setBrush(QColor(240, 200, 90));
      QPainterPath folder;
      folder.moveTo(2, 6);
      folder.lineTo(9, 6);
      folder.lineTo(11, 8);
      folder.lineTo(21, 8);
      folder.lineTo(21, 19);
      folder.lineTo(2, 19);
      folder.closeSubpath();
      p.drawPath(folder);
      p.setBrush(QColor(250, 225, 130));
      p.drawPolygon(QPolygonF({QPointF(4, 11), QPointF(23, 11), QPointF(20, 19), QPointF(2, 19)}));
      break;
    }
    case ToolIcon::Save:
      p.setBrush(QColor(70, 110, 180));
      p.drawRoundedRect(QRectF(3, 3, 18, 18), 2, 2);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 4, 10, 6));
      p.setBrush(QColor(200, 200, 200));
      p.drawRect(QRectF(6, 14, 12, 6));
      break;
    case ToolIcon::Grid:
      p.setPen(QPen(ink, 1));
      p.setBrush(Qt::white);
      // A line one pixel wide centred on 2.5 covers exactly the pixel from 2 to 3, so the border
      // stays sharp under antialiasing.
      p.drawRect(QRectF(2.5, 2.5, 19, 19));
      for (double v : {8.5, 15.0}) {
        p.drawLine(QPointF(v, 2.5), QPointF(v, 21.5));
        p.drawLine(QPointF(2.5, v), QPointF(21.5, v));
      }
      break;
    case ToolIcon::Snap:
      p.setPen(QPen(QColor(120, 120, 120), 1, Qt::DotLine));
      p.drawLine(QPointF(12, 2), QPointF(12, 22));
      p.drawLine(QPointF(2, 12), QPointF(22, 12));
      p.setPen(QPen(QColor(200, 40, 40), 2));
      p.setBrush(Qt::NoBrush);
      p.drawLine(QPointF(5, 5), QPointF(12, 12));
      p.drawEllipse(QPointF(12, 12), 3, 3);
      break;
    case ToolIcon::Print:
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 3, 10, 7));
      p.setBrush(QColor(150, 150, 160));
      p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
      p.setBrush(Qt::white);
      p.drawRect(QRectF(7, 14, 10, 7));
      break;
    case ToolIcon::About: {
      p.setBrush(QColor(70, 130, 200));
      p.drawEllipse(QRectF(2.5, 2.5, 19, 19));
      QFont f = p.font();
      f.setBold(true);
      // Set in pixels, not points, so that the sign fits the circle at any screen resolution.
      f.setPixelSize(15);
      p.setFont(f);
      p.setPen(Qt::white);
      p.drawText(QRectF(2.5, 2.5, 19, 19), Qt::AlignCenter, "?");
      break;
    }
  }
  return QIcon(pm);
}

QIcon app_icon() {
  QIcon icon;
  for (int size : {16, 32, 48, 64}) {
    QPixmap pm = canvas(size);
    QPainter p(&pm);
    const QColor patches[4] = {QColor(214, 93, 80), QColor(240, 190, 80), QColor(90, 150, 200), QColor(110, 170, 100)};
    const int half = size / 2;
    // i % 2 is the column and i / 2 the row: at size 48, half is 24 and patch 3 starts at (24,
    // 24).
    for (int i = 0; i < 4; ++i) p.fillRect(QRect((i % 2) * half, (i / 2) * half, half, half), patches[i]);
    // The seam grows with the icon: 1, 2, 3 and 4 pixels for the four sizes.
    p.setPen(QPen(Qt::white, std::max(1, size / 16), Qt::DashLine));
    p.drawLine(half, 0, half, size);
    p.drawLine(0, half, size, half);
    icon.addPixmap(pm);
  }
  return icon;
}

}  // namespace quiltwin
