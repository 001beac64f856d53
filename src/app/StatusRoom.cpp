#include "StatusRoom.h"

#include <QStatusBar>

namespace lng {

void makeRoomForMessages(QStatusBar *bar, QWidget *yielding)
{
    QObject::connect(bar, &QStatusBar::messageChanged, yielding, [bar, yielding](const QString &message) {
        bar->setToolTip(message);
        if (message.isEmpty()) {
            yielding->show();
            return;
        }
        // The message is drawn from the bar's left edge up to the first permanent widget.
        const QFontMetrics metrics = bar->fontMetrics();
        if (yielding->isVisible() && metrics.horizontalAdvance(message) + 2 * metrics.averageCharWidth() > yielding->geometry().left())
            yielding->hide();
    });
}

} // namespace lng
