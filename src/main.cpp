#include "app/MainForm.h"
#include "app/QtPrompts.h"
#include "commands/AllCommands.h"
#include "core/SharedState.h"
#include "core/Texts.h"
#include "workbench/Workbench.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(lng::texts::AppTitle);

    lng::SharedState state;
    state.catalogue.fill();

    lng::QtPrompts prompts;
    lng::QtClipboard clipboard;
    lng::Workbench bench(state, prompts, clipboard, QCoreApplication::applicationDirPath());
    lng::bindAllCommands(bench);
    lng::MainForm form(bench);
    prompts.setParentWidget(&form);
    form.show();
    return app.exec();
}
