#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <optional>
#include <vector>

class QMainWindow;

namespace lng {

// The main window's layout as a user left it: its geometry, its panes' places and sizes (the
// main window's state) and the table's shown column widths, kept per user.
struct WindowLayout {
    QByteArray geometry;
    QByteArray state;
    std::vector<int> columnWidths;

    // What the last window left; nothing before the first.
    static std::optional<WindowLayout> saved();
    void save() const;
};

// A frame rectangle moved and shrunk into the screen's available area, its title bar in reach.
QRect clampedToScreen(const QRect &frame, const QRect &available);

// Whether a screen is too short for the table and the message pane one above the other: the
// pane then goes beside the table. `lineHeight` is the font's.
bool isShortScreen(const QSize &available, int lineHeight);

} // namespace lng
