/*
 * Underlines misspelt words in two kinds of editors and adds spelling entries to their context
 * menus; both ask Workbench::spelling() which words of a text are misspelt for a field. A
 * plain-text editor gets a syntax highlighter that asks again for each block. A line editor has no
 * such hook, so underlineLine sends it an input-method event carrying format attributes, again on
 * each text change and cursor move. Both editors swap the standard context menu for one extended
 * by addSpellingActions, whose suggestions call an editor-specific replace function. After the
 * menu closes, the underlines are redrawn, so a word just added to the list loses its underline.
 */
#include "SpellingUnderline.h"

#include "workbench/TableSpelling.h"
#include "workbench/Workbench.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSyntaxHighlighter>
#include <QTextBlock>

namespace lng {

namespace {
QTextCharFormat misspeltFormat()
{
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    format.setUnderlineColor(QColor(0xd0, 0x10, 0x10));
    return format;
}

class MisspeltHighlighter final : public QSyntaxHighlighter {
public:
    MisspeltHighlighter(QTextDocument *document, Workbench &bench, std::function<int()> field)
        : QSyntaxHighlighter(document), m_bench(bench), m_field(std::move(field))
    {
    }

protected:
    void highlightBlock(const QString &text) override
    {
        const QTextCharFormat format = misspeltFormat();
        // field() is asked for each block, so a change of field shows at the next highlight.
        for (const SpellableWord &word : m_bench.spelling().misspelt(text, m_field()))
            setFormat(static_cast<int>(word.start), static_cast<int>(word.length), format);
    }

private:
    Workbench &m_bench;
    std::function<int()> m_field;
};

// A line editor shows formats only as input-method attributes, relative to its cursor.
void underlineLine(QLineEdit *editor, Workbench &bench, int field)
{
    // The flag is static, so all line editors share it; sending the event can emit
    // cursorPositionChanged, which calls back here, and the flag stops that loop.
    static bool underlining = false; // the event may move the cursor, which asks again
    if (underlining)
        return;
    underlining = true;
    QList<QInputMethodEvent::Attribute> attributes;
    const QTextCharFormat format = misspeltFormat();
    for (const SpellableWord &word : bench.spelling().misspelt(editor->text(), field))
        attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, static_cast<int>(word.start) - editor->cursorPosition(),
                                                   static_cast<int>(word.length), format);
    // The preedit string is empty, so the event adds only formats and no text.
    QInputMethodEvent event(QString(), attributes);
    QCoreApplication::sendEvent(editor, &event);
    underlining = false;
}
} // namespace

bool addSpellingActions(QMenu *menu, Workbench &bench, int field, const QString &text, qsizetype position, bool editable,
                        const std::function<void(qsizetype, qsizetype, const QString &)> &replace)
{
    for (const SpellableWord &word : bench.spelling().misspelt(text, field)) {
        // A position counts as inside a word from its start to just after its last letter.
        // Example: a word at 5 of length 4 matches positions 5 to 9.
        if (position < word.start || position > word.start + word.length)
            continue;
        // New entries go in before the menu's first existing action, putting them on top; with an
        // empty menu, first is null and they are appended.
        QAction *first = menu->actions().isEmpty() ? nullptr : menu->actions().first();
        // At most 8 suggestions are offered.
        const QStringList suggestions = bench.spelling().suggestions(word.word, field).mid(0, 8);
        for (const QString &suggestion : suggestions) {
            QAction *action = new QAction(suggestion, menu);
            action->setEnabled(editable);
            QObject::connect(action, &QAction::triggered, menu, [replace, word, suggestion] { replace(word.start, word.length, suggestion); });
            menu->insertAction(first, action);
        }
        if (suggestions.isEmpty()) {
            QAction *none = new QAction(QCoreApplication::translate("Spelling", "(no suggestions)"), menu);
            none->setEnabled(false);
            menu->insertAction(first, none);
        }
        QAction *add = new QAction(QCoreApplication::translate("Spelling", "Add to the word list"), menu);
        add->setObjectName(QStringLiteral("AddToWordList"));
        const QString chosen = word.word;
        // bench is captured by reference, so it must outlive the menu. The word is added through
        // choose, then the ID_AddToWordList command is dispatched.
        QObject::connect(add, &QAction::triggered, menu, [&bench, chosen, field] {
            bench.spelling().choose(chosen, field);
            bench.dispatcher().dispatch(QStringLiteral("ID_AddToWordList"));
        });
        menu->insertAction(first, add);
        // The separator goes in only when the menu already had its own actions.
        if (first)
            menu->insertSeparator(first);
        // Only the first misspelt word that contains the position is handled.
        return true;
    }
    return false;
}

void underlineMisspelt(QPlainTextEdit *editor, Workbench &bench, std::function<int()> field)
{
    auto *highlighter = new MisspeltHighlighter(editor->document(), bench, field);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(editor, &QWidget::customContextMenuRequested, editor, [editor, &bench, field, highlighter](const QPoint &at) {
        // Held in a QPointer so that, if the menu is destroyed during exec, it reads as null and
        // the delete below does nothing.
        QPointer<QMenu> menu = editor->createStandardContextMenu(at);
        const QTextCursor cursor = editor->cursorForPosition(at);
        const QTextBlock block = cursor.block();
        addSpellingActions(menu, bench, field(), block.text(), cursor.positionInBlock(), !editor->isReadOnly(),
                           [editor, block](qsizetype start, qsizetype length, const QString &word) {
                               QTextCursor replace(block);
                               replace.setPosition(block.position() + static_cast<int>(start));
                               replace.setPosition(block.position() + static_cast<int>(start + length), QTextCursor::KeepAnchor);
                               replace.insertText(word);
                               // After insertText the cursor sits just after the new word with
                               // nothing selected.
                               editor->setTextCursor(replace);
                           });
        menu->exec(editor->mapToGlobal(at));
        delete menu;
        highlighter->rehighlight(); // a word added to the list is spelt right now
    });
}

void underlineMisspelt(QLineEdit *editor, Workbench &bench, int field)
{
    QObject::connect(editor, &QLineEdit::textChanged, editor, [editor, &bench, field] { underlineLine(editor, bench, field); });
    QObject::connect(editor, &QLineEdit::cursorPositionChanged, editor, [editor, &bench, field] { underlineLine(editor, bench, field); });
    // Underlines the text the editor already holds.
    underlineLine(editor, bench, field);
    editor->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(editor, &QWidget::customContextMenuRequested, editor, [editor, &bench, field](const QPoint &at) {
        QPointer<QMenu> menu = editor->createStandardContextMenu();
        addSpellingActions(menu, bench, field, editor->text(), editor->cursorPositionAt(at), !editor->isReadOnly(),
                           [editor](qsizetype start, qsizetype length, const QString &word) {
                               // Selecting the word and inserting over it replaces just that word.
                               editor->setSelection(static_cast<int>(start), static_cast<int>(length));
                               editor->insert(word);
                           });
        menu->exec(editor->mapToGlobal(at));
        delete menu;
        underlineLine(editor, bench, field);
    });
}

} // namespace lng
