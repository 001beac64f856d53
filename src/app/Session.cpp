#include "Session.h"

#include "MainForm.h"
#include "commands/AllCommands.h"
#include "workbench/Workbench.h"
#include "workbench/WorkingFolder.h"

#include <QFileInfo>
#include <QTimer>

namespace lng {

Session::Session(Prompts &prompts, Clipboard &clipboard, std::function<void(QWidget *)> windowMade)
    : m_prompts(prompts)
    , m_clipboard(clipboard)
    , m_windowMade(std::move(windowMade))
{
}

Session::~Session()
{
    // The window goes before the workbench it shows.
    m_retired.clear();
    m_form.reset();
    m_bench.reset();
}

bool Session::open(const QString &requested)
{
    const QString folder = QFileInfo(requested).canonicalFilePath();
    if (folder.isEmpty())
        return false;
    if (m_form) {
        if (QFileInfo(m_bench->folder()).canonicalFilePath() == folder)
            return true;
        m_form->commitEditing();
        if (!m_bench->closePrompt(true))
            return false;
        m_form->layout().save(); // the new window takes its place, size and panes
        m_form->hide();
        // Not at once: the command that asked runs in the old window.
        m_retired.push_back({std::move(m_state), std::move(m_bench), std::move(m_form)});
        QTimer::singleShot(0, this, [this] { m_retired.clear(); });
    }
    m_state = std::make_unique<SharedState>();
    m_state->catalogue.fill();
    m_bench = std::make_unique<Workbench>(*m_state, m_prompts, m_clipboard, folder);
    bindAllCommands(*m_bench);
    m_form = std::make_unique<MainForm>(*m_bench);
    if (m_windowMade)
        m_windowMade(m_form.get());
    m_form->setFolderOpener([this](const QString &other) { open(other); });
    m_form->show();
    RecentFolders().add(folder);
    return true;
}

} // namespace lng
