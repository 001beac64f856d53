#pragma once

class QStatusBar;
class QWidget;

namespace lng {

// A status message wider than the room the permanent widgets leave it takes the place of
// `yielding` (the first of them, one always shown) until the message goes; the bar's tooltip
// holds the whole message while it shows.
void makeRoomForMessages(QStatusBar *bar, QWidget *yielding);

} // namespace lng
