/*
 * Keeps the main window's layout in `QSettings` under three keys and provides two helpers for
 * placing the window. `saved` reads the layout back, and `save` writes it.
 */
#include "WindowLayout.h"

#include <QSettings>
#include <QVariantList>

namespace lng {

namespace {
const QString kGeometry = QStringLiteral("window/geometry");
const QString kState = QStringLiteral("window/state");
const QString kColumns = QStringLiteral("window/columns");
} // namespace

std::optional<WindowLayout> WindowLayout::saved()
{
    const QSettings settings;
    // The geometry key alone decides whether a layout exists. A missing state or column list then
    // comes back empty.
    if (!settings.contains(kGeometry))
        return std::nullopt;
    WindowLayout layout;
    layout.geometry = settings.value(kGeometry).toByteArray();
    layout.state = settings.value(kState).toByteArray();
    for (const QVariant &width : settings.value(kColumns).toList())
        layout.columnWidths.push_back(width.toInt());
    return layout;
}

void WindowLayout::save() const
{
    QSettings settings;
    settings.setValue(kGeometry, geometry);
    settings.setValue(kState, state);
    QVariantList widths;
    for (const int width : columnWidths)
        widths << width;
    settings.setValue(kColumns, widths);
}

QRect clampedToScreen(const QRect &frame, const QRect &available)
{
    // The frame is first shrunk to fit the available area, then moved in. Left and top are checked
    // last, so the title bar wins. Example: with an area of 1920×1040 at (0,0), an 800×600 frame
    // at (1800,-20) is moved right-aligned to left 1120 and down to top 0.
    QRect placed(frame.topLeft(), frame.size().boundedTo(available.size()));
    if (placed.right() > available.right())
        placed.moveRight(available.right());
    if (placed.bottom() > available.bottom())
        placed.moveBottom(available.bottom());
    if (placed.left() < available.left())
        placed.moveLeft(available.left());
    if (placed.top() < available.top())
        placed.moveTop(available.top());
    return placed;
}

bool isShortScreen(const QSize &available, int lineHeight)
{
    // Fifteen rows of the table, the bars around it and a pane of some ten lines below.
    return available.height() < lineHeight * 42;
}

} // namespace lng
