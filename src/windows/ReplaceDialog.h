#pragma once

#include "tools/TextReplace.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace lng {

class Workbench;

// Find and replace over the message table: text or a regular expression, in the edited column
// (or, while unlocked, the columns chosen), in the filter's rows or all of them. The preview
// lists every change with the changed part marked, each with a checkbox; Replace puts the
// checked ones into the table as one undo step.
class ReplaceDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReplaceDialog(Workbench &bench, QWidget *parent = nullptr);

    QLineEdit *findField() const { return m_find; }
    QLineEdit *replaceField() const { return m_replace; }
    QCheckBox *regexBox() const { return m_regex; }
    QCheckBox *wholeWordsBox() const { return m_wholeWords; }
    QCheckBox *matchCaseBox() const { return m_matchCase; }
    QComboBox *rowsCombo() const { return m_rows; }
    QCheckBox *columnBox(int column) const;
    QTreeWidget *previewList() const { return m_preview; }
    QLabel *summary() const { return m_summary; }

    ReplaceOptions options() const;
    // Lists what the options would change.
    void preview();
    // Applies the checked changes of the list; answers how many were made.
    int replaceChecked();

private:
    void lockChanged();

    Workbench &m_bench;
    QLineEdit *m_find = nullptr;
    QLineEdit *m_replace = nullptr;
    QCheckBox *m_regex = nullptr;
    QCheckBox *m_wholeWords = nullptr;
    QCheckBox *m_matchCase = nullptr;
    QComboBox *m_rows = nullptr;
    std::vector<std::pair<int, QCheckBox *>> m_columns;
    QTreeWidget *m_preview = nullptr;
    QLabel *m_summary = nullptr;
    QPushButton *m_apply = nullptr;
    std::vector<Replacement> m_replacements;
};

} // namespace lng
