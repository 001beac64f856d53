#pragma once

#include <QDialog>

class QListWidget;

namespace lng {

class Prompts;

// What the installed program shows when it has no folder to open: open a folder, create a
// new database in one, copy the demo into one, or one of the folders opened before.
class StartPage : public QDialog {
    Q_OBJECT
public:
    StartPage(Prompts &prompts, const QString &demoFolder, QWidget *parent = nullptr);

    // The folder chosen, once accepted.
    const QString &folder() const { return m_folder; }
    QListWidget *recentList() const { return m_recent; }

    // What the buttons do once a folder is picked; false, with the cause said once, when the
    // folder cannot be used that way.
    bool openFolder(const QString &folder);
    bool newDatabaseIn(const QString &folder);
    bool copyDemoTo(const QString &folder);

private:
    QString pickFolder(const QString &title);
    bool fail(const QString &text);

    Prompts &m_prompts;
    QString m_demoFolder;
    QString m_folder;
    QListWidget *m_recent = nullptr;
};

} // namespace lng
