#pragma once

#include "core/Prompts.h"
#include "core/SharedState.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace lng {

class MainForm;
class Workbench;

// The program's run: the main window over one working folder at a time. Opening another
// folder asks about unsaved changes as closing does, then puts a window over the new folder
// in the old one's place (its size and panes kept); the one-window lock, the journal and the
// settings go with the folder.
class Session : public QObject {
    Q_OBJECT
public:
    // `windowMade` hears of each new window (the prompts' parent, say).
    Session(Prompts &prompts, Clipboard &clipboard, std::function<void(QWidget *)> windowMade = {});
    ~Session() override;

    // Opens the window over the folder, or the folder in the window's place; false when the
    // user kept the folder open (Cancel at the question about unsaved changes).
    bool open(const QString &folder);
    MainForm *window() const { return m_form.get(); }
    Workbench *workbench() const { return m_bench.get(); }

private:
    Prompts &m_prompts;
    Clipboard &m_clipboard;
    std::function<void(QWidget *)> m_windowMade;
    std::unique_ptr<SharedState> m_state;
    std::unique_ptr<Workbench> m_bench;
    std::unique_ptr<MainForm> m_form;
    // A window that gave way to another, kept until the command that asked has returned; its
    // members go in reverse: the window, then its workbench, then their state.
    struct Retired {
        std::unique_ptr<SharedState> state;
        std::unique_ptr<Workbench> bench;
        std::unique_ptr<MainForm> form;
    };
    std::vector<Retired> m_retired;
};

} // namespace lng
