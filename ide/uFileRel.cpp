#include "uFileRel.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QPainter>
#include <QRect>

namespace lx::ide {

void DrawFileShellBitmap(const std::string& fileName, QPainter& painter, const QRect& rect) {
    // One provider for the package's life, as the desktop's image list is fetched once.
    static QFileIconProvider provider;
    const QIcon icon = provider.icon(QFileInfo(QString::fromStdString(fileName)));
    painter.drawPixmap(rect.topLeft(), icon.pixmap(16, 16));
}

} // namespace lx::ide
