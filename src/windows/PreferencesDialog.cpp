/*
 * Builds the user's preferences dialog. It holds a name field filled from the workbench's author,
 * a note on what the name is for, and a read-only list of the spelling dictionary for each
 * catalogue language. Nothing is written until OK, when accept hands the field's text to the
 * workbench.
 */
#include "PreferencesDialog.h"

#include "core/Author.h"
#include "spelling/Speller.h"
#include "workbench/Workbench.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace lng {

PreferencesDialog::PreferencesDialog(Workbench &bench, QWidget *parent)
    : QDialog(parent)
    , m_bench(bench)
{
    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowTitle(tr("Preferences"));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    m_author = new QLineEdit(this);
    m_author->setObjectName(QStringLiteral("AuthorField"));
    // Empty: the account's name, shown as the hint.
    const QString chosen = bench.author();
    m_author->setPlaceholderText(systemAuthor());
    // The field is filled only when the chosen name differs from the account's name. Otherwise it
    // stays empty with the account's name as the hint, so OK then passes an empty string back.
    if (chosen != systemAuthor())
        m_author->setText(chosen);
    form->addRow(tr("&Your name in the history:"), m_author);
    layout->addLayout(form);
    auto *note = new QLabel(tr("Every save from this window is recorded under this name. Left empty, the "
                               "account's name is used."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    // Which dictionary checks each language's spelling (English for the English texts).
    auto *spelling = new QGroupBox(tr("Spelling dictionaries"), this);
    auto *dictionaries = new QFormLayout(spelling);
    QStringList languages = bench.state().catalogue.names();
    // The comments entry of the catalogue is not a language, so it gets no dictionary row.
    languages.removeAll(QStringLiteral("[Comments]"));
    // A name listed twice would otherwise give two rows with the same object name.
    languages.removeDuplicates();
    for (const QString &language : languages) {
        auto *dictionary = new QLabel(Speller::describe(language), spelling);
        dictionary->setObjectName(QStringLiteral("Dictionary") + language);
        dictionaries->addRow(language + QLatin1Char(':'), dictionary);
    }
    layout->addWidget(spelling);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PreferencesDialog::reject);
    layout->addWidget(buttons);
}

void PreferencesDialog::accept()
{
    // The text goes back exactly as typed, empty included; what an empty name becomes is left to
    // setAuthor.
    m_bench.setAuthor(m_author->text());
    QDialog::accept();
}

} // namespace lng
