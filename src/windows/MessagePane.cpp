/*
 * Shows the message of the table's active row: its number, comment, English, second-language text
 * and glossary terms, with an editor for the edited language and side tabs for earlier
 * translations, source uses, history and every language. refresh reads all of this for m_row from
 * MessageFocus and the workbench. Table and focus signals reach refresh through m_follow, a
 * zero-interval single-shot timer, so several signals in one pass of the event loop cost one
 * refresh. Typing sets m_typed; commitEditing then hands the text to its row on focus loss, on a
 * row change, before undo or redo, and before keeping translations.
 */
#include "MessagePane.h"

#include "SpellingUnderline.h"
#include "workbench/AllLanguages.h"
#include "workbench/MessageFocus.h"
#include "workbench/MessageHistory.h"
#include "workbench/TableGlossary.h"
#include "workbench/TableReview.h"
#include "workbench/Workbench.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QLocale>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabWidget>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace lng {

namespace {
// Plain-text, word-wrapped label whose text can be selected with the mouse or keyboard; ClickFocus
// lets it take the keyboard, so the pane's Ctrl+C filter sees its key events.
QLabel *textLabel(QWidget *parent, const QString &name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    label->setFocusPolicy(Qt::ClickFocus);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

// Bold caption for a row of the grid or a section of the side tab.
QLabel *caption(QWidget *parent, const QString &text)
{
    auto *label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// The text with the given words in a style of their own.
QString marked(const QString &text, const std::vector<WordSpan> &words, const QString &style)
{
    // Walks the spans in order, escaping the text between them and wrapping each span in a styled
    // span; at jumps to each span's end, so spans are expected ascending and apart. For "a big
    // cat" with one span at start 2, length 3, the result is "a " + styled "big" + " cat".
    QString html;
    qsizetype at = 0;
    for (const WordSpan &word : words) {
        html += text.mid(at, word.start - at).toHtmlEscaped();
        html += QStringLiteral("<span style=\"%1\">%2</span>").arg(style, text.mid(word.start, word.length).toHtmlEscaped());
        at = word.start + word.length;
    }
    return html + text.mid(at).toHtmlEscaped();
}
} // namespace

MessagePane::MessagePane(Workbench &bench, QWidget *parent)
    : QDockWidget(tr("Message"), parent)
    , m_bench(bench)
    , m_focus(bench.focus())
{
    setObjectName(QStringLiteral("MessagePane"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable);

    auto *splitter = m_splitter = new QSplitter(Qt::Horizontal);
    auto *texts = new QWidget(splitter);
    auto *grid = new QGridLayout(texts);
    grid->setContentsMargins(4, 2, 4, 2);
    m_number = textLabel(texts, QStringLiteral("MessageNumber"));
    m_comment = textLabel(texts, QStringLiteral("MessageComment"));
    m_english = textLabel(texts, QStringLiteral("MessageEnglish"));
    m_second = textLabel(texts, QStringLiteral("MessageSecond"));
    // The filter on these labels makes Ctrl+C copy their selected text.
    for (QLabel *label : {m_number, m_comment, m_english, m_second})
        label->installEventFilter(this);
    m_secondCaption = caption(texts, QString());
    m_editedCaption = caption(texts, QString());
    m_editor = new QPlainTextEdit(texts);
    m_editor->setObjectName(QStringLiteral("MessageEditor"));
    m_editor->setAccessibleName(tr("Translation"));
    m_editor->setTabChangesFocus(true);
    m_editor->setUndoRedoEnabled(false); // undo is the table's (see eventFilter)
    m_editor->installEventFilter(this);
    // The language is supplied by a callback, so the underlining follows whatever field is edited
    // when it runs.
    underlineMisspelt(m_editor, m_bench, [this] { return m_bench.state().EditedLanguageField; });
    m_cleaning = new QLabel(texts);
    m_cleaning->setObjectName(QStringLiteral("CleaningNote"));
    m_cleaning->setWordWrap(true);
    m_cleaning->setStyleSheet(QStringLiteral("color: #a05a00"));
    int row = 0;
    grid->addWidget(caption(texts, tr("Message")), row, 0, Qt::AlignTop);
    grid->addWidget(m_number, row++, 1);
    grid->addWidget(caption(texts, tr("Comment")), row, 0, Qt::AlignTop);
    grid->addWidget(m_comment, row++, 1);
    grid->addWidget(caption(texts, tr("English")), row, 0, Qt::AlignTop);
    grid->addWidget(m_english, row++, 1);
    m_terms = new QLabel(texts);
    m_terms->setObjectName(QStringLiteral("MessageTerms"));
    m_terms->setTextFormat(Qt::RichText);
    m_terms->setWordWrap(true);
    m_terms->setToolTip(tr("The glossary's terms in the English text: Alt+1 \u2026 Alt+9 puts one into the translation"));
    grid->addWidget(caption(texts, tr("Terms")), row, 0, Qt::AlignTop);
    grid->addWidget(m_terms, row++, 1);
    // Term links are "#k"; mid(1) drops the '#', so "#3" dispatches ID_InsertTerm3.
    connect(m_terms, &QLabel::linkActivated, this, [this](const QString &link) {
        m_bench.dispatcher().dispatch(QStringLiteral("ID_InsertTerm") + link.mid(1));
    });
    // "Add to Glossary" from a selection of the English text.
    m_english->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_english, &QLabel::customContextMenuRequested, this, &MessagePane::englishMenu);
    // A term goes where the translation is being typed, at the cursor.
    m_bench.glossary().setInserter([this](const QString &text) {
        if (!m_editor->hasFocus() || m_editor->isReadOnly())
            return false;
        m_editor->insertPlainText(text);
        return true;
    });
    grid->addWidget(m_secondCaption, row, 0, Qt::AlignTop);
    grid->addWidget(m_second, row++, 1);
    m_reviewNote = new QLabel(texts);
    m_reviewNote->setObjectName(QStringLiteral("ReviewNote"));
    m_reviewNote->setWordWrap(true);
    m_reviewNote->setTextFormat(Qt::RichText);
    m_reviewNote->setVisible(false);
    // The review note is hidden until showReviewNote finds an outdated basis.
    grid->addWidget(m_reviewNote, row++, 1);
    grid->addWidget(m_editedCaption, row, 0, Qt::AlignTop);
    grid->addWidget(m_editor, row++, 1);
    grid->addWidget(m_cleaning, row++, 1);
    grid->setColumnStretch(1, 1);
    // row - 2 is the editor's row, since the editor and the cleaning note are the last two, so the
    // editor takes the spare height.
    grid->setRowStretch(row - 2, 1);

    m_sideTabs = new QTabWidget(splitter);
    m_sideTabs->setObjectName(QStringLiteral("MessageSideTabs"));
    m_sideTabs->setDocumentMode(true);
    auto *side = new QWidget;
    auto *sideLayout = new QVBoxLayout(side);
    sideLayout->setContentsMargins(4, 2, 4, 2);
    sideLayout->addWidget(caption(side, tr("Earlier translations (Ctrl+1 \u2026 Ctrl+5)")));
    m_suggestions = new QTextBrowser(side);
    m_suggestions->setObjectName(QStringLiteral("Suggestions"));
    // With openLinks off the browser never navigates; clicks arrive only through anchorClicked.
    m_suggestions->setOpenLinks(false);
    sideLayout->addWidget(m_suggestions, 1);
    sideLayout->addWidget(caption(side, tr("Used in the sources")));
    m_useNote = new QLabel(side);
    m_useNote->setObjectName(QStringLiteral("UseNote"));
    m_useNote->setWordWrap(true);
    sideLayout->addWidget(m_useNote);
    m_uses = new QListWidget(side);
    m_uses->setObjectName(QStringLiteral("Uses"));
    m_uses->setWordWrap(true);
    m_uses->setTextElideMode(Qt::ElideNone);
    sideLayout->addWidget(m_uses, 1);
    m_sideTabs->addTab(side, tr("Translations and uses"));
    auto *historyPage = new QWidget;
    auto *historyLayout = new QVBoxLayout(historyPage);
    historyLayout->setContentsMargins(4, 2, 4, 2);
    m_everyField = new QCheckBox(tr("Every field, not only the edited language"), historyPage);
    m_everyField->setObjectName(QStringLiteral("HistoryEveryField"));
    historyLayout->addWidget(m_everyField);
    m_historyList = new QTextBrowser(historyPage);
    m_historyList->setObjectName(QStringLiteral("HistoryList"));
    m_historyList->setOpenLinks(false);
    historyLayout->addWidget(m_historyList, 1);
    m_sideTabs->addTab(historyPage, tr("History"));
    auto *languagesPage = new QWidget;
    auto *languagesLayout = new QVBoxLayout(languagesPage);
    languagesLayout->setContentsMargins(4, 2, 4, 2);
    // The button above the list, where a short pane still shows it.
    auto *keep = new QPushButton(tr("Keep Translations"), languagesPage);
    keep->setObjectName(QStringLiteral("KeepTranslationsButton"));
    keep->setToolTip(tr("After a fix of the English that does not change its meaning: every language's translation "
                        "stands against today's English (saved with the next save)"));
    languagesLayout->addWidget(keep, 0, Qt::AlignLeft);
    m_allLanguages = new QTextBrowser(languagesPage);
    m_allLanguages->setObjectName(QStringLiteral("AllLanguagesList"));
    languagesLayout->addWidget(m_allLanguages, 1);
    m_sideTabs->addTab(languagesPage, tr("All languages"));
    // The typed text is committed before the command is dispatched, and the languages tab is
    // redrawn after it.
    connect(keep, &QPushButton::clicked, this, [this] {
        commitEditing();
        m_bench.dispatcher().dispatch(QStringLiteral("ID_KeepTranslations"));
        showAllLanguages();
    });
    splitter->addWidget(texts);
    splitter->addWidget(m_sideTabs);
    // Texts and side tabs share the extra width 3 to 2.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // On a small screen the pane scrolls rather than pushing the window past the screen.
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(splitter);
    setWidget(scroll);

    connect(m_suggestions, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        // Suggestion links are "#k", so link.fragment() gives k: "#2" dispatches
        // ID_UseSuggestion2.
        m_bench.dispatcher().dispatch(QStringLiteral("ID_UseSuggestion") + link.fragment());
    });
    connect(m_historyList, &QTextBrowser::anchorClicked, this, [this](const QUrl &link) {
        // The chosen version index goes to the history before the command is dispatched; the pane
        // then refreshes at once instead of waiting for the timer.
        m_bench.messageHistory().choose(link.fragment().toInt());
        m_bench.dispatcher().dispatch(QStringLiteral("ID_RestoreVersion"));
        refreshNow();
    });
    connect(m_everyField, &QCheckBox::toggled, this, &MessagePane::showHistory);
    // Each of the two tab slots checks whether its own tab is current, so a tab is read when it is
    // switched to.
    connect(m_sideTabs, &QTabWidget::currentChanged, this, &MessagePane::showHistory);
    connect(m_sideTabs, &QTabWidget::currentChanged, this, &MessagePane::showAllLanguages);
    connect(m_editor, &QPlainTextEdit::textChanged, this, &MessagePane::editorChanged);

    m_follow.setSingleShot(true);
    m_follow.setInterval(0);
    // Every queued follow ends in refresh, once per burst of signals.
    connect(&m_follow, &QTimer::timeout, this, &MessagePane::refresh);
    const auto follow = [this] { m_follow.start(); };
    // A view change refreshes the pane only when the active row has moved.
    connect(&bench.table(), &Sheet::viewChanged, this, [this, follow] {
        if (m_bench.table().ActiveRow() != m_row)
            follow();
    });
    connect(&bench.table(), &Sheet::structureChanged, this, follow); // protection, unlocking
    connect(&m_focus, &MessageFocus::textsChanged, this, follow);
    // Queued, so the uses are redrawn after the usage object has finished emitting.
    connect(&m_focus.usage(), &SourceUsage::changed, this, &MessagePane::showUses, Qt::QueuedConnection);
    refresh();
}

// Clears the inserter so the glossary no longer calls into this pane's editor.
MessagePane::~MessagePane()
{
    // The workbench outlives the pane: terms go into the cell from now on.
    m_bench.glossary().setInserter({});
}

void MessagePane::resizeEvent(QResizeEvent *event)
{
    QDockWidget::resizeEvent(event);
    // Narrow means under 90 digit-widths and taller than wide, and then the side tabs go below the
    // texts. With 8-pixel digits, a 600×900 pane is narrow (600 < 720); an 800×900 one is not.
    const bool narrow = width() < fontMetrics().horizontalAdvance(QLatin1Char('0')) * 90 && height() > width();
    const Qt::Orientation wanted = narrow ? Qt::Vertical : Qt::Horizontal;
    // The orientation is set only when it differs, so a resize at the same layout changes nothing.
    if (m_splitter->orientation() != wanted)
        m_splitter->setOrientation(wanted);
}

void MessagePane::refreshNow()
{
    // A refresh already queued by the timer is dropped, so the pane does not refresh twice.
    m_follow.stop();
    refresh();
}

void MessagePane::refresh()
{
    const int active = m_bench.table().ActiveRow();
    // The commit runs while m_row still names the old row, which is why it comes before m_row is
    // updated.
    if (active != m_row)
        commitEditing(); // what was typed belongs to the row it was typed for
    const bool moved = active != m_row;
    m_row = active;
    const MessageFocus::Message message = m_focus.message(m_row);
    const SharedState &state = m_bench.state();
    m_number->setText(message.number);
    m_comment->setText(message.comment);
    m_english->setText(message.english);
    m_second->setText(message.second);
    m_secondCaption->setText(state.SecondLanguageName.isEmpty() ? tr("Second language") : state.SecondLanguageName);
    m_editedCaption->setText(state.EditedLanguageName.isEmpty() ? tr("Translation") : state.EditedLanguageName);
    m_editor->setReadOnly(!message.editable);
    // The editor is reloaded when the row moved, or when nothing was typed and the stored text
    // differs; text typed on the same row and not yet committed is kept.
    if (moved || (!m_typed && m_editor->toPlainText() != message.edited)) {
        // m_showing keeps editorChanged from taking this programmatic text as typing.
        m_showing = true;
        m_editor->setPlainText(message.edited);
        m_showing = false;
        m_typed = false;
    }
    // The cleaning note is worked out from the editor's text, which may differ from the stored
    // text.
    m_cleaning->setText(MessageFocus::cleaningNote(m_editor->toPlainText()));
    showReviewNote();
    showSuggestions();
    showTerms();
    showUses();
    showHistory();
    showAllLanguages();
}

void MessagePane::showTerms()
{
    QStringList lines;
    if (m_bench.IsLoaded) {
        // The terms come from the row's English cell, looked up for the edited language field.
        const QString english = m_bench.table().CellText(m_row, EnglishColumn);
        const std::vector<TableGlossary::Term> terms = m_bench.glossary().termsFor(english, m_bench.state().EditedLanguageField);
        int k = 0;
        for (const TableGlossary::Term &term : terms) {
            const GlossaryEntry &entry = *term.entry;
            QString line;
            if (entry.forbidden) {
                // A forbidden term shows its translation struck through, with a red "forbidden".
                line = tr("%1 \u2192 <s>%2</s> <span style=\"color:#a00\">forbidden</span>").arg(term.english.toHtmlEscaped(), term.translation.toHtmlEscaped());
            } else {
                QString translation = term.translation.isEmpty()
                                          ? tr("<span style=\"color:#666\">no %1</span>").arg(m_bench.state().EditedLanguageName.toHtmlEscaped())
                                          : QStringLiteral("<b>%1</b>").arg(term.translation.toHtmlEscaped());
                if (entry.doNotTranslate)
                    translation += tr(" <span style=\"color:#666\">stays as it is</span>");
                line = QStringLiteral("%1 \u2192 %2").arg(term.english.toHtmlEscaped(), translation);
            }
            if (!entry.note.isEmpty())
                line += QStringLiteral(" <span style=\"color:#666\">(%1)</span>").arg(entry.note.toHtmlEscaped());
            ++k;
            // Only the first nine terms can get an Alt+k link, and only when they have a
            // translation and are not forbidden; k counts every term, so a skipped term uses up
            // its number. If term 2 is forbidden, terms 1 and 3 get Alt+1 and Alt+3.
            if (k <= 9 && !entry.forbidden && !term.translation.isEmpty())
                line = QStringLiteral("<a href=\"#%1\">Alt+%1</a> %2").arg(k).arg(line);
            lines << line;
        }
    }
    // With no table loaded the label is emptied, not given the "no term" text.
    if (!m_bench.IsLoaded)
        m_terms->clear();
    else
        m_terms->setText(lines.isEmpty() ? tr("<span style=\"color:#666\">No glossary term in this text.</span>") : lines.join(QStringLiteral("<br>")));
}

void MessagePane::englishMenu(const QPoint &at)
{
    QMenu menu(this);
    QAction *copy = menu.addAction(tr("&Copy"));
    // Both actions need a selection in the English label; adding also needs a loaded table.
    copy->setEnabled(m_english->hasSelectedText());
    QAction *add = menu.addAction(tr("&Add to Glossary\u2026"));
    add->setObjectName(QStringLiteral("AddToGlossary"));
    add->setEnabled(m_english->hasSelectedText() && m_bench.IsLoaded);
    QAction *chosen = menu.exec(m_english->mapToGlobal(at));
    if (chosen == copy) {
        QGuiApplication::clipboard()->setText(m_english->selectedText());
    } else if (chosen == add) {
        // The selection is handed to the glossary before the command is dispatched, and the terms
        // are redrawn after it.
        m_bench.glossary().choose(m_english->selectedText());
        m_bench.dispatcher().dispatch(QStringLiteral("ID_AddToGlossary"));
        showTerms();
    }
}

void MessagePane::showReviewNote()
{
    // The note shows only when the review reports an earlier English for this row.
    const std::optional<QString> was = m_bench.IsLoaded ? m_bench.review().outdatedBasis(m_row) : std::nullopt;
    m_reviewNote->setVisible(was.has_value());
    if (!was)
        return;
    const QString now = m_bench.table().CellText(m_row, EnglishColumn);
    // Was marks its words struck through on red, Now marks its words on green; changedWords is
    // called with the texts swapped, so each side's spans fall in its own text.
    m_reviewNote->setText(tr("<b>Needs review:</b> the English changed since this translation was made.<br>Was: %1<br>Now: %2")
                              .arg(marked(*was, changedWords(now, *was), QStringLiteral("background-color:#f4c7c3; text-decoration:line-through")),
                                   marked(now, changedWords(*was, now), QStringLiteral("background-color:#c8e6c9"))));
}

void MessagePane::showHistory()
{
    // Read only while shown: a move from row to row then costs nothing.
    if (m_sideTabs->currentWidget() != m_historyList->parentWidget())
        return;
    if (!m_bench.IsLoaded) {
        m_historyList->setHtml(tr("<p style=\"color:#666\">The history shows once the table is loaded.</p>"));
        return;
    }
    std::vector<MessageHistory::Version> versions;
    QString cause;
    // On failure the reason is shown in red, escaped together with the message.
    if (!m_bench.messageHistory().versionsOf(m_row, m_everyField->isChecked(), &versions, &cause)) {
        m_historyList->setHtml(QStringLiteral("<p style=\"color:#a00\">%1</p>")
                                   .arg(tr("The history cannot be read: %1").arg(cause).toHtmlEscaped()));
        return;
    }
    QString html;
    for (std::size_t i = 0; i < versions.size(); ++i) {
        const MessageHistory::Version &v = versions[i];
        QString text;
        // A version is shown as a state change "from → to", as "no text", as "empty", or as its
        // text with the changed words highlighted.
        if (v.state) {
            text = tr("<i>%1 → %2</i>").arg(v.state->first.toHtmlEscaped(), v.state->second.toHtmlEscaped());
        } else if (!v.text) {
            text = tr("<i>no text</i>");
        } else {
            text = marked(*v.text, v.changed, QStringLiteral("background-color:#ffe58a")); // the words the change brought
            // An empty text gives an empty marking, which is replaced by the word "empty".
            if (v.text->isEmpty())
                text = tr("<i>empty</i>");
        }
        // v.time is seconds since the epoch, shown as local time in the locale's short format.
        const QString when = QLocale().toString(QDateTime::fromSecsSinceEpoch(v.time).toLocalTime(), QLocale::ShortFormat);
        QString heading = QStringLiteral("<b>%1</b> &nbsp;%2 &nbsp;<span style=\"color:#666\">%3</span>")
                              .arg(when.toHtmlEscaped(), v.author.toHtmlEscaped(), v.via);
        if (m_everyField->isChecked())
            heading += QStringLiteral(" &nbsp;<span style=\"color:#666\">%1</span>").arg(v.language.toHtmlEscaped());
        html += QStringLiteral("<p>%1<br>%2").arg(heading, text);
        // A restore link appears only for a restorable version while the row is editable; its "#i"
        // is the index into versions, which the anchorClicked handler passes to choose.
        if (v.restorable && !m_editor->isReadOnly())
            html += QStringLiteral("<br><a href=\"#%1\">%2</a>").arg(i).arg(tr("Restore this version"));
        html += QStringLiteral("</p>");
    }
    // No versions leave html empty, and a note is shown instead.
    if (html.isEmpty())
        html = tr("<p style=\"color:#666\">No saved change of this message.</p>");
    m_historyList->setHtml(html);
}

void MessagePane::showAllLanguages()
{
    // Read only while shown, as the history.
    if (m_sideTabs->currentWidget() != m_allLanguages->parentWidget())
        return;
    if (!m_bench.IsLoaded) {
        m_allLanguages->setHtml(tr("<p style=\"color:#666\">Every language shows once the table is loaded.</p>"));
        return;
    }
    std::vector<AllLanguages::Line> lines;
    QString cause;
    // On failure the reason is shown in red, as in showHistory.
    if (!m_bench.allLanguages().linesOf(m_row, &lines, &cause)) {
        m_allLanguages->setHtml(QStringLiteral("<p style=\"color:#a00\">%1</p>")
                                    .arg(tr("The other languages cannot be read: %1").arg(cause).toHtmlEscaped()));
        return;
    }
    QString html = QStringLiteral("<table cellspacing=\"0\" cellpadding=\"3\" width=\"100%\">");
    for (const AllLanguages::Line &line : lines) {
        QString state;
        if (line.state) {
            // NeedsReview is shown bold in orange; every other state is grey.
            const bool outdated = *line.state == ReviewState::NeedsReview;
            state = QStringLiteral("<span style=\"color:%1\">%2</span>")
                        .arg(outdated ? QStringLiteral("#b34700") : QStringLiteral("#666"), stateName(*line.state).toHtmlEscaped());
            if (outdated)
                state = QStringLiteral("<b>%1</b>").arg(state);
        }
        // An absent text reads "no text", an empty one "empty"; other text is escaped.
        const QString text = !line.text ? tr("<i>no text</i>") : line.text->isEmpty() ? tr("<i>empty</i>") : line.text->toHtmlEscaped();
        html += QStringLiteral("<tr><td valign=\"top\"><b>%1</b></td><td valign=\"top\">%2</td><td valign=\"top\" align=\"right\">%3</td></tr>")
                    .arg(line.language.toHtmlEscaped(), text, state);
    }
    html += QStringLiteral("</table>");
    // No lines means the row holds no message, and the empty table is replaced by a note.
    if (lines.empty())
        html = tr("<p style=\"color:#666\">This row holds no message.</p>");
    m_allLanguages->setHtml(html);
}

void MessagePane::showSuggestions()
{
    QString html;
    int k = 0;
    // Suggestions are numbered from 1; each gets a "#k" link and the label Ctrl+k.
    for (const Suggestion &suggestion : m_focus.suggestions(m_row)) {
        ++k;
        // The score is followed by a percent sign, and the number is formatted as the sheet shows
        // it.
        html += QStringLiteral("<p><a href=\"#%1\"><b>Ctrl+%1</b></a> &nbsp;%2 % &nbsp;#%3<br>%4<br><span style=\"color:#666\">%5</span></p>")
                    .arg(k)
                    .arg(suggestion.score)
                    .arg(Sheet::formatNumber(suggestion.number), suggestion.translation.toHtmlEscaped(), suggestion.englishMarked);
    }
    if (html.isEmpty())
        html = tr("<p style=\"color:#666\">No earlier translation of this English text or one like it.</p>");
    m_suggestions->setHtml(html);
}

void MessagePane::showUses()
{
    m_uses->clear();
    SourceUsage &usage = m_focus.usage();
    // With no table loaded the list stays empty.
    const std::vector<SourceUsage::Use> uses = m_bench.IsLoaded ? usage.usesOf(m_bench.table(), m_row) : std::vector<SourceUsage::Use> {};
    for (const SourceUsage::Use &use : uses) {
        auto *item = new QListWidgetItem(use.resolved, m_uses);
        item->setToolTip(use.line);
    }
    QString note = usage.note();
    // A note from the usage takes precedence; otherwise the note gives the count of calling lines
    // or says there are none.
    if (note.isEmpty())
        note = uses.empty() ? tr("No line of the sources calls this message.") : tr("%n line(s) call this message.", nullptr, static_cast<int>(uses.size()));
    m_useNote->setText(note);
}

void MessagePane::editorChanged()
{
    // Changes made by refresh while showing a row are not typing.
    if (m_showing)
        return;
    m_typed = true;
    m_cleaning->setText(MessageFocus::cleaningNote(m_editor->toPlainText()));
}

void MessagePane::commitEditing()
{
    // Nothing is committed unless the user typed; the flag is cleared before the commit.
    if (!m_typed)
        return;
    m_typed = false;
    m_focus.commit(m_row, m_editor->toPlainText());
}

bool MessagePane::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving the editor commits what was typed, before another widget can act on the row.
    if (watched == m_editor && event->type() == QEvent::FocusOut)
        commitEditing();
    // Undo and redo here are the table's, as in the Edit menu: what was typed is committed as
    // its step first, and the pane then shows the message the undone step belongs to.
    if (watched == m_editor && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool undo = key->matches(QKeySequence::Undo);
        // Redo also answers Ctrl+Y, besides whatever the platform binds to Redo.
        const bool redo = key->matches(QKeySequence::Redo) || key->keyCombination() == QKeyCombination(Qt::ControlModifier, Qt::Key_Y);
        if (undo || redo) {
            // The ShortcutOverride is accepted so no shortcut fires; the command is dispatched
            // only on the KeyPress, once per stroke, and the pane refreshes at once to show the
            // affected row.
            if (event->type() == QEvent::KeyPress) {
                m_bench.dispatcher().dispatch(undo ? QStringLiteral("ID_Undo") : QStringLiteral("ID_Redo"));
                refreshNow();
            }
            event->accept();
            return true;
        }
    }
    // Ctrl+C in a text of the pane copies what is selected there, not the table's selection.
    auto *label = qobject_cast<QLabel *>(watched);
    // A label copies only when it has a selection; otherwise Ctrl+C goes on to the table's copy.
    if (label && label->hasSelectedText() && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        if (event->type() == QEvent::KeyPress)
            QGuiApplication::clipboard()->setText(label->selectedText());
        event->accept();
        return true;
    }
    return QDockWidget::eventFilter(watched, event);
}

} // namespace lng
