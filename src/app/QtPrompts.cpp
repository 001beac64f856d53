/*
 * Implements the program's prompt and clipboard interfaces with Qt. `message` builds a modal
 * message box over the stored parent widget, maps the program's icon and button sets onto Qt's
 * standard ones, and turns the clicked button back into an `Answer`. `input` asks for a line of
 * masked text. The clipboard calls go straight to the application clipboard.
 */
#include "QtPrompts.h"

#include "core/Texts.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace lng {

// A caption that is present but empty gives one space, a missing caption gives `texts::AppTitle`,
// and any other caption is used as it stands.
QString boxTitle(const Caption &caption)
{
    // Qt shows the application's name for an empty title; one space shows an empty title bar.
    if (caption && caption->isEmpty())
        return QStringLiteral(" ");
    return caption.value_or(texts::AppTitle);
}

Answer QtPrompts::message(const QString &text, Buttons buttons, Icon icon, const Caption &caption)
{
    // `m_parent` is a `QPointer`, so a parent widget that has been destroyed reads as null and the
    // box opens without a parent.
    QMessageBox box(m_parent);
    box.setWindowTitle(boxTitle(caption));
    // Lines may be separated by carriage returns alone; show them as line breaks.
    QString shown = text;
    // The "\r\n" pairs are replaced first. Otherwise each pair would become two line breaks, so
    // "a\r\nb" would show as "a\n\nb" instead of "a\nb".
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    box.setText(shown);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Exclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    case Buttons::YesNoDefaultNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    // This reuses Yes and No with new labels, so below "Keep mine" comes back as `Answer::Yes` and
    // "Keep theirs" as `Answer::No`. Cancel is both the default and the escape button, so Enter or
    // Esc keeps neither.
    case Buttons::KeepMineTheirsCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.button(QMessageBox::Yes)->setText(QObject::tr("Keep mine"));
        box.button(QMessageBox::No)->setText(QObject::tr("Keep theirs"));
        box.setDefaultButton(QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    // A busy pointer left by the command must not hide over the question.
    QGuiApplication::setOverrideCursor(Qt::ArrowCursor);
    const int result = box.exec();
    QGuiApplication::restoreOverrideCursor();
    switch (result) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Cancel:
        return Answer::Cancel;
    default:
        // Any other result falls back by button set. The Ok box's own Ok click lands here and
        // gives `Answer::Ok`. Sets with a Cancel button give `Cancel`, and the remaining sets give
        // `No`.
        return buttons == Buttons::Ok ? Answer::Ok
               : (buttons == Buttons::YesNoCancel || buttons == Buttons::KeepMineTheirsCancel) ? Answer::Cancel
                                                                                               : Answer::No;
    }
}

QString QtPrompts::input(const QString &prompt, const QString &caption)
{
    bool ok = false;
    // The caption is the dialog's title and the prompt is its label. Cancelling leaves `ok` false,
    // so the caller sees an empty string, the same as an empty entry.
    const QString text = QInputDialog::getText(m_parent, caption, prompt, QLineEdit::Password, QString(), &ok);
    return ok ? text : QString();
}

QString QtClipboard::text() const
{
    return QGuiApplication::clipboard()->text();
}

void QtClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}

} // namespace lng
