#pragma once

namespace lng {

class Workbench;

// Confirm translation, Mark for review, Mark reviewed, Keep Translations and Add Message.
void bindReviewCommands(Workbench &bench);

} // namespace lng
