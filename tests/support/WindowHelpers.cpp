#include "WindowHelpers.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>

namespace lng::test {

bool typeIntoActiveCell(QAbstractItemView &view, const QString &text)
{
    view.setFocus();
    QTest::keyClick(&view, text.at(0).toLatin1());
    // An editor closed earlier may still wait for its deletion: the open one is the visible one.
    QLineEdit *editor = nullptr;
    for (QLineEdit *child : view.findChildren<QLineEdit *>()) {
        if (child->isVisible())
            editor = child;
    }
    if (!editor)
        return false;
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

} // namespace lng::test
