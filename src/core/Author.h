#pragma once

#include <QString>

namespace lng {

// Who the account running the program is, for the change history: its full name, else its
// login name.
QString systemAuthor();

} // namespace lng
