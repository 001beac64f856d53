/*
 * Gives a dock pane for picking which rows the table shows: a combo box of nine filters, a text
 * field for "Containing…", and one checkable action per filter in an exclusive group. The combo,
 * the actions and typing in the field all lead to choose, which copies the field's text into the
 * workbench's row filter, dispatches that filter's command identifier, then calls showCurrent to
 * reflect the workbench's mode and text back into the widgets. Combo index, action index and
 * RowFilterMode value are used interchangeably, so kChoices must stay in the enum's order.
 */
#include "FilterPane.h"

#include "workbench/Workbench.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>

namespace lng {

namespace {
// identifier is the command dispatched and the base of the action's object name; text labels both
// the combo entry and the action.
struct Choice {
    const char *identifier;
    const char *text;
};
constexpr std::array<Choice, 9> kChoices {{
    {"ID_FilterAll", "All rows"},
    {"ID_FilterMessages", "Messages only"},
    {"ID_FilterUntranslated", "Untranslated"},
    {"ID_FilterContaining", "Containing\u2026"},
    {"ID_FilterFindings", "Messages with findings"},
    {"ID_FilterChangedSince", "Changed since\u2026"},
    {"ID_FilterChangedBy", "Changed by\u2026"},
    {"ID_FilterNeedsReview", "Needs review"},
    {"ID_FilterNotReviewed", "Not reviewed"},
}};
} // namespace

FilterPane::FilterPane(Workbench &bench, QWidget *parent)
    : QDockWidget(tr("Filter"), parent)
    , m_bench(bench)
{
    setObjectName(QStringLiteral("FilterPane"));
    setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetFloatable);
    auto *content = new QWidget(this);
    auto *layout = new QHBoxLayout(content);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(new QLabel(tr("Show:"), content));
    m_mode = new QComboBox(content);
    m_mode->setObjectName(QStringLiteral("FilterMode"));
    m_text = new QLineEdit(content);
    m_text->setObjectName(QStringLiteral("FilterText"));
    m_text->setPlaceholderText(tr("Text in any column"));
    m_text->setClearButtonEnabled(true);
    layout->addWidget(m_mode);
    layout->addWidget(m_text, 1);
    setWidget(content);

    auto *group = new QActionGroup(this);
    for (std::size_t i = 0; i < kChoices.size(); ++i) {
        const QString text = QString::fromUtf8(kChoices[i].text);
        m_mode->addItem(text);
        auto *action = new QAction(text, this);
        // "ID_FilterAll", for one, becomes "ID_FilterAllAction".
        action->setObjectName(QString::fromLatin1(kChoices[i].identifier) + QStringLiteral("Action"));
        action->setCheckable(true);
        group->addAction(action);
        connect(action, &QAction::triggered, this, [this, i] { choose(static_cast<int>(i)); });
        m_actions[i] = action;
    }
    // activated fires only on the user's choice, so setCurrentIndex in showCurrent does not lead
    // back here.
    connect(m_mode, &QComboBox::activated, this, &FilterPane::choose);
    // textEdited fires only for the user's typing, not setText, so each keystroke reapplies
    // "Containing" without showCurrent looping back.
    connect(m_text, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_bench.rowFilter.text = text;
        choose(static_cast<int>(RowFilterMode::Containing));
    });
    showCurrent();
}

void FilterPane::choose(int mode)
{
    // Picking "Containing…" with an empty field sends the focus there so the user can type the
    // text.
    if (mode == static_cast<int>(RowFilterMode::Containing) && m_text->text().isEmpty())
        m_text->setFocus();
    m_bench.rowFilter.text = m_text->text();
    // mode must lie within 0 to 8, as it indexes kChoices directly.
    m_bench.dispatcher().dispatch(QString::fromLatin1(kChoices[static_cast<std::size_t>(mode)].identifier));
    showCurrent();
}

void FilterPane::showCurrent()
{
    const int mode = static_cast<int>(m_bench.rowFilter.mode);
    const QSignalBlocker blocker(m_mode);
    m_mode->setCurrentIndex(mode);
    // The exclusive group unchecks whichever action was checked before.
    m_actions[static_cast<std::size_t>(mode)]->setChecked(true);
    // Setting only on a difference leaves the cursor and the field's own undo as they are while
    // the user types.
    if (m_text->text() != m_bench.rowFilter.text)
        m_text->setText(m_bench.rowFilter.text);
}

} // namespace lng
