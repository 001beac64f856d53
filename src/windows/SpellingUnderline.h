#pragma once

#include <QString>

#include <functional>

class QLineEdit;
class QMenu;
class QPlainTextEdit;

namespace lng {

class Workbench;

// Misspelt words underlined as the user types, in the message pane's editor and in the table's
// cell editor, for the language of the field `field()` answers (checked anew at each change).
void underlineMisspelt(QPlainTextEdit *editor, Workbench &bench, std::function<int()> field);
void underlineMisspelt(QLineEdit *editor, Workbench &bench, int field);

// What an editor's context menu offers for the word at `position` of `text`, when it is
// misspelt: its suggestions (`replace` puts one in its place) and "Add to the word list".
// Answers whether it added anything; the actions go first, before the editor's own.
bool addSpellingActions(QMenu *menu, Workbench &bench, int field, const QString &text, qsizetype position, bool editable,
                        const std::function<void(qsizetype start, qsizetype length, const QString &word)> &replace);

} // namespace lng
