/*
 * A dialog offering four ways to choose a working folder: open one, create a database in one, copy
 * the demo into one, or pick a folder opened before. Each route ends in openFolder, which stores
 * the folder and accepts the dialog, so the caller reads folder() after an accepted exec. Creating
 * a database and copying the demo first fill the folder through createDatabaseIn or copyDemoInto;
 * on failure the cause is shown once through Prompts and the dialog stays open. Quit rejects the
 * dialog.
 */
#include "StartPage.h"

#include "core/Prompts.h"
#include "workbench/WorkingFolder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace lng {

StartPage::StartPage(Prompts &prompts, const QString &demoFolder, QWidget *parent)
    : QDialog(parent)
    , m_prompts(prompts)
    , m_demoFolder(demoFolder)
{
    setObjectName(QStringLiteral("StartPage"));
    setWindowTitle(tr("LngManager"));
    auto *layout = new QVBoxLayout(this);
    auto *intro = new QLabel(tr("<b>Choose the folder to work in.</b><br>It holds the message database AllLanguages.Lng, "
                                "the settings and the message files."),
                             this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    const auto button = [&](const QString &text, const QString &name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        // With autoDefault off, a focused button does not become the target of Enter.
        b->setAutoDefault(false);
        layout->addWidget(b);
        return b;
    };
    connect(button(tr("&Open a Folder\u2026"), QStringLiteral("StartOpen")), &QPushButton::clicked, this, [this] {
        // The picker returns an empty string when cancelled, and nothing happens then.
        if (const QString folder = pickFolder(tr("Open Folder")); !folder.isEmpty())
            openFolder(folder);
    });
    connect(button(tr("&New Database in a Folder\u2026"), QStringLiteral("StartNew")), &QPushButton::clicked, this, [this] {
        if (const QString folder = pickFolder(tr("New Database in a Folder")); !folder.isEmpty())
            newDatabaseIn(folder);
    });
    QPushButton *demo = button(tr("&Copy the Demo into a Folder\u2026"), QStringLiteral("StartDemo"));
    // With no demo folder given, the demo button stays disabled.
    demo->setEnabled(!m_demoFolder.isEmpty());
    connect(demo, &QPushButton::clicked, this, [this] {
        if (const QString folder = pickFolder(tr("Copy the Demo into a Folder")); !folder.isEmpty())
            copyDemoTo(folder);
    });
    m_recent = new QListWidget(this);
    m_recent->setObjectName(QStringLiteral("StartRecent"));
    for (const QString &folder : RecentFolders().list()) {
        // Remembered folders that no longer exist are left out.
        if (QFileInfo(folder).isDir())
            m_recent->addItem(folder);
    }
    if (m_recent->count() > 0) {
        layout->addWidget(new QLabel(tr("Opened before:"), this));
        // The list takes the layout's spare height.
        layout->addWidget(m_recent, 1);
    } else {
        m_recent->hide();
    }
    connect(m_recent, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { openFolder(item->text()); });
    auto *quit = button(tr("&Quit"), QStringLiteral("StartQuit"));
    connect(quit, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is 520 pixels wide and as tall as its layout asks.
    resize(520, sizeHint().height());
}

QString StartPage::pickFolder(const QString &title)
{
    // The picker starts in the user's home folder.
    return QFileDialog::getExistingDirectory(this, title, QDir::homePath());
}

bool StartPage::fail(const QString &text)
{
    m_prompts.message(text, Buttons::Ok, Icon::Exclamation, tr("LngManager"));
    // Returns false so each caller can end with return fail(...).
    return false;
}

bool StartPage::openFolder(const QString &folder)
{
    // Checked again even for entries of the recent list, since a folder may be gone by the time it
    // is chosen.
    if (!QFileInfo(folder).isDir())
        return fail(tr("%1: no such folder").arg(folder));
    m_folder = folder;
    accept();
    return true;
}

bool StartPage::newDatabaseIn(const QString &folder)
{
    QString error;
    if (!createDatabaseIn(folder, &error))
        return fail(tr("No database was made. %1").arg(error));
    // The folder is opened only after its database was made.
    return openFolder(folder);
}

bool StartPage::copyDemoTo(const QString &folder)
{
    QString error;
    if (!copyDemoInto(folder, m_demoFolder, &error))
        return fail(tr("The demo was not copied. %1").arg(error));
    return openFolder(folder);
}

} // namespace lng
