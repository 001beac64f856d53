#pragma once

#include <QDialog>

#include <cstdint>

class QLineEdit;
class QTableWidget;
class QTableWidgetItem;

namespace lng {

class Workbench;

// The glossary of the product's terms: every term with its translation in the edited
// language, its note and flags, edited in place and written to the database at once; a
// search over them; import and export of TBX and CSV files.
class GlossaryWindow : public QDialog {
    Q_OBJECT
public:
    explicit GlossaryWindow(Workbench &bench, QWidget *parent = nullptr);

    enum Column { English, Translation, Note, DoNotTranslate, Forbidden, ColumnCount };
    QTableWidget *table() const { return m_table; }
    QLineEdit *searchField() const { return m_search; }

    // A new row to type a term into; it is written once it has its English.
    void addTerm();
    // Deletes the selected terms, after asking.
    void deleteSelected();
    bool importFile(const QString &path);
    bool exportFile(const QString &path);
    void search(const QString &text);

private:
    void fill();
    void rowEdited(QTableWidgetItem *item);

    Workbench &m_bench;
    QLineEdit *m_search = nullptr;
    QTableWidget *m_table = nullptr;
    bool m_filling = false;
};

} // namespace lng
