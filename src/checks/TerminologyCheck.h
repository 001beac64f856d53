#pragma once

#include "TranslationChecks.h"

#include <vector>

namespace lng {

class Glossary;

// The check `terminology` of one translation in one field against the glossary: an English
// term whose agreed translation is missing from it, a forbidden translation of a term it
// uses, a term that stays as it is but was changed. One finding per term.
void checkTerminology(const Glossary &glossary, int field, const CheckedText &text, std::vector<Finding> &findings);

} // namespace lng
